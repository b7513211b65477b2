/*
 * Builds the dependency rule for a DEF as text and stores it beside the DEF. The functions share
 * no state: DepFilePath settles how a path is spelled, DepFileText escapes such names and joins
 * them into the rule, and WriteDepFile takes the finished text.
 */
#include "compiler/DepFile.h"

#include <set>

#include "model/FileIo.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

std::string Escaped(const std::string& name) {
    if (name.find_first_of("\n\r") != std::string::npos)
        throw ToolError("A make rule cannot name a file whose name holds a line break", name);
    std::string out;
    std::size_t backslashes = 0;
    for (char c : name) {
        if (c == '\\') {
            ++backslashes;
            out += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            out.append(backslashes, '\\');  // doubled: they stand for themselves
            out += '\\';
        } else if (c == '#') {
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
    std::string text = Escaped(target) + ":";
    std::set<std::string> named;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < prerequisites.size(); ++i) {
        // Repeats are found by the raw name, before escaping. The first entry can never be a
        // repeat, so index 0 stays on the target's line.
        if (!named.insert(prerequisites[i]).second) continue;
        const std::string name = Escaped(prerequisites[i]);
        text += (i == 0 ? " " : " \\\n  ") + name;
        if (i > 0) others.push_back(name);
    }
    text += "\n";
    for (const std::string& name : others) text += "\n" + name + ":\n";
    return text;
}

std::string DepFilePath(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path normal = path.lexically_normal();
    // Purely textual: no disk access, and links are not resolved. The result is empty when the
    // roots differ, such as two Windows drives, so that is tested before the first element is
    // looked at.
    const std::filesystem::path relative = normal.lexically_relative(folder.lexically_normal());
    // With '/' between the names on Windows too, which make and ninja read there as well.
    if (relative.empty() || *relative.begin() == "..") return normal.generic_string();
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
