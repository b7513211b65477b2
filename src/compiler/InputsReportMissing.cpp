// The JSON report of a compile's inputs in a build made without jsoncpp (CMake's SPRITELOOM_JSON
// off; the Windows cross-build, for which Debian has no jsoncpp): refused with a message.
#include "compiler/InputsReport.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

std::string InputsReportJson(const std::vector<InputReport>&) {
    throw ToolError("The JSON report cannot be written by this build of Spriteloom (it was made without jsoncpp)");
}

}  // namespace spriteloom::compiler
