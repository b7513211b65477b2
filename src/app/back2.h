#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/Pickers.h"
#include "app/WorkspaceUndo.h"
#include "compiler/CompileDef.h"
#include "model/Prompter.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/DefList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace spriteloom::app {

class FrameListView;

// The main window ("Spriteloom Ver 9.99"): a thin view over the Workspace. Every handler turns
// one user action into one core call, then redraws the controls from the state. Each control
// carries its tool name as its objectName.
//
// Every change of the list or the settings is one step of an undo stack (a snapshot of the
// workspace before and after it); the title shows a "*" while the work differs from what was
// last loaded, saved or cleared with "New", and closing the window then asks whether to save it.
//
// The window opens at its classic size: the menu bar, and under it the classic area (658 x 469)
// with every control where it always stood. Made larger, the list and the preview take the new
// room and every other control keeps its place by the edges it sits by.
//
// back2Layout.cpp builds the controls, the keys and the menus and redraws them; back2.cpp holds
// the handlers; the undo history is WorkspaceHistory (WorkspaceUndo.h), which needs no window.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `prompter` answers the notices and questions; `picker` the file and folder choosers.
    // `startFolder` becomes StartFolder and the working folder.
    TForm1(Prompter& prompter, FilePicker& picker, const std::filesystem::path& startFolder,
           QWidget* parent = nullptr);
    ~TForm1() override;

    model::Workspace& workspace() { return workspace_; }
    const model::Workspace& workspace() const { return workspace_; }

    // The help window that "?" shows (not owned).
    void SetHelpWindow(QWidget* help) { helpWindow_ = help; }

    // The classic area under the menu bar, which holds the controls.
    QWidget* ClientArea() const { return Client; }
    QMenuBar* MenuBar() const { return MenuBar_; }
    // The window's classic size: the classic area and the menu bar.
    QSize ClassicSize() const;
    // What the window kept from its last run: its size (within the screen), thumbnails on or
    // off, the alpha threshold. The program calls it once at start.
    void RestoreWindowSettings();

    // "View > Thumbnails": each frame row shows its picture beside its name.
    void SetThumbnails(bool on);
    bool Thumbnails() const { return thumbnails_; }

    // "Edit > Alpha threshold...": the alpha threshold of soft edges, kept by the window (0 for
    // none), and the question that asks for it.
    void SetAlphaThreshold(int threshold);
    void AskAlphaThreshold();

    // The play button beside the preview: the group of the selected frame plays in the preview
    // at the fps beside it; paused, the preview shows the selected frame, as always.
    void TogglePreviewPlay();
    bool PreviewPlaying() const { return previewTimer_.isActive(); }
    int PreviewFrame() const { return previewFrame_; }
    // The preview's next frame (the timer's step).
    void PreviewStep();

    // The group of separator row `row`: its id becomes `id` (for a creature DEF, an animation),
    // one undo step. The menu of a separator row, and a double-click on it, ask for it.
    void SetGroupId(int row, int id);
    QMenu* GroupMenu(int row);
    // "Id...": asks for the id of the group of separator row `row`.
    void AskGroupId(int row);

    // The file type last chosen in "ADD File": 1 "BMP Files" (the start value, which lets the
    // preview load), 2 "BMP mark as PCX", 3 "All Types".
    int OpenDialog1FilterIndex() const { return openDialog1FilterIndex_; }

    // The requests of the window's file choosers.
    OpenFilesRequest OpenDialog1() const;
    SaveFileRequest SaveDialog1() const;
    OpenFilesRequest OpenDialog2() const;
    SaveFileRequest SaveDialog2() const;

    // Loads a DefList of the current variant, or an animation JSON, without asking for anything:
    // the project given on the command line, a recent project, a project dropped on the list.
    // Its frame paths are used as stored.
    void LoadDefListFile(const std::filesystem::path& file);

    // True while "Create Def File" runs.
    bool Compiling() const { return compiling_; }

    // The work differs from what was last loaded, saved or cleared ("*" in the title).
    bool Modified() const;
    // Before the work is replaced by a project (Load DefList, Ctrl+O, a drop, a recent
    // project): unsaved work is saved, dropped or kept as the person answers. True to go on.
    bool MayReplaceWork();
    // The project that "Save" (Ctrl+S) writes; empty until one was loaded or saved whole.
    const std::filesystem::path& ProjectFile() const { return workspace_.projectFile; }
    QUndoStack* UndoStack() const { return history_.stack(); }

    // The list's context menu as it would open now (the caller owns it).
    QMenu* ListBox1Menu();

    // Redraws every control from the workspace.
    void Redraw();

    // The handlers, as the controls run them.
    void FormCreate(const std::filesystem::path& startFolder);
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void ListBox1Click();
    void ListBox1ClickCheck(int index);
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void CheckClick(model::Check check, bool checked);
    void EditChange(model::Edit edit, const QString& text);
    // The common canvas field: every frame on one canvas ("largest bottom-center", "64x80
    // center"), or none. A setting of the window, not of the project: remembered, not undone.
    void CanvasChange(const QString& text);
    // Why the field's text is no canvas (it shows red, and "Create Def File" refuses it); nothing
    // for a canvas or none.
    std::optional<std::string> CanvasRefusal() const;
    void BitBtn2Click();
    void Button1Click();
    void Button4Click();
    void BitBtn1Click();
    void WizardButtonClick();
    void helpClick();
    // Ctrl+S: the project file when there is one, otherwise "Save As DefList". True when saved.
    bool Save();
    // Alt+Up (-1), Alt+Down (+1).
    void MoveSelection(int delta);
    // "Insert separator here", Ctrl+Enter: after the current entry.
    void InsertSeparatorHere();
    // A drag within the list: `rows` to stand before `before`.
    void DropRows(const QList<int>& rows, int before);
    // Files dropped from a file manager.
    void DropFiles(const QStringList& files);

signals:
    // The list, its selection or a setting may have changed (the viewer follows them).
    void workspaceChanged();
    // DEF files dropped on the list: no frames, but something to look at.
    void defFilesDropped(const QStringList& files);
    // The "Viewer" button, View > Viewer, the list's menu: the viewer is asked for.
    void viewerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildActions();
    void BuildMenuBar();
    // Places the classic area under the menu bar and every control in it for the window's size.
    void LayOut();
    void RedrawPreviewPlay();
    void StopPreview();
    QIcon ThumbnailOf(const model::FrameEntry& entry);
    // The question before work that is not saved is closed or replaced.
    bool AskToSaveWork(const char* question);
    void Connect();
    void RedrawList();
    void RedrawSelection();
    void RedrawSettings();
    void RedrawTitle();
    void Report(const ToolError& error, Prompter* shownBy = nullptr);
    // Runs one call of the core: the one place where a handler catches a failure, whatever it
    // is (a ToolError, running out of memory, a file system's or any other; CurrentFailure says
    // it as the tool does). Then redraws every control from the state (what the call changed
    // before it failed shows too) and shows the failure. True when the call succeeded.
    bool RunCore(const std::function<void()>& call);
    // The same with `afterwards` in place of the redraw (it runs whether the call returned or
    // failed, before the failure is shown), and the failure shown through `shownBy` when given.
    bool RunCore(const std::function<void()>& call, const std::function<void()>& afterwards,
                 Prompter* shownBy = nullptr);
    // RunCore as one step of the user's work: when the list, the settings or the group ids
    // changed, an undo step named `what` (steps of the same `mergeId` merge).
    bool Change(const QString& what, const std::function<void()>& call, int mergeId = -1, Prompter* shownBy = nullptr);
    // The state as it is now, shared with the last step when nothing changed since.
    SharedState CurrentState();
    // Pushes the step from `before` to the state as it is now, when the work changed.
    void Record(const QString& what, const SharedState& before, int mergeId = -1);
    // The work as it is now is what the project file holds (after a load, a save or "New").
    void MarkSaved();
    // "Load DefList" as one step (nothing chosen: the dialog was cancelled): a DefList, or the
    // game engine's animation JSON; then what the window remembers.
    void LoadProject(const std::optional<projects::DefListChoice>& choice, bool askBmpFolder);
    void AfterSave(const std::filesystem::path& written);
    std::filesystem::path ProjectPath(const std::filesystem::path& file) const;
    bool SaveAs();
    // The bottom line after a compile that wrote its DEF.
    void ShowStatus(const compiler::CompileResult& result);
    // The bottom line before a compile: the DEF file the compile writes, its folder in full as
    // far as the line allows.
    void RedrawStatus();
    // Before "Create Def File" replaces a DEF that this window did not write from this project:
    // the question. True to go on.
    bool MayReplaceDef();
    void SetBusy(bool busy);
    std::string ChooseBmpFolder();
    std::filesystem::path ResolveEntry(int index) const;
    void SyncSelectionFromList();

    model::Workspace workspace_;
    Prompter& prompter_;
    FilePicker& picker_;
    // Undo and redo put a state back, then the window redraws.
    WorkspaceHistory history_;
    QWidget* helpWindow_ = nullptr;
    bool helpPlaced_ = false;    // the help window has been put beside this one
    int openDialog1FilterIndex_ = 1;
    int openDialog2FilterIndex_ = 1;
    bool compiling_ = false;
    QPointer<QWidget> focusBeforeRun_;  // where the keyboard goes back to after a compile
    QString addFolder_;          // where "ADD File" opens: the folder files were last added from
    QString projectFolder_;      // where the DefList dialogs open until a project was used
    bool redrawing_ = false;     // the controls are being set from the workspace
    int rowBeforePress_ = -1;    // the selection when a mouse press on the list began
    QString numItemText_ = "0";  // "Num Item:", set by the preview handler
    QString resultPath_;         // the DEF the bottom line tells the compile of
    QString approvedDef_;        // a DEF the file dialog was told to replace

    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* insertSeparatorAction_ = nullptr;
    QAction* moveUpAction_ = nullptr;
    QAction* moveDownAction_ = nullptr;
    QAction* cutAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* thumbnailsAction_ = nullptr;
    QAction* anyRunsAction_ = nullptr;  // Edit > "Compact runs (any index)": Settings::anyRuns
    QAction* viewerAction_ = nullptr;

    bool thumbnails_ = false;
    QHash<QString, QIcon> thumbnailCache_;  // by path and modification time
    QTimer previewTimer_;
    std::vector<QImage> previewPictures_;   // the group playing, read once when it starts
    int previewFrame_ = -1;                 // its frame shown, -1 when still
    // Every control of the classic area with its classic place (LayOut moves it from there).
    struct Placed {
        QWidget* widget;
        QRect classic;
    };
    std::vector<Placed> placed_;

    // The controls, by their tool names.
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    FrameListView* ListBox1 = nullptr;
    QPushButton* help = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* WizardButton = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* CanvasBox = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QCheckBox* CB2 = nullptr;
    QCheckBox* CB3 = nullptr;
    QCheckBox* CB4 = nullptr;
    QCheckBox* CB5 = nullptr;
    QCheckBox* CB6 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* StatusLine = nullptr;  // what the last compile did
    QPushButton* PlayButton = nullptr;  // plays the selected group in the preview
    QSpinBox* PreviewFps = nullptr;     // its frames per second
    QPushButton* ViewerButton = nullptr;
    QMenuBar* MenuBar_ = nullptr;
    QWidget* Client = nullptr;          // the classic area
};

}  // namespace spriteloom::app
