#include "app/back2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "app/CompileRun.h"
#include "app/FrameListView.h"
#include "app/PreviewPicture.h"
#include "app/Remembered.h"
#include "app/Unit4.h"
#include "app/WindowPlacement.h"
#include "app/wizard.h"
#include "compiler/CompileDef.h"
#include "projects/LoadInput.h"
#include "compiler/CompileReport.h"
#include "imaging/FrameFile.h"
#include "model/ToolError.h"
#include "projects/AnimationJson.h"
#include "projects/DefList.h"
#include "projects/DroppedFiles.h"
#include "projects/SaveDefListAs.h"

// The main window's handlers: each turns one user action into one core call, through RunCore (and
// Change, which makes it an undo step). The controls and the redraw are in back2Layout.cpp.

namespace spriteloom::app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Undo steps that merge: typing into one field.
constexpr int kEditMergeId = 100;

// The question before closing a window whose work is not saved.
constexpr const char* kSaveQuestion = "The list of bmp or the settings have changed. Save them before closing?";
constexpr const char* kSaveCaption = "Warning";

// Brings the window up to date before each notice or question of `target`.
class RedrawingPrompter : public Prompter {
public:
    RedrawingPrompter(Prompter& target, std::function<void()> redraw) : target_(target), redraw_(std::move(redraw)) {}

    void message(const std::string& text, const std::string& caption, const std::string& detail) override {
        redraw_();
        target_.message(text, caption, detail);
    }
    bool confirm(const std::string& text, const std::string& caption) override {
        redraw_();
        return target_.confirm(text, caption);
    }
    void progress(int percent) override { target_.progress(percent); }
    void notice(const std::string& text, const std::string& caption, const std::string& detail) override {
        redraw_();
        target_.notice(text, caption, detail);
    }
    SaveAnswer askToSave(const std::string& text, const std::string& caption) override {
        redraw_();
        return target_.askToSave(text, caption);
    }

private:
    Prompter& target_;
    std::function<void()> redraw_;
};


// Holds the messages of a call instead of showing them, to show them once the call has
// returned with more to say: the load of a DefList reports "Error read from H3l file" naming
// the project, and only its result says why it stopped and at which line.
class HoldingPrompter : public Prompter {
public:
    explicit HoldingPrompter(Prompter& target) : target_(target) {}

    void message(const std::string& text, const std::string& caption, const std::string& detail) override {
        held_.push_back({text, caption, detail});
    }
    bool confirm(const std::string& text, const std::string& caption) override { return target_.confirm(text, caption); }
    void progress(int percent) override { target_.progress(percent); }
    void notice(const std::string& text, const std::string& caption, const std::string& detail) override {
        target_.notice(text, caption, detail);
    }
    SaveAnswer askToSave(const std::string& text, const std::string& caption) override {
        return target_.askToSave(text, caption);
    }

    // Shows what was held, in order; `more` (when not empty) goes under the last one's detail.
    void Show(const std::string& more = {}) {
        std::vector<Held> held;
        held.swap(held_);
        for (std::size_t i = 0; i < held.size(); ++i) {
            std::string detail = held[i].detail;
            if (i + 1 == held.size() && !more.empty()) detail += (detail.empty() ? "" : "\n") + more;
            target_.message(held[i].text, held[i].caption, detail);
        }
    }

private:
    struct Held {
        std::string text, caption, detail;
    };
    Prompter& target_;
    std::vector<Held> held_;
};

}  // namespace

TForm1::TForm1(Prompter& prompter, FilePicker& picker, const std::filesystem::path& startFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      prompter_(prompter),
      picker_(picker),
      history_(workspace_, [this] {
          Redraw();
          ListBox1Click();
      }) {
    setObjectName("TForm1");
    BuildControls();
    BuildActions();
    Connect();
    FormCreate(startFolder);
}

// The history goes before the workspace (it is declared after it): its steps and the stack's
// last signals never reach a window being taken apart.
TForm1::~TForm1() = default;

void TForm1::Report(const ToolError& error) { prompter_.message(error.text(), "Error", error.detail()); }

bool TForm1::RunCore(const std::function<void()>& call) {
    try {
        call();
    } catch (const ToolError& error) {
        // What the call changed before it failed shows behind the message.
        Redraw();
        Report(error);
        return false;
    }
    Redraw();
    return true;
}

// ---- Undo ------------------------------------------------------------------------------------

SharedState TForm1::CurrentState() { return history_.Current(); }

void TForm1::Record(const QString& what, const SharedState& before, int mergeId) {
    history_.Record(what, before, mergeId);
    RedrawTitle();
}

bool TForm1::Change(const QString& what, const std::function<void()>& call, int mergeId) {
    const SharedState before = CurrentState();
    const bool done = RunCore(call);
    Record(what, before, mergeId);
    return done;
}

bool TForm1::Modified() const { return history_.Modified(); }

void TForm1::MarkSaved() {
    history_.MarkSaved();
    RedrawTitle();
}

std::filesystem::path TForm1::ResolveEntry(int index) const {
    return workspace_.Resolve(workspace_.frames.at(index).text);
}

// ---- Handlers --------------------------------------------------------------------------------

void TForm1::FormCreate(const std::filesystem::path& startFolder) {
    workspace_.Start(startFolder);
    const QString working = Q(workspace_.workingFolder.string());
    // The dialogs open where they were last, as long as that folder is still there.
    const QString lastAdd = remembered::Folder(remembered::AddFilesFolder);
    addFolder_ = lastAdd.isEmpty() ? working : lastAdd;
    projectFolder_ = remembered::Folder(remembered::ProjectFolder);
    CheckBox1->setChecked(true);
    history_.Clear();
    MarkSaved();
    Redraw();
}

OpenFilesRequest TForm1::OpenDialog1() const {
    OpenFilesRequest request;
    request.initialName = "*.BMP";
    request.filters = BmpFileFilters();
    request.filterIndex = openDialog1FilterIndex_;
    request.multiple = true;
    request.folder = addFolder_;
    return request;
}

SaveFileRequest TForm1::SaveDialog1() const {
    SaveFileRequest request;
    request.initialName = "Temp.def";
    request.filters = {"DeF Files (*.Def *.def *.DEF)"};
    // The folder of the DEF named now; for a name without a folder, the one last chosen here.
    const std::filesystem::path named(workspace_.settings.defFile.text);
    const QFileInfo folder(Q(workspace_.Resolve(named).parent_path().string()));
    const QString last = remembered::Folder(remembered::DefFolder);
    if (named.is_absolute() && folder.isDir()) {
        request.folder = folder.absoluteFilePath();
    } else if (!last.isEmpty()) {
        request.folder = last;
    } else {
        request.folder = folder.isDir() ? folder.absoluteFilePath() : Q(workspace_.workingFolder.string());
    }
    request.confirmCreate = true;
    // A DEF that is there already is replaced only when the user says so.
    request.confirmOverwrite = true;
    return request;
}

void TForm1::Button2Click() {
    const OpenFilesResult chosen = picker_.openFiles(this, OpenDialog1());
    std::vector<std::string> files;
    if (chosen.accepted) {
        openDialog1FilterIndex_ = chosen.filterIndex;
        if (!chosen.files.isEmpty()) {
            addFolder_ = QFileInfo(chosen.files.front()).absolutePath();
            remembered::SetFolder(remembered::AddFilesFolder, addFolder_);
        }
        for (const QString& file : chosen.files) files.push_back(file.toStdString());
    }
    const bool hadSelection = !workspace_.frames.selectedRows().empty();
    if (!Change("ADD File", [&] { workspace_.AddFiles(files, imaging::ReadFrameSize); })) return;
    ListBox1->setFocus();
    // The new entries are selected: the preview and "Num Item:" follow.
    if (hadSelection && !files.empty()) ListBox1Click();
}

void TForm1::Button3Click() {
    bool cut = false;
    Change("Cut File", [&] { cut = workspace_.RemoveSelected(); });
    if (!cut) return;
    ListBox1->setFocus();
    // The preview and "Num Item:" follow the entry that is now selected.
    ListBox1Click();
}

void TForm1::Button5Click() {
    Change("AddSeparator", [&] { workspace_.AddSeparator(); });
}

void TForm1::Button6Click() {
    bool cleared = false;
    Change("New", [&] {
        cleared = workspace_.ClearList(prompter_);
        if (cleared) workspace_.projectFile.clear();
    });
    if (!cleared) return;
    MarkSaved();
    ListBox1Click();
}

void TForm1::ListBox1Click() {
    const model::FrameList& frames = workspace_.frames;
    if (frames.empty()) {
        numItemText_ = "0";
        Label7->setText(numItemText_);
        return;
    }
    // The stretch setting takes effect here, not when the box is clicked.
    Image1->setScaledContents(CheckBox1->isChecked());
    const int selected = frames.selection();
    if (openDialog1FilterIndex_ == 1 && selected >= 0 && selected < frames.size() &&
        !frames.at(selected).IsSeparator()) {
        try {
            Image1->setPixmap(QPixmap::fromImage(LoadPreviewPicture(ResolveEntry(selected))));
        } catch (const ToolError& error) {
            Report(error);
            return;
        }
    }
    numItemText_ = QString::number(selected + 1);
    Label7->setText(numItemText_);
    emit workspaceChanged();
}

void TForm1::ListBox1ClickCheck(int index) {
    const QListWidgetItem* item = ListBox1->item(index);
    if (!item) return;
    const bool mark = item->checkState() == Qt::Checked;
    // Only the list and the selection change: the preview and "Num Item:" stay as they are.
    Change(mark ? "Mark" : "Unmark", [&] { workspace_.SetMark(index, mark); });
}

void TForm1::ComboBox1Change(int index) {
    Change("Formats", [&] { workspace_.settings.UserPick(model::Combo::DefType, index); });
}

void TForm1::ComboBox2Change(int index) {
    Change("Type", [&] { workspace_.settings.UserPick(model::Combo::Encoding, index); });
}

void TForm1::ComboBox3Change(int index) {
    Change("Type of monster", [&] { workspace_.settings.UserPick(model::Combo::MonsterType, index); });
}

void TForm1::CheckClick(model::Check check, bool checked) {
    Change(Q(workspace_.settings.check(check).caption).trimmed(),
           [&] { workspace_.settings.SetChecked(check, checked); });
}

void TForm1::EditChange(model::Edit which, const QString& text) {
    static const char* const kFields[] = {"Fixed Size X:", "Fixed Size Y:", "DEF file", "Frame name mask",
                                          "Absolute offset X:", "Absolute offset Y:"};
    const int field = static_cast<int>(which);
    Change(kFields[field], [&] { workspace_.settings.edit(which).text = text.toStdString(); }, kEditMergeId + field);
}

void TForm1::BitBtn2Click() {
    const SaveFileResult chosen = picker_.saveFile(this, SaveDialog1());
    if (!chosen.accepted) return;
    remembered::SetFolder(remembered::DefFolder, QFileInfo(chosen.file).absolutePath());
    Change("DEF file", [&] { workspace_.settings.defFile.text = chosen.file.toStdString(); });
}

void TForm1::SetBusy(bool busy) {
    compiling_ = busy;
    // The keyboard goes back to where it was once the run is over.
    if (busy) focusBeforeRun_ = QApplication::focusWidget();
    // Everything but the gauge takes no input while the run goes on; the settings get their
    // own enabled states back from the redraw.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != Gauge1) child->setEnabled(!busy);
    }
    // No shortcut starts anything meanwhile either.
    for (QAction* action : actions()) action->setEnabled(!busy);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        undoAction_->setEnabled(history_.stack()->canUndo());
        redoAction_->setEnabled(history_.stack()->canRedo());
        Redraw();
        if (focusBeforeRun_ && focusBeforeRun_->isEnabled() && focusBeforeRun_->window() == this)
            focusBeforeRun_->setFocus();
    }
}

void TForm1::Button1Click() {
    if (compiling_) return;
    StatusLine->clear();
    StatusLine->setToolTip(QString());
    GuiThreadPrompter prompter(prompter_, Gauge1);
    SetBusy(true);
    compiler::CompileResult result;
    try {
        // A true-colour frame whose colours the palette lacks asks before taking the nearest ones.
        // The project the list was loaded from or saved to is never replaced by the DEF. The
        // compile only reads the workspace: no undo step.
        compiler::CompileOptions options{.missingColours = compiler::MissingColours::Ask};
        if (!workspace_.projectFile.empty()) options.sources.push_back(workspace_.projectFile);
        RunOffTheGuiThread([&] { result = compiler::CompileDef(workspace_, prompter, options); });
    } catch (const ToolError& error) {
        SetBusy(false);
        Report(error);
        return;
    } catch (const std::exception& error) {
        SetBusy(false);
        prompter_.message(error.what(), "Error");
        return;
    }
    SetBusy(false);
    // What was written, on the window's bottom line; a run stopped by its rules says nothing.
    if (result.written) ShowStatus(result);
}

void TForm1::ShowStatus(const compiler::CompileResult& result) {
    QString line = Q(compiler::CompileSummaryText(result));
    const std::size_t cut = result.cropped.size();
    if (cut > 0) line += QString(" (%1 cut by the fixed size)").arg(cut == 1 ? QString("1 frame") : QString("%1 frames").arg(cut));
    StatusLine->setToolTip(line);
    StatusLine->setAccessibleDescription(line);
    // Too long for the line: the path is shortened in its middle, so that the numbers show.
    const QString path = Q(result.path.string());
    const QFontMetrics metrics = StatusLine->fontMetrics();
    const int room = StatusLine->width() - metrics.horizontalAdvance(QString(line).replace(path, QString()));
    QString shown = line;
    if (metrics.horizontalAdvance(line) > StatusLine->width())
        shown.replace(path, metrics.elidedText(path, Qt::ElideMiddle, std::max(room, 0)));
    StatusLine->setText(metrics.elidedText(shown, Qt::ElideRight, StatusLine->width()));
}

OpenFilesRequest TForm1::OpenDialog2() const {
    OpenFilesRequest request;
    request.initialName = "*.h3l";
    request.filters = DefListFileFilters();
    request.filterIndex = openDialog2FilterIndex_;
    request.multiple = false;
    request.folder = projectFolder_.isEmpty() ? Q(workspace_.workingFolder.string()) : projectFolder_;
    return request;
}

SaveFileRequest TForm1::SaveDialog2() const {
    SaveFileRequest request;
    request.initialName = "Temp.h3l";
    request.filters = {"DeF List (*.H3l *.h3l *.H3L)"};
    request.folder = projectFolder_.isEmpty() ? Q(workspace_.workingFolder.string()) : projectFolder_;
    request.confirmCreate = true;
    // The file written may have another extension than the name chosen: the question comes
    // from the save itself, about the file it would replace.
    request.confirmOverwrite = false;
    return request;
}

std::string TForm1::ChooseBmpFolder() {
    TForm4 dialog(picker_, this);
    dialog.exec();
    return dialog.BmpFolder();
}

std::filesystem::path TForm1::ProjectPath(const std::filesystem::path& file) const {
    return QFileInfo(Q(workspace_.Resolve(file).string())).absoluteFilePath().toStdString();
}

void TForm1::LoadProject(const std::optional<projects::DefListChoice>& choice, bool askBmpFolder) {
    bool whole = false;
    Change("Load DefList", [&] {
        // From here on the work is what the file gives; Save writes it back only when it is a
        // DefList of the current variant read whole (a failed read holds part of it).
        if (choice) workspace_.projectFile.clear();
        // The load's own message names the project; under it the window says why the load
        // stopped and where, as the command line does.
        HoldingPrompter holding(prompter_);
        std::optional<projects::InputChoice> input;
        if (choice) input = projects::InputChoice{choice->file, choice->variant};
        projects::LoadedInput loaded;
        try {
            loaded = projects::LoadInput(
                workspace_, holding, input, askBmpFolder ? std::function<std::string()>([this] { return ChooseBmpFolder(); })
                                                         : std::function<std::string()>());
        } catch (...) {
            holding.Show();
            throw;
        }
        holding.Show(projects::DefListLoadFailureText(loaded.project));
        whole = loaded.complete;
        // Saving writes a DefList, never an animation file or a folder back.
        if (whole && loaded.kind == projects::InputKind::Project && choice->variant == projects::DefListVariant::Current)
            workspace_.projectFile = ProjectPath(choice->file);
    });
    if (!choice) return;
    // From now on the DefList dialogs follow the working folder, which the load moved.
    projectFolder_.clear();
    const QString path = Q(ProjectPath(choice->file).string());
    remembered::SetFolder(remembered::ProjectFolder, QFileInfo(path).absolutePath());
    if (!whole) {
        RedrawTitle();
        return;
    }
    remembered::AddRecentProject(path);
    MarkSaved();
}

void TForm1::Button4Click() {
    const OpenFilesResult chosen = picker_.openFiles(this, OpenDialog2());
    std::optional<projects::DefListChoice> choice;
    if (chosen.accepted && !chosen.files.isEmpty()) {
        openDialog2FilterIndex_ = chosen.filterIndex;
        choice = projects::DefListChoice{
            chosen.files.front().toStdString(),
            chosen.filterIndex == 2 ? projects::DefListVariant::Old : projects::DefListVariant::Current};
    }
    LoadProject(choice, true);
}

void TForm1::LoadDefListFile(const std::filesystem::path& file) {
    LoadProject(projects::DefListChoice{file, projects::DefListVariant::Current}, false);
}

void TForm1::AfterSave(const std::filesystem::path& written) {
    const QString path = Q(written.string());
    projectFolder_.clear();
    remembered::SetFolder(remembered::ProjectFolder, QFileInfo(path).absolutePath());
    remembered::AddRecentProject(path);
    MarkSaved();
}

bool TForm1::SaveAs() {
    if (workspace_.frames.empty()) return false;
    const SaveFileResult chosen = picker_.saveFile(this, SaveDialog2());
    if (!chosen.accepted) return false;
    std::optional<std::filesystem::path> written;
    Change("Save As DefList", [&] {
        written = projects::SaveDefListAs(workspace_, prompter_, chosen.file.toStdString());
        if (written) workspace_.projectFile = ProjectPath(*written);
    });
    if (!written) return false;
    AfterSave(workspace_.projectFile);
    return true;
}

void TForm1::BitBtn1Click() { SaveAs(); }

bool TForm1::Save() {
    if (workspace_.projectFile.empty() || workspace_.frames.empty()) return SaveAs();
    std::optional<std::filesystem::path> written;
    Change("Save", [&] { written = projects::SaveDefList(workspace_, workspace_.projectFile); });
    if (!written) return false;
    AfterSave(workspace_.projectFile);
    return true;
}

void TForm1::WizardButtonClick() {
    if (!workspace_.frames.empty() && !prompter_.confirm(model::ClearListQuestion, model::ClearListCaption)) return;
    // The wizard replaces the list and the options of this window when it finishes; its last
    // notice is shown over this window as it then stands.
    RedrawingPrompter prompter(prompter_, [this] { Redraw(); });
    const SharedState before = CurrentState();
    bool finished = false;
    {
        TForm2 wizard(workspace_, prompter, picker_, this);
        wizard.exec();
        finished = wizard.steps().finished();
    }
    Redraw();
    if (!finished) return;
    // The list is new: it belongs to no project file yet.
    workspace_.projectFile.clear();
    Record("Creature Wizard", before);
    ListBox1Click();
}

void TForm1::helpClick() {
    if (!helpWindow_) return;
    if (!helpPlaced_) {
        // The first time beside this window, not over it, so that both can be used; afterwards
        // wherever the user left it.
        helpPlaced_ = true;
        const QSize frame = helpWindow_->size() + (frameGeometry().size() - size());
        if (const QScreen* shown = screen())
            helpWindow_->move(PlaceBeside(frameGeometry(), frame, shown->availableGeometry()));
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void TForm1::MoveSelection(int delta) {
    Change(delta < 0 ? "Move up" : "Move down", [&] { workspace_.MoveSelection(delta); });
}

void TForm1::InsertSeparatorHere() {
    Change("Insert separator", [&] { workspace_.InsertSeparatorAfter(workspace_.frames.selection()); });
}

void TForm1::DropRows(const QList<int>& rows, int before) {
    const std::vector<int> moved(rows.begin(), rows.end());
    Change("Move", [&] { workspace_.MoveRows(moved, before); });
    ListBox1Click();
}

void TForm1::DropFiles(const QStringList& files) {
    std::vector<std::filesystem::path> dropped;
    for (const QString& file : files) dropped.emplace_back(file.toStdString());
    const projects::DroppedFiles sorted = projects::SortDroppedFiles(dropped);
    if (sorted.project) {
        LoadDefListFile(*sorted.project);
        return;
    }
    if (!sorted.defs.empty()) {
        QStringList defs;
        for (const auto& def : sorted.defs) defs << Q(def.string());
        emit defFilesDropped(defs);
    }
    if (sorted.frames.empty()) return;
    const bool hadSelection = !workspace_.frames.selectedRows().empty();
    if (!Change("Drop files", [&] { workspace_.AddFiles(sorted.frames, imaging::ReadFrameSize); })) return;
    ListBox1->setFocus();
    if (hadSelection) ListBox1Click();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The run ends first; closing the window in the middle of it would pull its state away.
    if (compiling_) {
        event->ignore();
        return;
    }
    // Work that a project could hold and that is not saved: save it, drop it, or stay.
    if (Modified() && !workspace_.frames.empty()) {
        switch (prompter_.askToSave(kSaveQuestion, kSaveCaption)) {
            case Prompter::SaveAnswer::Save:
                if (!Save()) {
                    event->ignore();
                    return;
                }
                break;
            case Prompter::SaveAnswer::Discard: break;
            case Prompter::SaveAnswer::Cancel:
                event->ignore();
                return;
        }
    }
    QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        // The Delete key cuts the selected entries, whatever modifiers are held.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            Button3Click();
            return true;
        }
    } else if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        rowBeforePress_ = workspace_.frames.selection();
    } else if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        // Ctrl+Z and Ctrl+Shift+Z in a field are the window's undo and redo, so that the
        // field's text and the workspace never part.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = key->keyCombination();
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace spriteloom::app