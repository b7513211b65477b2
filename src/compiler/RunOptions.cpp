/*
 * Reads the run's settings out of the window's controls and turns them into the options the frame
 * encoders take. ReadFixedSize comes first, as its result is passed to ReadRunFrameOptions, which
 * copies it without checking it again.
 */
#include "compiler/RunOptions.h"

#include <string>

#include "model/StrToInt.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

FixedSize ReadFixedSize(const model::Settings& settings) {
    FixedSize fixed;
    // Unticked gives off with a size of 0 x 0.
    if (!settings.IsChecked(model::Check::CB4)) return fixed;
    fixed.on = true;
    fixed.width = model::StrToInt(settings.Edit1.text);
    fixed.height = model::StrToInt(settings.Edit2.text);
    const std::string size = std::to_string(fixed.width) + " x " + std::to_string(fixed.height);
    // Both texts are converted by now, so the message can show the whole size, such as "0 x 64".
    if (fixed.width < 1 || fixed.height < 1) {
        throw ToolError("The fixed size " + size + " is too small: \"Fixed Size:\" needs a width and a height of 1 or more");
    }
    encoders::FrameOptions limits;
    limits.fixedWidth = fixed.width;
    limits.fixedHeight = fixed.height;
    encoders::CheckFixedSizeFits(limits);  // no larger than a frame may be
    return fixed;
}

encoders::FrameOptions ReadRunFrameOptions(const model::Settings& settings, int encodingType, const FixedSize& fixed,
                                           std::uint16_t firstFrameWidth, std::uint16_t firstFrameHeight) {
    encoders::FrameOptions options;
    options.shadow = settings.IsChecked(model::Check::CB2);
    options.lightBorder = settings.IsChecked(model::Check::CB3);
    options.fixedSize = fixed.on;
    options.fixedWidth = fixed.width;
    options.fixedHeight = fixed.height;
    // Type 0 stores no margins and never reads the offsets.
    if (encodingType != 0) {
        // Each box is looked at on its own: with only CB5 ticked, offsetX comes from Edit5 and
        // offsetY keeps the default of FrameOptions.
        if (settings.IsChecked(model::Check::CB5)) options.offsetX = model::StrToInt(settings.Edit5.text);
        if (settings.IsChecked(model::Check::CB6)) options.offsetY = model::StrToInt(settings.Edit6.text);
    }
    options.firstFrameWidth = firstFrameWidth;
    options.firstFrameHeight = firstFrameHeight;
    return options;
}

}  // namespace spriteloom::compiler
