#include "compiler/FrameEncoder.h"

#include <string>

#include "model/ToolError.h"

// The encoders join as they are built; a type whose encoder is not there yet is refused.
#if __has_include("encoders/ConverFileBMPtoPCX0.h")
#include "encoders/ConverFileBMPtoPCX0.h"
#define SPRITELOOM_HAVE_PCX0 1
#endif
#if __has_include("encoders/ConverFileBMPtoPCX1.h")
#include "encoders/ConverFileBMPtoPCX1.h"
#define SPRITELOOM_HAVE_PCX1 1
#endif
#if __has_include("encoders/ConverFileBMPtoPCX2.h")
#include "encoders/ConverFileBMPtoPCX2.h"
#define SPRITELOOM_HAVE_PCX2 1
#endif
#if __has_include("encoders/ConverFileBMPtoPCX3.h")
#include "encoders/ConverFileBMPtoPCX3.h"
#define SPRITELOOM_HAVE_PCX3 1
#endif

namespace spriteloom::compiler {

std::vector<std::uint8_t> EncodeFrame(int encodingType, const imaging::IndexedImage& frame,
                                      const encoders::FrameOptions& options) {
    switch (encodingType) {
#ifdef SPRITELOOM_HAVE_PCX0
        case 0: return encoders::ConverFileBMPtoPCX0(frame, options);
#endif
#ifdef SPRITELOOM_HAVE_PCX1
        case 1: return encoders::ConverFileBMPtoPCX1(frame, options);
#endif
#ifdef SPRITELOOM_HAVE_PCX2
        case 2: return encoders::ConverFileBMPtoPCX2(frame, options);
#endif
#ifdef SPRITELOOM_HAVE_PCX3
        case 3: return encoders::ConverFileBMPtoPCX3(frame, options);
#endif
        default: break;
    }
    (void)frame;
    (void)options;
    throw ToolError("The frame encoding type " + std::to_string(encodingType) + " is not available");
}

}  // namespace spriteloom::compiler
