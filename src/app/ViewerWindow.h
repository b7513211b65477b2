#pragma once

#include <QImage>
#include <QPolygon>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Pickers.h"
#include "compiler/PreviewGif.h"
#include "compiler/SpritePreview.h"
#include "imaging/GameDrawing.h"
#include "imaging/PaletteCycling.h"
#include "imaging/Playback.h"
#include "imaging/PlayerColours.h"
#include "model/FrameList.h"
#include "model/GroupIdTable.h"
#include "model/Prompter.h"
#include "model/Settings.h"

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace spriteloom::app {

class TForm1;

// The picture area of the viewer: the drawn frame at a zoom (each pixel a square, no
// smoothing) or fitted to the area, with the canvas outline and the stored area as overlays.
class ViewerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ViewerCanvas(QWidget* parent = nullptr);

    static constexpr int kFit = 0;

    // The picture to show (a null one for none; pictures share their pixels, so this copies
    // nothing) and the rectangles of the overlays, in the picture's pixels.
    void SetPicture(const QImage& picture, const QRect& canvas, const QRect& stored);
    void SetZoom(int zoom);  // 1 to 8, or kFit
    void SetOverlays(bool canvasOutline, bool storedArea);
    void SetPlaceholder(const QString& text);
    // The battlefield overlay, in the shown picture's pixels: the hexes the creature stands on,
    // drawn boldly, over the grid around them (none: no overlay).
    void SetBattlefield(const std::vector<QPolygon>& hexes, const std::vector<QPolygon>& grid);
    // The picture shown mirrored (a creature facing left), with the canvas outline and the
    // stored area; the battlefield overlay is given as shown.
    void SetMirrored(bool mirrored);
    bool mirrored() const { return mirrored_; }
    const std::vector<QPolygon>& hexes() const { return hexes_; }
    const std::vector<QPolygon>& grid() const { return grid_; }

    // The scale in effect: the zoom, or for kFit the largest whole zoom that fits (below 1 when
    // even 1x does not).
    double Scale() const;
    int zoom() const { return zoom_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize PictureSize() const;
    void UpdateSize();

    QImage picture_;
    QRect canvas_;
    QRect stored_;
    int zoom_ = 1;
    bool canvasOutline_ = false;
    bool storedArea_ = false;
    QString placeholder_;
    std::vector<QPolygon> hexes_;
    std::vector<QPolygon> grid_;
    bool mirrored_ = false;
};

// The viewer: one group of a DEF at a time, animated as the game draws it. It shows either
// what "Create Def File" will make of the main window's list (the group of the list's
// selection, following every change of the list and the settings), or a DEF file opened from
// disk. Frames are made and decoded once per change and drawn once per frame and look; a
// repaint only shows the drawn picture.
class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    ViewerWindow(Prompter& prompter, FilePicker& picker, const imaging::PlaybackClock& clock,
                 QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // Follows the main window's list from now on (and shows it when no DEF is open).
    void FollowFrameList(TForm1& form);
    // Back from a DEF to the main window's list.
    void ShowFrameList();
    bool ShowingFrameList() const { return !def_; }

    // Opens a DEF file; a failure is reported and changes nothing. True when it was opened.
    bool OpenDef(const std::filesystem::path& file);
    // "Open DEF..." (Ctrl+Shift+O): asks for the file, then as OpenDef.
    void OpenDefDialog();
    // "Export GIF...": the group as it plays (background, outline, fps, loop or once, the
    // zoom; fit exports at 1x), written where the user chooses.
    void ExportGif();

    // Shows the window and brings it to the front; the first time beside `anchor`, on its
    // screen and no larger than the screen's free area.
    void ShowBeside(QWidget* anchor);

    // The zoom and the background the viewer was last left with (the program calls it once at
    // start; every change of them is kept).
    void RestoreLook();

    // The list or the settings of the followed window may have changed: looked at once the
    // current event is done, however many changes it made.
    void WorkspaceChanged();
    // Looks at the followed window's state now.
    void Refresh();
    // F5: the frames read again from their files (the list's frames, or the DEF file).
    void Reload();

    // Playback, as the keys and buttons run it.
    void TogglePlay();
    void Next();
    void Previous();
    void First();
    void Last();
    void SetFps(int fps);
    void SetLoop(bool loop);
    void SetZoom(int zoom);  // 1 to 8, or ViewerCanvas::kFit
    void ShowGroup(int group);
    void SetBackground(const imaging::GameBackground& background);
    void SetSelectionOutline(bool shown);
    // Reads the clock: moves to the frame of this moment (the timer calls it).
    void Tick();

    // The game's colours. Points the viewer at the game's data: its Data folder, a .lod archive
    // or a palette file (imaging::LoadPlayersPalette); remembered from one run to the next.
    // A place without the players' colours is reported and changes nothing; false then.
    bool SetGameData(const QString& place);
    QString gameData() const { return gameData_; }
    bool HasPlayersColours() const { return players_.has_value(); }
    // 0: the colours as in the DEF; 1 to 8: entries 224-255 in that player's colours, which
    // needs the game's data (without it, the viewer says where to point it and stays at 0).
    // Remembered.
    void SetPlayer(int player);
    int player() const { return player_; }
    // The palette cycling: picked from the DEF's file name when another DEF is shown, or by
    // hand. It runs while the group plays, one tick every 180 ms; Next and Previous step it.
    void SetCycle(imaging::CycleSet set);
    imaging::CycleSet cycle() const { return cycleSet_; }
    long long cycleTicks() const { return look_.drawing.cycleTicks; }
    // The battlefield overlay of a creature DEF ($42): the hex it stands on (or two), and the
    // creature facing left (the picture mirrored).
    void SetBattlefield(bool shown, bool twoHexes, bool facingLeft);
    const ViewerCanvas& canvas() const { return *canvas_; }

    // The one place where the viewer's handlers catch a failure, whatever it is (a ToolError,
    // running out of memory, a file system's or any other: CurrentFailure says it as the tool
    // does), one that names no file naming `file`. Then the controls are drawn from the state
    // (what the call changed before it failed shows too) and the failure is shown. True when the
    // call succeeded. Every control, key, drop and timer of the viewer runs through it, and so do
    // the main window's keys for the viewer.
    bool RunCore(const std::function<void()>& call, const std::filesystem::path& file = {});

    // What a colour choice asks (the colour dialog; tests put in their own).
    void SetColourChooser(std::function<std::optional<QColor>(QWidget*)> chooser);

    const imaging::Playback& playback() const { return playback_; }
    int group() const { return group_; }
    // The frames of the group shown, with their heads alone (canvases empty): each frame is
    // decoded when it is drawn, and the drawn pictures kept are bounded (see ShowFrame).
    const std::vector<compiler::PreviewFrame>& frames() const { return frames_; }
    // Frame `f` of the group shown, decoded now; raises ToolError for one that cannot be.
    compiler::PreviewFrame Frame(int f) const;
    // Every frame of the group decoded (for a look at a small group whole).
    std::vector<compiler::PreviewFrame> DecodedFrames() const;
    const compiler::PreviewLook& look() const { return look_; }
    // Groups made or decoded, and frames drawn, since the window was made.
    int groupsMade() const { return groupsMade_; }
    int framesDrawn() const { return framesDrawn_; }
    // The drawn picture of the frame shown (null for none).
    const QImage* Picture() const;
    QString StatusText() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What of the followed window a compile reads; a new plan is made only when it changes.
    struct ListState {
        std::vector<model::FrameEntry> entries;
        model::Settings settings;
        model::GroupIdTable groupIds{};
        std::filesystem::path workingFolder;
        int alphaThreshold = 0;
        bool operator==(const ListState&) const = default;
    };

    void BuildControls();
    void Connect();
    const compiler::SpriteSource* Source() const;
    void SourceChanged();
    void LoadGroup(int group);
    void RedrawBackground();
    void ShowFrame();
    void ShowFrameError(const QString& text);
    void RedrawGroupList();
    void RedrawHeader();
    void RedrawFrameTable();
    void RedrawControls();
    void Schedule();
    void Report(const ToolError& error);
    // RunCore's catch alone: the failure handed back, for what the viewer shows in its own
    // places instead of a message (the picture area, the status line, the player box's tip).
    std::optional<ToolError> Attempt(const std::function<void()>& call, const std::filesystem::path& file = {});
    void BackgroundPicked(int item);
    void PlayerPicked(int item);
    void PickCycleFromName();
    void RedrawGameControls();
    void RedrawBattlefield();
    // The cycle runs while the group plays; a new tick redraws the frame.
    void FollowCycle();

    Prompter& prompter_;
    FilePicker& picker_;
    const imaging::PlaybackClock& clock_;
    imaging::Playback playback_;
    QTimer timer_;
    QTimer changed_;  // gathers the followed window's changes
    std::function<std::optional<QColor>(QWidget*)> chooseColour_;

    TForm1* form_ = nullptr;
    std::optional<ListState> listState_;
    int listGroup_ = -1;  // the group of the list's selection when last looked at
    int listFrame_ = -1;  // and the selected frame's place in it
    std::unique_ptr<compiler::CompilePreview> compile_;
    std::unique_ptr<compiler::DefPreview> def_;
    std::filesystem::path defFile_;
    QString sourceError_;  // why the list cannot be shown
    QString groupError_;   // why the group cannot be shown

    int group_ = -1;
    std::vector<compiler::PreviewFrame> frames_;
    compiler::ViewArea area_;
    compiler::PreviewLook look_;
    imaging::ArgbImage background_;
    std::vector<QImage> pictures_;  // each frame drawn, made when first shown
    std::size_t pictureBytes_ = 0;
    int shownFrame_ = -1;
    int groupsMade_ = 0;
    int framesDrawn_ = 0;
    bool placed_ = false;
    bool lookRestored_ = false;  // from RestoreLook on, every change of the look is kept
    bool exporting_ = false;
    QString lastFolder_;
    int backgroundItem_ = 0;
    QString gameData_;
    std::optional<imaging::PlayersPalette> players_;
    QString gameDataError_;  // why the remembered game data gives no colours
    int player_ = 0;
    imaging::CycleClock cycleClock_;
    imaging::CycleSet cycleSet_ = imaging::CycleSet::None;
    std::string cycleName_;  // the DEF name the cycle was last picked from
    bool battlefield_ = false;
    bool twoHexes_ = false;
    bool facingLeft_ = false;

    // The controls.
    QListWidget* groupList_ = nullptr;
    QLabel* header_ = nullptr;
    QTableWidget* frameTable_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ViewerCanvas* canvas_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* listButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* firstButton_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* lastButton_ = nullptr;
    QSpinBox* fpsBox_ = nullptr;
    QCheckBox* loopBox_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QComboBox* backgroundBox_ = nullptr;
    QCheckBox* outlineBox_ = nullptr;
    QCheckBox* canvasOutlineBox_ = nullptr;
    QCheckBox* storedAreaBox_ = nullptr;
    QComboBox* playerBox_ = nullptr;
    QComboBox* cycleBox_ = nullptr;
    QCheckBox* battlefieldBox_ = nullptr;
    QCheckBox* twoHexBox_ = nullptr;
    QCheckBox* facingLeftBox_ = nullptr;
    QLabel* status_ = nullptr;
};

// The main window's keys for the viewer: Ctrl+Shift+O opens a DEF in it; its "Viewer"
// (TForm1::viewerRequested: the button, View > Viewer, Ctrl+Shift+P) shows it with the list's
// group.
void AddViewerShortcuts(TForm1& form, ViewerWindow& viewer);

// True for a file name the viewer opens (extension .def in any case).
bool IsDefFileName(const QString& name);

}  // namespace spriteloom::app
