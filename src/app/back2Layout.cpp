/*
 * Creates the window's widgets, gives them their classic positions and keeps them in step with
 * workspace_. BuildControls has to run first: the actions, menus and connections use the widget
 * pointers it sets, and near its end it records the geometry that LayOut works from. BuildActions
 * then makes the shared actions, calls BuildMenuBar, which finds several of them by object name,
 * and fixes the window's size. Input travels from a widget signal to a handler, from there into
 * workspace_, and comes back to the widgets through Redraw. The redraw methods block widget
 * signals, and the two for the list also set redrawing_, so that what they write is not taken for
 * user input.
 */
#include "app/back2.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QUndoStack>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/FormFont.h"
#include "app/FrameListDelegate.h"
#include "app/FrameListView.h"
#include "app/PathQText.h"
#include "app/Remembered.h"
#include "compiler/GroupRows.h"
#include "imaging/Playback.h"
#include "wizard/CreatureWizard.h"

// The main window's controls and where they stand, the keys and menus that run its handlers,
// and the redraw of every control from the workspace. The handlers are in back2.cpp, the undo
// history in WorkspaceUndo.

namespace spriteloom::app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kTitle = "Spriteloom Ver 9.99";

// The window's grid: the preview and the button column at the top, two columns of settings
// below, the list at the right over the whole height, and the line of the last compile at the
// bottom.
constexpr int kClientWidth = 658;
// Also the least height LayOut gives the classic area, so a lower window cuts it off at the bottom
// instead of squeezing the rows.
constexpr int kClientHeight = 469;
// The list starts at 658 - 306 = 352, four pixels right of 348, where both the button column (203
// + 145) and the right settings column (225 + 123) end. A change to one of these widths has to
// keep that sum.
constexpr int kListWidth = 306;
constexpr int kLeft = 4;           // left column, under the preview
constexpr int kColumn2 = 203;      // the button column beside the preview
constexpr int kColumn2Width = 145;
constexpr int kRight = 225;        // right column of the settings
constexpr int kRightWidth = 123;
// LayOut uses this value as a dividing line too: a control whose classic top is at or below it
// follows the bottom edge, and one above it follows the preview's right edge. A control placed
// near the line changes its behaviour with its top.
constexpr int kRowTop = 198;       // first row of the settings
constexpr int kRowPitch = 25;
constexpr int kRowHeight = 23;
// The last settings row ends at Row(9) + 23 = 446, so the status line fits below it: 449 + 18 =
// 467, within the height of 469.
constexpr int kStatusTop = 449;

// The item data role of a separator's group text (what the delegate writes over the rule).
constexpr int kGroupTextRole = FrameListDelegate::GroupTextRole;

// Row(4) is 198 + 4 * 25 = 298. With a row height of 23, two pixels stay free between neighbouring
// rows.
int Row(int n) { return kRowTop + n * kRowPitch; }

// The common canvas field's first item: every frame on its own size.
const char* const kNoCanvas = "No canvas";

// The parent owns the widget, so nothing here is deleted by hand. The object name is also what a
// findChild lookup goes by.
template <typename T>
T* Make(QWidget* parent, const char* name) {
    T* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = Make<QPushButton>(parent, name);
    button->setText(caption);
    button->setGeometry(geometry);
    // Enter presses the button that has the focus.
    button->setAutoDefault(true);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = Make<QLabel>(parent, name);
    label->setText(text);
    label->setGeometry(geometry);
    return label;
}

// A check box at (x, y), at least as wide as its caption needs.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int x, int y, int width = 0) {
    auto* box = Make<QCheckBox>(parent, name);
    box->setText(caption);
    // The caption is set before sizeHint is asked, because the hint measures the text in the font
    // the box inherits from the window.
    box->setGeometry(x, y, std::max(width, box->sizeHint().width()), kRowHeight);
    return box;
}

// The caption is the placeholder, which the box shows while its index is -1; RedrawSettings passes
// the setting's index on, so -1 there means that nothing is chosen. The popup has room for as many
// rows as there are items.
QComboBox* MakeCombo(QWidget* parent, const char* name, const model::ComboSetting& setting, QRect geometry) {
    auto* box = Make<QComboBox>(parent, name);
    for (const auto& item : setting.items) box->addItem(Q(item));
    box->setPlaceholderText(Q(setting.caption));
    box->setToolTip(Q(setting.caption));
    box->setMaxVisibleItems(static_cast<int>(setting.items.size()));
    box->setGeometry(geometry);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = Make<QLineEdit>(parent, name);
    edit->setGeometry(geometry);
    return edit;
}

}  // namespace

void TForm1::BuildControls() {
    setWindowTitle(kTitle);
    // Set before any child exists: check boxes take their width from sizeHint at once, and the
    // fields beside them are placed from that width. With a later font change the widths would no
    // longer fit the captions.
    setFont(FormFont());
    // The menu bar on top, the classic area under it; LayOut places both.
    MenuBar_ = Make<QMenuBar>(this, "MenuBar");
    Client = Make<QWidget>(this, "Form1Client");

    // Captions and combo items are read from the settings here, once. RedrawSettings later updates
    // index, check mark, text and enabled state, but not the captions or the item lists.
    const model::Settings& s = workspace_.settings;

    // The preview: a lowered panel whose inner area is the picture.
    Panel1 = Make<QFrame>(Client, "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(kLeft, 4, 193, 189);
    Image1 = Make<QLabel>(Panel1, "Image1");
    // The panel's line of 2 pixels is left free on each side: 193 - 4 = 189 and 189 - 4 = 185.
    // LayOut repeats this sum whenever the panel changes size.
    Image1->setGeometry(2, 2, 189, 185);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The button column beside the preview.
    const int bw = kColumn2Width, bh = kRowHeight;
    Button2 = MakeButton(Client, "Button2", "ADD File", {kColumn2, 4, bw, bh});
    Button3 = MakeButton(Client, "Button3", "Cut File (Key: Delete)", {kColumn2, 31, bw, bh});
    Button5 = MakeButton(Client, "Button5", "AddSeparator", {kColumn2, 58, bw, bh});
    Button6 = MakeButton(Client, "Button6", "New", {kColumn2, 85, bw, bh});
    QFont newFont = Button6->font();
    newFont.setBold(true);
    newFont.setItalic(true);
    Button6->setFont(newFont);
    WizardButton = MakeButton(Client, "WizardButton", "Creature Wizard", {kColumn2, 112, bw, bh});

    // The three counters.
    const int valueX = kColumn2 + 110;
    // The captions are 110 wide, so the values start at 203 + 110 = 313 and have 35 pixels up to
    // the column's right edge at 348.
    MakeLabel(Client, "NumItemLabel", "Num Item:", {kColumn2, 144, 110, 16});
    Label7 = MakeLabel(Client, "Label7", "0", {valueX, 144, 348 - valueX, 16});
    MakeLabel(Client, "NumberSeparatorLabel", "Number Separator:", {kColumn2, 160, 110, 16});
    Label8 = MakeLabel(Client, "Label8", "0", {valueX, 160, 348 - valueX, 16});
    MakeLabel(Client, "TransparentColorLabel", "Transparent color:", {kColumn2, 176, 110, 16});
    Label1 = MakeLabel(Client, "Label1", "0", {valueX, 176, 348 - valueX, 16});

    // Left column of the settings.
    const int lw = kRight - kLeft - 5;
    CheckBox1 = MakeCheck(Client, "CheckBox1", "Stretch On/Off", kLeft, Row(0));
    ComboBox2 = MakeCombo(Client, "ComboBox2", s.encoding, {kLeft, Row(1), lw, bh});
    ComboBox1 = MakeCombo(Client, "ComboBox1", s.defType, {kLeft, Row(2), lw, bh});
    ComboBox3 = MakeCombo(Client, "ComboBox3", s.monsterType, {kLeft, Row(3), lw, bh});
    // The column is 225 - 4 - 5 = 216 wide. The field takes 216 - 23 - 2 = 191 of it and ends at
    // 195; the square button starts at 4 + 216 - 23 = 197, which leaves a gap of two pixels.
    Edit3 = MakeEdit(Client, "Edit3", {kLeft, Row(4), lw - bh - 2, bh});
    Edit3->setToolTip("DEF file");
    BitBtn2 = MakeButton(Client, "BitBtn2", QString(), {kLeft + lw - bh, Row(4), bh, bh});
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn2->setToolTip("Choose the DEF file");
    Edit4 = MakeEdit(Client, "Edit4", {kLeft, Row(5), lw, bh});
    Edit4->setToolTip("Frame name mask");
    Edit4->setPlaceholderText("Frame name mask");
    // The style draws a disabled field's placeholder darker than disabled text, so that it reads
    // like a mask the field holds; draw it like the other disabled texts.
    QPalette maskPalette = Edit4->palette();
    maskPalette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
                         maskPalette.color(QPalette::Disabled, QPalette::Text));
    Edit4->setPalette(maskPalette);
    // CB3 has the whole width of its row.
    CB3 = MakeCheck(Client, "CB3", Q(s.lightBorder.caption), kLeft, Row(6));
    CheckBox2 = MakeCheck(Client, "CheckBox2", Q(s.paletteCheck.caption), kLeft, Row(7));
    MakeLabel(Client, "AbsoluteOffsetsLabel", "Absolute offsets from center:", {kLeft, Row(8) + 4, lw, 16});
    CB5 = MakeCheck(Client, "CB5", Q(s.fixedOffsetX.caption), kLeft, Row(9));
    // The four controls of this row are chained, each placed from the one before, because the
    // check boxes are as wide as their captions need. QRect::right() is the last pixel inside
    // (left + width - 1), so right() + 3 leaves a gap of two: a box at 4 with width 60 has right()
    // 63, and the field starts at 66.
    Edit5 = MakeEdit(Client, "Edit5", {CB5->geometry().right() + 3, Row(9), 56, bh});
    CB6 = MakeCheck(Client, "CB6", Q(s.fixedOffsetY.caption), Edit5->geometry().right() + 14, Row(9));
    Edit6 = MakeEdit(Client, "Edit6", {CB6->geometry().right() + 3, Row(9), 56, bh});

    // Right column of the settings.
    help = MakeButton(Client, "help", "?", {kRight + kRightWidth - 28, Row(0), 28, bh});
    help->setToolTip("Help");
    // Beside "?": the viewer; under the preview, beside "Stretch On/Off": its playback.
    ViewerButton = MakeButton(Client, "ViewerButton", "Viewer", {kRight, Row(0), kRightWidth - 28 - 4, bh});
    ViewerButton->setToolTip("The viewer: the group played as the game shows it (Ctrl+Shift+P)");
    constexpr int fpsWidth = 50;
    PreviewFps = Make<QSpinBox>(Client, "PreviewFps");
    // The range comes before the value, because setValue clamps to the range in force at that
    // moment.
    PreviewFps->setRange(imaging::Playback::kMinFps, imaging::Playback::kMaxFps);
    PreviewFps->setValue(imaging::Playback::kDefaultFps);
    PreviewFps->setToolTip("Frames per second of the preview");
    PreviewFps->setGeometry(kLeft + lw - fpsWidth, Row(0), fpsWidth, bh);
    // Play button and fps box are set from the column's right edge at 220 leftwards: the box
    // covers 170 to 220, then come two free pixels, then the button from 145 to 168.
    PlayButton = MakeButton(Client, "PlayButton", QString(), {kLeft + lw - fpsWidth - 2 - bh, Row(0), bh, bh});
    PlayButton->setToolTip("Play the group of the selected frame in the preview, or pause");
    CB4 = MakeCheck(Client, "CB4", Q(s.fixedSize.caption), kRight, Row(1));
    MakeLabel(Client, "XLabel", "X:", {kRight, Row(2), 14, bh});
    Edit1 = MakeEdit(Client, "Edit1", {kRight + 14, Row(2), 44, bh});
    MakeLabel(Client, "YLabel", "Y:", {kRight + 65, Row(2), 14, bh});
    Edit2 = MakeEdit(Client, "Edit2", {kRight + 79, Row(2), 44, bh});
    CB2 = MakeCheck(Client, "CB2", Q(s.shadow.caption), kRight, Row(3));
    Button4 = MakeButton(Client, "Button4", "Load DefList", {kRight, Row(4), kRightWidth, bh});
    BitBtn1 = MakeButton(Client, "BitBtn1", "Save As DefList", {kRight, Row(5), kRightWidth, bh});
    // The common canvas: an item, or a size and an anchor typed in.
    CanvasBox = Make<QComboBox>(Client, "CanvasBox");
    CanvasBox->setEditable(true);
    // The first item is the same constant that CanvasChange and CanvasRefusal compare the field's
    // text with. The text itself carries the meaning, not the index, since the field can also be
    // typed in.
    CanvasBox->addItems({kNoCanvas, "largest bottom-center", "largest center", "largest top-left"});
    // Beside CB3, whose caption may reach past the left column.
    const int canvasLeft = std::max(kRight, CB3->geometry().right() + 4);
    // The right edge stays at 348 whatever the caption of CB3 needs. If CB3 ends at 240, the field
    // starts at 244 and is 104 wide; if CB3 ends within its own column, it starts at 225 with the
    // full 123.
    CanvasBox->setGeometry(canvasLeft, Row(6), kRight + kRightWidth - canvasLeft, bh);
    CanvasBox->setToolTip("Every frame on one canvas before the compile: \"largest\" or WxH (64x80), then "
                          "bottom-center, center or top-left");
    CanvasBox->setAccessibleName("Common canvas");
    // Two rows high: it starts at Row(7) = 373 and is 25 + 23 = 48 high, so it ends at 421, just
    // above the progress bar at Row(9) = 423.
    Button1 = MakeButton(Client, "Button1", "Create Def File", {kRight, Row(7), kRightWidth, kRowPitch + bh});
    QFont compileFont = Button1->font();
    compileFont.setBold(true);
    Button1->setFont(compileFont);
    // Purple while the button can be pressed; greyed like every other button while it cannot.
    QPalette compilePalette = Button1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        compilePalette.setColor(group, QPalette::ButtonText, QColor(0x80, 0x00, 0x80));
    Button1->setPalette(compilePalette);
    Gauge1 = Make<QProgressBar>(Client, "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(true);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setGeometry(kRight, Row(9), kRightWidth, bh);
    QPalette gaugePalette = Gauge1->palette();
    gaugePalette.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0xff));
    Gauge1->setPalette(gaugePalette);

    // The list, at the right over the whole height.
    ListBox1 = Make<FrameListView>(Client, "ListBox1");
    ListBox1->setGeometry(kClientWidth - kListWidth, 0, kListWidth, kClientHeight);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without horizontal scrolling a long entry is shortened to fit, and eliding in the middle
    // keeps both the start of the text and its end, where a file name stands, readable.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    ListBox1->setItemDelegate(new FrameListDelegate(ListBox1));
    // Both objects need the filter: key presses go to the list, which holds the focus, while mouse
    // events and drags go to its viewport.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);

    // What the last compile did, under the settings.
    StatusLine = MakeLabel(Client, "StatusLine", QString(), {kLeft, kStatusTop, kRight + kRightWidth - kLeft, 18});
    // A path or message that happens to contain markup characters is shown as it is; by default a
    // label guesses whether its text is rich text.
    StatusLine->setTextFormat(Qt::PlainText);

    // Tab order follows the way the window is read: buttons, settings, list.
    QWidget* order[] = {Button2, Button3, Button5, Button6, WizardButton, CheckBox1, PlayButton, PreviewFps,
                        ViewerButton, help, ComboBox2, CB4,
                        ComboBox1, Edit1, Edit2, ComboBox3, CB2, Edit3, BitBtn2, Button4, Edit4, BitBtn1,
                        CB3, CanvasBox, CheckBox2, Button1, CB5, Edit5, CB6, Edit6, ListBox1};
    // Each call puts a control directly after its predecessor, so the pairs must be linked from
    // front to back. A new control that takes the focus needs a place in the array, or Tab reaches
    // it where its creation put it.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The classic geometry is recorded after all controls of the area stand in place and before
    // the first LayOut. A control added to Client after this loop would not be in placed_ and
    // would not move with the window. Image1 is a child of Panel1, not of Client, so it is not in
    // the list and LayOut sizes it separately.
    for (QWidget* child : Client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        placed_.push_back({child, child->geometry()});
    // The default timer type may drift by a few percent of its interval, which would show as
    // uneven playback.
    previewTimer_.setTimerType(Qt::PreciseTimer);
}

// The height depends on the menu bar's size hint, so the result is final once the menus have been
// added. With a menu bar of 22 pixels the size is 658 x 491.
QSize TForm1::ClassicSize() const {
    return {kClientWidth, kClientHeight + MenuBar_->sizeHint().height()};
}

// Positions are computed from the recorded classic rectangles and not from the present ones, so
// calling this again with the same size changes nothing and rounding does not add up over many
// resizes.
void TForm1::LayOut() {
    const int menuHeight = MenuBar_->sizeHint().height();
    MenuBar_->setGeometry(0, 0, width(), menuHeight);
    Client->setGeometry(0, menuHeight, width(), std::max(height() - menuHeight, kClientHeight));
    // The room beyond the classic size: the preview takes half of the width and all of the
    // height, the list the rest of the width and all of the height.
    const int dw = std::max(Client->width() - kClientWidth, 0);
    // Example: a client area of 859 x 569 has dw = 201 and dh = 100. The preview gets 201 / 2 =
    // 100 and the list the remaining 101; taking the list's share by subtraction gives it the odd
    // pixel, so no gap opens at the right edge.
    const int dh = std::max(Client->height() - kClientHeight, 0);
    const int previewShare = dw / 2;
    const int listShare = dw - previewShare;
    for (const Placed& p : placed_) {
        QRect r = p.classic;
        if (p.widget == ListBox1) {
            // QRect::adjust moves the edges, not the size. In the example above the left edge goes
            // from 352 to 452 and the right one by 201, so the width grows by 101 to 407, and 452
            // + 407 = 859.
            r.adjust(previewShare, 0, previewShare + listShare, dh);
        } else if (p.widget == Panel1) {
            r.adjust(0, 0, previewShare, dh);
        } else if (p.widget == StatusLine) {
            // Has to be tested before the general rule for kRowTop: the status line lies below
            // that line as well, but it must also grow with the preview instead of just moving
            // down.
            r.translate(0, dh);
            r.setWidth(r.width() + previewShare);
        } else if (r.top() >= kRowTop) {
            r.translate(0, dh);  // the settings keep their place by the bottom-left corner
        } else {
            r.translate(previewShare, 0);  // the column beside the preview moves with its edge
        }
        if (p.widget->geometry() != r) p.widget->setGeometry(r);
    }
    // Runs after the loop, because it needs the panel's new size.
    Image1->setGeometry(2, 2, Panel1->width() - 4, Panel1->height() - 4);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses MenuBar_, Client and Panel1, so the controls must exist before a resize event can be
    // delivered.
    LayOut();
}

// Makes the actions first, then the menus that show them, then the window's size, which depends on
// the menu bar's height. The controls must exist already: names are set on them, and the list is
// the scope of some keys.
void TForm1::BuildActions() {
    // Every control has a name for screen readers and for tools that drive the window.
    const std::pair<QWidget*, const char*> names[] = {
        {Panel1, "Preview"},
        {Image1, "Frame preview"},
        {ListBox1, "Frame list"},
        {Edit1, "Fixed Size X:"},
        {Edit2, "Fixed Size Y:"},
        {Edit3, "DEF file"},
        {BitBtn2, "Choose the DEF file"},
        {Edit4, "Frame name mask"},
        {Edit5, "Absolute offset X:"},
        {Edit6, "Absolute offset Y:"},
        {ComboBox1, "Formats"},
        {ComboBox2, "Type"},
        {ComboBox3, "Type of monster"},
        {Gauge1, "Compile progress"},
        {help, "Help"},
        {Label7, "Num Item:"},
        {Label8, "Number Separator:"},
        {Label1, "Transparent color:"},
        {StatusLine, "Last compile"},
        {PreviewFps, "Preview frames per second"},
        {MenuBar_, "Menu bar"},
        {Client, "Spriteloom"},
    };
    for (auto [widget, name] : names) widget->setAccessibleName(name);

    auto make = [this](const char* name, const QString& text, QList<QKeySequence> keys, QWidget* scope,
                       std::function<void()> run) {
        // The window is the parent even when the key belongs to the list, so that BuildMenuBar can
        // find the action by its object name.
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // Keys that mean something in the fields and boxes (Alt+Down opens a box's list) work in
        // the list only.
        action->setShortcutContext(scope == this ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        // A shortcut works through the widgets its action has been added to. This is what makes
        // the key live, with or without a menu entry.
        scope->addAction(action);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };
    make("actionNew", "New", {QKeySequence(Qt::CTRL | Qt::Key_N)}, this, [this] { Button6Click(); });
    make("actionLoad", "Load DefList", {QKeySequence(Qt::CTRL | Qt::Key_O)}, this, [this] { Button4Click(); });
    make("actionSave", "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, this, [this] { Save(); });
    make("actionHelp", "Help", {QKeySequence(Qt::Key_F1)}, this, [this] { helpClick(); });
    make("actionCompile", "Create Def File", {QKeySequence(Qt::Key_F9)}, this, [this] { Button1Click(); });

    // The undo stack keeps the enabled state and the text of both actions up to date, adding the
    // name of the step to the prefix given here. They are added to the window for their keys and
    // shared by the Edit menu and the list's menu.
    undoAction_ = history_.stack()->createUndoAction(this, "Undo");
    undoAction_->setObjectName("actionUndo");
    undoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_ = history_.stack()->createRedoAction(this, "Redo");
    redoAction_->setObjectName("actionRedo");
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    addAction(undoAction_);
    addAction(redoAction_);

    insertSeparatorAction_ =
        make("actionInsertSeparator", "Insert separator here",
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}, ListBox1,
             [this] { InsertSeparatorHere(); });
    moveUpAction_ = make("actionMoveUp", "Move up", {QKeySequence(Qt::ALT | Qt::Key_Up)}, ListBox1,
                         [this] { MoveSelection(-1); });
    moveDownAction_ = make("actionMoveDown", "Move down", {QKeySequence(Qt::ALT | Qt::Key_Down)}, ListBox1,
                           [this] { MoveSelection(+1); });
    // In the menu only: the list itself takes Delete and Ctrl+A.
    cutAction_ = new QAction("Cut File (Key: Delete)", this);
    cutAction_->setObjectName("actionCut");
    cutAction_->setShortcut(QKeySequence::Delete);
    // With this context the key is written beside the menu entry, but it does not fire across the
    // window, so Delete keeps its ordinary meaning in the text fields.
    cutAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(cutAction_, &QAction::triggered, this, [this] { Button3Click(); });
    selectAllAction_ = new QAction("Select all", this);
    selectAllAction_->setObjectName("actionSelectAll");
    selectAllAction_->setShortcut(QKeySequence::SelectAll);
    selectAllAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction_, &QAction::triggered, this, [this] {
        ListBox1->setFocus();
        // Nothing needs to be copied to the workspace here: the change of the selection model runs
        // the reaction set up in Connect, which does that.
        ListBox1->selectAll();
    });

    viewerAction_ = make("actionViewer", "&Viewer", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}, this,
                         [this] { emit viewerRequested(); });
    thumbnailsAction_ = new QAction("&Thumbnails", this);
    thumbnailsAction_->setObjectName("actionThumbnails");
    thumbnailsAction_->setCheckable(true);
    // Unlike triggered, toggled is also sent when code sets the check mark, so menu entry and
    // setting go together whichever way the mark changes. It is not sent when the mark stays as it
    // was.
    connect(thumbnailsAction_, &QAction::toggled, this, [this](bool on) { SetThumbnails(on); });

    // The index moves on a new step, on undo and on redo, so the "*" follows the history as well
    // as the redraws.
    connect(history_.stack(), &QUndoStack::indexChanged, this, [this] { RedrawTitle(); });
    BuildMenuBar();
    // The classic size, now that the menu bar has its menus.
    setMinimumSize(ClassicSize());
    resize(ClassicSize());
    // A window that is not shown yet gets its resize event when it is first shown, so the controls
    // are placed here directly.
    LayOut();
}

void TForm1::BuildMenuBar() {
    // The names must match those given in BuildActions, which has to have made the actions before
    // this method runs; for an unknown name the lookup gives null.
    auto find = [this](const char* name) { return findChild<QAction*>(name); };
    auto add = [this](QMenu* menu, const char* name, const QString& text, QKeySequence key, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // The action belongs to the window as well as to the menu, so its key is matched
            // wherever the focus is in the window. An entry without a key stays in the menu alone.
            addAction(action);
        }
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };

    auto named = [](QMenu* menu, const char* name, const char* accessible) {
        menu->setObjectName(name);
        // The visible title contains "&" for the keyboard mnemonic; a screen reader gets the plain
        // word.
        menu->setAccessibleName(accessible);
        return menu;
    };
    QMenu* file = named(MenuBar_->addMenu("&File"), "FileMenu", "File");
    file->addAction(find("actionNew"));
    file->addAction(find("actionLoad"));
    QMenu* recent = named(file->addMenu("Recent"), "FileRecentMenu", "Recent");
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        // The submenu is filled anew each time it opens, because the recent projects change while
        // the window is open. clear() also deletes the entries of the last opening, which the menu
        // owns.
        recent->clear();
        int number = 0;
        for (const QString& project : remembered::RecentProjects()) {
            ++number;
            // The first nine entries have their own digit as mnemonic; the tenth reads "10" with
            // the 0 as its key.
            QAction* open = recent->addAction(number < 10 ? QString("&%1 %2").arg(number).arg(project)
                                                          : QString("1&0 %1").arg(project));
            open->setData(project);
            connect(open, &QAction::triggered, this, [this, project] {
                // LoadDefListFile asks nothing, so the question about unsaved work has to come
                // before it. The path is captured by value, since the list it came from is gone
                // when the entry is chosen.
                if (MayReplaceWork()) LoadDefListFile(PathFromText(project));
            });
        }
        // An entry that cannot be chosen keeps the submenu from being empty.
        if (number == 0) recent->addAction("(none)")->setEnabled(false);
    });
    file->addAction(find("actionSave"));
    add(file, "actionSaveAs", "Save As DefList...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { BitBtn1Click(); });
    file->addSeparator();
    file->addAction(find("actionCompile"));
    file->addSeparator();
    // Goes through close(), and so through closeEvent, instead of ending the program, so that Quit
    // and the window's close button take the same way.
    add(file, "actionQuit", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });

    QMenu* edit = named(MenuBar_->addMenu("&Edit"), "EditMenu", "Edit");
    edit->addAction(undoAction_);
    edit->addAction(redoAction_);
    edit->addSeparator();
    edit->addAction(cutAction_);
    edit->addAction(insertSeparatorAction_);
    edit->addAction(selectAllAction_);
    edit->addSeparator();
    add(edit, "actionAlphaThreshold", "Alpha threshold...", QKeySequence(), [this] { AskAlphaThreshold(); });
    anyRunsAction_ = edit->addAction("Compact runs (any index)");
    anyRunsAction_->setObjectName("actionAnyRuns");
    anyRunsAction_->setCheckable(true);
    anyRunsAction_->setToolTip("Type-1 rows with runs of any palette index where shorter: a smaller DEF that the "
                               "game draws alike. Off: the tool's own coding, byte for byte. Kept in the project.");
    // Connected to triggered, which a setChecked from code does not send. RedrawSettings can
    // therefore put the mark back after an undo without recording a new step.
    connect(anyRunsAction_, &QAction::triggered, this, [this](bool on) {
        Change("Compact runs", [&] { workspace_.settings.anyRuns = on; });
    });
    connect(edit, &QMenu::aboutToShow, this, [this] {
        const bool selected = !workspace_.frames.selectedRows().empty();
        cutAction_->setEnabled(selected);
        insertSeparatorAction_->setEnabled(true);
    });

    QMenu* view = named(MenuBar_->addMenu("&View"), "ViewMenu", "View");
    view->addAction(viewerAction_);
    view->addAction(thumbnailsAction_);

    QMenu* helpMenu = named(MenuBar_->addMenu("&Help"), "HelpMenu", "Help");
    helpMenu->addAction(find("actionHelp"));
}

// Gives null for a row out of range (also -1, no selection), for a frame row, and for a separator
// without a group row. Otherwise the caller has to dispose of the menu: the double-click lets it
// delete itself on closing, and ListBox1Menu takes it over as a child. The entries remember the
// row number, so a menu is good for the list as it was when built.
QMenu* TForm1::GroupMenu(int row) {
    const auto& entries = workspace_.frames.entries();
    if (row < 0 || row >= static_cast<int>(entries.size()) || !entries[static_cast<std::size_t>(row)].IsSeparator())
        return nullptr;
    int group = 0;
    // The separators before the row give the index of its group. With the rows separator, frame,
    // frame, separator, row 3 has one separator before it and so is group 1, counted from 0. This
    // relies on GroupRowsOf listing the groups in the order of their separators, as RedrawList
    // does too.
    for (int i = 0; i < row; ++i) group += entries[static_cast<std::size_t>(i)].IsSeparator() ? 1 : 0;
    const std::vector<compiler::GroupRow> groups = compiler::GroupRowsOf(workspace_);
    if (group >= static_cast<int>(groups.size())) return nullptr;
    const compiler::GroupRow& shown = groups[static_cast<std::size_t>(group)];
    auto* menu = new QMenu(QString("Group %1").arg(shown.number), this);
    menu->setObjectName("GroupMenu");
    menu->setAccessibleName(menu->title());
    // A creature DEF names its groups by the game's animations.
    if (workspace_.settings.defType.itemIndex == model::kFormatsMonsters) {
        for (int id = 0; id < wizard::StepCount; ++id) {
            QAction* pick = menu->addAction(QString("%1 (id %2)").arg(Q(wizard::CreatureAnimationName(static_cast<std::uint32_t>(id)))).arg(id));
            pick->setObjectName(QString("actionAnimation%1").arg(id));
            pick->setCheckable(true);
            // The id is optional: a group without one shows no check mark, and id 0 is a real id
            // that has to be told apart from none.
            pick->setChecked(shown.id && *shown.id == static_cast<std::uint32_t>(id));
            connect(pick, &QAction::triggered, this, [this, row, id] { SetGroupId(row, id); });
        }
        menu->addSeparator();
    }
    QAction* ask = menu->addAction("Id...");
    ask->setObjectName("actionGroupId");
    connect(ask, &QAction::triggered, this, [this, row] { AskGroupId(row); });
    return menu;
}

// Built anew for each opening, so the group part and the recent projects are current. The shared
// actions are merely shown in it; a menu does not own actions added this way, so deleting the menu
// leaves them intact for the menu bar and the keys.
QMenu* TForm1::ListBox1Menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("ListBox1Menu");
    // On a separator row: what its group is.
    if (QMenu* group = GroupMenu(workspace_.frames.selection())) {
        // Moves the group menu from the window to this menu, so that both are deleted together.
        // The flags are passed along because setParent without them would clear the popup type and
        // turn the submenu into an embedded widget.
        group->setParent(menu, group->windowFlags());
        menu->addMenu(group);
        menu->addSeparator();
    }
    const bool selected = !workspace_.frames.selectedRows().empty();
    cutAction_->setEnabled(selected);
    moveUpAction_->setEnabled(selected);
    moveDownAction_->setEnabled(selected);
    menu->addAction(insertSeparatorAction_);
    menu->addAction(moveUpAction_);
    menu->addAction(moveDownAction_);
    menu->addAction(cutAction_);
    menu->addAction(selectAllAction_);
    menu->addSeparator();
    menu->addAction(undoAction_);
    menu->addAction(redoAction_);
    menu->addSeparator();
    menu->addAction(viewerAction_);
    QMenu* recent = menu->addMenu("Recent projects");
    recent->setObjectName("RecentProjectsMenu");
    const QStringList projects = remembered::RecentProjects();
    int number = 0;
    for (const QString& project : projects) {
        ++number;
        const QString label = number < 10 ? QString("&%1 %2").arg(number).arg(project) : QString("1&0 %1").arg(project);
        QAction* open = recent->addAction(label);
        open->setData(project);
        connect(open, &QAction::triggered, this, [this, project] {
            if (MayReplaceWork()) LoadDefListFile(PathFromText(project));
        });
    }
    recent->setEnabled(!projects.isEmpty());
    return menu;
}

// Needs the controls of BuildControls. The list's selection model is connected as an object of its
// own, so giving the list another model would cut that connection.
void TForm1::Connect() {
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(WizardButton, &QPushButton::clicked, this, [this] { WizardButtonClick(); });
    connect(help, &QPushButton::clicked, this, [this] { helpClick(); });
    connect(ViewerButton, &QPushButton::clicked, this, [this] { emit viewerRequested(); });
    connect(PlayButton, &QPushButton::clicked, this, [this] { TogglePreviewPlay(); });
    connect(PreviewFps, &QSpinBox::valueChanged, this, [this](int fps) {
        // The interval is a whole number of milliseconds: 12 frames per second give 1000 / 12 =
        // 83. The lower bound of 1 rules out a division by zero. The running timer takes the new
        // interval without stopping the playback.
        if (PreviewPlaying()) previewTimer_.setInterval(1000 / std::max(fps, 1));
    });
    connect(&previewTimer_, &QTimer::timeout, this, [this] { PreviewStep(); });
    // A double-click on a separator row names its group.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = ListBox1->row(item);
        QMenu* menu = GroupMenu(row);
        if (!menu) return;
        // popup() returns at once, while the menu is still open, so it cannot be deleted here and
        // does so itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ListBox1->viewport()->mapToGlobal(ListBox1->visualItemRect(item).bottomLeft()));
    });

    // The user's changes of the selection (the redraw's own are made with signals blocked). The
    // selection, not the current item: focusing the list moves the current item to the top
    // without selecting anything.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // RedrawList blocks the signals of the list but not those of its selection model, and
        // removing a selected row changes the selection. Without this check a half redrawn list
        // would overwrite the selection in the workspace.
        if (redrawing_) return;
        // Comes before the handler, so that the workspace already holds the new selection when the
        // handler runs.
        SyncSelectionFromList();
        ListBox1Click();
    });
    // A click on the entry that is already selected runs the preview again (the file is read
    // anew, so an edited frame shows).
    connect(ListBox1, &QListWidget::pressed, this, [this](const QModelIndex& index) {
        // A press that changes the selection has already run the handler through selectionChanged.
        // With row 2 selected, a press on row 5 finds rowBeforePress_ at 2 and does nothing more
        // here; a press on row 2 changes no selection, so this is where the preview is run again.
        if (index.row() == rowBeforePress_ && index.row() == workspace_.frames.selection()) ListBox1Click();
    });
    // itemChanged is sent for any change of an item's data, text and icon included. RedrawList
    // blocks the list's signals while it writes such data, so its changes are not taken for a
    // click on a check box.
    connect(ListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ListBox1ClickCheck(ListBox1->row(item)); });
    connect(ListBox1, &FrameListView::rowsDropped, this,
            [this](const QList<int>& rows, int before) { DropRows(rows, before); });
    connect(ListBox1, &FrameListView::filesDropped, this, [this](const QStringList& files) { DropFiles(files); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = ListBox1Menu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // For a scrolling widget the signal gives the position in the viewport's coordinates, so
        // the viewport does the mapping.
        menu->popup(ListBox1->viewport()->mapToGlobal(at));
    });

    // Only the user's picks run the change reactions (activated is not sent for changes by code).
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) { ComboBox2Change(index); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
    connect(ComboBox3, &QComboBox::activated, this, [this](int index) { ComboBox3Change(index); });
    connect(CanvasBox, &QComboBox::currentTextChanged, this, [this](const QString& text) { CanvasChange(text); });
    // Restores the remembered text after the connection is made. If it equals the text already
    // shown, no change signal is sent, so the handler is called directly below; if it differs, the
    // handler may run twice, which gives the same result.
    CanvasBox->setCurrentText(remembered::Value(remembered::Canvas, kNoCanvas).toString());
    CanvasChange(CanvasBox->currentText());
    // Each item shows from its start (the field is narrower than "largest bottom-center").
    connect(CanvasBox, &QComboBox::activated, this, [this] { CanvasBox->lineEdit()->setCursorPosition(0); });
    CanvasBox->lineEdit()->setCursorPosition(0);

    const std::pair<QCheckBox*, model::Check> checks[] = {
        {CB2, model::Check::Shadow}, {CB3, model::Check::LightBorder}, {CB4, model::Check::FixedSize},
        {CB5, model::Check::FixedOffsetX}, {CB6, model::Check::FixedOffsetY}, {CheckBox2, model::Check::PaletteCheck}};
    for (const auto& [box, which] : checks) {
        const model::Check check = which;  // a plain copy for the lambda (clang 14 captures no bindings)
        // clicked, like textEdited for the fields below, reports the user's input and not a value
        // set by code. The redraw after a handler therefore does not start the handler again.
        connect(box, &QCheckBox::clicked, this, [this, check](bool checked) { CheckClick(check, checked); });
    }

    const std::pair<QLineEdit*, model::Edit> edits[] = {
        {Edit1, model::Edit::FixedWidth}, {Edit2, model::Edit::FixedHeight}, {Edit3, model::Edit::DefFile},
        {Edit4, model::Edit::NameMask}, {Edit5, model::Edit::OffsetX}, {Edit6, model::Edit::OffsetY}};
    for (const auto& [edit, field] : edits) {
        const model::Edit which = field;  // a plain copy for the lambda (clang 14 captures no bindings)
        connect(edit, &QLineEdit::textEdited, this, [this, which](const QString& text) { EditChange(which, text); });
        // The window's undo, not the field's own: the field's steps are the window's steps.
        edit->installEventFilter(this);
    }
}

// Copies the list's selection to the workspace. The current row is passed on if it is one of the
// selected rows, otherwise -1: taking row 5 out of the selection 3, 4, 5 with Ctrl and a click
// leaves it current, but the workspace gets the rows 3 and 4 with -1.
void TForm1::SyncSelectionFromList() {
    std::vector<int> rows;
    for (const QModelIndex& index : ListBox1->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    const int current = ListBox1->currentRow();
    const bool currentSelected = std::find(rows.begin(), rows.end(), current) != rows.end();
    workspace_.frames.SetSelection(rows, currentSelected ? current : -1);
}

// ---- Redrawing from the workspace ------------------------------------------------------------

void TForm1::Redraw() {
    RedrawList();
    // Needs the rows RedrawList has just made, since it selects by row number and scrolls to an
    // item.
    RedrawSelection();
    RedrawSettings();
    Label7->setText(numItemText_);
    Label8->setText(Q(workspace_.separatorCountText));
    Label1->setText("0");
    RedrawPreviewPlay();
    RedrawStatus();
    RedrawTitle();
}

void TForm1::RedrawTitle() {
    // The project's name, when the work has one.
    QString title = kTitle;
    if (!workspace_.projectFile.empty()) title += " - " + Q(workspace_.projectFile.filename().string());
    setWindowTitle(Modified() ? title + " *" : title);
}

// Reuses the existing items, adding or removing at the end until the count fits, then writes each
// row's contents. A row may thus turn from a frame into a separator or back, and both branches
// below have to clear what the other kind left behind.
void TForm1::RedrawList() {
    const QSignalBlocker block(ListBox1);
    // The old value comes back on leaving, also when an exception is thrown, and a redraw inside
    // another one does not clear the flag too early.
    const QScopedValueRollback<bool> redrawing(redrawing_, true);
    const auto& entries = workspace_.frames.entries();
    const int count = static_cast<int>(entries.size());
    while (ListBox1->count() > count) delete ListBox1->takeItem(ListBox1->count() - 1);
    while (ListBox1->count() < count) ListBox1->addItem(new QListWidgetItem);
    // Computed once for the whole list; the loop then hands the groups out to the separators in
    // order. If there are fewer groups than separators, the remaining rows get an empty group
    // text.
    const std::vector<compiler::GroupRow> groups = compiler::GroupRowsOf(workspace_);
    std::size_t group = 0;
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = ListBox1->item(i);
        const model::FrameEntry& entry = entries[static_cast<std::size_t>(i)];
        const QString text = Q(model::FrameEntryLabel(entry.text, entry.source));
        if (item->text() != text) item->setText(text);
        if (entry.IsSeparator()) {
            // The row says what its group is; the text stays the separator's.
            const compiler::GroupRow* row = group < groups.size() ? &groups[group++] : nullptr;
            const QString groupText = row ? Q(compiler::GroupRowText(*row)) : QString();
            // Neither kind of row has ItemIsDropEnabled, so a drag lands between rows and not on
            // one.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
            // An empty value, not Unchecked, is what makes the check box disappear from a row that
            // held a frame before.
            item->setData(Qt::CheckStateRole, QVariant());
            item->setIcon(QIcon());
            // Two groups of one id: a DEF cannot hold both.
            const bool sameId = row && row->sameIdAs > 0;
            // Written just when it differs, as a change of item data makes the view repaint the
            // row. A new item has no value for the role, which reads as false.
            if (item->data(FrameListDelegate::SameIdRole).toBool() != sameId)
                item->setData(FrameListDelegate::SameIdRole, sameId);
            if (item->data(kGroupTextRole).toString() != groupText) {
                item->setData(kGroupTextRole, groupText);
                item->setToolTip(groupText);
                // The group text is drawn by the delegate and is not the item's text, so a screen
                // reader would otherwise not learn of it.
                item->setData(Qt::AccessibleTextRole, groupText);
            }
        } else {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(entry.mark ? Qt::Checked : Qt::Unchecked);
            item->setIcon(thumbnails_ ? ThumbnailOf(entry) : QIcon());
            // This row may have been a separator before: its mark for a repeated id and its group
            // text are removed, or the delegate would go on drawing them over a frame.
            if (item->data(FrameListDelegate::SameIdRole).toBool()) item->setData(FrameListDelegate::SameIdRole, false);
            if (item->data(kGroupTextRole).isValid()) {
                item->setData(kGroupTextRole, QVariant());
                item->setData(Qt::AccessibleTextRole, QVariant());
            }
            if (item->toolTip() != text) item->setToolTip(text);
        }
    }
}

void TForm1::RedrawSelection() {
    // Sent before the list is brought up to date, so receivers have to read the workspace and not
    // the list's selection. A full Redraw sends the signal again from RedrawSettings.
    emit workspaceChanged();
    const QSignalBlocker block(ListBox1);
    // Blocking the selection model also keeps the view from hearing of the changes, so it does not
    // repaint on its own; this is why both ways out of this method update the viewport explicitly.
    const QSignalBlocker blockSelection(ListBox1->selectionModel());
    const QScopedValueRollback<bool> redrawing(redrawing_, true);
    const model::FrameList& frames = workspace_.frames;
    const int current = frames.selection();
    if (frames.selectedRows().empty()) {
        ListBox1->clearSelection();
        ListBox1->setCurrentRow(-1);
        ListBox1->viewport()->update();
        return;
    }
    // One range per run of selected rows.
    QItemSelection selection;
    const std::vector<int>& rows = frames.selectedRows();
    QAbstractItemModel* model = ListBox1->model();
    // The rows 2, 3, 4, 8 become the ranges 2 to 4 and 8 to 8. Large selections are then set with
    // a few ranges in place of one per row.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], 0));
        i = j + 1;
    }
    // NoUpdate moves the current row without touching the selection; the call after it replaces
    // the whole selection in one go.
    ListBox1->selectionModel()->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
    ListBox1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollToItem(ListBox1->item(current));
    ListBox1->viewport()->update();
}

std::optional<std::string> TForm1::CanvasRefusal() const {
    // Asks the field and not workspace_.canvas, which is empty both for no canvas and for a text
    // that was refused.
    const QString text = CanvasBox->currentText();
    if (text.trimmed().isEmpty() || text == kNoCanvas || model::ParseCanvasSetting(text.toStdString())) return std::nullopt;
    return "'" + text.toStdString() + "' is not a canvas: \"Common canvas\" takes \"largest\" or WxH (64x80), then " +
           "bottom-center, center or top-left, or \"" + kNoCanvas + "\" for none";
}

void TForm1::CanvasChange(const QString& text) {
    const std::string typed = text.toStdString();
    const bool none = text.trimmed().isEmpty() || text == kNoCanvas;
    // A refused text leaves the workspace without a canvas, just like "No canvas". The difference
    // shows in the colour and tooltip set below and in CanvasRefusal.
    workspace_.canvas = none ? std::nullopt : model::ParseCanvasSetting(typed);
    const bool refused = !none && !workspace_.canvas;
    // A text the field cannot take shows red, and "Create Def File" refuses it (CanvasRefusal).
    CanvasBox->setStyleSheet(refused ? "QComboBox { color: #c00000; }" : QString());
    CanvasBox->setToolTip(refused ? "Not a canvas: type \"largest\" or WxH (64x80), then bottom-center, center or "
                                    "top-left, or choose \"No canvas\"; \"Create Def File\" refuses it as it is"
                                  : "Every frame on one canvas before the compile: \"largest\" or WxH (64x80), "
                                    "then bottom-center, center or top-left");
    // Stored as typed, also when it was refused, so such a text comes back at the next start and
    // is judged again then.
    remembered::SetValue(remembered::Canvas, text);
    emit workspaceChanged();
}

void TForm1::RedrawSettings() {
    const model::Settings& s = workspace_.settings;
    const std::pair<QComboBox*, const model::ComboSetting*> combos[] = {
        {ComboBox1, &s.defType}, {ComboBox2, &s.encoding}, {ComboBox3, &s.monsterType}};
    for (auto [box, setting] : combos) {
        const QSignalBlocker block(box);
        // The index may be -1, which shows the placeholder caption.
        if (box->currentIndex() != setting->itemIndex) box->setCurrentIndex(setting->itemIndex);
        box->setEnabled(setting->enabled);
    }
    const std::pair<QCheckBox*, const model::CheckSetting*> checks[] = {
        {CB2, &s.shadow}, {CB3, &s.lightBorder}, {CB4, &s.fixedSize}, {CB5, &s.fixedOffsetX}, {CB6, &s.fixedOffsetY}, {CheckBox2, &s.paletteCheck}};
    for (auto [box, setting] : checks) {
        const QSignalBlocker block(box);
        box->setChecked(setting->checked);
    }
    // The action is made in BuildMenuBar, so a redraw before that finds it null.
    if (anyRunsAction_) {
        const QSignalBlocker block(anyRunsAction_);
        anyRunsAction_->setChecked(s.anyRuns);
    }
    const std::pair<QLineEdit*, const model::EditSetting*> edits[] = {
        {Edit1, &s.fixedWidth}, {Edit2, &s.fixedHeight}, {Edit3, &s.defFile}, {Edit4, &s.nameMask}, {Edit5, &s.offsetX}, {Edit6, &s.offsetY}};
    for (auto [edit, setting] : edits) {
        const QSignalBlocker block(edit);
        const QString text = Q(setting->text);
        // This also runs after a keystroke in the field itself. setText would put the cursor at
        // the end, so leaving an equal text alone lets the user go on typing in the middle.
        if (edit->text() != text) edit->setText(text);
        edit->setEnabled(setting->enabled);
        edit->setReadOnly(setting->readOnly);
    }
    emit workspaceChanged();
}

}  // namespace spriteloom::app
