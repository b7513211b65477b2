#include "app/back2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QUndoStack>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/CompileRun.h"
#include "app/FrameListView.h"
#include "app/PathQText.h"
#include "app/PreviewPicture.h"
#include "app/Remembered.h"
#include "app/Unit4.h"
#include "app/WindowPlacement.h"
#include "app/WindowRole.h"
#include "app/wizard.h"
#include "compiler/CompileDef.h"
#include "projects/LoadInput.h"
#include "compiler/CompileReport.h"
#include "compiler/GroupRows.h"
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
// The same question before the work is replaced by another project.
constexpr const char* kReplaceQuestion =
    "The list of bmp or the settings have changed. Save them before another project is loaded?";

// A write refused with "File access denied" in a folder that cannot be written: the folder,
// and what to do (`instead`), in place of the run-time's bare text. Any other failure as it is.
[[noreturn]] void RethrowAsWriteFailure(const char* instead) {
    try {
        throw;
    } catch (const ToolError& error) {
        const QFileInfo target(PathQText(PathFromText(Q(error.detail()))));
        const QFileInfo folder(target.isDir() ? target.absoluteFilePath() : target.absolutePath());
        if (error.text() != "File access denied" || !folder.isDir() || folder.isWritable()) throw;
        throw ToolError(QString("File access denied: the folder %1 cannot be written. %2")
                            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), instead)
                            .toStdString(),
                        error.detail());
    }
}

constexpr const char* kDefFolderAdvice =
    "Name a DEF file in another folder (the button beside the DEF's name), or allow writing to this one.";
constexpr const char* kProjectFolderAdvice = "Save the project into another folder, or allow writing to this one.";

// The side of a thumbnail in the list.
constexpr int kThumbnailSide = 32;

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
    MarkAsFrame(*this);
    BuildControls();
    BuildActions();
    Connect();
    FormCreate(startFolder);
}

// The history goes before the workspace (it is declared after it): its steps and the stack's
// last signals never reach a window being taken apart.
TForm1::~TForm1() = default;

void TForm1::Report(const ToolError& error, Prompter* shownBy) {
    (shownBy ? *shownBy : prompter_).message(error.text(), "Error", error.detail());
}

bool TForm1::RunCore(const std::function<void()>& call) {
    return RunCore(call, [this] { Redraw(); });
}

bool TForm1::RunCore(const std::function<void()>& call, const std::function<void()>& afterwards, Prompter* shownBy) {
    std::optional<ToolError> failure;
    try {
        call();
    } catch (...) {
        failure = CurrentFailure();
    }
    // What the call changed before it failed shows behind the message.
    afterwards();
    if (!failure) return true;
    Report(*failure, shownBy);
    return false;
}

// ---- Undo ------------------------------------------------------------------------------------

SharedState TForm1::CurrentState() { return history_.Current(); }

void TForm1::Record(const QString& what, const SharedState& before, int mergeId) {
    history_.Record(what, before, mergeId);
    RedrawTitle();
}

bool TForm1::Change(const QString& what, const std::function<void()>& call, int mergeId, Prompter* shownBy) {
    const SharedState before = CurrentState();
    const bool done = RunCore(call, [this] { Redraw(); }, shownBy);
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
    const QString working = PathQText(workspace_.workingFolder);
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
    const std::filesystem::path named = PathFromText(workspace_.settings.defFile.text);
    const QFileInfo folder(PathQText(workspace_.Resolve(named).parent_path()));
    const QString last = remembered::Folder(remembered::DefFolder);
    if (named.is_absolute() && folder.isDir()) {
        request.folder = folder.absoluteFilePath();
    } else if (!last.isEmpty()) {
        request.folder = last;
    } else {
        request.folder = folder.isDir() ? folder.absoluteFilePath() : PathQText(workspace_.workingFolder);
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
    // Files added after a selection, or into an empty list, are selected.
    const bool hadSelection = !workspace_.frames.selectedRows().empty() || workspace_.frames.empty();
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
    if (PreviewPlaying()) {
        // Playing: the group of the entry now selected plays.
        StopPreview();
        TogglePreviewPlay();
    } else if (openDialog1FilterIndex_ == 1 && selected >= 0 && selected < frames.size() &&
               !frames.at(selected).IsSeparator()) {
        try {
            Image1->setPixmap(QPixmap::fromImage(LoadPreviewPicture(ResolveEntry(selected), frames.at(selected).source)));
            Image1->setToolTip(QString());
        } catch (...) {
            const ToolError error = CurrentFailure();
            // Why the frame cannot be shown, in the preview itself: no picture of another frame
            // stays there as if it were this one.
            const QString why = Q(error.text()) + (error.detail().empty() ? QString() : "\n" + Q(error.detail()));
            Image1->setScaledContents(false);
            Image1->setWordWrap(true);
            Image1->setText(why);
            Image1->setToolTip(why);
        }
    }
    numItemText_ = QString::number(selected + 1);
    Label7->setText(numItemText_);
    RedrawPreviewPlay();
    emit workspaceChanged();
}

void TForm1::TogglePreviewPlay() {
    if (PreviewPlaying()) {
        StopPreview();
        ListBox1Click();
        return;
    }
    const model::FrameList& frames = workspace_.frames;
    const std::vector<int> group = frames.FramesOfGroupAt(frames.selection());
    std::vector<QImage> pictures;
    int start = 0;
    for (int entry : group) {
        try {
            if (entry == frames.selection()) start = static_cast<int>(pictures.size());
            pictures.push_back(LoadPreviewPicture(ResolveEntry(entry)));
        } catch (const ToolError&) {
            // A frame that cannot be read is left out; selected alone, it shows why.
        }
    }
    if (pictures.size() < 2) {
        RedrawPreviewPlay();
        return;
    }
    previewPictures_ = std::move(pictures);
    previewFrame_ = std::min(start, static_cast<int>(previewPictures_.size()) - 1);
    Image1->setPixmap(QPixmap::fromImage(previewPictures_[static_cast<std::size_t>(previewFrame_)]));
    previewTimer_.start(1000 / std::max(PreviewFps->value(), 1));
    RedrawPreviewPlay();
}

void TForm1::PreviewStep() {
    if (previewPictures_.empty()) {
        StopPreview();
        return;
    }
    previewFrame_ = (previewFrame_ + 1) % static_cast<int>(previewPictures_.size());
    Image1->setPixmap(QPixmap::fromImage(previewPictures_[static_cast<std::size_t>(previewFrame_)]));
}

void TForm1::StopPreview() {
    previewTimer_.stop();
    previewPictures_.clear();
    previewFrame_ = -1;
    RedrawPreviewPlay();
}

void TForm1::RedrawPreviewPlay() {
    const bool playing = PreviewPlaying();
    PlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    PlayButton->setAccessibleName(playing ? "Pause" : "Play");
    PlayButton->setEnabled(playing || workspace_.frames.FramesOfGroupAt(workspace_.frames.selection()).size() > 1);
}

void TForm1::SetGroupId(int row, int id) {
    int group = 0;
    for (int i = 0; i < row && i < workspace_.frames.size(); ++i) group += workspace_.frames.at(i).IsSeparator() ? 1 : 0;
    if (id < 0 || id > 255) return;
    Change("Group id", [&] { compiler::SetGroupId(workspace_, group, static_cast<std::uint8_t>(id)); });
}

void TForm1::AskGroupId(int row) {
    int group = 0;
    for (int i = 0; i < row && i < workspace_.frames.size(); ++i) group += workspace_.frames.at(i).IsSeparator() ? 1 : 0;
    const std::vector<compiler::GroupRow> groups = compiler::GroupRowsOf(workspace_);
    if (group >= static_cast<int>(groups.size())) return;
    const compiler::GroupRow& shown = groups[static_cast<std::size_t>(group)];
    bool ok = false;
    const int id = QInputDialog::getInt(this, QString("Group %1").arg(shown.number),
                                        "The group's id (0 to 255); a DEF holds each id once:",
                                        shown.id ? static_cast<int>(*shown.id) : 0, 0, 255, 1, &ok);
    if (ok) SetGroupId(row, id);
}

void TForm1::SetThumbnails(bool on) {
    thumbnails_ = on;
    if (thumbnailsAction_->isChecked() != on) {
        const QSignalBlocker block(thumbnailsAction_);
        thumbnailsAction_->setChecked(on);
    }
    remembered::SetValue(remembered::Thumbnails, on);
    ListBox1->setIconSize(on ? QSize(kThumbnailSide, kThumbnailSide) : QSize());
    RedrawList();
}

QIcon TForm1::ThumbnailOf(const model::FrameEntry& entry) {
    const QFileInfo file(Q(workspace_.Resolve(entry.text).string()));
    // A frame changed on disk gets a new picture; a DEF's frames and flipped ones, their own.
    const QString key = file.absoluteFilePath() + '\n' + QString::number(file.lastModified().toMSecsSinceEpoch()) +
                        '\n' + QString::number(file.size()) + '\n' +
                        Q(model::FrameEntryLabel(std::string(), entry.source));
    if (const auto known = thumbnailCache_.constFind(key); known != thumbnailCache_.constEnd()) return *known;
    QIcon icon;
    try {
        const QImage picture = LoadPreviewPicture(file.absoluteFilePath().toStdString(), entry.source);
        icon = QIcon(QPixmap::fromImage(
            picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::FastTransformation)));
    } catch (const ToolError&) {
        icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    thumbnailCache_.insert(key, icon);
    return icon;
}

void TForm1::SetAlphaThreshold(int threshold) {
    workspace_.alphaThreshold = std::clamp(threshold, 0, 255);
    remembered::SetValue(remembered::AlphaThreshold, workspace_.alphaThreshold);
    emit workspaceChanged();
}

void TForm1::AskAlphaThreshold() {
    bool ok = false;
    const int threshold = QInputDialog::getInt(
        this, "Alpha threshold",
        "Soft edges of true-colour frames: a partly transparent pixel that is not black becomes\n"
        "transparent below this alpha and opaque from it (0: such frames are refused).",
        workspace_.alphaThreshold, 0, 255, 1, &ok);
    if (ok) SetAlphaThreshold(threshold);
}

void TForm1::RestoreWindowSettings() {
    QSize size = remembered::Value(remembered::MainWindowSize).toSize();
    if (size.isValid()) {
        if (const QScreen* shown = screen()) size = size.boundedTo(shown->availableGeometry().size());
        resize(size.expandedTo(ClassicSize()));
    }
    SetThumbnails(remembered::Value(remembered::Thumbnails, false).toBool());
    workspace_.alphaThreshold = std::clamp(remembered::Value(remembered::AlphaThreshold, 0).toInt(), 0, 255);
}

bool TForm1::AskToSaveWork(const char* question) {
    // Work that a project could hold and that is not saved: save it, drop it, or stay.
    if (!Modified() || workspace_.frames.empty()) return true;
    switch (prompter_.askToSave(question, kSaveCaption)) {
        case Prompter::SaveAnswer::Save: return Save();
        case Prompter::SaveAnswer::Discard: return true;
        case Prompter::SaveAnswer::Cancel: break;
    }
    return false;
}

bool TForm1::MayReplaceWork() { return AskToSaveWork(kReplaceQuestion); }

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
    // The dialog asked before an existing DEF was named.
    approvedDef_ = QFileInfo(chosen.file).absoluteFilePath();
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

bool TForm1::MayReplaceDef() {
    const QFileInfo def(PathQText(workspace_.Resolve(workspace_.settings.defFile.text)));
    if (!def.isFile()) return true;
    const QString path = def.absoluteFilePath();
    if (path == approvedDef_) return true;
    // The project or a frame of the list named as the DEF: the compile refuses it itself.
    auto same = [&def](const std::filesystem::path& file) { return QFileInfo(PathQText(file)) == def; };
    if (!workspace_.projectFile.empty() && same(workspace_.projectFile)) return true;
    for (const model::FrameEntry& entry : workspace_.frames.entries())
        if (!entry.IsSeparator() && same(workspace_.Resolve(entry.text))) return true;
    const std::optional<QString> writer = remembered::DefWriter(path);
    if (writer && *writer == PathQText(workspace_.projectFile)) return true;
    return prompter_.confirm(QString("%1 is there already, and this project did not write it. Replace it?")
                                 .arg(QDir::toNativeSeparators(path))
                                 .toStdString(),
                             "Warning");
}

void TForm1::RedrawStatus() {
    const QString target = QFileInfo(PathQText(workspace_.Resolve(workspace_.settings.defFile.text))).absoluteFilePath();
    if (!resultPath_.isEmpty() && resultPath_ == target) return;
    resultPath_.clear();
    const QString line = "The DEF goes to " + QDir::toNativeSeparators(target);
    StatusLine->setToolTip(line);
    StatusLine->setAccessibleDescription(line);
    // Shortened in the middle of the folder: its beginning, its end and the file's name show.
    StatusLine->setText(StatusLine->fontMetrics().elidedText(line, Qt::ElideMiddle, StatusLine->width()));
}

void TForm1::Button1Click() {
    if (compiling_) return;
    // A setting the user typed is never dropped: a canvas the field cannot read is refused.
    if (const std::optional<std::string> refusal = CanvasRefusal()) {
        Report(ToolError(*refusal));
        return;
    }
    if (!MayReplaceDef()) return;
    StatusLine->clear();
    StatusLine->setToolTip(QString());
    GuiThreadPrompter prompter(prompter_, Gauge1);
    SetBusy(true);
    compiler::CompileResult result;
    // The window takes input again (and is redrawn) before a failure is shown.
    const bool done = RunCore(
        [&] {
            // A true-colour frame whose colours the palette lacks asks before taking the nearest
            // ones. The project the list was loaded from or saved to is never replaced by the
            // DEF. The compile only reads the workspace: no undo step.
            compiler::CompileOptions options{.missingColours = compiler::MissingColours::Ask};
            if (!workspace_.projectFile.empty()) options.sources.push_back(workspace_.projectFile);
            try {
                RunOffTheGuiThread([&] { result = compiler::CompileDef(workspace_, prompter, options); });
            } catch (...) {
                RethrowAsWriteFailure(kDefFolderAdvice);
            }
        },
        [this] { SetBusy(false); });
    // What was written, on the window's bottom line; a run stopped by its rules says nothing.
    if (!done || !result.written) {
        RedrawStatus();
        return;
    }
    const QString written = QFileInfo(PathQText(result.path)).absoluteFilePath();
    remembered::SetDefWriter(written, PathQText(workspace_.projectFile));
    ShowStatus(result);
    resultPath_ = written;
}

void TForm1::ShowStatus(const compiler::CompileResult& result) {
    QString line = Q(compiler::CompileSummaryText(result));
    const std::size_t cut = result.cropped.size();
    if (cut > 0) line += QString(" (%1 cut by the fixed size)").arg(cut == 1 ? QString("1 frame") : QString("%1 frames").arg(cut));
    StatusLine->setToolTip(line);
    StatusLine->setAccessibleDescription(line);
    // Too long for the line: the path is shortened in its middle, so that the numbers show.
    const QString path = PathQText(result.path);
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
    request.folder = projectFolder_.isEmpty() ? PathQText(workspace_.workingFolder) : projectFolder_;
    return request;
}

SaveFileRequest TForm1::SaveDialog2() const {
    SaveFileRequest request;
    request.initialName = "Temp.h3l";
    request.filters = {"DeF List (*.H3l *.h3l *.H3L)"};
    request.folder = projectFolder_.isEmpty() ? PathQText(workspace_.workingFolder) : projectFolder_;
    // A new project is the usual answer: no question before a name that is not there yet.
    request.confirmCreate = false;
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
    return PathFromText(QFileInfo(PathQText(workspace_.Resolve(file))).absoluteFilePath());
}

void TForm1::LoadProject(const std::optional<projects::DefListChoice>& chosen, bool askBmpFolder) {
    std::optional<projects::DefListChoice> choice;
    bool whole = false;
    // The load's own message names the project; under it the window says why the load stopped
    // and where, as the command line does. A failure of the load is shown after its messages.
    HoldingPrompter holding(prompter_);
    projects::LoadedInput loaded;
    const bool done = Change(
        "Load DefList",
        [&] {
            // A name relative to the working folder names the file there now: the load moves the
            // working folder into the project's.
            choice = chosen;
            if (choice) choice->file = ProjectPath(choice->file);
            // From here on the work is what the file gives; Save writes it back only when it is a
            // DefList of the current variant read whole (a failed read holds part of it).
            if (choice) workspace_.projectFile.clear();
            std::optional<projects::InputChoice> input;
            if (choice) input = projects::InputChoice{choice->file, choice->variant};
            loaded = projects::LoadInput(workspace_, holding, input,
                                         askBmpFolder ? std::function<std::string()>([this] { return ChooseBmpFolder(); })
                                                      : std::function<std::string()>());
            whole = loaded.complete;
            // Saving writes a DefList, never an animation file or a folder back.
            if (whole && loaded.kind == projects::InputKind::Project && choice->variant == projects::DefListVariant::Current)
                workspace_.projectFile = choice->file;
        },
        -1, &holding);
    holding.Show(done ? projects::DefListLoadFailureText(loaded.project) : std::string());
    if (!choice) return;
    // From now on the DefList dialogs follow the working folder, which the load moved.
    projectFolder_.clear();
    const QString path = PathQText(choice->file);
    remembered::SetFolder(remembered::ProjectFolder, QFileInfo(path).absolutePath());
    if (!whole) {
        RedrawTitle();
        return;
    }
    remembered::AddRecentProject(path);
    MarkSaved();
}

void TForm1::Button4Click() {
    if (!MayReplaceWork()) return;
    const OpenFilesResult chosen = picker_.openFiles(this, OpenDialog2());
    std::optional<projects::DefListChoice> choice;
    if (chosen.accepted && !chosen.files.isEmpty()) {
        openDialog2FilterIndex_ = chosen.filterIndex;
        choice = projects::DefListChoice{
            PathFromText(chosen.files.front()),
            chosen.filterIndex == 2 ? projects::DefListVariant::Old : projects::DefListVariant::Current};
    }
    LoadProject(choice, true);
}

void TForm1::LoadDefListFile(const std::filesystem::path& file) {
    LoadProject(projects::DefListChoice{file, projects::DefListVariant::Current}, false);
}

void TForm1::AfterSave(const std::filesystem::path& written) {
    const QString path = PathQText(written);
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
        try {
            written = projects::SaveDefListAs(workspace_, prompter_, PathFromText(chosen.file));
        } catch (...) {
            RethrowAsWriteFailure(kProjectFolderAdvice);
        }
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
    Change("Save", [&] {
        try {
            written = projects::SaveDefList(workspace_, workspace_.projectFile);
        } catch (...) {
            RethrowAsWriteFailure(kProjectFolderAdvice);
        }
    });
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
    RunCore([&] {
        TForm2 wizard(workspace_, prompter, picker_, this);
        wizard.exec();
        finished = wizard.steps().finished();
    });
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
    projects::DroppedFiles sorted;
    const bool sortedOut = RunCore(
        [&] {
            std::vector<std::filesystem::path> dropped;
            for (const QString& file : files) dropped.push_back(PathFromText(file));
            sorted = projects::SortDroppedFiles(dropped);
        },
        [] {});
    if (!sortedOut) return;
    if (sorted.project) {
        if (MayReplaceWork()) LoadDefListFile(*sorted.project);
        return;
    }
    if (!sorted.defs.empty()) {
        QStringList defs;
        for (const auto& def : sorted.defs) defs << PathQText(def);
        emit defFilesDropped(defs);
    }
    if (sorted.frames.empty()) return;
    // Files added after a selection, or into an empty list, are selected.
    const bool hadSelection = !workspace_.frames.selectedRows().empty() || workspace_.frames.empty();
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
    if (!AskToSaveWork(kSaveQuestion)) {
        event->ignore();
        return;
    }
    StopPreview();
    // The next start opens at the size the window is left at.
    remembered::SetValue(remembered::MainWindowSize, size());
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