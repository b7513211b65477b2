/*
 * Plays the groups of a DEF file, or of the sprite a compile of the main window's frame list would
 * give. An opened DEF takes precedence over the compile; SourceChanged redraws for the source in
 * force, LoadGroup reads the heads of one group's frames, and ShowFrame decodes and draws a frame
 * when it is needed and caches the picture. A change to the look goes through RedrawBackground,
 * which empties that cache, and needs a ShowFrame after it. Tick reads the playback and palette
 * clocks, and Schedule arms the timer for whichever is due next. RunCore turns exceptions from
 * handlers into messages.
 */
#include "app/ViewerWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <span>

#include "app/CompileRun.h"
#include "app/FlowLayout.h"
#include "app/PathQText.h"
#include "app/Remembered.h"
#include "app/WindowPlacement.h"
#include "app/WindowRole.h"
#include "app/back2.h"
#include "imaging/Battlefield.h"
#include "model/FileIo.h"
#include "model/PathText.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "projects/DroppedFiles.h"

namespace spriteloom::app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A failure as one line of the window: its text, then what it concerns.
QString ErrorLine(const ToolError& error) {
    return Q(error.text()) + (error.detail().empty() ? QString() : ": " + Q(error.detail()));
}

// A frame name as the game reads it: the characters before the first zero byte; a byte that is
// no printable character (padding another tool left, a byte of a code page) as a dim mark, "·".
QString NameText(const std::string& name) {
    QString text;
    // Without a zero byte find gives npos and the whole name is taken. Bytes 0x20 to 0x7E pass as
    // they are, so "f1.pcx" followed by a zero and padding shows as "f1.pcx", while 0xCD before
    // the zero shows as a dot.
    for (unsigned char c : name.substr(0, name.find('\0'))) text += c >= 0x20 && c < 0x7F ? QChar(c) : QChar(0x00B7);
    return text;
}

// The name's bytes as they stand, for its tooltip: "f1.bmp.pcx" or "\xcd\xcdwalk1.pcx (cd cd 77 ...)".
QString NameBytes(const std::string& name) {
    QString hex;
    // Read as unsigned, byte 0xCD is 205 and prints as the two digits "cd"; the fill character
    // makes byte 7 print as "07".
    for (unsigned char c : name) hex += QString("%1 ").arg(c, 2, 16, QChar('0'));
    return QString::fromLatin1(compiler::PrintableFrameName(name)) + "  (" + hex.trimmed() + ")";
}

// The narrowest the viewer opens at beside the main window.
constexpr int kNarrowestBeside = 480;

// A line of text that never widens its window: too long, it is cut at its end with "...", and
// the whole of it is its tooltip. text() is the whole text.
class ElidedLine : public QLabel {
public:
    using QLabel::QLabel;
    // A width of 0 tells the layout that the line asks for no room, so a long status text cannot
    // push the window wider. The height is still the label's own.
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's painting. The cut is worked out from the present width at each paint, so a
    // resize needs no handling of its own, and text() stays whole for the tooltip.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

// A line of text that goes on in more lines where the window is narrower than it, and never
// widens the window: the header, whose frame size and counts come at its end, where a cut
// line would lose them.
class WrappedLine : public QLabel {
public:
    explicit WrappedLine(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // One line is the height asked for at first. A label with word wrap also reports a height for
    // a given width, and through that the layout gives it more lines in a narrow window.
    QSize sizeHint() const override { return {0, fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
};

QString Size(std::uint32_t width, std::uint32_t height) { return QString("%1 x %2").arg(width).arg(height); }

QString Plural(std::size_t n, const char* one, const char* many) {
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// "$42 (Monsters)" for a type the Formats box writes, else "$4A".
QString DefTypeText(std::uint32_t defType) {
    // A negative item means the type is not among the box's items. It is then written in
    // hexadecimal, so 0x4a becomes "$4A".
    const int item = model::FormatsItemOf(defType);
    if (item >= 0) return Q(model::Settings().defType.items[static_cast<std::size_t>(item)]);
    return QString("$%1").arg(defType, 0, 16).toUpper();
}

QImage ToQImage(const imaging::ArgbImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        // Row y starts at pixel y * width, so row 3 of a picture 100 wide starts at pixel 300. The
        // cast comes before the multiplication, which is then done in size_t and not in int.
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width,
                    reinterpret_cast<QRgb*>(out.scanLine(y)));
    }
    return out;
}

imaging::ArgbImage FromQImage(const QImage& picture) {
    // The conversion makes each pixel one 32-bit value, which the cast of the scan line below
    // relies on. Transparency is not kept: the top byte is set to 0xFF for every pixel. Callers
    // check for a null picture first.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    imaging::ArgbImage out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) out.at(x, y) = 0xFF000000u | line[x];
    }
    return out;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The tip doubles as the accessible name, because a caption such as "|<" tells a screen reader
    // nothing.
    button->setAccessibleName(tip);
    button->setAutoDefault(false);
    // Reached with Tab, not taken by a click: the keys belong to the viewer (Space plays), not
    // to whichever button was clicked last.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    box->setFocusPolicy(Qt::TabFocus);
    return box;
}

// Drawn pictures are kept up to this many bytes; past it they are drawn again when shown.
constexpr std::size_t kPictureCacheBytes = std::size_t{256} << 20;

constexpr int kZoomItems = 8;  // 1x to 8x, then Fit

// What the viewer remembers from one run to the next (QSettings of the application).
constexpr const char* kGameDataKey = "viewer/gameData";
constexpr const char* kPlayerKey = "viewer/player";

// The player box: the DEF's colours, the eight players, then the two ways to the game's data.
constexpr int kDataFolderItem = imaging::PlayerCount + 1;
// With eight players the box holds the DEF's colours at 0, the players at 1 to 8, the folder at 9
// and the file at 10. BuildControls has to add the items in that order, since PlayerPicked goes by
// the index.
constexpr int kDataFileItem = imaging::PlayerCount + 2;

// The cycle box's text of a set: "Water (WATRTL)", "No cycling".
QString CycleItemText(const imaging::CycleSetFacts& facts) {
    if (facts.set == imaging::CycleSet::None) return "No cycling";
    // The first letter is replaced in place, so a set's name must not be empty.
    QString name = QString::fromLatin1(facts.name).replace('-', ' ');
    name[0] = name[0].toUpper();
    return QString("%1 (%2)").arg(name, QString::fromLatin1(facts.defName));
}

QPolygon HexPolygon(imaging::HexPoint topLeft) {
    QPolygon polygon;
    for (const imaging::HexPoint& p : imaging::HexCorners(topLeft)) polygon << QPoint(p.x, p.y);
    return polygon;
}

}  // namespace

bool IsDefFileName(const QString& name) { return projects::IsDefFile(PathFromText(name)); }

// ---- The picture area ------------------------------------------------------------------------

ViewerCanvas::ViewerCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("Canvas");
    // Qt does not clear the widget before a paint, so paintEvent has to cover the whole of it; it
    // does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

void ViewerCanvas::SetPicture(const QImage& picture, const QRect& canvas, const QRect& stored) {
    const QSize before = PictureSize();
    picture_ = picture;
    canvas_ = canvas;
    stored_ = stored;
    // The layout is touched only when the size changes. Frames drawn over one background share its
    // size, so playing a group does not set off a new layout, and with it a new centring of the
    // scroll bars, at every frame.
    if (PictureSize() != before) UpdateSize();
    update();
}

void ViewerCanvas::SetZoom(int zoom) {
    // Fit passes as it is and other values are held to 1 to 8, so 12 becomes 8. Callers read
    // zoom() back to learn what was taken.
    zoom_ = zoom == kFit ? kFit : std::clamp(zoom, 1, 8);
    UpdateSize();
    update();
}

void ViewerCanvas::SetOverlays(bool canvasOutline, bool storedArea) {
    canvasOutline_ = canvasOutline;
    storedArea_ = storedArea;
    update();
}

void ViewerCanvas::SetPlaceholder(const QString& text) {
    placeholder_ = text;
    update();
}

void ViewerCanvas::SetBattlefield(const std::vector<QPolygon>& hexes, const std::vector<QPolygon>& grid) {
    // The polygons are in picture coordinates and already worked out for the way the creature
    // faces. paintEvent therefore only scales and shifts them, while it mirrors the picture and
    // the two outlines itself.
    hexes_ = hexes;
    grid_ = grid;
    update();
}

void ViewerCanvas::SetMirrored(bool mirrored) {
    mirrored_ = mirrored;
    update();
}

QSize ViewerCanvas::PictureSize() const { return picture_.size(); }

double ViewerCanvas::Scale() const {
    if (zoom_ != kFit) return zoom_;
    const QSize picture = PictureSize();
    // Without a picture there is nothing to divide by; 1 keeps the callers' sums valid.
    if (picture.isEmpty()) return 1;
    const double fit = std::min(static_cast<double>(width()) / picture.width(),
                                static_cast<double>(height()) / picture.height());
    // Enlargements go in whole steps up to 8, and reductions keep their fraction. A 450 x 400
    // picture in an area of 1000 x 900 could grow 2.22 times and is shown at 2; in 300 x 400 it is
    // shown at 0.667.
    return fit >= 1 ? std::min(std::floor(fit), 8.0) : fit;
}

QSize ViewerCanvas::sizeHint() const {
    const QSize picture = PictureSize();
    if (zoom_ == kFit || picture.isEmpty()) return {480, 400};
    return picture * zoom_;
}

void ViewerCanvas::UpdateSize() {
    // At a zoom the area is as large as the picture (the scroll area scrolls it); fitted, it
    // takes whatever room it is given.
    const QSize picture = PictureSize();
    if (zoom_ == kFit || picture.isEmpty())
        setMinimumSize(64, 64);
    else
        setMinimumSize(picture * zoom_);
    // Tells the scroll area that the size wanted has changed; it then lays the canvas out again
    // and adjusts its bars.
    updateGeometry();
}

void ViewerCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void ViewerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (picture_.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
        return;
    }
    const double scale = Scale();
    const QSizeF shown = QSizeF(picture_.size()) * scale;
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    // The corner is rounded down to a whole pixel, since a half pixel would blur the picture: 400
    // shown in 501 leaves 50.5 and starts at 50. It is also held at 0 or more, so that a picture
    // larger than the widget does not start outside it.
    const QRectF target(QPointF(std::max(0.0, std::floor(origin.x())), std::max(0.0, std::floor(origin.y()))), shown);
    // Crisp pixels at a zoom; only a picture made smaller to fit is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
    if (mirrored_) {
        painter.save();
        // Moving to the centre, flipping and moving back sends x to 2c - x. With the centre at
        // 250, column 100 lands on 400, and the target rectangle lands on itself.
        painter.translate(target.center().x(), 0);
        painter.scale(-1, 1);
        painter.translate(-target.center().x(), 0);
        painter.drawImage(target, picture_);
        painter.restore();
    } else {
        painter.drawImage(target, picture_);
    }

    auto mapped = [&](QRect r) {
        // Rectangles are mirrored by arithmetic, because the painter's flip is already undone
        // here. In a picture 100 wide, a rectangle at 10 with width 30 moves to 100 - 10 - 30 =
        // 60.
        if (mirrored_) r.moveLeft(picture_.width() - r.x() - r.width());
        return QRectF(target.topLeft() + QPointF(r.x(), r.y()) * scale, QSizeF(r.width(), r.height()) * scale);
    };
    auto mappedPolygon = [&](const QPolygon& polygon) {
        QPolygonF out;
        for (const QPoint& p : polygon) out << target.topLeft() + QPointF(p) * scale;
        return out;
    };
    if (!grid_.empty() || !hexes_.empty()) {
        painter.save();
        // Grid hexes may reach past the picture's edge and are cut there. The restore below lifts
        // the clip and the smoothing again before the outlines are drawn.
        painter.setClipRect(target);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 40, 90, 90), 1));
        for (const QPolygon& hex : grid_) painter.drawPolygon(mappedPolygon(hex));
        painter.setBrush(QColor(255, 210, 0, 60));
        painter.setPen(QPen(QColor(255, 210, 0), 2));
        for (const QPolygon& hex : hexes_) painter.drawPolygon(mappedPolygon(hex));
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    if (canvasOutline_ && !canvas_.isEmpty()) {
        painter.setPen(QPen(QColor(0, 120, 255), 1, Qt::DashLine));
        // A one-pixel pen draws a rectangle's right and bottom lines just outside its width and
        // height. Taking one pixel off keeps the outline within the area it marks; the stored area
        // is treated the same way.
        painter.drawRect(mapped(canvas_).adjusted(0, 0, -1, -1));
    }
    if (storedArea_ && !stored_.isEmpty()) {
        painter.setPen(QPen(QColor(255, 40, 40), 1));
        painter.drawRect(mapped(stored_).adjusted(0, 0, -1, -1));
    }
}

// ---- The window ------------------------------------------------------------------------------

ViewerWindow::ViewerWindow(Prompter& prompter, FilePicker& picker, const imaging::PlaybackClock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), picker_(picker), clock_(clock), playback_(clock), cycleClock_(clock) {
    setObjectName("ViewerWindow");
    MarkAsFrame(*this);
    setWindowTitle("Spriteloom Viewer");
    setAcceptDrops(true);
    resize(1000, 660);
    // Smaller than its controls would like in one row each when the screen has no more room:
    // they go on in more rows, and at this size too every caption is whole with the play
    // controls on the screen.
    setMinimumSize(kNarrowestBeside, 400);
    // The default chooser, which SetColourChooser can replace. Closing the dialog without a colour
    // gives an invalid QColor, passed on as nullopt so that BackgroundPicked can tell it from a
    // choice.
    chooseColour_ = [](QWidget* parent) -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(QColor(0x40, 0x80, 0x40), parent, "Background colour");
        if (!colour.isValid()) return std::nullopt;
        return colour;
    };
    // Single shot, because the wait differs from one time to the next: Schedule works it out and
    // starts the timer again after each tick.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    changed_.setSingleShot(true);
    // An interval of 0 fires once the events at hand are done. Several workspace changes in a row
    // restart the same timer and so lead to one Refresh, not one each.
    changed_.setInterval(0);
    // The controls are made and given their first values before any signal is connected, so that
    // filling them runs no handler.
    BuildControls();
    Connect();
    {
        // The game's data and the player as last chosen; data that gives no colours any more
        // leaves the DEF's colours, and the player box says why.
        const QSettings settings;
        gameData_ = settings.value(kGameDataKey).toString();
        if (!gameData_.isEmpty()) {
            const std::filesystem::path place = PathFromText(gameData_);
            if (const auto failure = Attempt([&] { players_ = imaging::LoadPlayersPalette(place); }, place))
                gameDataError_ = ErrorLine(*failure);
        }
        // The stored player is taken up only when the palette was loaded. This keeps the rule that
        // player_ above 0 means players_ holds a value, on which every look-up of a player's
        // colours rests.
        if (players_) player_ = std::clamp(settings.value(kPlayerKey, 0).toInt(), 0, imaging::PlayerCount);
        if (player_ > 0) look_.drawing.playerColours = imaging::ColoursOfPlayer(players_->colours, player_);
        RedrawGameControls();
    }
    SourceChanged();
    // The keyboard starts in the frames, where Space plays and the arrows step.
    frameTable_->setFocus();
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::BuildControls() {
    // Top: the source and the export.
    openButton_ = MakeButton(this, "OpenDefButton", "Open DEF...", "Open a DEF file (Ctrl+Shift+O)");
    listButton_ = MakeButton(this, "FrameListButton", "Frame list", "Show what \"Create Def File\" will make of the list");
    exportButton_ = MakeButton(this, "ExportGifButton", "Export GIF...", "Write the group as an animated GIF");
    header_ = new WrappedLine(this);
    header_->setObjectName("HeaderLabel");
    auto* top = new QHBoxLayout;
    top->addWidget(openButton_);
    top->addWidget(listButton_);
    top->addWidget(exportButton_);
    top->addSpacing(12);
    top->addWidget(header_, 1);

    // Left: the groups, then the frames of the group.
    groupList_ = new QListWidget(this);
    groupList_->setObjectName("GroupList");
    groupList_->setAccessibleName("Groups");
    frameTable_ = new QTableWidget(0, 7, this);
    frameTable_->setObjectName("FrameTable");
    frameTable_->setAccessibleName("Frames");
    frameTable_->setHorizontalHeaderLabels({"Name", "Type", "Full size", "Stored size", "Margins", "Offset", "Record"});
    frameTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrows move between the frames.
    frameTable_->setTabKeyNavigation(false);
    frameTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frameTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    frameTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    frameTable_->verticalHeader()->setDefaultSectionSize(frameTable_->fontMetrics().height() + 4);
    auto* left = new QSplitter(Qt::Vertical, this);
    left->setMinimumWidth(190);
    left->addWidget(groupList_);
    left->addWidget(frameTable_);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);

    // Right: the picture and its controls.
    canvas_ = new ViewerCanvas(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("CanvasScroll");
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    // A picture larger than its area (zoomed in a small window) is shown from its middle, where
    // the frame stands, not from its top left corner: each time its size or the area's changes.
    for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setValue(min + (max - min) / 2); });

    firstButton_ = MakeButton(this, "FirstButton", "|<", "First frame (Home)");
    previousButton_ = MakeButton(this, "PreviousButton", "<", "Previous frame (Left)");
    playButton_ = MakeButton(this, "PlayButton", "Play", "Play or pause (Space)");
    nextButton_ = MakeButton(this, "NextButton", ">", "Next frame (Right)");
    lastButton_ = MakeButton(this, "LastButton", ">|", "Last frame (End)");
    for (QPushButton* b : {firstButton_, previousButton_, nextButton_, lastButton_}) b->setMaximumWidth(40);
    fpsBox_ = new QSpinBox(this);
    fpsBox_->setObjectName("FpsBox");
    fpsBox_->setAccessibleName("Frames per second");
    // The range comes before the value: a spin box cuts a value to the range it has at that
    // moment, which is 0 to 99 by default.
    fpsBox_->setRange(imaging::Playback::kMinFps, imaging::Playback::kMaxFps);
    fpsBox_->setValue(imaging::Playback::kDefaultFps);
    fpsBox_->setSuffix(" fps");
    loopBox_ = MakeCheck(this, "LoopBox", "Loop", true);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("ZoomBox");
    zoomBox_->setAccessibleName("Zoom");
    // Item z - 1 stands for zoom z, and "Fit" follows at index kZoomItems. The handler in Connect
    // and SetZoom both convert by this order.
    for (int z = 1; z <= kZoomItems; ++z) zoomBox_->addItem(QString("%1x").arg(z));
    zoomBox_->addItem("Fit");
    backgroundBox_ = new QComboBox(this);
    backgroundBox_->setObjectName("BackgroundBox");
    backgroundBox_->setAccessibleName("Background");
    // The order has to match the values of GameBackground::Kind: SetBackground uses the kind as
    // the item's index, and BackgroundPicked compares the index with the kinds.
    backgroundBox_->addItems({"Checkerboard", "Colour...", "Picture..."});
    outlineBox_ = MakeCheck(this, "OutlineBox", "Selection outline", false);
    outlineBox_->setToolTip("Index 5, the selection outline: transparent as in play, or shown in yellow");
    canvasOutlineBox_ = MakeCheck(this, "CanvasOutlineBox", "Canvas", false);
    canvasOutlineBox_->setToolTip("The outline of the frame's canvas (its full size)");
    storedAreaBox_ = MakeCheck(this, "StoredAreaBox", "Stored area", false);
    storedAreaBox_->setToolTip("The rectangle the frame's record stores");

    // The game's colours and the battlefield.
    playerBox_ = new QComboBox(this);
    playerBox_->setObjectName("PlayerBox");
    playerBox_->setAccessibleName("Player colours");
    playerBox_->addItem("As in the DEF");
    for (int p = 1; p <= imaging::PlayerCount; ++p) playerBox_->addItem(QString("Player %1").arg(p));
    playerBox_->addItem("Game data folder...");
    playerBox_->addItem("Game archive or palette file...");
    playerBox_->setFocusPolicy(Qt::NoFocus);
    cycleBox_ = new QComboBox(this);
    cycleBox_->setObjectName("CycleBox");
    cycleBox_->setAccessibleName("Palette cycling");
    // The items stand in the order of CycleSets(), so the handler can use the picked index to find
    // the set.
    for (const imaging::CycleSetFacts& facts : imaging::CycleSets()) cycleBox_->addItem(CycleItemText(facts));
    cycleBox_->setToolTip("The palette entries the game rotates every 180 ms to animate water, lava and rivers "
                          "(picked from the DEF's name); they rotate while the group plays, and Next and Previous "
                          "step them");
    cycleBox_->setFocusPolicy(Qt::NoFocus);
    battlefieldBox_ = MakeCheck(this, "BattlefieldBox", "Battlefield hex", false);
    battlefieldBox_->setToolTip("Where a creature DEF ($42) stands on the battlefield's hex grid");
    twoHexBox_ = MakeCheck(this, "TwoHexBox", "Two hexes", false);
    twoHexBox_->setToolTip("A creature that covers two hexes");
    facingLeftBox_ = MakeCheck(this, "FacingLeftBox", "Facing left", false);
    facingLeftBox_->setToolTip("The creature facing left: the picture mirrored, as the game draws it");

    // Playback on one row, the look on the next, the game's colours and the battlefield on the
    // third: each a row as wide as the window allows, going on in more rows where it is
    // narrower (beside the main window on a small screen), so that no caption is ever cut. The
    // five playback buttons stay together, the play button as wide as "Pause" needs.
    auto* playButtons = new QWidget(this);
    playButtons->setObjectName("PlayButtons");
    auto* playRow = new QHBoxLayout(playButtons);
    playRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {firstButton_, previousButton_, playButton_, nextButton_, lastButton_}) playRow->addWidget(b);
    {
        const QString playing = playButton_->text();
        playButton_->setText("Pause");
        playButton_->setMinimumWidth(playButton_->sizeHint().width());
        playButton_->setText(playing);
    }
    // The rows are made without a parent; rightLayout takes ownership of them when they are added
    // to it.
    auto* controls = new FlowLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{playButtons, fpsBox_, loopBox_, zoomBox_}) controls->addWidget(w);
    auto* lookControls = new FlowLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{backgroundBox_, outlineBox_, canvasOutlineBox_, storedAreaBox_})
        lookControls->addWidget(w);
    auto* gameControls = new FlowLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{playerBox_, cycleBox_, battlefieldBox_, twoHexBox_, facingLeftBox_})
        gameControls->addWidget(w);

    status_ = new ElidedLine(this);
    status_->setObjectName("StatusLine");

    auto* right = new QWidget(this);
    right->setObjectName("PictureSide");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(scroll_, 1);
    rightLayout->addLayout(controls);
    rightLayout->addLayout(lookControls);
    rightLayout->addLayout(gameControls);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(left);
    body->addWidget(right);
    // A window narrower or wider than 1000 pixels takes the difference from both sides, two
    // parts from the lists for three from the picture, so that a narrow one keeps room for the
    // picture and its controls.
    body->setStretchFactor(0, 2);
    body->setStretchFactor(1, 3);
    body->setSizes({380, 620});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(body, 1);
    layout->addWidget(status_);
}

void ViewerWindow::Connect() {
    // Every handler runs through RunCore: a failure of any kind is shown and the window goes on.
    const auto handle = [this](auto* sender, auto signal, std::function<void()> run) {
        // With the window as context, Qt drops the connection when the window goes. The signal's
        // arguments are left out, so handlers that need the value, such as the one for the frame
        // rate, connect on their own and call RunCore themselves.
        connect(sender, signal, this, [this, run = std::move(run)] { RunCore(run); });
    };
    handle(&timer_, &QTimer::timeout, [this] { Tick(); });
    handle(&changed_, &QTimer::timeout, [this] { Refresh(); });

    handle(openButton_, &QPushButton::clicked, [this] { OpenDefDialog(); });
    handle(listButton_, &QPushButton::clicked, [this] { ShowFrameList(); });
    handle(exportButton_, &QPushButton::clicked, [this] { ExportGif(); });
    handle(firstButton_, &QPushButton::clicked, [this] { First(); });
    handle(previousButton_, &QPushButton::clicked, [this] { Previous(); });
    handle(playButton_, &QPushButton::clicked, [this] { TogglePlay(); });
    handle(nextButton_, &QPushButton::clicked, [this] { Next(); });
    handle(lastButton_, &QPushButton::clicked, [this] { Last(); });
    connect(fpsBox_, &QSpinBox::valueChanged, this, [this](int fps) { RunCore([&] { SetFps(fps); }); });
    connect(loopBox_, &QCheckBox::toggled, this, [this](bool loop) { RunCore([&] { SetLoop(loop); }); });
    // activated comes from a pick by the user and not from setCurrentIndex. SetZoom can therefore
    // correct the box without being called again, and the same holds for the background, player
    // and cycle boxes.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int item) { RunCore([&] { SetZoom(item < kZoomItems ? item + 1 : ViewerCanvas::kFit); }); });
    connect(backgroundBox_, &QComboBox::activated, this, [this](int item) { RunCore([&] { BackgroundPicked(item); }); });
    connect(outlineBox_, &QCheckBox::toggled, this, [this](bool shown) { RunCore([&] { SetSelectionOutline(shown); }); });
    const auto overlays = [this] { canvas_->SetOverlays(canvasOutlineBox_->isChecked(), storedAreaBox_->isChecked()); };
    handle(canvasOutlineBox_, &QCheckBox::toggled, overlays);
    handle(storedAreaBox_, &QCheckBox::toggled, overlays);
    connect(playerBox_, &QComboBox::activated, this, [this](int item) { RunCore([&] { PlayerPicked(item); }); });
    connect(cycleBox_, &QComboBox::activated, this, [this](int item) {
        RunCore([&] {
            const auto sets = imaging::CycleSets();
            if (item >= 0 && item < static_cast<int>(sets.size())) SetCycle(sets[static_cast<std::size_t>(item)].set);
        });
    });
    const auto battlefield = [this] {
        SetBattlefield(battlefieldBox_->isChecked(), twoHexBox_->isChecked(), facingLeftBox_->isChecked());
    };
    handle(battlefieldBox_, &QCheckBox::toggled, battlefield);
    handle(twoHexBox_, &QCheckBox::toggled, battlefield);
    handle(facingLeftBox_, &QCheckBox::toggled, battlefield);
    connect(groupList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no current row, and the row of the group already on show needs no loading.
        if (row >= 0 && row != group_) RunCore([&] { ShowGroup(row); });
    });
    connect(frameTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The signal also comes when just the column changes; the row is then the frame on show
        // and nothing is to be done.
        if (row < 0 || row == playback_.frame()) return;
        RunCore([&] {
            playback_.Show(row);
            ShowFrame();
            Schedule();
        });
    });

    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {Qt::Key_Space, [this] {
             // A button or box reached with Tab takes Space, as everywhere.
             if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                 button && button->window() == this) {
                 // The shortcut has taken the key press, so the focused button will not see it and
                 // has to be clicked from here. Check boxes are covered as well, being
                 // QAbstractButtons.
                 button->animateClick();
                 return;
             }
             TogglePlay();
         }},
        {Qt::Key_Left, [this] { Previous(); }},
        {Qt::Key_Right, [this] { Next(); }},
        {Qt::Key_Home, [this] { First(); }},
        {Qt::Key_End, [this] { Last(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { OpenDefDialog(); }},
        {Qt::Key_F5, [this] { Reload(); }},
        {Qt::Key_Escape, [this] { close(); }},
    };
    for (const auto& [key, run] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // The keys work wherever the focus is inside this window, so the arrows step frames even
        // while the table has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        handle(shortcut, &QShortcut::activated, run);
    }
}

void ViewerWindow::SetColourChooser(std::function<std::optional<QColor>(QWidget*)> chooser) {
    chooseColour_ = std::move(chooser);
}

// ---- Sources ---------------------------------------------------------------------------------

const compiler::SpriteSource* ViewerWindow::Source() const {
    // The DEF comes first, so the compile can stay in memory behind it. The result may be null
    // when there is neither. It does not own the source and is good only until def_ or compile_ is
    // replaced, which is why callers ask for it again rather than keep it.
    if (def_) return def_.get();
    return compile_.get();
}

void ViewerWindow::FollowFrameList(TForm1& form) {
    // The earlier form is let go first, so that its signals no longer reach this window. Following
    // the same form twice then leaves one connection, not two.
    if (form_) disconnect(form_, nullptr, this, nullptr);
    form_ = &form;
    connect(form_, &TForm1::workspaceChanged, this, [this] { WorkspaceChanged(); });
    // By the time destroyed is sent the form is no longer a TForm1, so nothing is read from it:
    // the pointer and what was compiled from its list are dropped. An open DEF does not depend on
    // the form and stays on show.
    connect(form_, &QObject::destroyed, this, [this] {
        form_ = nullptr;
        compile_.reset();
        listState_.reset();
        if (!def_) SourceChanged();
    });
    listState_.reset();
    Refresh();
}

void ViewerWindow::ShowFrameList() {
    if (!def_) return;
    // The DEF has to go before Refresh, which returns at once while one is open.
    def_.reset();
    defFile_.clear();
    // Forgetting the last list and its group makes Refresh take both for new: it compiles the list
    // again and goes to the group of the list's selection, even if neither has changed since the
    // DEF was opened.
    listState_.reset();
    listGroup_ = -1;
    Refresh();
    // With no form Refresh returns early, so the window is emptied here.
    if (!form_) SourceChanged();
}

void ViewerWindow::Reload() {
    if (def_) {
        // Kept aside because OpenDef sets group_ to 0. If the file now has fewer groups, ShowGroup
        // ignores the old number and the first group stays; if it cannot be opened, what was shown
        // before remains.
        const int group = group_;
        if (OpenDef(defFile_)) ShowGroup(group);
        return;
    }
    listState_.reset();
    Refresh();
}

void ViewerWindow::WorkspaceChanged() {
    // While a DEF is open the list's changes do not show, so nothing is compiled for them.
    // ShowFrameList makes Refresh look at the list afresh afterwards.
    if (!def_) changed_.start();
}

void ViewerWindow::Refresh() {
    // A direct call does the work of a waiting timer, so the pending run is cancelled.
    changed_.stop();
    // While "Create Def File" runs, its thread owns the workspace; the main window says when
    // it is done.
    if (def_ || !form_ || form_->Compiling()) return;
    const model::Workspace& ws = form_->workspace();
    // A snapshot of the list and of the settings, compared as a whole with the last one. A change
    // signal that altered none of these costs no new compile.
    ListState state{ws.frames.entries(), ws.settings, ws.groupIds, ws.workingFolder, ws.alphaThreshold};
    const int selectionGroup = compiler::GroupOfEntry(ws.frames, ws.frames.selection());
    // An empty listState_ counts as a change; resetting it is how the other methods force a
    // compile.
    const bool listChanged = !listState_ || !(*listState_ == state);
    // The group follows the list's selection when it moves into another group; the viewer's
    // own pick stays until then.
    const bool followSelection = selectionGroup >= 0 && selectionGroup != listGroup_;
    listGroup_ = selectionGroup;
    // The frame selected in the list is the frame shown (while the group is still).
    const std::vector<int> groupFrames = ws.frames.FramesOfGroupAt(ws.frames.selection());
    const auto selectedFrame = std::find(groupFrames.begin(), groupFrames.end(), ws.frames.selection());
    // Turns the list's selection into a place within its group: with group frames 4, 5 and 6 and
    // frame 5 selected this is 1. It is -1 when the selection is not among them.
    const int frameInGroup = selectedFrame == groupFrames.end() ? -1 : static_cast<int>(selectedFrame - groupFrames.begin());
    // The viewer's frame moves only when the list gives a reason: another group, other contents or
    // another selected frame. Otherwise a frame reached by stepping in the viewer would jump back
    // at the next refresh.
    const bool followFrame = frameInGroup >= 0 && (followSelection || listChanged || frameInGroup != listFrame_);
    listFrame_ = frameInGroup;
    auto showSelectedFrame = [this, frameInGroup] {
        // A playing group is left alone, and so is one picked by hand in the viewer. The last test
        // covers a group that failed to load and has fewer frames than the list.
        if (playback_.playing() || group_ != listGroup_ || frameInGroup >= static_cast<int>(frames_.size())) return;
        // Signals are left on here on purpose: the table's handler is what moves the playback to
        // the frame and draws it.
        frameTable_->setCurrentCell(frameInGroup, 0);
    };
    if (!listChanged && !followSelection) {
        if (followFrame) showSelectedFrame();
        return;
    }
    if (listChanged) {
        // The snapshot is stored even if the compile below fails. The same faulty list is then not
        // compiled again at every signal, but only after a change or a reload.
        listState_ = std::move(state);
        // Dropped before the attempt, so that a failure leaves no outdated sprite on show;
        // ShowFrame puts sourceError_ in its place.
        compile_.reset();
        sourceError_.clear();
        if (const auto failure = Attempt([&] { compile_ = std::make_unique<compiler::CompilePreview>(ws); }))
            sourceError_ = ErrorLine(*failure);
    }
    // Set before SourceChanged, which holds the number to the groups that exist and loads that
    // group. The selected frame can be shown only after that, once frames_ belongs to the new
    // group.
    if (followSelection) group_ = selectionGroup;
    SourceChanged();
    if (followFrame) showSelectedFrame();
}

void ViewerWindow::SourceChanged() {
    const compiler::SpriteSource* source = Source();
    const int groups = source ? static_cast<int>(source->sprite().groups.size()) : 0;
    // Group 5 of a sprite with 3 groups becomes 2. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow; with no groups the next line
    // turns the result into -1.
    int group = std::clamp(group_, 0, std::max(groups - 1, 0));
    if (groups == 0) group = -1;
    RedrawGroupList();
    RedrawHeader();
    // Has to come before LoadGroup: it changes the palette ranges without redrawing, and LoadGroup
    // then empties the cache and draws with them.
    PickCycleFromName();
    LoadGroup(group);
}

bool ViewerWindow::OpenDef(const std::filesystem::path& file) {
    std::unique_ptr<compiler::DefPreview> opened;
    // The file is read into a local first. If that fails the message is shown, and the source on
    // show, its group and its name stay as they were.
    if (!RunCore([&] { opened = std::make_unique<compiler::DefPreview>(file); }, file)) return false;
    def_ = std::move(opened);
    defFile_ = file;
    lastFolder_ = QFileInfo(PathQText(file)).absolutePath();
    group_ = 0;
    SourceChanged();
    return true;
}

void ViewerWindow::OpenDefDialog() {
    RunCore([&] {
        OpenFilesRequest request;
        request.title = "Open DEF";
        request.filters = {"DEF Files (*.def *.DEF *.Def)", "All Types (*)"};
        request.folder = lastFolder_.isEmpty() && form_ ? PathQText(form_->workspace().workingFolder) : lastFolder_;
        const OpenFilesResult chosen = picker_.openFiles(this, request);
        if (!chosen.accepted || chosen.files.isEmpty()) return;
        // The viewer is brought up before the file is read, so that a failure's message appears
        // with its window in view.
        ShowBeside(nullptr);
        OpenDef(PathFromText(chosen.files.front()));
    });
}

// ---- The group and its frames ------------------------------------------------------------------

void ViewerWindow::ShowGroup(int group) {
    const compiler::SpriteSource* source = Source();
    // A number out of range is ignored and not held to the nearest group; Reload relies on this.
    if (!source || group < 0 || group >= static_cast<int>(source->sprite().groups.size())) return;
    LoadGroup(group);
}

void ViewerWindow::LoadGroup(int group) {
    group_ = group;
    // Emptied first, so that a group that fails to load leaves no frames of the one before it.
    frames_.clear();
    groupError_.clear();
    const compiler::SpriteSource* source = Source();
    if (source && group >= 0) {
        const auto failure = Attempt([&] {
            // The heads alone: the sizes are checked before a frame is decoded, and each frame is
            // decoded when it is first drawn.
            frames_ = source->GroupHeads(static_cast<std::size_t>(group));
            ++groupsMade_;
            compiler::CheckViewArea(compiler::ViewAreaOf(frames_));
        });
        if (failure) {
            // The heads may already be stored when the area check throws. Clearing them makes
            // everything below treat the group as empty, and ShowFrame then shows groupError_.
            frames_.clear();
            groupError_ = ErrorLine(*failure);
        }
    }
    area_ = compiler::ViewAreaOf(frames_);
    // The order matters from here on: the hexes and the background need the new area_, and
    // RedrawBackground gives pictures_ one slot for each frame before ShowFrame uses a frame
    // number as an index into it.
    RedrawBattlefield();
    RedrawBackground();
    playback_.SetFrameCount(static_cast<int>(frames_.size()));
    {
        const QSignalBlocker block(groupList_);
        groupList_->setCurrentRow(group_);
    }
    RedrawFrameTable();
    ShowFrame();
    Schedule();
}

void ViewerWindow::RedrawBackground() {
    background_ = frames_.empty() ? imaging::ArgbImage() : imaging::DrawBackground(look_.background, area_.width, area_.height);
    // The background and the colours are part of each cached picture, so a change to either makes
    // all of them outdated. The same call sizes the cache to the group.
    pictures_.assign(frames_.size(), QImage());
    pictureBytes_ = 0;
    // With no frame marked as shown, Tick redraws even if the playback still stands on the same
    // number.
    shownFrame_ = -1;
}

compiler::PreviewFrame ViewerWindow::Frame(int f) const {
    const compiler::SpriteSource* source = Source();
    // Frames count from 0 in the code and from 1 in the texts, so a request for index 4 in a group
    // of 4 is reported as frame 5.
    if (!source || group_ < 0 || f < 0 || f >= static_cast<int>(frames_.size()))
        throw ToolError("There is no frame " + std::to_string(f + 1) + " to show");
    return source->GroupFrame(static_cast<std::size_t>(group_), static_cast<std::size_t>(f));
}

std::vector<compiler::PreviewFrame> ViewerWindow::DecodedFrames() const {
    std::vector<compiler::PreviewFrame> frames;
    for (int f = 0; f < static_cast<int>(frames_.size()); ++f) frames.push_back(Frame(f));
    return frames;
}

void ViewerWindow::ShowFrameError(const QString& text) {
    // A null picture makes the canvas paint the placeholder text instead. The playback keeps its
    // frame number, so stepping on from a frame that cannot be read still works.
    shownFrame_ = -1;
    canvas_->SetPlaceholder(text);
    canvas_->SetPicture(QImage(), {}, {});
    RedrawControls();
}

const QImage* ViewerWindow::Picture() const {
    const int f = playback_.frame();
    // Null when the frame has not been drawn yet or its picture has been dropped from the cache. A
    // pointer returned here lasts until the cache is next emptied.
    if (f < 0 || f >= static_cast<int>(pictures_.size()) || pictures_[static_cast<std::size_t>(f)].isNull()) return nullptr;
    return &pictures_[static_cast<std::size_t>(f)];
}

void ViewerWindow::ShowFrame() {
    const int f = playback_.frame();
    if (f < 0 || f >= static_cast<int>(frames_.size())) {
        shownFrame_ = -1;
        // The group's own failure comes first. sourceError_ belongs to the compile of the list, so
        // it is passed over while a DEF is open.
        QString placeholder = !groupError_.isEmpty() ? groupError_ : !sourceError_.isEmpty() && !def_ ? sourceError_ : QString();
        if (placeholder.isEmpty())
            placeholder = def_ || form_ ? "No frames to show" : "Open a DEF file (Ctrl+Shift+O) or drop one here";
        canvas_->SetPlaceholder(placeholder);
        canvas_->SetPicture(QImage(), {}, {});
        RedrawControls();
        return;
    }
    const auto k = static_cast<std::size_t>(f);
    if (pictures_[k].isNull()) {
        QImage drawn;
        // Decoding and drawing happen here, once for each picture in the cache. Frame() throws for
        // a damaged record, and Attempt turns that into text, so a bad frame shows its error in
        // the canvas and opens no message box while playing.
        if (const auto failure = Attempt([&] { drawn = ToQImage(compiler::DrawPreviewFrame(Frame(f), look_, background_)); })) {
            // What was drawn so far goes, so that the window has room to go on.
            for (QImage& p : pictures_) p = QImage();
            pictureBytes_ = 0;
            ShowFrameError(ErrorLine(*failure));
            return;
        }
        const auto bytes = static_cast<std::size_t>(drawn.sizeInBytes());
        // The limit is 268,435,456 bytes. A picture of 800 x 600 takes 1,920,000, so 139 fit, and
        // the 140th empties the cache and starts it again. One picture above the limit is still
        // kept, alone. The canvas holds its own QImage, so emptying the cache does not take away
        // what is on the screen.
        if (pictureBytes_ + bytes > kPictureCacheBytes) {
            // Very large groups keep only what fits; the others are drawn again when shown.
            for (QImage& p : pictures_) p = QImage();
            pictureBytes_ = 0;
        }
        pictures_[k] = std::move(drawn);
        pictureBytes_ += bytes;
        ++framesDrawn_;
    }
    shownFrame_ = f;
    const encoders::FrameRecordHead& head = frames_[k].head;
    // Both rectangles are in picture coordinates, with the frame's canvas at the top left corner
    // and the stored area moved in by the margins.
    const QRect canvas(0, 0, static_cast<int>(head.fullWidth), static_cast<int>(head.fullHeight));
    const QRect stored(head.leftMargin, head.topMargin, static_cast<int>(head.width), static_cast<int>(head.height));
    canvas_->SetPicture(pictures_[k], canvas, stored);
    {
        const QSignalBlocker block(frameTable_);
        frameTable_->setCurrentCell(f, 0);
    }
    RedrawControls();
}

// ---- Playback --------------------------------------------------------------------------------

void ViewerWindow::Schedule() {
    // Paused, nothing is due, the palette cycle included; the next action that starts playing arms
    // the timer again.
    if (!playback_.playing()) {
        timer_.stop();
        return;
    }
    // Rounded up, so that the timer does not fire before the frame is due: 41.2 ms waits 42.
    // Rounded down it would wake at 41, find nothing to show and have to wait again.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(playback_.UntilNextFrame()).count();
    // The palette may turn before the next frame comes: with a frame due in 200 ms and a cycle
    // step in 120, the timer is set to 120.
    if (cycleSet_ != imaging::CycleSet::None && cycleClock_.running())
        ms = std::min(ms, std::chrono::ceil<std::chrono::milliseconds>(cycleClock_.UntilNextTick()).count());
    timer_.start(static_cast<int>(ms));
}

void ViewerWindow::Tick() {
    const int before = shownFrame_;
    playback_.Update();
    FollowCycle();
    // Either clock can call for a new picture. If only the palette moved, the frame is still, say,
    // 3, but FollowCycle has set shownFrame_ to -1, which differs from the 3 noted before. If
    // neither moved, just the texts and buttons are brought up to date.
    if (playback_.frame() != before || shownFrame_ != before) ShowFrame();
    else RedrawControls();
    Schedule();
}

void ViewerWindow::TogglePlay() {
    playback_.TogglePlay();
    // Called after the toggle, because it starts or stops the palette clock by what the playback
    // is doing now.
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Next() {
    playback_.Next();
    // A step by hand also moves the palette by one tick, so a paused group shows its cycling step
    // by step, even one with a single frame. FollowCycle then takes up the new tick and empties
    // the cache before the frame is drawn.
    if (cycleSet_ != imaging::CycleSet::None) cycleClock_.Step(1);
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Previous() {
    playback_.Previous();
    if (cycleSet_ != imaging::CycleSet::None) cycleClock_.Step(-1);
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::First() {
    // Going to an end moves only the frame; the palette is not stepped, unlike in Next and
    // Previous.
    playback_.First();
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Last() {
    playback_.Last();
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::SetFps(int fps) {
    playback_.SetFps(fps);
    // The box shows the rate the playback holds, which need not be the one asked for. The blocker
    // keeps that correction from calling this method again.
    if (fpsBox_->value() != playback_.fps()) {
        const QSignalBlocker block(fpsBox_);
        fpsBox_->setValue(playback_.fps());
    }
    // Runs at once instead of waiting out the old interval, and its Schedule sets the timer by the
    // new rate.
    Tick();
}

void ViewerWindow::SetLoop(bool loop) {
    playback_.SetLoop(loop);
    if (loopBox_->isChecked() != loop) {
        const QSignalBlocker block(loopBox_);
        loopBox_->setChecked(loop);
    }
    Tick();
}

void ViewerWindow::SetZoom(int zoom) {
    canvas_->SetZoom(zoom);
    // Worked out from the zoom the canvas has taken: 3x is item 2, and Fit is item 8.
    const int item = canvas_->zoom() == ViewerCanvas::kFit ? kZoomItems : canvas_->zoom() - 1;
    if (zoomBox_->currentIndex() != item) zoomBox_->setCurrentIndex(item);
    // While RestoreLook runs the flag is false, so the values being read back are not written
    // again.
    if (lookRestored_) remembered::SetValue(remembered::ViewerZoom, canvas_->zoom());
    RedrawControls();
}

void ViewerWindow::RestoreLook() {
    lookRestored_ = false;
    // The setting may be missing or hold anything. Text that is no number reads as 0, and a zoom
    // beyond the list is held to 8.
    SetZoom(std::clamp(remembered::Value(remembered::ViewerZoom, 1).toInt(), ViewerCanvas::kFit, kZoomItems));
    imaging::GameBackground background = look_.background;
    const int kind = remembered::Value(remembered::ViewerBackground, 0).toInt();
    if (kind == static_cast<int>(imaging::GameBackground::Kind::Colour)) {
        background.kind = imaging::GameBackground::Kind::Colour;
        background.colour = static_cast<imaging::Argb>(
            remembered::Value(remembered::ViewerBackgroundColour, static_cast<qulonglong>(background.colour)).toULongLong());
        SetBackground(background);
    } else if (kind == static_cast<int>(imaging::GameBackground::Kind::Picture)) {
        // The picture is read from its file again. If the file is gone the background stays as it
        // is, and the stored path is left alone, so the picture returns once the file does.
        const QImage picture(remembered::Value(remembered::ViewerBackgroundPicture).toString());
        if (!picture.isNull()) {
            background.kind = imaging::GameBackground::Kind::Picture;
            background.picture = FromQImage(picture);
            SetBackground(background);
        }
    }
    lookRestored_ = true;
}

// ---- The look --------------------------------------------------------------------------------

void ViewerWindow::SetBackground(const imaging::GameBackground& background) {
    look_.background = background;
    // Notes the item that holds. A pick that is cancelled or fails puts the box back to it.
    backgroundItem_ = static_cast<int>(background.kind);
    if (lookRestored_) {
        remembered::SetValue(remembered::ViewerBackground, backgroundItem_);
        // The colour can be stored from here. For a picture the look holds just the pixels, so
        // BackgroundPicked stores the path, which it still knows.
        if (background.kind == imaging::GameBackground::Kind::Colour)
            remembered::SetValue(remembered::ViewerBackgroundColour, static_cast<qulonglong>(background.colour));
    }
    backgroundBox_->setCurrentIndex(backgroundItem_);
    RedrawBackground();
    ShowFrame();
}

void ViewerWindow::SetSelectionOutline(bool shown) {
    if (outlineBox_->isChecked() != shown) {
        const QSignalBlocker block(outlineBox_);
        outlineBox_->setChecked(shown);
    }
    look_.drawing.selectionOutline = shown;
    // Index 5 is painted into the cached pictures, so they all have to be drawn again.
    RedrawBackground();
    ShowFrame();
}

void ViewerWindow::BackgroundPicked(int item) {
    // A copy is changed and handed over at the end, so leaving early at any point keeps the
    // background in force.
    imaging::GameBackground background = look_.background;
    if (item == static_cast<int>(imaging::GameBackground::Kind::Checkerboard)) {
        background.kind = imaging::GameBackground::Kind::Checkerboard;
    } else if (item == static_cast<int>(imaging::GameBackground::Kind::Colour)) {
        const std::optional<QColor> colour = chooseColour_(this);
        if (!colour) {
            // The box already shows the picked item when activated arrives, so a cancelled choice
            // has to set it back; the picture branch does the same.
            backgroundBox_->setCurrentIndex(backgroundItem_);
            return;
        }
        background.kind = imaging::GameBackground::Kind::Colour;
        background.colour = imaging::OpaqueRgb(static_cast<std::uint8_t>(colour->red()),
                                               static_cast<std::uint8_t>(colour->green()),
                                               static_cast<std::uint8_t>(colour->blue()));
    } else {
        OpenFilesRequest request;
        request.title = "Background picture";
        request.filters = {"Pictures (*.png *.PNG *.bmp *.BMP *.jpg *.JPG *.jpeg *.JPEG *.gif *.GIF)", "All Types (*)"};
        request.folder = lastFolder_;
        const OpenFilesResult chosen = picker_.openFiles(this, request);
        if (!chosen.accepted || chosen.files.isEmpty()) {
            backgroundBox_->setCurrentIndex(backgroundItem_);
            return;
        }
        const QImage picture(chosen.files.front());
        if (picture.isNull()) {
            backgroundBox_->setCurrentIndex(backgroundItem_);
            Report(ToolError("The picture cannot be read", PathText(PathFromText(chosen.files.front()))));
            return;
        }
        background.kind = imaging::GameBackground::Kind::Picture;
        background.picture = FromQImage(picture);
        if (lookRestored_) remembered::SetValue(remembered::ViewerBackgroundPicture, chosen.files.front());
    }
    SetBackground(background);
}

// ---- The game's colours and the battlefield --------------------------------------------------

bool ViewerWindow::SetGameData(const QString& place) {
    imaging::PlayersPalette found;
    const std::filesystem::path file = PathFromText(place);
    // Loaded into a local first: on failure the earlier palette, its place and the stored setting
    // all stay in force.
    if (!RunCore([&] { found = imaging::LoadPlayersPalette(file); }, file)) return false;
    players_ = std::move(found);
    gameData_ = place;
    gameDataError_.clear();
    QSettings().setValue(kGameDataKey, place);
    // With a player already chosen, the new data may hold other colours, so these are looked up
    // again and the cached pictures dropped. For player 0 the DEF's own colours stand and nothing
    // needs drawing.
    if (player_ > 0) {
        look_.drawing.playerColours = imaging::ColoursOfPlayer(players_->colours, player_);
        RedrawBackground();
        ShowFrame();
    }
    RedrawGameControls();
    return true;
}

void ViewerWindow::SetPlayer(int player) {
    player = std::clamp(player, 0, imaging::PlayerCount);
    // Without a palette the choice falls back to 0 after the message. A player above 0 is thus set
    // only while players_ holds a value, and the look-up of the colours below depends on it.
    if (player > 0 && !players_) {
        QString text = QString::fromLatin1(imaging::PlayersPaletteHint) +
                       " (\"Game data folder...\" or \"Game archive or palette file...\" in the player box)";
        if (!gameDataError_.isEmpty()) text += "\n\n" + gameDataError_;
        prompter_.message(text.toStdString(), "!");
        player = 0;
    }
    player_ = player;
    QSettings().setValue(kPlayerKey, player_);
    if (player_ > 0)
        look_.drawing.playerColours = imaging::ColoursOfPlayer(players_->colours, player_);
    else
        look_.drawing.playerColours.reset();
    RedrawGameControls();
    RedrawBackground();
    ShowFrame();
}

void ViewerWindow::PlayerPicked(int item) {
    // Items 0 to PlayerCount are the player numbers themselves, so no conversion is needed.
    if (item <= imaging::PlayerCount) {
        SetPlayer(item);
        return;
    }
    QString place;
    if (item == kDataFolderItem) {
        const std::optional<QString> folder = picker_.chooseFolder(this, "The game's Data folder");
        if (folder) place = *folder;
    } else if (item == kDataFileItem) {
        OpenFilesRequest request;
        request.title = "The game's archive or palette";
        request.filters = {"Archives and palettes (*.lod *.LOD *.pal *.PAL)", "All Types (*)"};
        request.folder = gameData_.isEmpty() ? lastFolder_ : QFileInfo(gameData_).absolutePath();
        const OpenFilesResult chosen = picker_.openFiles(this, request);
        if (chosen.accepted && !chosen.files.isEmpty()) place = chosen.files.front();
    }
    // The tests run in order: a cancelled dialog leaves place empty and loads nothing, and data
    // that fails to load ends the test after its message. A player already chosen stays, as
    // SetGameData has recoloured it.
    if (!place.isEmpty() && SetGameData(place) && player_ == 0) {
        SetPlayer(1);  // the colours were asked for: show them
        return;
    }
    // Puts the box back from the "Game data" or "Game archive" item to the player in force.
    RedrawGameControls();
}

void ViewerWindow::RedrawGameControls() {
    {
        const QSignalBlocker block(playerBox_);
        playerBox_->setCurrentIndex(player_);
    }
    QString tip;
    if (players_)
        tip = "Entries 224-255 in a player's colours, from " + Q(players_->from);
    else
        tip = QString::fromLatin1(imaging::PlayersPaletteHint) + (gameDataError_.isEmpty() ? QString() : "\n" + gameDataError_);
    playerBox_->setToolTip(tip);
    {
        const QSignalBlocker block(cycleBox_);
        const auto sets = imaging::CycleSets();
        for (std::size_t i = 0; i < sets.size(); ++i) {
            if (sets[i].set == cycleSet_) cycleBox_->setCurrentIndex(static_cast<int>(i));
        }
    }
    const compiler::SpriteSource* source = Source();
    const bool creature = source && source->sprite().defType == 0x42;
    battlefieldBox_->setEnabled(creature);
    // The two details say something only on the battlefield, so they open once it is switched on.
    for (QCheckBox* box : {twoHexBox_, facingLeftBox_}) box->setEnabled(creature && battlefield_);
    // The blockers last to the end of the method. Without them setChecked would send toggled,
    // whose handler reads all three boxes while some still hold old values, stores those and comes
    // back here through RedrawBattlefield.
    const QSignalBlocker b1(battlefieldBox_), b2(twoHexBox_), b3(facingLeftBox_);
    battlefieldBox_->setChecked(battlefield_);
    twoHexBox_->setChecked(twoHexes_);
    facingLeftBox_->setChecked(facingLeft_);
}

void ViewerWindow::SetCycle(imaging::CycleSet set) {
    cycleSet_ = set;
    const auto ranges = imaging::RangesOf(set);
    look_.drawing.cycleRanges.assign(ranges.begin(), ranges.end());
    // A new set starts from its first position. The clock and the tick in the look are set back
    // together, since FollowCycle compares the two to see whether the palette has moved.
    cycleClock_.Reset();
    look_.drawing.cycleTicks = 0;
    RedrawGameControls();
    RedrawBackground();
    FollowCycle();
    ShowFrame();
    Schedule();
}

void ViewerWindow::PickCycleFromName() {
    std::string name;
    // An open DEF gives the name of its file; for the list it is the name in its settings under
    // which the DEF will be written.
    if (def_)
        name = PathText(defFile_.filename());
    else if (form_)
        name = PathText(PathFromText(form_->workspace().settings.defFile.text).filename());
    if (name == cycleName_) return;  // the same DEF: a choice by hand stays
    cycleName_ = name;
    const imaging::CycleSet set = imaging::CycleSetOfDefName(name);
    cycleSet_ = set;
    const auto ranges = imaging::RangesOf(set);
    look_.drawing.cycleRanges.assign(ranges.begin(), ranges.end());
    cycleClock_.Reset();
    look_.drawing.cycleTicks = 0;
    // Only the boxes are brought up to date here. The cached pictures still have the old ranges,
    // and it is left to the LoadGroup that follows in SourceChanged to drop them.
    RedrawGameControls();
}

void ViewerWindow::FollowCycle() {
    // The palette turns only while the group plays. Stopping the clock does not undo its ticks, so
    // a palette stepped by hand is still taken up below.
    if (playback_.playing())
        cycleClock_.Run();
    else
        cycleClock_.Stop();
    const long long ticks = cycleClock_.Update();
    // An unchanged tick keeps the cache. A new one alters the colours of every frame, so all
    // pictures go, and the caller has to call ShowFrame or compare shownFrame_ as Tick does.
    if (cycleSet_ == imaging::CycleSet::None || ticks == look_.drawing.cycleTicks) return;
    look_.drawing.cycleTicks = ticks;
    RedrawBackground();
}

void ViewerWindow::SetBattlefield(bool shown, bool twoHexes, bool facingLeft) {
    battlefield_ = shown;
    twoHexes_ = twoHexes;
    facingLeft_ = facingLeft;
    RedrawBattlefield();
}

void ViewerWindow::RedrawBattlefield() {
    RedrawGameControls();
    const compiler::SpriteSource* source = Source();
    // The hexes need a creature DEF and a group with an area; a group that failed to load has
    // none. battlefield_ itself is kept, so they come back with the next creature that is opened.
    const bool shown = battlefield_ && source && source->sprite().defType == 0x42 && area_.width > 0;
    std::vector<QPolygon> hexes, grid;
    if (shown) {
        for (const imaging::HexPoint& p : imaging::CreatureHexes(twoHexes_, facingLeft_, area_.width)) hexes.push_back(HexPolygon(p));
        for (const imaging::HexPoint& p : imaging::GridHexes(area_.width, area_.height, facingLeft_)) grid.push_back(HexPolygon(p));
    }
    canvas_->SetBattlefield(hexes, grid);
    // The picture is mirrored only together with the hexes. Leaving the battlefield or opening
    // another type of DEF turns it back, even though facingLeft_ stays set.
    canvas_->SetMirrored(shown && facingLeft_);
}

// ---- Export ----------------------------------------------------------------------------------

void ViewerWindow::ExportGif() {
    // The window goes on handling events during an export, so a second one could be asked for
    // before the first has ended.
    if (exporting_) return;
    if (frames_.empty()) {
        prompter_.message("There is no group to export", "!");
        return;
    }
    SaveFileRequest request;
    request.title = "Export GIF";
    const QString base = def_ ? QFileInfo(PathQText(defFile_)).completeBaseName() : QString("frames");
    // For "dragon.def" with its first group on show the name offered is "dragon-group1.gif".
    request.initialName = QString("%1-group%2.gif").arg(base).arg(group_ + 1);
    request.filters = {"GIF Files (*.gif *.GIF)"};
    request.folder = !lastFolder_.isEmpty() ? lastFolder_ : form_ ? PathQText(form_->workspace().workingFolder) : QString();
    const SaveFileResult chosen = picker_.saveFile(this, request);
    if (!chosen.accepted) return;
    // The GIF never takes the place of the DEF it is made from (through a link or a hard link
    // either).
    const std::filesystem::path file = PathFromText(chosen.file);
    // With an error_code, a GIF that does not exist yet counts as a different file instead of
    // raising an exception.
    std::error_code same;
    if (def_ && std::filesystem::equivalent(file, defFile_, same)) {
        Report(ToolError("The GIF would replace the DEF it is made from; give it another name", PathText(file)));
        return;
    }
    // Fit depends on the window's size and is no fixed factor, so such a group is written at 1x.
    const int zoom = canvas_->zoom() == ViewerCanvas::kFit ? 1 : canvas_->zoom();
    // A large zoom takes a while: the GIF is made off the GUI thread, from a source of its own
    // (the DEF opened again, or a copy of the compile's), one frame at a time and written as it
    // is made, so the viewer goes on playing (and may move to another group) meanwhile.
    std::function<std::unique_ptr<compiler::SpriteSource>()> source;
    if (def_) {
        // The path is copied into the function, because another DEF may be opened in the viewer
        // while the export runs; the compile below is copied for the same reason.
        source = [file = defFile_] { return std::make_unique<compiler::DefPreview>(file); };
    } else if (compile_) {
        source = [copy = *compile_] { return std::make_unique<compiler::CompilePreview>(copy); };
    } else {
        return;
    }
    // Group, look, rate and loop are all taken now, on the GUI thread. The export works from these
    // copies, so later changes in the window do not reach a GIF half made.
    const std::size_t group = static_cast<std::size_t>(group_);
    compiler::PreviewLook look = look_;
    look.drawing.cycleTicks = 0;  // a cycle from its start
    const int fps = playback_.fps();
    const bool loop = playback_.loop();
    exporting_ = true;
    RedrawControls();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Attempt hands a failure back as a value, so the lines that restore the cursor and clear
    // exporting_ run whether the export worked or not.
    const std::optional<ToolError> failure = Attempt(
        [&] {
            RunOffTheGuiThread([&] {
                const std::unique_ptr<compiler::SpriteSource> frames = source();
                AtomicFileWriter writer(file);
                compiler::WriteGroupGif(*frames, group, look, fps, loop, zoom,
                                        [&](std::span<const std::uint8_t> part) { writer.Write(part); });
                // Reached only after the last part was written; an exception on the way skips it.
                writer.Commit();
            });
        },
        file);
    QApplication::restoreOverrideCursor();
    exporting_ = false;
    RedrawControls();
    if (failure) {
        Report(*failure);
        return;
    }
    lastFolder_ = QFileInfo(chosen.file).absolutePath();
    // Set after RedrawControls, which writes the status line anew. The note therefore stays until
    // the next redraw, which comes soon in a group that is playing.
    status_->setText(StatusText() + "  ·  wrote " + chosen.file);
    status_->setToolTip(status_->text());
}

// ---- Drawing the controls --------------------------------------------------------------------

void ViewerWindow::RedrawGroupList() {
    // Clearing and filling the list moves its current row, which would load groups in the middle
    // of the redraw. LoadGroup sets the row once the list is complete.
    const QSignalBlocker block(groupList_);
    groupList_->clear();
    const compiler::SpriteSource* source = Source();
    if (!source) return;
    const auto& groups = source->sprite().groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QString text = QString("Group %1: id %2").arg(g + 1).arg(groups[g].id);
        if (!groups[g].name.empty()) text += ", " + Q(groups[g].name);
        text += " (" + Plural(groups[g].frameCount, "frame", "frames") + ")";
        groupList_->addItem(text);
    }
}

void ViewerWindow::RedrawHeader() {
    const compiler::SpriteSource* source = Source();
    QString where;
    if (def_) {
        where = QFileInfo(PathQText(defFile_)).fileName();
        setWindowTitle("Spriteloom Viewer - " + where);
    } else {
        where = "As \"Create Def File\" will make it";
        setWindowTitle("Spriteloom Viewer - frame list");
    }
    if (!source) {
        header_->setText(form_ ? where : QString());
        return;
    }
    const compiler::PreviewSprite& s = source->sprite();
    QString text = where + QString(": DEF type %1, frame size %2, %3, %4")
                               .arg(DefTypeText(s.defType), Size(s.width, s.height), Plural(s.groups.size(), "group", "groups"),
                                    Plural(s.FrameCount(), "frame", "frames"));
    if (def_) text += QString(", %1 bytes").arg(s.fileSize);
    header_->setText(text);
    header_->setToolTip(text);
}

void ViewerWindow::RedrawFrameTable() {
    // A new row count can move the current cell, and the handler would take that for a frame
    // picked by the user.
    const QSignalBlocker block(frameTable_);
    frameTable_->setRowCount(static_cast<int>(frames_.size()));
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        const compiler::PreviewFrame& frame = frames_[f];
        const encoders::FrameRecordHead& h = frame.head;
        // The order follows the table's header labels, seven of them, and the loop below counts on
        // that number.
        const QString cells[] = {
            NameText(frame.name),
            QString::number(h.encodingType),
            Size(h.fullWidth, h.fullHeight),
            Size(h.width, h.height),
            QString("%1, %2").arg(h.leftMargin).arg(h.topMargin),
            frame.offset ? QString::number(*frame.offset) : QString("-"),
            QString::number(frame.recordSize),
        };
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) item->setToolTip(NameBytes(frame.name));
            // The table takes ownership of the item and deletes the one that stood in the cell
            // before.
            frameTable_->setItem(static_cast<int>(f), c, item);
        }
    }
    frameTable_->setColumnHidden(5, !def_);  // a DEF not yet written has no offsets
}

QString ViewerWindow::StatusText() const {
    const int f = playback_.frame();
    if (f < 0 || f >= static_cast<int>(frames_.size())) {
        if (!groupError_.isEmpty()) return groupError_;
        if (!def_ && !sourceError_.isEmpty()) return sourceError_;
        return "No frames";
    }
    QString text = QString("Frame %1 of %2: %3").arg(f + 1).arg(frames_.size()).arg(NameText(frames_[static_cast<std::size_t>(f)].name));
    text += QString("  ·  %1, %2 fps, %3")
                .arg(playback_.playing() ? "playing" : "paused")
                .arg(playback_.fps())
                .arg(playback_.loop() ? "loop" : "once");
    // Fit is written by its size: an enlargement of 2 gives "fit (2x)", a reduction to 0.667 gives
    // "fit (67%)".
    const double scale = canvas_->Scale();
    if (canvas_->zoom() == ViewerCanvas::kFit)
        text += scale >= 1 ? QString("  ·  fit (%1x)").arg(scale) : QString("  ·  fit (%1%)").arg(std::lround(scale * 100));
    else
        text += QString("  ·  %1x").arg(canvas_->zoom());
    if (cycleSet_ != imaging::CycleSet::None)
        text += QString("  ·  %1 cycling, tick %2").arg(QString::fromLatin1(imaging::FactsOf(cycleSet_).name)).arg(look_.drawing.cycleTicks);
    if (player_ > 0) text += QString("  ·  player %1").arg(player_);
    if (playback_.skipped() > 0)
        text += QString("  ·  %1 skipped").arg(Plural(static_cast<std::size_t>(playback_.skipped()), "frame", "frames"));
    return text;
}

void ViewerWindow::RedrawControls() {
    playButton_->setText(playback_.playing() ? "Pause" : "Play");
    const bool any = !frames_.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{firstButton_, previousButton_, playButton_, nextButton_, lastButton_})
        w->setEnabled(any);
    // Closed during an export as well, to match the test at the start of ExportGif.
    exportButton_->setEnabled(any && !exporting_);
    // Going back to the list makes sense only with a DEF to leave and a main window to follow.
    listButton_->setEnabled(def_ && form_);
    status_->setText(StatusText());
    status_->setToolTip(status_->text());
}

void ViewerWindow::Report(const ToolError& error) { prompter_.message(error.text(), "Error", error.detail()); }

std::optional<ToolError> ViewerWindow::Attempt(const std::function<void()>& call, const std::filesystem::path& file) {
    try {
        call();
        return std::nullopt;
    } catch (...) {
        // Called inside the handler, while the exception is still the current one. A detail the
        // failure brings itself is kept; the file is named only when there is none, and only if
        // the caller gave one.
        const ToolError failure = CurrentFailure();
        if (!failure.detail().empty() || file.empty()) return failure;
        return ToolError(failure.text(), PathText(file));
    }
}

bool ViewerWindow::RunCore(const std::function<void()>& call, const std::filesystem::path& file) {
    // Calls may be nested: OpenDef reports its own failure and returns false, so the RunCore
    // around it sees none and the user gets one message, not two.
    const std::optional<ToolError> failure = Attempt(call, file);
    if (!failure) return true;
    // What the call changed before it failed shows behind the message, and the boxes say what
    // holds (not the item picked when the pick failed).
    RedrawControls();
    RedrawGameControls();
    {
        const QSignalBlocker block(backgroundBox_);
        backgroundBox_->setCurrentIndex(backgroundItem_);
    }
    Report(*failure);
    return false;
}

// ---- Placing and dropping --------------------------------------------------------------------

void ViewerWindow::ShowBeside(QWidget* anchor) {
    // The main window is the default anchor. With neither, the window is shown where the system
    // puts it, and placed_ stays false for a later call.
    if (!anchor) anchor = form_;
    // Placed once only; after that the window keeps the position and size the user gave it.
    if (!placed_ && anchor) {
        placed_ = true;
        // Beside the anchor on its screen, and as large as the screen's free area allows. A
        // window not shown yet has no frame of its own: it will have one like the anchor's.
        const QSize margins = isVisible() ? frameGeometry().size() - geometry().size()
                                          : anchor->frameGeometry().size() - anchor->geometry().size();
        if (const QScreen* shown = anchor->screen()) {
            const QRect free = shown->availableGeometry();
            // Both helpers get sizes with the window's frame, while resize takes the size without
            // it, so the margins are added here and taken off again. With margins of 2 x 30, a
            // window of 1000 x 660 asks for 1002 x 690.
            const QSize fitted = FitBeside(anchor->frameGeometry(), size() + margins, kNarrowestBeside + margins.width(), free);
            resize((fitted - margins).expandedTo(minimumSize()));
            // Comes after the resize, because the place depends on the size the window has ended
            // up with.
            move(PlaceBeside(anchor->frameGeometry(), size() + margins, free));
        }
    }
    show();
    raise();
    activateWindow();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsDefFileName(url.toLocalFile())) {
            // Without this acceptance Qt sends no drop event. One local DEF among the dragged
            // files is enough.
            event->acceptProposedAction();
            return;
        }
    }
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsDefFileName(url.toLocalFile())) {
            event->acceptProposedAction();
            // The first DEF in the list is opened and the rest are left. The URL is used while the
            // event is still being handled, so nothing needs to be kept.
            RunCore([&] { OpenDef(PathFromText(url.toLocalFile())); });
            return;
        }
    }
}

// ---- The main window's keys ------------------------------------------------------------------

void AddViewerShortcuts(TForm1& form, ViewerWindow& viewer) {
    auto* open = new QAction("Open DEF...", &form);
    open->setObjectName("OpenDefAction");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // The viewer is the context object, so the connection ends with it and the captured reference
    // is not used afterwards. The viewer has the same key as a shortcut of its own; this action
    // serves the main window.
    QObject::connect(open, &QAction::triggered, &viewer, [&viewer, &form] {
        viewer.RunCore([&] {
            viewer.ShowBeside(&form);
            viewer.OpenDefDialog();
        });
    });
    // The main window's own "Viewer" (its button, View > Viewer with Ctrl+Shift+P, the list's
    // menu) asks for the viewer with the list's group.
    QObject::connect(&form, &TForm1::viewerRequested, &viewer, [&viewer, &form] {
        viewer.RunCore([&] {
            viewer.ShowFrameList();
            // ShowFrameList returns at once when no DEF is open. This call then takes up changes
            // to the list that still wait for the timer, so the window comes up with the list as
            // it is now.
            viewer.Refresh();
            viewer.ShowBeside(&form);
        });
    });
    // The shortcut works only once the action belongs to a widget; being the form's child object
    // is not enough.
    form.addAction(open);
}

}  // namespace spriteloom::app
