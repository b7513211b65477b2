#include "compiler/DepFile.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

// Why make or ninja could not read `name` as it stands in a rule, or nothing when they can. A
// line break ends the rule; make reads ';' as the start of a recipe, '|' as the start of the
// order-only prerequisites, and an empty rule whose name holds '%' or '=' as a pattern rule or
// a variable; ninja ends a name at any character but the letters, the digits and the few it
// knows, and keeps a backslash before anything but a space, '#' or ':' as it is, so that no
// escape serves both. A backslash before '#' or ':' is undone differently by the two, and one at
// the end joins the next line.
std::string Unwritable(const std::string& name) {
    // make reads a name that starts with '~' as a home folder, "./~" too.
    if (name.starts_with('~')) return "a '~' at its start";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\') {
            if (i + 1 == name.size()) return "a backslash at its end";
            const char next = name[i + 1];
            if (next == '#' || next == ':') return std::string("a backslash before '") + next + "'";
            continue;
        }
        if (c == '\n' || c == '\r') return "a line break";
        if (c == '\t') return "a tab";
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            return std::string("the control character \\x") + kHex[c >> 4] + kHex[c & 0xF];
        }
        if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
        if (std::string_view(" #$:+,/_.~(){}@[]!-").find(static_cast<char>(c)) != std::string_view::npos) continue;
        return std::string("'") + static_cast<char>(c) + "'";
    }
    return {};
}

// A name spelt as the rule writes it. On Windows a backslash is the system's separator between
// the names of a path: written '/', as DepFilePath writes every path, so that a rule spells its
// paths alike whether they were given (out\knight.def, knight\knight.h3l) or made. Elsewhere
// it is a character of a name (escaped below where it needs to be).
std::string Spelt(std::string name) {
#ifdef _WIN32
    std::replace(name.begin(), name.end(), '\\', '/');
#endif
    return name;
}

std::string Escaped(const std::string& name) {
    const std::string why = Unwritable(name);
    if (!why.empty())
        throw ToolError("A make rule cannot name a file whose name holds " + why +
                            " (make or ninja would read another name); rename the file or compile without --deps",
                        name);
    std::string out;
    std::size_t backslashes = 0;
    for (char c : name) {
        if (c == '\\') {
            ++backslashes;
            out += c;
            continue;
        }
        if (c == ' ') {
            out.append(backslashes, '\\');  // doubled: they stand for themselves
            out += '\\';
        } else if (c == '#' || c == ':') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        backslashes = 0;
        out += c;
    }
    return out;
}

}  // namespace

std::string DepFileText(const std::string& target, const std::vector<std::string>& prerequisites) {
    std::string text = Escaped(Spelt(target)) + ":";
    std::set<std::string> named;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        const std::string spelt = Spelt(prerequisites[i]);
        if (!named.insert(spelt).second) continue;
        const std::string name = Escaped(spelt);
        text += (i == 0 ? " " : " \\\n  ") + name;
        if (i > 0) others.push_back(name);
    }
    text += "\n";
    for (const std::string& name : others) text += "\n" + name + ":\n";
    return text;
}

std::string DepFilePath(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path normal = path.lexically_normal();
    const std::filesystem::path relative = normal.lexically_relative(folder.lexically_normal());
    // With '/' between the names on Windows too, which make and ninja read there as well. A
    // relative name that starts with '~' would be a home folder to make.
    if (relative.empty() || *relative.begin() == ".." || relative.native().starts_with('~'))
        return normal.generic_string();
    return relative.generic_string();
}

std::filesystem::path DepFileOf(const std::filesystem::path& def) {
    std::filesystem::path file = def;
    // Appends to the file name itself; the / operator would make ".d" an entry in a folder.
    file += ".d";
    return file;
}

void WriteDepFile(const std::filesystem::path& def, const std::string& text) {
    AtomicFileWriter writer(DepFileOf(def));
    writer.Write(text);
    writer.Commit();
}

}  // namespace spriteloom::compiler
