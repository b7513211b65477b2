#include "compiler/FrameEncoder.h"

#include <string>

#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "encoders/ConverFileBMPtoPCX2.h"
#include "encoders/ConverFileBMPtoPCX3.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

std::vector<std::uint8_t> EncodeFrame(int encodingType, const imaging::IndexedImage& frame,
                                      const encoders::FrameOptions& options) {
    switch (encodingType) {
        case 0: return encoders::ConverFileBMPtoPCX0(frame, options);
        case 1: return encoders::ConverFileBMPtoPCX1(frame, options);
        case 2: return encoders::ConverFileBMPtoPCX2(frame, options);
        case 3: return encoders::ConverFileBMPtoPCX3(frame, options);
        default: break;
    }
    throw ToolError("There is no frame encoding type " + std::to_string(encodingType));
}

}  // namespace spriteloom::compiler
