#include "wizard/CreatureWizard.h"

#include <algorithm>
#include <filesystem>

#include "imaging/FrameFile.h"
#include "model/PathText.h"

namespace spriteloom::wizard {

const StepTextTable& CreatureStepTexts() {
    static const StepTextTable texts = {{
        {"Creature move from left to right", "None"},
        {"Crature animation without moving", "the behemot stands arms"},
        {"Creature animation. When mouse go on the creature", "The behemot open and close the mouth"},
        {"creature suffers from hit", "Very big Damage"},
        {"Creature suffers from hit", "A little Damage or Player press defense"},
        {"Creature is being destroyed", "must begin by three"},
        {"Creature is being destroyed varian 2", "I has found it only at Beholders"},
        {"Creature turns left to front", "None"},
        {"Creature turns right to front", "None"},
        {"Creature turns left to back", "None"},
        {"Creature turns right to back", "None"},
        {"Creature attack hight corner a", "hand ot Hand"},
        {"Creature attack the hexagone of right a", "hand ot Hand"},
        {"Creature attack the lower corner", "hand ot Hand"},
        {"Creature attack hight corner a", "shoot"},
        {"Creature attack the hexagone of right a", "shoot"},
        {"Creature attack the lower corner", "shoot"},
        {"Creature attack hight corner a", "Magic or HandToHand for 2Hex(Dragon)"},
        {"Creature attack the hexagone of right a", "Magic or HandToHand for 2Hex(Dragon)"},
        {"Creature attack the lower corner", "Magic or HandToHand for 2Hex(Dragon)"},
        {"Static creature or Special power.", "Rise or beginning of movement of creature"},
        {"Static creature or Special power.", "Landing or end of movement of creature"},
    }};
    return texts;
}

std::string CreatureAnimationName(std::uint32_t groupId) {
    // The animations as the game plays them by group id. The wizard's own step texts describe
    // steps 1 and 2 the other way round (standing, then under the mouse); the game shows group 1
    // when the mouse is over the creature and group 2 while it stands.
    static const char* const kNames[StepCount] = {
        "Moving",            "Mouse over",         "Standing",          "Getting hit",
        "Defending",         "Dying",              "Dying (ranged)",    "Turn left (front)",
        "Turn right (front)", "Turn left (back)",  "Turn right (back)", "Attack up",
        "Attack straight",   "Attack down",        "Shoot up",          "Shoot straight",
        "Shoot down",        "Cast up",            "Cast straight",     "Cast down",
        "Start moving",      "Stop moving",
    };
    return groupId < static_cast<std::uint32_t>(StepCount) ? kNames[groupId] : std::string();
}

namespace {
constexpr std::uint16_t LastStep = StepCount - 1;
}  // namespace

CreatureWizard::CreatureWizard(model::Workspace& workspace, Prompter& prompter)
    : workspace_(workspace), prompter_(prompter) {}

void CreatureWizard::Opening() {
    scratch_ = workspace_;
    scratch_.frames.Clear();
    scratch_.SeparatorRefresh();
    for (auto& files : stepFiles_) files.clear();
    listBox1_.clear();
    stepIndex_ = 0;
    stepTexts_ = CreatureStepTexts();
    finished_ = false;
    closed_ = false;
    prompter_.message(OpeningText, NoticeCaption);
}

const cooltext& CreatureWizard::CurrentText() const {
    return stepTexts_[std::min<std::size_t>(stepIndex_, LastStep)];
}

std::string CreatureWizard::NextCaption() const { return stepIndex_ >= LastStep ? "Finished" : "Next step"; }

void CreatureWizard::StoreList() {
    stepFiles_[stepIndex_] = std::move(listBox1_);
    listBox1_.clear();
}

void CreatureWizard::LoadList() { listBox1_ = stepFiles_[stepIndex_]; }

void CreatureWizard::Next() {
    if (closed_ || stepIndex_ > LastStep) return;
    StoreList();
    ++stepIndex_;
    if (stepIndex_ <= LastStep) {
        LoadList();
        return;
    }
    Finish();
}

void CreatureWizard::Previous() {
    if (closed_ || stepIndex_ == 0 || stepIndex_ > LastStep) return;
    StoreList();
    --stepIndex_;
    LoadList();
}

void CreatureWizard::Finish() {
    // One group per step with files, in step order; the step number is the group's id. The
    // frames of steps 1 and 2 (standing, and under the mouse) are marked for the light border.
    model::FrameList& frames = scratch_.frames;
    frames.Clear();
    std::size_t group = 0;
    for (int step = 0; step < StepCount; ++step) {
        const auto& files = stepFiles_[static_cast<std::size_t>(step)];
        if (files.empty()) continue;
        scratch_.groupIds[group++] = static_cast<std::uint8_t>(step);
        const bool marked = step == 1 || step == 2;
        for (const auto& file : files) frames.Append(file, marked);
        frames.AddSeparator();
    }

    // The options of a creature DEF: monster type "Custom", encoding type 1, DEF type $42, and
    // as the last page says: shadow, light border and a fixed size of 450 x 400. The item
    // indexes are set without their change reactions ("Type of monster" is enabled, as for
    // $42); the check boxes run their click reactions.
    model::Settings& settings = scratch_.settings;
    settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    settings.SetItemIndex(model::Combo::Encoding, model::kTypeButtons);
    settings.SetItemIndex(model::Combo::DefType, model::kFormatsMonsters);
    settings.MonsterTypeFollowsDefType();
    if (options_.fixedSize) {
        settings.fixedWidth.text = std::to_string(CreatureFixedWidth);
        settings.fixedHeight.text = std::to_string(CreatureFixedHeight);
    }
    settings.SetChecked(model::Check::Shadow, options_.shadow);
    settings.SetChecked(model::Check::LightBorder, options_.lightBorder);
    settings.SetChecked(model::Check::FixedSize, options_.fixedSize);

    // The main workspace takes the result in one go.
    workspace_.frames = scratch_.frames;
    workspace_.groupIds = scratch_.groupIds;
    workspace_.settings = scratch_.settings;
    workspace_.workingFolder = scratch_.workingFolder;
    workspace_.SeparatorRefresh();

    finished_ = true;
    prompter_.message(FinishedText, NoticeCaption);
    Close();
}

void CreatureWizard::AddFiles(const std::vector<std::string>& chosen) {
    if (closed_) return;
    if (!chosen.empty()) {
        listBox1_.insert(listBox1_.end(), chosen.begin(), chosen.end());
        // The file dialog leaves the working folder at the folder of the files chosen.
        std::filesystem::path folder = PathFromText(chosen.front()).parent_path();
        if (!folder.empty()) scratch_.workingFolder = scratch_.Resolve(folder);
    }
    scratch_.OneFileFillsFixedSize(listBox1_, imaging::ReadFrameSize);
}

std::optional<int> CreatureWizard::DeleteFiles(const std::vector<int>& selectedRows, int caretRow) {
    const int count = static_cast<int>(listBox1_.size());
    std::vector<bool> selected(listBox1_.size(), false);
    bool any = false;
    for (int row : selectedRows) {
        if (row >= 0 && row < count) {
            selected[static_cast<std::size_t>(row)] = true;
            any = true;
        }
    }
    if (closed_ || !any) return std::nullopt;

    int caret = std::max(caretRow - 1, 0);
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < listBox1_.size(); ++i) {
        if (!selected[i]) kept.push_back(std::move(listBox1_[i]));
    }
    listBox1_ = std::move(kept);

    scratch_.EmptyListResetsFixedSize(listBox1_);
    if (listBox1_.empty()) return -1;
    return std::min(caret, static_cast<int>(listBox1_.size()) - 1);
}

bool CreatureWizard::Abort() {
    if (closed_) return true;
    if (!prompter_.confirm(AbortQuestion, QuestionCaption)) return false;
    Close();
    return true;
}

void CreatureWizard::Close() {
    for (auto& files : stepFiles_) {
        files.clear();
        files.shrink_to_fit();
    }
    listBox1_.clear();
    closed_ = true;
}

}  // namespace spriteloom::wizard
