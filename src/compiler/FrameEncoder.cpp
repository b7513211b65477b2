#include "compiler/FrameEncoder.h"

#include <string>

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "model/ToolError.h"
// Type 3 joins when its encoder is there; until then the type is refused.
#if __has_include("encoders/ConverFileBMPtoPCX3.h")
#include "encoders/ConverFileBMPtoPCX3.h"
#define SPRITELOOM_HAVE_PCX3 1
#endif

namespace spriteloom::compiler {

std::vector<std::uint8_t> EncodeFrame(int encodingType, const imaging::IndexedImage& frame,
                                      const encoders::FrameOptions& options) {
    switch (encodingType) {
        case 0: return encoders::ConverFileBMPtoPCX0(frame, options);
        case 1: return encoders::ConverFileBMPtoPCX1(frame, options);
        case 2: return encoders::ConverFileBMPtoPCX2(frame, options);
#ifdef SPRITELOOM_HAVE_PCX3
        case 3: return encoders::ConverFileBMPtoPCX3(frame, options);
#endif
        default: break;
    }
    throw ToolError("The frame encoding type " + std::to_string(encodingType) + " is not available");
}

}  // namespace spriteloom::compiler
