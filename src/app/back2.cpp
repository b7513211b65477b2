#include "app/back2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <functional>

#include "app/CompileRun.h"
#include "app/FormFont.h"
#include "app/FrameListDelegate.h"
#include "app/PreviewPicture.h"
#include "app/Unit4.h"
#include "app/WindowPlacement.h"
#include "app/wizard.h"
#include "compiler/CompileDef.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "projects/DefList.h"

namespace spriteloom::app {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The window's grid: the preview and the button column at the top, two columns of settings
// below, the list at the right over the whole height.
constexpr int kClientWidth = 658;
constexpr int kClientHeight = 469;
constexpr int kListWidth = 306;
constexpr int kLeft = 4;           // left column, under the preview
constexpr int kColumn2 = 203;      // the button column beside the preview
constexpr int kColumn2Width = 145;
constexpr int kRight = 225;        // right column of the settings
constexpr int kRightWidth = 123;
constexpr int kRowTop = 200;       // first row of the settings
constexpr int kRowPitch = 26;
constexpr int kRowHeight = 24;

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
    button->setAutoDefault(false);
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

private:
    Prompter& target_;
    std::function<void()> redraw_;
};

}  // namespace

TForm1::TForm1(Prompter& prompter, FilePicker& picker, const std::filesystem::path& startFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      prompter_(prompter),
      picker_(picker) {
    setObjectName("TForm1");
    setWindowTitle("Spriteloom Ver 9.99");
    setFont(FormFont());
    setFixedSize(kClientWidth, kClientHeight);
    BuildControls();
    Connect();
    FormCreate(startFolder);
}

TForm1::~TForm1() = default;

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
    ListBox1 = Make<QListWidget>(this, "ListBox1");
    ListBox1->setGeometry(kClientWidth - kListWidth, 0, kListWidth, kClientHeight);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    ListBox1->setItemDelegate(new FrameListDelegate(ListBox1));
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);

    // Tab order follows the way the window is read: buttons, settings, list.
    QWidget* order[] = {Button2, Button3, Button5, Button6, WizardButton, CheckBox1, help, ComboBox2, CB4,
                        ComboBox1, Edit1, Edit2, ComboBox3, CB2, Edit3, BitBtn2, Button4, Edit4, BitBtn1,
                        CB3, CheckBox2, Button1, CB5, Edit5, CB6, Edit6, ListBox1};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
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
        const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
        workspace_.frames.SetSelection(selected.isEmpty() ? -1 : selected.front().row());
        ListBox1Click();
    });
    // A click on the entry that is already selected runs the preview again (the file is read
    // anew, so an edited frame shows).
    connect(ListBox1, &QListWidget::pressed, this, [this](const QModelIndex& index) {
        if (index.row() == rowBeforePress_ && index.row() == workspace_.frames.selection()) ListBox1Click();
    });
    connect(ListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ListBox1ClickCheck(ListBox1->row(item)); });

    // Only the user's picks run the change reactions (activated is not sent for changes by code).
    connect(ComboBox2, &QComboBox::activated, this, [this](int index) { ComboBox2Change(index); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
    connect(ComboBox3, &QComboBox::activated, this, [this](int index) { ComboBox3Change(index); });

    const std::pair<QCheckBox*, model::Check> checks[] = {
        {CB2, model::Check::CB2}, {CB3, model::Check::CB3}, {CB4, model::Check::CB4},
        {CB5, model::Check::CB5}, {CB6, model::Check::CB6}, {CheckBox2, model::Check::CheckBox2}};
    for (auto [box, check] : checks) {
        connect(box, &QCheckBox::clicked, this, [this, check](bool checked) { CheckClick(check, checked); });
    }

    const std::pair<QLineEdit*, model::Edit> edits[] = {
        {Edit1, model::Edit::Edit1}, {Edit2, model::Edit::Edit2}, {Edit3, model::Edit::Edit3},
        {Edit4, model::Edit::Edit4}, {Edit5, model::Edit::Edit5}, {Edit6, model::Edit::Edit6}};
    for (auto [edit, which] : edits) {
        connect(edit, &QLineEdit::textEdited, this,
                [this, which](const QString& text) { workspace_.settings.edit(which).text = text.toStdString(); });
    }
}

// ---- Redrawing from the workspace ------------------------------------------------------------

void TForm1::Redraw() {
    RedrawList();
    RedrawSelection();
    RedrawSettings();
    Label7->setText(numItemText_);
    Label8->setText(Q(workspace_.separatorCountText));
    Label1->setText("0");
}

void TForm1::RedrawList() {
    const QSignalBlocker block(ListBox1);
    const QScopedValueRollback<bool> redrawing(redrawing_, true);
    const auto& entries = workspace_.frames.entries();
    const int count = static_cast<int>(entries.size());
    while (ListBox1->count() > count) delete ListBox1->takeItem(ListBox1->count() - 1);
    while (ListBox1->count() < count) ListBox1->addItem(new QListWidgetItem);
    for (int i = 0; i < count; ++i) {
        QListWidgetItem* item = ListBox1->item(i);
        const model::FrameEntry& entry = entries[static_cast<std::size_t>(i)];
        const QString text = Q(entry.text);
        if (item->text() != text) item->setText(text);
        if (entry.IsSeparator()) {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setData(Qt::CheckStateRole, QVariant());
            item->setToolTip(QString());
        } else {
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.mark ? Qt::Checked : Qt::Unchecked);
            item->setToolTip(text);
        }
    }
}

void TForm1::RedrawSelection() {
    const QSignalBlocker block(ListBox1);
    const QScopedValueRollback<bool> redrawing(redrawing_, true);
    const int selection = workspace_.frames.selection();
    if (selection < 0) {
        ListBox1->clearSelection();
        ListBox1->setCurrentRow(-1);
        return;
    }
    ListBox1->setCurrentRow(selection, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollToItem(ListBox1->item(selection));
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

std::filesystem::path TForm1::ResolveEntry(int index) const {
    return workspace_.Resolve(workspace_.frames.at(index).text);
}

// ---- Handlers --------------------------------------------------------------------------------

void TForm1::FormCreate(const std::filesystem::path& startFolder) {
    workspace_.FormCreate(startFolder);
    addFolder_ = Q(workspace_.workingFolder.string());
    CheckBox1->setChecked(true);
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
    const std::filesystem::path current = workspace_.Resolve(workspace_.settings.Edit3.text);
    const QFileInfo folder(Q(current.parent_path().string()));
    request.folder = folder.isDir() ? folder.absoluteFilePath() : Q(workspace_.workingFolder.string());
    request.confirmCreate = true;
    request.confirmOverwrite = false;
    return request;
}

void TForm1::Button2Click() {
    const OpenFilesResult chosen = picker_.openFiles(this, OpenDialog1());
    std::vector<std::string> files;
    if (chosen.accepted) {
        openDialog1FilterIndex_ = chosen.filterIndex;
        if (!chosen.files.isEmpty()) addFolder_ = QFileInfo(chosen.files.front()).absolutePath();
        for (const QString& file : chosen.files) files.push_back(file.toStdString());
    }
    if (RunCore([&] { workspace_.Button2Click(files, imaging::ReadBmpSize); })) ListBox1->setFocus();
}

void TForm1::Button3Click() {
    if (!workspace_.Button3Click()) return;
    ListBox1->setFocus();
    Redraw();
    // The preview and "Num Item:" follow the entry that is now selected.
    ListBox1Click();
}

void TForm1::Button5Click() {
    workspace_.Button5Click();
    Redraw();
}

void TForm1::Button6Click() {
    if (!workspace_.Button6Click(prompter_)) return;
    Redraw();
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
}

void TForm1::ListBox1ClickCheck(int index) {
    const QListWidgetItem* item = ListBox1->item(index);
    if (!item || !workspace_.ListBox1ClickCheck(index, item->checkState() == Qt::Checked)) return;
    // Only the selection is drawn: the preview and "Num Item:" stay as they are.
    RedrawSelection();
}

void TForm1::ComboBox1Change(int index) {
    workspace_.settings.UserPick(model::Combo::ComboBox1, index);
    RedrawSettings();
}

void TForm1::ComboBox2Change(int index) {
    workspace_.settings.UserPick(model::Combo::ComboBox2, index);
    RedrawSettings();
}

void TForm1::ComboBox3Change(int index) {
    workspace_.settings.UserPick(model::Combo::ComboBox3, index);
    RedrawSettings();
}

void TForm1::CheckClick(model::Check check, bool checked) {
    workspace_.settings.SetChecked(check, checked);
    RedrawSettings();
}

void TForm1::BitBtn2Click() {
    const SaveFileResult chosen = picker_.saveFile(this, SaveDialog1());
    if (!chosen.accepted) return;
    workspace_.settings.Edit3.text = chosen.file.toStdString();
    RedrawSettings();
}

void TForm1::SetBusy(bool busy) {
    compiling_ = busy;
    // Everything but the gauge takes no input while the run goes on; the settings get their
    // own enabled states back from the redraw.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != Gauge1) child->setEnabled(!busy);
    }
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        Redraw();
    }
}

void TForm1::Button1Click() {
    if (compiling_) return;
    GuiThreadPrompter prompter(prompter_, Gauge1);
    SetBusy(true);
    try {
        RunOffTheGuiThread([&] { compiler::CompileDef(workspace_, prompter); });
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
}

OpenFilesRequest TForm1::OpenDialog2() const {
    OpenFilesRequest request;
    request.initialName = "*.h3l";
    request.filters = {"DefList Files. (*.h3l *.H3L *.H3l)", "DefList Files type 2 (*.h3l *.H3L *.H3l)"};
    request.filterIndex = openDialog2FilterIndex_;
    request.multiple = false;
    request.folder = Q(workspace_.workingFolder.string());
    return request;
}

SaveFileRequest TForm1::SaveDialog2() const {
    SaveFileRequest request;
    request.initialName = "Temp.h3l";
    request.filters = {"DeF List (*.H3l *.h3l *.H3L)"};
    request.folder = Q(workspace_.workingFolder.string());
    request.confirmCreate = true;
    request.confirmOverwrite = false;
    return request;
}

std::string TForm1::ChooseBmpFolder() {
    TForm4 dialog(picker_, this);
    dialog.exec();
    return dialog.BmpFolder();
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
    RunCore([&] { projects::LoadDefList(workspace_, prompter_, choice, [this] { return ChooseBmpFolder(); }); });
}

void TForm1::LoadDefListFile(const std::filesystem::path& file) {
    RunCore([&] {
        projects::LoadDefList(workspace_, prompter_, projects::DefListChoice{file, projects::DefListVariant::Current},
                              {});
    });
}

void TForm1::BitBtn1Click() {
    if (workspace_.frames.empty()) return;
    const SaveFileResult chosen = picker_.saveFile(this, SaveDialog2());
    if (!chosen.accepted) return;
    RunCore([&] { projects::SaveDefList(workspace_, chosen.file.toStdString()); });
}

void TForm1::WizardButtonClick() {
    if (!workspace_.frames.empty() && !prompter_.confirm(model::ClearListQuestion, model::ClearListCaption)) return;
    // The wizard changes the list and the options of this window while it is open: each of its
    // notices and questions is shown over this window as it now stands (the list cleared at the
    // opening, filled at the end), and so is every change of the fixed-size fields.
    auto redraw = [this] {
        workspace_.SeparatorRefresh();
        Redraw();
    };
    RedrawingPrompter prompter(prompter_, redraw);
    {
        TForm2 wizard(workspace_, prompter, picker_, this);
        connect(&wizard, &TForm2::workspaceChanged, this, redraw);
        wizard.exec();
    }
    redraw();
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

void TForm1::closeEvent(QCloseEvent* event) {
    // The run ends first; closing the window in the middle of it would pull its state away.
    if (compiling_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        // The Delete key cuts the selected entry, whatever modifiers are held.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            Button3Click();
            return true;
        }
    } else if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        rowBeforePress_ = workspace_.frames.selection();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace spriteloom::app
