/*
 * Runs a compile in two stages: preparing checks the workspace, asks the user what has to be asked
 * and makes a plan; running turns that plan into a result. A stage that is refused returns a stop
 * reason without a plan, while errors travel as exceptions. One gauge is shared by both stages and
 * goes back to rest when either throws. The notes on colours, transparency and cropping are told
 * only after a run that succeeded.
 */
#include "compiler/CompileDef.h"

#include <chrono>

#include "compiler/CompileReport.h"
#include "compiler/FrameGroups.h"
#include "compiler/SolidColorCheck.h"
#include "imaging/PaletteMapping.h"
#include "model/ToolError.h"

namespace spriteloom::compiler {

namespace {

PreparedCompile Stopped(CompileStop why) {
    PreparedCompile out;
    out.stop = why;
    return out;
}

PreparedCompile Prepare(const model::Workspace& workspace, Prompter& prompter, CompileGauge& gauge,
                        const CompileOptions& options) {
    const model::FrameList& frames = workspace.frames;
    const model::Settings& settings = workspace.settings;
    if (frames.empty()) {
        prompter.message("Please enter files for compile", "!Atantion");
        return Stopped(CompileStop::EmptyList);
    }
    // Groups without frames are refused before anything is read or changed.
    CheckListShape(workspace);
    // Stays empty when the palette check is off; otherwise the palette read here is moved into the
    // plan below and must not be used after that.
    std::optional<RunPalette> palette;
    if (settings.IsChecked(model::Check::PaletteCheck)) {
        palette = ReadRunPalette(workspace);
        // The question is asked only when the check returns true, and a yes lets the compile go
        // on.
        if (SolidColorCheck(workspace, palette->palette, prompter) && !prompter.confirm("Do you wnat continue?", "!Atantion"))
            return Stopped(CompileStop::PaletteCheck);
    }
    // A negative index in either list stops the compile without a message, even after a yes to the
    // palette question.
    if (settings.defType.itemIndex < 0 || settings.encoding.itemIndex < 0) return Stopped(CompileStop::NoItem);

    PlanOptions planOptions;
    // Only Ask has the plan look for missing colours; Nearest is set on the plan directly, with no
    // question.
    planOptions.findMissingColours = options.missingColours == MissingColours::Ask;
    planOptions.jobs = options.jobs;
    planOptions.holdFrameFiles = true;
    CompilePlan plan = PlanCompile(workspace, gauge, planOptions, std::move(palette));
    plan.colours.nearest = options.missingColours == MissingColours::Nearest;
    if (plan.missingColours) {
        const imaging::MissingColours& missing = *plan.missingColours;
        const std::string question = missing.text() + " in " + missing.detail() + ". " + NearestQuestion;
        if (!prompter.confirm(question, "?")) {
            // This stop is a return, not an exception, so the catch in PrepareCompile does not run
            // and the gauge has to be reset here. The stops above come before the gauge is handed
            // to the planning.
            gauge.Set(gauge::kAtRest);
            return Stopped(CompileStop::MissingColours);
        }
        // A yes leaves the plan as MissingColours::Nearest would have set it.
        plan.colours.nearest = true;
    }
    PreparedCompile out;
    out.plan = std::move(plan);
    return out;
}

}  // namespace

PreparedCompile PrepareCompile(const model::Workspace& workspace, Prompter& prompter, CompileGauge& gauge,
                               const CompileOptions& options) {
    try {
        return Prepare(workspace, prompter, gauge, options);
    } catch (...) {
        // Nothing was written: the gauge goes back to rest.
        if (gauge.value() != gauge::kAtRest) gauge.Set(gauge::kAtRest);
        throw;
    }
}

std::string NearestColoursText(const CompileResult& result) {
    // No such pixels give an empty text. Otherwise each count picks its own plural: 3 and 1 give
    // "3 pixels of 1 frame".
    if (result.nearestPixels == 0) return {};
    return std::to_string(result.nearestPixels) + (result.nearestPixels == 1 ? " pixel" : " pixels") + " of " +
           std::to_string(result.nearestFrames) + (result.nearestFrames == 1 ? " frame" : " frames") +
           " took the nearest colour of the palette";
}

std::string SoftPixelsText(const CompileResult& result) {
    if (result.softPixels == 0) return {};
    return std::to_string(result.softPixels) +
           (result.softPixels == 1 ? " partly transparent pixel" : " partly transparent pixels") + " of " +
           std::to_string(result.softFrames) + (result.softFrames == 1 ? " frame" : " frames") +
           " became transparent below the alpha threshold " + std::to_string(result.alphaThreshold) +
           " and opaque from it";
}

void AnnounceCompile(const CompileResult& result, Prompter& prompter) {
    if (result.nearestPixels > 0) prompter.message(NearestColoursText(result), "!");
    if (result.softPixels > 0) prompter.notice(SoftPixelsText(result), "!", "");
    for (const imaging::FourthByte rule : {imaging::FourthByte::Alpha, imaging::FourthByte::Unused}) {
        const std::string note = FourthByteText(result, rule);
        if (!note.empty()) prompter.notice(note, "!", "");
    }
    // The notice names the file of the first cropped entry only, and front() needs the list not to
    // be empty.
    if (!result.cropped.empty())
        prompter.notice(CropWarningText(result), "Warning", result.cropped.front().file.string());
}

CompileResult CompileDef(const model::Workspace& workspace, Prompter& prompter, const CompileOptions& options,
                         const FrameEncoder& encoder) {
    CompileGauge gauge(prompter);
    // Taken before preparing, so the elapsed time includes the wait for the user's answers.
    const auto start = std::chrono::steady_clock::now();
    const PreparedCompile prepared = PrepareCompile(workspace, prompter, gauge, options);
    // A stopped compile returns a default result and announces nothing; the stop reason is not
    // passed on.
    if (!prepared.plan) return {};
    CompileResult result;
    try {
        result = RunCompilePlan(*prepared.plan, gauge, options, encoder);
    } catch (...) {
        if (gauge.value() != gauge::kAtRest) gauge.Set(gauge::kAtRest);
        throw;
    }
    result.elapsed = std::chrono::steady_clock::now() - start;
    AnnounceCompile(result, prompter);
    return result;
}

}  // namespace spriteloom::compiler
