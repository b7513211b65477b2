#include "model/ToolError.h"

#include <cerrno>

#include "model/UserText.h"

namespace spriteloom {

namespace {
std::string Joined(const std::string& text, const std::string& detail) {
    return detail.empty() ? text : text + ": " + detail;
}

// A detail is mostly a path of the user's, and a project's line may be megabytes long.
std::string QuotedDetail(const std::string& detail) { return model::QuoteUserText(detail, model::kQuotedPathLimit); }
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

}  // namespace spriteloom
