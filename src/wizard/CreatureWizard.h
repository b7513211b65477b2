#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::wizard {

// The texts of one wizard step: what the creature does in the animation, and a hint.
struct cooltext {
    std::string action;
    std::string hint;
    bool operator==(const cooltext&) const = default;
};

// One step per standard creature animation; the step number becomes the group id.
inline constexpr int StepCount = 22;

using StepTextTable = std::array<cooltext, StepCount>;
using StepFileTable = std::array<std::vector<std::string>, StepCount>;

// The texts of the 22 steps, exactly as the tool shows them.
const StepTextTable& CreatureStepTexts();

// The wizard's messages and captions.
inline constexpr const char* OpeningText =
    "Please add bmp file for some actions, for more info see hints in bottom menu";
inline constexpr const char* FinishedText =
    "Ok, now you can choose Def file name and push button \"Create Def File\", Good Luck";
inline constexpr const char* AbortQuestion = "Do you want exit from Creature Wizard";
inline constexpr const char* NoticeCaption = "!";
inline constexpr const char* QuestionCaption = "?";

// The name of each standard creature animation by its group id (the wizard's step), as the
// game plays it: "Moving", "Mouse over", "Standing", ..., "Stop moving"; empty for an id past
// the 22. The group rows of the main window and the viewer both show it.
std::string CreatureAnimationName(std::uint32_t groupId);

// What "Finished" sets besides the list and the creature's DEF type, as its last page lists
// them, each with its own check box: a ticked one is switched on ("Generate Shadow " with
// shadow, "Create Light border (For Check only)" with lightBorder, "Fixed Size:" 450 x 400 with
// fixedSize), an unticked one switched off. All ticked by default.
struct CreatureOptions {
    bool shadow = true;
    bool lightBorder = true;
    bool fixedSize = true;
    bool operator==(const CreatureOptions&) const = default;
};

// The fixed size a creature DEF gets from the wizard.
inline constexpr int CreatureFixedWidth = 450;
inline constexpr int CreatureFixedHeight = 400;

// The creature wizard: 22 steps, each collecting the BMP frames of one animation. The list of
// the step on screen (the wizard window's ListBox1) lives here too, so that the window only
// draws it. The wizard works on a copy of the workspace of its own: the main workspace does not
// change until "Finished", which replaces its frame list, group-id table, creature options and
// working folder at once. Aborting, or closing the window, leaves it as it was.
class CreatureWizard {
public:
    CreatureWizard(model::Workspace& workspace, Prompter& prompter);

    // The window's creation: the wizard's own copy of the workspace with an empty frame list,
    // every step emptied, step 0, the opening message. The main workspace is not touched.
    void Opening();

    // "Next step" / "Finished": keeps the step's list, goes on one step; on step 21 finishes.
    void Next();
    // The options "Finished" sets (the last page's check boxes).
    void SetOptions(const CreatureOptions& options) { options_ = options; }
    const CreatureOptions& Options() const { return options_; }

    // "Previous step": keeps the step's list and goes back one step (nothing on step 0).
    void Previous();

    // "Add BMP file" after the file dialog: `chosen` holds the full paths in the dialog's order,
    // empty when the user cancelled. The paths go to the end of the step's list and the
    // wizard's working folder becomes the folder of the chosen files. Then, chosen or not, the
    // one-file rule runs on the step's list (Workspace::OneFileFillsFixedSize) over the wizard's
    // copy; reading the file's head may raise ToolError, and the added paths stay.
    void AddFiles(const std::vector<std::string>& chosen);

    // "Delete file(Del)" and the Delete key: removes the rows in `selectedRows` from the step's
    // list. `caretRow` is the row holding the caret (-1 for none). Returns nothing when no row
    // is selected (and changes nothing); otherwise the row the caret moves to, the row before
    // the old caret or the last row, -1 once the list is empty. An emptied list puts "0" into
    // the copy's fixedWidth and fixedHeight (Workspace::EmptyListResetsFixedSize).
    std::optional<int> DeleteFiles(const std::vector<int>& selectedRows, int caretRow);

    // "Abort Wizard": asks, and closes on OK. Returns whether the wizard closed.
    bool Abort();

    // The window closing, by any means: the step lists are dropped. Whatever was not finished
    // leaves no trace in the workspace.
    void Close();

    // What the window shows.
    std::uint16_t StepIndex() const { return stepIndex_; }
    const StepTextTable& StepTexts() const { return stepTexts_; }
    const cooltext& CurrentText() const;
    bool PreviousEnabled() const { return stepIndex_ > 0; }
    std::string NextCaption() const;
    const std::vector<std::string>& ListBox1() const { return listBox1_; }
    const StepFileTable& StepFiles() const { return stepFiles_; }
    // The wizard's copy of the workspace (its fixed size and working folder as the steps left
    // them).
    const model::Workspace& Scratch() const { return scratch_; }

    bool finished() const { return finished_; }
    bool closed() const { return closed_; }

private:
    void StoreList();
    void LoadList();
    void Finish();

    model::Workspace& workspace_;
    model::Workspace scratch_;
    Prompter& prompter_;
    StepTextTable stepTexts_{};
    StepFileTable stepFiles_{};
    std::vector<std::string> listBox1_;
    CreatureOptions options_{};
    std::uint16_t stepIndex_ = 0;
    bool finished_ = false;
    bool closed_ = false;
};

}  // namespace spriteloom::wizard
