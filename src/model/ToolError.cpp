#include "model/ToolError.h"

#include <cctype>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>

#include "model/UserText.h"

namespace spriteloom {

namespace {
std::string Joined(const std::string& text, const std::string& detail) {
    return detail.empty() ? text : text + ": " + detail;
}

// A detail is mostly a path of the user's, and a project's line may be megabytes long.
std::string QuotedDetail(const std::string& detail) { return model::QuoteUserText(detail, model::kQuotedPathLimit); }

namespace fs = std::filesystem;

// What a file-system error says failed, without the library's "filesystem error: " in front
// and the paths behind it (they become the detail).
std::string FilesystemText(const fs::filesystem_error& e) {
    std::string text = e.what();
    const std::string prefix = "filesystem error: ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    for (const fs::path* p : {&e.path2(), &e.path1()}) {
        const std::string suffix = " [" + p->string() + "]";
        if (!p->empty() && text.ends_with(suffix)) text.erase(text.size() - suffix.size());
    }
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string FilesystemPaths(const fs::filesystem_error& e) {
    if (e.path2().empty()) return e.path1().string();
    return e.path1().string() + ", " + e.path2().string();
}
}  // namespace

ToolError::ToolError(std::string text, std::string detail)
    : std::runtime_error(Joined(text, QuotedDetail(detail))), text_(std::move(text)), detail_(QuotedDetail(detail)) {}

std::string IoErrorText(int code) {
    switch (code) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        case 101: return "Disk full";
        case 106: return "Invalid numeric input";
        default: return "I/O error " + std::to_string(code);
    }
}

ToolError IoErrorFromErrno(int e, const std::string& path) {
    int code;
    switch (e) {
        case ENOENT:
        case ENOTDIR: code = 2; break;
        case ENAMETOOLONG:
        case EINVAL: code = 3; break;
        case EMFILE:
        case ENFILE: code = 4; break;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: code = 5; break;
        case ENOSPC:
#ifdef EDQUOT  // not on Windows
        case EDQUOT:
#endif
            code = 101;
            break;
#ifdef ELOOP  // not on Windows
        case ELOOP:
            // The system's own text: the number alone says nothing to the user.
            return ToolError("Too many levels of symbolic links", path);
#endif
        default:
            // The system's own error number; it must not be taken for one of the codes above.
            return ToolError("I/O error " + std::to_string(e), path);
    }
    return ToolError(IoErrorText(code), path);
}

ToolError ReadBeyondEndOfFile(const std::string& path) { return ToolError(IoErrorText(100), path); }

ToolError CurrentFailure() {
    try {
        throw;
    } catch (const ToolError& e) {
        return e;
    } catch (const fs::filesystem_error& e) {
        return ToolError(FilesystemText(e), FilesystemPaths(e));
    } catch (const std::bad_alloc&) {
        return ToolError("Out of memory");
    } catch (const std::exception& e) {
        return ToolError(e.what());
    } catch (...) {
        return ToolError("An unknown failure");
    }
}

}  // namespace spriteloom
