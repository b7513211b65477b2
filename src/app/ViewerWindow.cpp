#include "app/ViewerWindow.h"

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
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/CompileRun.h"
#include "app/WindowPlacement.h"
#include "app/back2.h"
#include "model/FileIo.h"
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

QString NameText(const std::string& name) { return QString::fromLatin1(compiler::PrintableFrameName(name)); }

QString Size(std::uint32_t width, std::uint32_t height) { return QString("%1 x %2").arg(width).arg(height); }

QString Plural(std::size_t n, const char* one, const char* many) {
    return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// "$42 (Monsters)" for a type the Formats box writes, else "$4A".
QString DefTypeText(std::uint32_t defType) {
    const int item = model::FormatsItemOf(defType);
    if (item >= 0) return Q(model::Settings().defType.items[static_cast<std::size_t>(item)]);
    return QString("$%1").arg(defType, 0, 16).toUpper();
}

QImage ToQImage(const imaging::ArgbImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width,
                    reinterpret_cast<QRgb*>(out.scanLine(y)));
    }
    return out;
}

imaging::ArgbImage FromQImage(const QImage& picture) {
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
    button->setAccessibleName(tip);
    button->setAutoDefault(false);
    // The keys belong to the viewer (Space plays), not to whichever button was clicked last.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Drawn pictures are kept up to this many bytes; past it they are drawn again when shown.
constexpr std::size_t kPictureCacheBytes = std::size_t{256} << 20;

constexpr int kZoomItems = 8;  // 1x to 8x, then Fit

}  // namespace

bool IsDefFileName(const QString& name) { return projects::IsDefFile(name.toStdString()); }

// ---- The picture area ------------------------------------------------------------------------

ViewerCanvas::ViewerCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("Canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

void ViewerCanvas::SetPicture(const QImage& picture, const QRect& canvas, const QRect& stored) {
    const QSize before = PictureSize();
    picture_ = picture;
    canvas_ = canvas;
    stored_ = stored;
    if (PictureSize() != before) UpdateSize();
    update();
}

void ViewerCanvas::SetZoom(int zoom) {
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

QSize ViewerCanvas::PictureSize() const { return picture_.size(); }

double ViewerCanvas::Scale() const {
    if (zoom_ != kFit) return zoom_;
    const QSize picture = PictureSize();
    if (picture.isEmpty()) return 1;
    const double fit = std::min(static_cast<double>(width()) / picture.width(),
                                static_cast<double>(height()) / picture.height());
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
    const QRectF target(QPointF(std::max(0.0, std::floor(origin.x())), std::max(0.0, std::floor(origin.y()))), shown);
    // Crisp pixels at a zoom; only a picture made smaller to fit is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
    painter.drawImage(target, picture_);

    auto mapped = [&](const QRect& r) {
        return QRectF(target.topLeft() + QPointF(r.x(), r.y()) * scale, QSizeF(r.width(), r.height()) * scale);
    };
    painter.setBrush(Qt::NoBrush);
    if (canvasOutline_ && !canvas_.isEmpty()) {
        painter.setPen(QPen(QColor(0, 120, 255), 1, Qt::DashLine));
        painter.drawRect(mapped(canvas_).adjusted(0, 0, -1, -1));
    }
    if (storedArea_ && !stored_.isEmpty()) {
        painter.setPen(QPen(QColor(255, 40, 40), 1));
        painter.drawRect(mapped(stored_).adjusted(0, 0, -1, -1));
    }
}

// ---- The window ------------------------------------------------------------------------------

ViewerWindow::ViewerWindow(Prompter& prompter, FilePicker& picker, const imaging::PlaybackClock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), picker_(picker), clock_(clock), playback_(clock) {
    setObjectName("ViewerWindow");
    setWindowTitle("Spriteloom Viewer");
    setAcceptDrops(true);
    resize(1000, 660);
    chooseColour_ = [](QWidget* parent) -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(QColor(0x40, 0x80, 0x40), parent, "Background colour");
        if (!colour.isValid()) return std::nullopt;
        return colour;
    };
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    changed_.setSingleShot(true);
    changed_.setInterval(0);
    BuildControls();
    Connect();
    SourceChanged();
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::BuildControls() {
    // Top: the source and the export.
    openButton_ = MakeButton(this, "OpenDefButton", "Open DEF...", "Open a DEF file (Ctrl+Shift+O)");
    listButton_ = MakeButton(this, "FrameListButton", "Frame list", "Show what \"Create Def File\" will make of the list");
    exportButton_ = MakeButton(this, "ExportGifButton", "Export GIF...", "Write the group as an animated GIF");
    header_ = new QLabel(this);
    header_->setObjectName("HeaderLabel");
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
    frameTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    frameTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    frameTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    frameTable_->verticalHeader()->setDefaultSectionSize(frameTable_->fontMetrics().height() + 4);
    auto* left = new QSplitter(Qt::Vertical, this);
    left->setMinimumWidth(330);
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

    firstButton_ = MakeButton(this, "FirstButton", "|<", "First frame (Home)");
    previousButton_ = MakeButton(this, "PreviousButton", "<", "Previous frame (Left)");
    playButton_ = MakeButton(this, "PlayButton", "Play", "Play or pause (Space)");
    nextButton_ = MakeButton(this, "NextButton", ">", "Next frame (Right)");
    lastButton_ = MakeButton(this, "LastButton", ">|", "Last frame (End)");
    for (QPushButton* b : {firstButton_, previousButton_, nextButton_, lastButton_}) b->setMaximumWidth(40);
    fpsBox_ = new QSpinBox(this);
    fpsBox_->setObjectName("FpsBox");
    fpsBox_->setAccessibleName("Frames per second");
    fpsBox_->setRange(imaging::Playback::kMinFps, imaging::Playback::kMaxFps);
    fpsBox_->setValue(imaging::Playback::kDefaultFps);
    fpsBox_->setSuffix(" fps");
    loopBox_ = MakeCheck(this, "LoopBox", "Loop", true);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("ZoomBox");
    zoomBox_->setAccessibleName("Zoom");
    for (int z = 1; z <= kZoomItems; ++z) zoomBox_->addItem(QString("%1x").arg(z));
    zoomBox_->addItem("Fit");
    zoomBox_->setFocusPolicy(Qt::NoFocus);
    backgroundBox_ = new QComboBox(this);
    backgroundBox_->setObjectName("BackgroundBox");
    backgroundBox_->setAccessibleName("Background");
    backgroundBox_->addItems({"Checkerboard", "Colour...", "Picture..."});
    backgroundBox_->setFocusPolicy(Qt::NoFocus);
    outlineBox_ = MakeCheck(this, "OutlineBox", "Selection outline", false);
    outlineBox_->setToolTip("Index 5, the selection outline: transparent as in play, or shown in yellow");
    canvasOutlineBox_ = MakeCheck(this, "CanvasOutlineBox", "Canvas", false);
    canvasOutlineBox_->setToolTip("The outline of the frame's canvas (its full size)");
    storedAreaBox_ = MakeCheck(this, "StoredAreaBox", "Stored area", false);
    storedAreaBox_->setToolTip("The rectangle the frame's record stores");

    // Playback on one row, the look on the next.
    auto* controls = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{firstButton_, previousButton_, playButton_, nextButton_,
                                                      lastButton_, fpsBox_, loopBox_, zoomBox_})
        controls->addWidget(w);
    controls->addStretch(1);
    auto* lookControls = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{backgroundBox_, outlineBox_, canvasOutlineBox_, storedAreaBox_})
        lookControls->addWidget(w);
    lookControls->addStretch(1);

    status_ = new QLabel(this);
    status_->setObjectName("StatusLine");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(scroll_, 1);
    rightLayout->addLayout(controls);
    rightLayout->addLayout(lookControls);

    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(left);
    body->addWidget(right);
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    body->setSizes({380, 620});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(body, 1);
    layout->addWidget(status_);
}

void ViewerWindow::Connect() {
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    connect(&changed_, &QTimer::timeout, this, [this] { Refresh(); });

    connect(openButton_, &QPushButton::clicked, this, [this] { OpenDefDialog(); });
    connect(listButton_, &QPushButton::clicked, this, [this] { ShowFrameList(); });
    connect(exportButton_, &QPushButton::clicked, this, [this] { ExportGif(); });
    connect(firstButton_, &QPushButton::clicked, this, [this] { First(); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { Previous(); });
    connect(playButton_, &QPushButton::clicked, this, [this] { TogglePlay(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { Next(); });
    connect(lastButton_, &QPushButton::clicked, this, [this] { Last(); });
    connect(fpsBox_, &QSpinBox::valueChanged, this, [this](int fps) { SetFps(fps); });
    connect(loopBox_, &QCheckBox::toggled, this, [this](bool loop) { SetLoop(loop); });
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int item) { SetZoom(item < kZoomItems ? item + 1 : ViewerCanvas::kFit); });
    connect(backgroundBox_, &QComboBox::activated, this, [this](int item) { BackgroundPicked(item); });
    connect(outlineBox_, &QCheckBox::toggled, this, [this](bool shown) { SetSelectionOutline(shown); });
    connect(canvasOutlineBox_, &QCheckBox::toggled, this,
            [this] { canvas_->SetOverlays(canvasOutlineBox_->isChecked(), storedAreaBox_->isChecked()); });
    connect(storedAreaBox_, &QCheckBox::toggled, this,
            [this] { canvas_->SetOverlays(canvasOutlineBox_->isChecked(), storedAreaBox_->isChecked()); });
    connect(groupList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != group_) ShowGroup(row);
    });
    connect(frameTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row != playback_.frame()) {
            playback_.Show(row);
            ShowFrame();
            Schedule();
        }
    });

    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {Qt::Key_Space, [this] { TogglePlay(); }},
        {Qt::Key_Left, [this] { Previous(); }},
        {Qt::Key_Right, [this] { Next(); }},
        {Qt::Key_Home, [this] { First(); }},
        {Qt::Key_End, [this] { Last(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { OpenDefDialog(); }},
        {Qt::Key_F5, [this] { Reload(); }},
    };
    for (const auto& [key, run] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    }
}

void ViewerWindow::SetColourChooser(std::function<std::optional<QColor>(QWidget*)> chooser) {
    chooseColour_ = std::move(chooser);
}

// ---- Sources ---------------------------------------------------------------------------------

const compiler::SpriteSource* ViewerWindow::Source() const {
    if (def_) return def_.get();
    return compile_.get();
}

void ViewerWindow::FollowFrameList(TForm1& form) {
    if (form_) disconnect(form_, nullptr, this, nullptr);
    form_ = &form;
    connect(form_, &TForm1::workspaceChanged, this, [this] { WorkspaceChanged(); });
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
    def_.reset();
    defFile_.clear();
    listState_.reset();
    listGroup_ = -1;
    Refresh();
    if (!form_) SourceChanged();
}

void ViewerWindow::Reload() {
    if (def_) {
        const int group = group_;
        if (OpenDef(defFile_)) ShowGroup(group);
        return;
    }
    listState_.reset();
    Refresh();
}

void ViewerWindow::WorkspaceChanged() {
    if (!def_) changed_.start();
}

void ViewerWindow::Refresh() {
    changed_.stop();
    // While "Create Def File" runs, its thread owns the workspace; the main window says when
    // it is done.
    if (def_ || !form_ || form_->Compiling()) return;
    const model::Workspace& ws = form_->workspace();
    ListState state{ws.frames.entries(), ws.settings, ws.groupIds, ws.workingFolder};
    const int selectionGroup = compiler::GroupOfEntry(ws.frames, ws.frames.selection());
    const bool listChanged = !listState_ || !(*listState_ == state);
    // The group follows the list's selection when it moves into another group; the viewer's
    // own pick stays until then.
    const bool followSelection = selectionGroup >= 0 && selectionGroup != listGroup_;
    listGroup_ = selectionGroup;
    if (!listChanged && !followSelection) return;
    if (listChanged) {
        listState_ = std::move(state);
        compile_.reset();
        sourceError_.clear();
        try {
            compile_ = std::make_unique<compiler::CompilePreview>(ws);
        } catch (const ToolError& error) {
            sourceError_ = ErrorLine(error);
        }
    }
    if (followSelection) group_ = selectionGroup;
    SourceChanged();
}

void ViewerWindow::SourceChanged() {
    const compiler::SpriteSource* source = Source();
    const int groups = source ? static_cast<int>(source->sprite().groups.size()) : 0;
    int group = std::clamp(group_, 0, std::max(groups - 1, 0));
    if (groups == 0) group = -1;
    RedrawGroupList();
    RedrawHeader();
    LoadGroup(group);
}

bool ViewerWindow::OpenDef(const std::filesystem::path& file) {
    std::unique_ptr<compiler::DefPreview> opened;
    try {
        opened = std::make_unique<compiler::DefPreview>(file);
    } catch (const ToolError& error) {
        Report(error);
        return false;
    }
    def_ = std::move(opened);
    defFile_ = file;
    lastFolder_ = QFileInfo(Q(file.string())).absolutePath();
    group_ = 0;
    SourceChanged();
    return true;
}

void ViewerWindow::OpenDefDialog() {
    OpenFilesRequest request;
    request.title = "Open DEF";
    request.filters = {"DEF Files (*.def *.DEF *.Def)", "All Types (*)"};
    request.folder = lastFolder_.isEmpty() && form_ ? Q(form_->workspace().workingFolder.string()) : lastFolder_;
    const OpenFilesResult chosen = picker_.openFiles(this, request);
    if (!chosen.accepted || chosen.files.isEmpty()) return;
    ShowBeside(nullptr);
    OpenDef(chosen.files.front().toStdString());
}

// ---- The group and its frames ------------------------------------------------------------------

void ViewerWindow::ShowGroup(int group) {
    const compiler::SpriteSource* source = Source();
    if (!source || group < 0 || group >= static_cast<int>(source->sprite().groups.size())) return;
    LoadGroup(group);
}

void ViewerWindow::LoadGroup(int group) {
    group_ = group;
    frames_.clear();
    groupError_.clear();
    const compiler::SpriteSource* source = Source();
    if (source && group >= 0) {
        try {
            frames_ = source->GroupFrames(static_cast<std::size_t>(group));
            ++groupsMade_;
            compiler::CheckViewArea(compiler::ViewAreaOf(frames_));
        } catch (const ToolError& error) {
            frames_.clear();
            groupError_ = ErrorLine(error);
        } catch (const std::bad_alloc&) {
            frames_.clear();
            groupError_ = "Out of memory";
        }
    }
    area_ = compiler::ViewAreaOf(frames_);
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
    pictures_.assign(frames_.size(), QImage());
    pictureBytes_ = 0;
    shownFrame_ = -1;
}

const QImage* ViewerWindow::Picture() const {
    const int f = playback_.frame();
    if (f < 0 || f >= static_cast<int>(pictures_.size()) || pictures_[static_cast<std::size_t>(f)].isNull()) return nullptr;
    return &pictures_[static_cast<std::size_t>(f)];
}

void ViewerWindow::ShowFrame() {
    const int f = playback_.frame();
    if (f < 0 || f >= static_cast<int>(frames_.size())) {
        shownFrame_ = -1;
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
        QImage drawn = ToQImage(compiler::DrawPreviewFrame(frames_[k], look_, background_));
        const auto bytes = static_cast<std::size_t>(drawn.sizeInBytes());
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
    const QRect canvas(0, 0, frames_[k].canvas.width, frames_[k].canvas.height);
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
    if (!playback_.playing()) {
        timer_.stop();
        return;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(playback_.UntilNextFrame()).count();
    timer_.start(static_cast<int>(ms));
}

void ViewerWindow::Tick() {
    const int before = shownFrame_;
    playback_.Update();
    if (playback_.frame() != before) ShowFrame();
    else RedrawControls();
    Schedule();
}

void ViewerWindow::TogglePlay() {
    playback_.TogglePlay();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Next() {
    playback_.Next();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Previous() {
    playback_.Previous();
    ShowFrame();
    Schedule();
}

void ViewerWindow::First() {
    playback_.First();
    ShowFrame();
    Schedule();
}

void ViewerWindow::Last() {
    playback_.Last();
    ShowFrame();
    Schedule();
}

void ViewerWindow::SetFps(int fps) {
    playback_.SetFps(fps);
    if (fpsBox_->value() != playback_.fps()) {
        const QSignalBlocker block(fpsBox_);
        fpsBox_->setValue(playback_.fps());
    }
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
    const int item = canvas_->zoom() == ViewerCanvas::kFit ? kZoomItems : canvas_->zoom() - 1;
    if (zoomBox_->currentIndex() != item) zoomBox_->setCurrentIndex(item);
    RedrawControls();
}

// ---- The look --------------------------------------------------------------------------------

void ViewerWindow::SetBackground(const imaging::GameBackground& background) {
    look_.background = background;
    backgroundItem_ = static_cast<int>(background.kind);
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
    RedrawBackground();
    ShowFrame();
}

void ViewerWindow::BackgroundPicked(int item) {
    imaging::GameBackground background = look_.background;
    if (item == static_cast<int>(imaging::GameBackground::Kind::Checkerboard)) {
        background.kind = imaging::GameBackground::Kind::Checkerboard;
    } else if (item == static_cast<int>(imaging::GameBackground::Kind::Colour)) {
        const std::optional<QColor> colour = chooseColour_(this);
        if (!colour) {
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
            Report(ToolError("The picture cannot be read", chosen.files.front().toStdString()));
            return;
        }
        background.kind = imaging::GameBackground::Kind::Picture;
        background.picture = FromQImage(picture);
    }
    SetBackground(background);
}

// ---- Export ----------------------------------------------------------------------------------

void ViewerWindow::ExportGif() {
    if (exporting_) return;
    if (frames_.empty()) {
        prompter_.message("There is no group to export", "!");
        return;
    }
    SaveFileRequest request;
    request.title = "Export GIF";
    const QString base = def_ ? QFileInfo(Q(defFile_.string())).completeBaseName() : QString("frames");
    request.initialName = QString("%1-group%2.gif").arg(base).arg(group_ + 1);
    request.filters = {"GIF Files (*.gif *.GIF)"};
    request.folder = !lastFolder_.isEmpty() ? lastFolder_ : form_ ? Q(form_->workspace().workingFolder.string()) : QString();
    const SaveFileResult chosen = picker_.saveFile(this, request);
    if (!chosen.accepted) return;
    const int zoom = canvas_->zoom() == ViewerCanvas::kFit ? 1 : canvas_->zoom();
    // A large zoom takes a while: the GIF is made off the GUI thread from a copy of the group,
    // so the viewer goes on playing (and may move to another group) meanwhile.
    const std::vector<compiler::PreviewFrame> frames = frames_;
    const compiler::PreviewLook look = look_;
    const int fps = playback_.fps();
    const bool loop = playback_.loop();
    const std::filesystem::path file = chosen.file.toStdString();
    exporting_ = true;
    RedrawControls();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::optional<ToolError> failure;
    try {
        RunOffTheGuiThread([&] { WriteFileAtomically(file, compiler::GroupGif(frames, look, fps, loop, zoom)); });
    } catch (const ToolError& error) {
        failure = error;
    } catch (const std::bad_alloc&) {
        failure = ToolError("Out of memory", file.string());
    }
    QApplication::restoreOverrideCursor();
    exporting_ = false;
    RedrawControls();
    if (failure) {
        Report(*failure);
        return;
    }
    lastFolder_ = QFileInfo(chosen.file).absolutePath();
    status_->setText(StatusText() + "  ·  wrote " + chosen.file);
}

// ---- Drawing the controls --------------------------------------------------------------------

void ViewerWindow::RedrawGroupList() {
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
        where = QFileInfo(Q(defFile_.string())).fileName();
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
}

void ViewerWindow::RedrawFrameTable() {
    const QSignalBlocker block(frameTable_);
    frameTable_->setRowCount(static_cast<int>(frames_.size()));
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        const compiler::PreviewFrame& frame = frames_[f];
        const encoders::FrameRecordHead& h = frame.head;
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
    const double scale = canvas_->Scale();
    if (canvas_->zoom() == ViewerCanvas::kFit)
        text += scale >= 1 ? QString("  ·  fit (%1x)").arg(scale) : QString("  ·  fit (%1%)").arg(std::lround(scale * 100));
    else
        text += QString("  ·  %1x").arg(canvas_->zoom());
    if (playback_.skipped() > 0)
        text += QString("  ·  %1 skipped").arg(Plural(static_cast<std::size_t>(playback_.skipped()), "frame", "frames"));
    return text;
}

void ViewerWindow::RedrawControls() {
    playButton_->setText(playback_.playing() ? "Pause" : "Play");
    const bool any = !frames_.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{firstButton_, previousButton_, playButton_, nextButton_, lastButton_})
        w->setEnabled(any);
    exportButton_->setEnabled(any && !exporting_);
    listButton_->setEnabled(def_ && form_);
    status_->setText(StatusText());
}

void ViewerWindow::Report(const ToolError& error) { prompter_.message(error.text(), "Error", error.detail()); }

// ---- Placing and dropping --------------------------------------------------------------------

void ViewerWindow::ShowBeside(QWidget* anchor) {
    if (!anchor) anchor = form_;
    if (!placed_ && anchor) {
        placed_ = true;
        const QSize frame = size() + (frameGeometry().size() - geometry().size());
        if (const QScreen* shown = anchor->screen())
            move(PlaceBeside(anchor->frameGeometry(), frame, shown->availableGeometry()));
    }
    show();
    raise();
    activateWindow();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsDefFileName(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
    }
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsDefFileName(url.toLocalFile())) {
            event->acceptProposedAction();
            OpenDef(url.toLocalFile().toStdString());
            return;
        }
    }
}

// ---- The main window's keys ------------------------------------------------------------------

void AddViewerShortcuts(TForm1& form, ViewerWindow& viewer) {
    auto* open = new QAction("Open DEF...", &form);
    open->setObjectName("OpenDefAction");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QObject::connect(open, &QAction::triggered, &viewer, [&viewer, &form] {
        viewer.ShowBeside(&form);
        viewer.OpenDefDialog();
    });
    auto* show = new QAction("Viewer", &form);
    show->setObjectName("ViewerAction");
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QObject::connect(show, &QAction::triggered, &viewer, [&viewer, &form] {
        viewer.ShowFrameList();
        viewer.Refresh();
        viewer.ShowBeside(&form);
    });
    form.addAction(open);
    form.addAction(show);
}

}  // namespace spriteloom::app
