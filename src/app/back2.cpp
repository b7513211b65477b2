#include "app/back2.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QUndoStack>
#include <functional>
#include <vector>

#include "app/CompileRun.h"
#include "app/FormFont.h"
#include "app/FrameListDelegate.h"
#include "app/FrameListView.h"
#include "app/PreviewPicture.h"
#include "app/Remembered.h"
#include "app/Unit4.h"
#include "app/WindowPlacement.h"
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

namespace spriteloom::app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kTitle = "Spriteloom Ver 9.99";

// The window's grid: the preview and the button column at the top, two columns of settings
// below, the list at the right over the whole height, and the line of the last compile at the
// bottom.
constexpr int kClientWidth = 658;
constexpr int kClientHeight = 469;
constexpr int kListWidth = 306;
constexpr int kLeft = 4;           // left column, under the preview
constexpr int kColumn2 = 203;      // the button column beside the preview
constexpr int kColumn2Width = 145;
constexpr int kRight = 225;        // right column of the settings
constexpr int kRightWidth = 123;
constexpr int kRowTop = 198;       // first row of the settings
constexpr int kRowPitch = 25;
constexpr int kRowHeight = 23;
constexpr int kStatusTop = 449;

// Undo steps that merge: typing into one field.
constexpr int kEditMergeId = 100;

// The question before closing a window whose work is not saved.
constexpr const char* kSaveQuestion = "The list of bmp or the settings have changed. Save them before closing?";
constexpr const char* kSaveCaption = "Warning";

// The item data role of a separator's group text (what the delegate writes over the rule).
constexpr int kGroupTextRole = FrameListDelegate::GroupTextRole;

int Row(int n) { return kRowTop + n * kRowPitch; }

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
    box->setGeometry(x, y, std::max(width, box->sizeHint().width()), kRowHeight);
    return box;
}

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
      picker_(picker) {
    setObjectName("TForm1");
    setWindowTitle(kTitle);
    setFont(FormFont());
    setFixedSize(kClientWidth, kClientHeight);
    undoStack_ = new QUndoStack(this);
    undoStack_->setUndoLimit(100);
    BuildControls();
    BuildActions();
    Connect();
    FormCreate(startFolder);
}

TForm1::~TForm1() {
    // The stack's steps hold this window: they go before its members do.
    undoStack_->disconnect(this);
    delete undoStack_;
}

void TForm1::BuildControls() {
    const model::Settings& s = workspace_.settings;

    // The preview: a lowered panel whose inner area is the picture.
    Panel1 = Make<QFrame>(this, "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(kLeft, 4, 193, 189);
    Image1 = Make<QLabel>(Panel1, "Image1");
    Image1->setGeometry(2, 2, 189, 185);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The button column beside the preview.
    const int bw = kColumn2Width, bh = kRowHeight;
    Button2 = MakeButton(this, "Button2", "ADD File", {kColumn2, 4, bw, bh});
    Button3 = MakeButton(this, "Button3", "Cut File (Key: Delete)", {kColumn2, 31, bw, bh});
    Button5 = MakeButton(this, "Button5", "AddSeparator", {kColumn2, 58, bw, bh});
    Button6 = MakeButton(this, "Button6", "New", {kColumn2, 85, bw, bh});
    QFont newFont = Button6->font();
    newFont.setBold(true);
    newFont.setItalic(true);
    Button6->setFont(newFont);
    WizardButton = MakeButton(this, "WizardButton", "Creature Wizard", {kColumn2, 112, bw, bh});

    // The three counters.
    const int valueX = kColumn2 + 110;
    MakeLabel(this, "NumItemLabel", "Num Item:", {kColumn2, 144, 108, 16});
    Label7 = MakeLabel(this, "Label7", "0", {valueX, 144, 348 - valueX, 16});
    MakeLabel(this, "NumberSeparatorLabel", "Number Separator:", {kColumn2, 160, 108, 16});
    Label8 = MakeLabel(this, "Label8", "0", {valueX, 160, 348 - valueX, 16});
    MakeLabel(this, "TransparentColorLabel", "Transparent color:", {kColumn2, 176, 108, 16});
    Label1 = MakeLabel(this, "Label1", "0", {valueX, 176, 348 - valueX, 16});

    // Left column of the settings.
    const int lw = kRight - kLeft - 5;
    CheckBox1 = MakeCheck(this, "CheckBox1", "Stretch On/Off", kLeft, Row(0));
    ComboBox2 = MakeCombo(this, "ComboBox2", s.ComboBox2, {kLeft, Row(1), lw, bh});
    ComboBox1 = MakeCombo(this, "ComboBox1", s.ComboBox1, {kLeft, Row(2), lw, bh});
    ComboBox3 = MakeCombo(this, "ComboBox3", s.ComboBox3, {kLeft, Row(3), lw, bh});
    Edit3 = MakeEdit(this, "Edit3", {kLeft, Row(4), lw - bh - 2, bh});
    Edit3->setToolTip("DEF file");
    BitBtn2 = MakeButton(this, "BitBtn2", QString(), {kLeft + lw - bh, Row(4), bh, bh});
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn2->setToolTip("Choose the DEF file");
    Edit4 = MakeEdit(this, "Edit4", {kLeft, Row(5), lw, bh});
    Edit4->setToolTip("Frame name mask");
    Edit4->setPlaceholderText("Frame name mask");
    // The style draws a disabled field's placeholder darker than disabled text, so that it reads
    // like a mask the field holds; draw it like the other disabled texts.
    QPalette maskPalette = Edit4->palette();
    maskPalette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
                         maskPalette.color(QPalette::Disabled, QPalette::Text));
    Edit4->setPalette(maskPalette);
    // CB3 has the whole width of its row.
    CB3 = MakeCheck(this, "CB3", Q(s.CB3.caption), kLeft, Row(6));
    CheckBox2 = MakeCheck(this, "CheckBox2", Q(s.CheckBox2.caption), kLeft, Row(7));
    MakeLabel(this, "AbsoluteOffsetsLabel", "Absolute offsets from center:", {kLeft, Row(8) + 4, lw, 16});
    CB5 = MakeCheck(this, "CB5", Q(s.CB5.caption), kLeft, Row(9));
    Edit5 = MakeEdit(this, "Edit5", {CB5->geometry().right() + 3, Row(9), 56, bh});
    CB6 = MakeCheck(this, "CB6", Q(s.CB6.caption), Edit5->geometry().right() + 14, Row(9));
    Edit6 = MakeEdit(this, "Edit6", {CB6->geometry().right() + 3, Row(9), 56, bh});

    // Right column of the settings.
    help = MakeButton(this, "help", "?", {kRight + kRightWidth - 28, Row(0), 28, bh});
    help->setToolTip("Help");
    CB4 = MakeCheck(this, "CB4", Q(s.CB4.caption), kRight, Row(1));
    MakeLabel(this, "XLabel", "X:", {kRight, Row(2), 14, bh});
    Edit1 = MakeEdit(this, "Edit1", {kRight + 14, Row(2), 44, bh});
    MakeLabel(this, "YLabel", "Y:", {kRight + 65, Row(2), 14, bh});
    Edit2 = MakeEdit(this, "Edit2", {kRight + 79, Row(2), 44, bh});
    CB2 = MakeCheck(this, "CB2", Q(s.CB2.caption), kRight, Row(3));
    Button4 = MakeButton(this, "Button4", "Load DefList", {kRight, Row(4), kRightWidth, bh});
    BitBtn1 = MakeButton(this, "BitBtn1", "Save As DefList", {kRight, Row(5), kRightWidth, bh});
    Button1 = MakeButton(this, "Button1", "Create Def File", {kRight, Row(7), kRightWidth, kRowPitch + bh});
    QFont compileFont = Button1->font();
    compileFont.setBold(true);
    Button1->setFont(compileFont);
    // Purple while the button can be pressed; greyed like every other button while it cannot.
    QPalette compilePalette = Button1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        compilePalette.setColor(group, QPalette::ButtonText, QColor(0x80, 0x00, 0x80));
    Button1->setPalette(compilePalette);
    Gauge1 = Make<QProgressBar>(this, "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(true);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setGeometry(kRight, Row(9), kRightWidth, bh);
    QPalette gaugePalette = Gauge1->palette();
    gaugePalette.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0xff));
    Gauge1->setPalette(gaugePalette);

    // The list, at the right over the whole height.
    ListBox1 = Make<FrameListView>(this, "ListBox1");
    ListBox1->setGeometry(kClientWidth - kListWidth, 0, kListWidth, kClientHeight);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    ListBox1->setItemDelegate(new FrameListDelegate(ListBox1));
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);

    // What the last compile did, under the settings.
    StatusLine = MakeLabel(this, "StatusLine", QString(), {kLeft, kStatusTop, kRight + kRightWidth - kLeft, 18});
    StatusLine->setTextFormat(Qt::PlainText);

    // Tab order follows the way the window is read: buttons, settings, list.
    QWidget* order[] = {Button2, Button3, Button5, Button6, WizardButton, CheckBox1, help, ComboBox2, CB4,
                        ComboBox1, Edit1, Edit2, ComboBox3, CB2, Edit3, BitBtn2, Button4, Edit4, BitBtn1,
                        CB3, CheckBox2, Button1, CB5, Edit5, CB6, Edit6, ListBox1};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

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
    };
    for (auto [widget, name] : names) widget->setAccessibleName(name);

    auto make = [this](const char* name, const QString& text, QList<QKeySequence> keys, QWidget* scope,
                       std::function<void()> run) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // Keys that mean something in the fields and boxes (Alt+Down opens a box's list) work in
        // the list only.
        action->setShortcutContext(scope == this ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        scope->addAction(action);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };
    make("actionNew", "New", {QKeySequence(Qt::CTRL | Qt::Key_N)}, this, [this] { Button6Click(); });
    make("actionLoad", "Load DefList", {QKeySequence(Qt::CTRL | Qt::Key_O)}, this, [this] { Button4Click(); });
    make("actionSave", "Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, this, [this] { Save(); });
    make("actionHelp", "Help", {QKeySequence(Qt::Key_F1)}, this, [this] { helpClick(); });
    make("actionCompile", "Create Def File", {QKeySequence(Qt::Key_F9)}, this, [this] { Button1Click(); });

    undoAction_ = undoStack_->createUndoAction(this, "Undo");
    undoAction_->setObjectName("actionUndo");
    undoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_ = undoStack_->createRedoAction(this, "Redo");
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
    cutAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(cutAction_, &QAction::triggered, this, [this] { Button3Click(); });
    selectAllAction_ = new QAction("Select all", this);
    selectAllAction_->setObjectName("actionSelectAll");
    selectAllAction_->setShortcut(QKeySequence::SelectAll);
    selectAllAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAllAction_, &QAction::triggered, this, [this] {
        ListBox1->setFocus();
        ListBox1->selectAll();
    });

    connect(undoStack_, &QUndoStack::indexChanged, this, [this] { RedrawTitle(); });
}

QMenu* TForm1::ListBox1Menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("ListBox1Menu");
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
    QMenu* recent = menu->addMenu("Recent projects");
    recent->setObjectName("RecentProjectsMenu");
    const QStringList projects = remembered::RecentProjects();
    int number = 0;
    for (const QString& project : projects) {
        ++number;
        const QString label = number < 10 ? QString("&%1 %2").arg(number).arg(project) : QString("1&0 %1").arg(project);
        QAction* open = recent->addAction(label);
        open->setData(project);
        connect(open, &QAction::triggered, this, [this, project] { LoadDefListFile(project.toStdString()); });
    }
    recent->setEnabled(!projects.isEmpty());
    return menu;
}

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

    // The user's changes of the selection (the redraw's own are made with signals blocked). The
    // selection, not the current item: focusing the list moves the current item to the top
    // without selecting anything.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (redrawing_) return;
        SyncSelectionFromList();
        ListBox1Click();
    });
    // A click on the entry that is already selected runs the preview again (the file is read
    // anew, so an edited frame shows).
    connect(ListBox1, &QListWidget::pressed, this, [this](const QModelIndex& index) {
        if (index.row() == rowBeforePress_ && index.row() == workspace_.frames.selection()) ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ListBox1ClickCheck(ListBox1->row(item)); });
    connect(ListBox1, &FrameListView::rowsDropped, this,
            [this](const QList<int>& rows, int before) { DropRows(rows, before); });
    connect(ListBox1, &FrameListView::filesDropped, this, [this](const QStringList& files) { DropFiles(files); });
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = ListBox1Menu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ListBox1->viewport()->mapToGlobal(at));
    });

    // Only the user's picks run the change reactions (activated is not sent for changes by code).
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) { ComboBox2Change(index); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
    connect(ComboBox3, &QComboBox::activated, this, [this](int index) { ComboBox3Change(index); });

    const std::pair<QCheckBox*, model::Check> checks[] = {
        {CB2, model::Check::CB2}, {CB3, model::Check::CB3}, {CB4, model::Check::CB4},
        {CB5, model::Check::CB5}, {CB6, model::Check::CB6}, {CheckBox2, model::Check::CheckBox2}};
    for (const auto& [box, which] : checks) {
        const model::Check check = which;  // a plain copy for the lambda (clang 14 captures no bindings)
        connect(box, &QCheckBox::clicked, this, [this, check](bool checked) { CheckClick(check, checked); });
    }

    const std::pair<QLineEdit*, model::Edit> edits[] = {
        {Edit1, model::Edit::Edit1}, {Edit2, model::Edit::Edit2}, {Edit3, model::Edit::Edit3},
        {Edit4, model::Edit::Edit4}, {Edit5, model::Edit::Edit5}, {Edit6, model::Edit::Edit6}};
    for (const auto& [edit, field] : edits) {
        const model::Edit which = field;  // a plain copy for the lambda (clang 14 captures no bindings)
        connect(edit, &QLineEdit::textEdited, this, [this, which](const QString& text) { EditChange(which, text); });
        // The window's undo, not the field's own: the field's steps are the window's steps.
        edit->installEventFilter(this);
    }
}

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
    RedrawSelection();
    RedrawSettings();
    Label7->setText(numItemText_);
    Label8->setText(Q(workspace_.separatorCountText));
    Label1->setText("0");
    RedrawTitle();
}

void TForm1::RedrawTitle() {
    setWindowTitle(Modified() ? QString(kTitle) + " *" : QString(kTitle));
}

void TForm1::RedrawList() {
    const QSignalBlocker block(ListBox1);
    const QScopedValueRollback<bool> redrawing(redrawing_, true);
    const auto& entries = workspace_.frames.entries();
    const int count = static_cast<int>(entries.size());
    while (ListBox1->count() > count) delete ListBox1->takeItem(ListBox1->count() - 1);
    while (ListBox1->count() < count) ListBox1->addItem(new QListWidgetItem);
    const std::vector<compiler::GroupRow> groups = compiler::GroupRowsOf(workspace_);
    std::size_t group = 0;
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = ListBox1->item(i);
        const model::FrameEntry& entry = entries[static_cast<std::size_t>(i)];
        const QString text = Q(entry.text);
        if (item->text() != text) item->setText(text);
        if (entry.IsSeparator()) {
            // The row says what its group is; the text stays the separator's.
            const QString groupText =
                group < groups.size() ? Q(compiler::GroupRowText(groups[group++])) : QString();
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
            item->setData(Qt::CheckStateRole, QVariant());
            if (item->data(kGroupTextRole).toString() != groupText) {
                item->setData(kGroupTextRole, groupText);
                item->setToolTip(groupText);
                item->setData(Qt::AccessibleTextRole, groupText);
            }
        } else {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(entry.mark ? Qt::Checked : Qt::Unchecked);
            if (item->data(kGroupTextRole).isValid()) {
                item->setData(kGroupTextRole, QVariant());
                item->setData(Qt::AccessibleTextRole, QVariant());
            }
            if (item->toolTip() != text) item->setToolTip(text);
        }
    }
}

void TForm1::RedrawSelection() {
    emit workspaceChanged();
    const QSignalBlocker block(ListBox1);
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
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], 0));
        i = j + 1;
    }
    ListBox1->selectionModel()->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
    ListBox1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollToItem(ListBox1->item(current));
    ListBox1->viewport()->update();
}

void TForm1::RedrawSettings() {
    const model::Settings& s = workspace_.settings;
    const std::pair<QComboBox*, const model::ComboSetting*> combos[] = {
        {ComboBox1, &s.ComboBox1}, {ComboBox2, &s.ComboBox2}, {ComboBox3, &s.ComboBox3}};
    for (auto [box, setting] : combos) {
        const QSignalBlocker block(box);
        if (box->currentIndex() != setting->itemIndex) box->setCurrentIndex(setting->itemIndex);
        box->setEnabled(setting->enabled);
    }
    const std::pair<QCheckBox*, const model::CheckSetting*> checks[] = {
        {CB2, &s.CB2}, {CB3, &s.CB3}, {CB4, &s.CB4}, {CB5, &s.CB5}, {CB6, &s.CB6}, {CheckBox2, &s.CheckBox2}};
    for (auto [box, setting] : checks) {
        const QSignalBlocker block(box);
        box->setChecked(setting->checked);
    }
    const std::pair<QLineEdit*, const model::EditSetting*> edits[] = {
        {Edit1, &s.Edit1}, {Edit2, &s.Edit2}, {Edit3, &s.Edit3}, {Edit4, &s.Edit4}, {Edit5, &s.Edit5}, {Edit6, &s.Edit6}};
    for (auto [edit, setting] : edits) {
        const QSignalBlocker block(edit);
        const QString text = Q(setting->text);
        if (edit->text() != text) edit->setText(text);
        edit->setEnabled(setting->enabled);
        edit->setReadOnly(setting->readOnly);
    }
    emit workspaceChanged();
}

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

SharedState TForm1::CurrentState() {
    if (!lastState_ || !workspace_.Holds(*lastState_)) {
        lastState_ = std::make_shared<const model::WorkspaceState>(workspace_.State());
    }
    return lastState_;
}

void TForm1::Record(const QString& what, const SharedState& before, int mergeId) {
    if (workspace_.HoldsWorkOf(*before)) {
        RedrawTitle();
        return;
    }
    lastState_ = std::make_shared<const model::WorkspaceState>(workspace_.State());
    undoStack_->push(
        new WorkspaceChange(what, before, lastState_, [this](const SharedState& state) { ApplyState(state); }, mergeId));
    RedrawTitle();
}

bool TForm1::Change(const QString& what, const std::function<void()>& call, int mergeId) {
    const SharedState before = CurrentState();
    const bool done = RunCore(call);
    Record(what, before, mergeId);
    return done;
}

void TForm1::ApplyState(const SharedState& state) {
    workspace_.Restore(*state);
    lastState_ = state;
    Redraw();
    ListBox1Click();
}

bool TForm1::Modified() const { return !workspace_.HoldsWorkOf(saved_); }

void TForm1::MarkSaved() {
    saved_ = workspace_.State();
    RedrawTitle();
}

std::filesystem::path TForm1::ResolveEntry(int index) const {
    return workspace_.Resolve(workspace_.frames.at(index).text);
}

// ---- Handlers --------------------------------------------------------------------------------

void TForm1::FormCreate(const std::filesystem::path& startFolder) {
    workspace_.FormCreate(startFolder);
    const QString working = Q(workspace_.workingFolder.string());
    // The dialogs open where they were last, as long as that folder is still there.
    const QString lastAdd = remembered::Folder(remembered::AddFilesFolder);
    addFolder_ = lastAdd.isEmpty() ? working : lastAdd;
    projectFolder_ = remembered::Folder(remembered::ProjectFolder);
    CheckBox1->setChecked(true);
    undoStack_->clear();
    lastState_.reset();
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
    const std::filesystem::path named(workspace_.settings.Edit3.text);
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
    if (!Change("ADD File", [&] { workspace_.Button2Click(files, imaging::ReadFrameSize); })) return;
    ListBox1->setFocus();
    // The new entries are selected: the preview and "Num Item:" follow.
    if (hadSelection && !files.empty()) ListBox1Click();
}

void TForm1::Button3Click() {
    bool cut = false;
    Change("Cut File", [&] { cut = workspace_.Button3Click(); });
    if (!cut) return;
    ListBox1->setFocus();
    // The preview and "Num Item:" follow the entry that is now selected.
    ListBox1Click();
}

void TForm1::Button5Click() {
    Change("AddSeparator", [&] { workspace_.Button5Click(); });
}

void TForm1::Button6Click() {
    bool cleared = false;
    Change("New", [&] {
        cleared = workspace_.Button6Click(prompter_);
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
    Change(mark ? "Mark" : "Unmark", [&] { workspace_.ListBox1ClickCheck(index, mark); });
}

void TForm1::ComboBox1Change(int index) {
    Change("Formats", [&] { workspace_.settings.UserPick(model::Combo::ComboBox1, index); });
}

void TForm1::ComboBox2Change(int index) {
    Change("Type", [&] { workspace_.settings.UserPick(model::Combo::ComboBox2, index); });
}

void TForm1::ComboBox3Change(int index) {
    Change("Type of monster", [&] { workspace_.settings.UserPick(model::Combo::ComboBox3, index); });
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
    Change("DEF file", [&] { workspace_.settings.Edit3.text = chosen.file.toStdString(); });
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
        undoAction_->setEnabled(undoStack_->canUndo());
        redoAction_->setEnabled(undoStack_->canRedo());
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
    if (!Change("Drop files", [&] { workspace_.Button2Click(sorted.frames, imaging::ReadFrameSize); })) return;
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
