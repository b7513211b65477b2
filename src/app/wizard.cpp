/*
 * Shows the files of one step at a time, takes file additions and deletions by button, key or
 * drop, and moves between steps until the wizard finishes or is aborted. The widgets keep no state
 * of their own beyond the selection and the picker's filter: wizard_ holds the step, its files,
 * the texts and the options. Button handlers and drops change wizard_ through Run, which reports a
 * failure, and then redraw from it, with ShowList for the files and FormShow for texts and
 * buttons. Leaving goes through done, which closes wizard_ before the dialog itself.
 */
#include "app/wizard.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/ToolError.h"
#include "projects/DroppedFiles.h"

namespace spriteloom::app {

namespace {

// Also used for the wizard's captions and hints, so those must be in the same encoding as file
// names. ToPath is the way back for names that come from Qt.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The parent owns the button. Button1 gets its default state back after this call.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter is "Next step" wherever the focus is (the default button); no other button takes it.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(112);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

// The wizard shares this dialog's prompter. Opening and FormShow come last because FormShow writes
// to labels, buttons and the options panel, which must all exist by then.
TForm2::TForm2(model::Workspace& workspace, Prompter& prompter, FilePicker& picker, QWidget* parent)
    : QDialog(parent), prompter_(prompter), picker_(picker), wizard_(workspace, prompter) {
    setObjectName("TForm2");
    setWindowTitle("Create Wizard");
    // A fixed-size dialog with only a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setFixedSize(502, 433);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long paths lose their middle, so the folder's start and the file name stay readable; the
    // tooltip from ShowList has the full path.
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    ListBox1->setUniformItemSizes(true);
    ListBox1->installEventFilter(this);
    ListBox1->setAccessibleName("Files of this step");
    // Frames dragged from a file manager are added as "Add BMP file" adds them.
    ListBox1->setAcceptDrops(true);
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->setDragDropMode(QAbstractItemView::DropOnly);
    // Drag and drop events reach an item view at its viewport, while keys reach the list itself,
    // so eventFilter has to be installed on both.
    ListBox1->viewport()->installEventFilter(this);

    Button3 = MakeButton(this, "Button3", "Add BMP file");
    Button4 = MakeButton(this, "Button4", "Delete file(Del)");
    Button2 = MakeButton(this, "Button2", "Previous step");
    Button1 = MakeButton(this, "Button1", "Next step");
    Button1->setDefault(true);
    Button6 = MakeButton(this, "Button6", "Abort Wizard");
    {
        QFont font = Button6->font();
        font.setBold(true);
        Button6->setFont(font);
        QPalette palette = Button6->palette();
        palette.setColor(QPalette::ButtonText, Qt::red);
        // Must follow the call above, which sets the colour for every state and would overwrite
        // this paler one.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(220, 140, 140));
        Button6->setPalette(palette);
    }

    Label2 = MakeLabel(this, "Label2", "Please add specify bmp files:", true);
    StepNumber = MakeLabel(this, "StepNumber", QString(), false);
    StepNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    General = MakeLabel(this, "General", QString(), false);
    General->setWordWrap(true);
    General->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1 = MakeLabel(this, "label1", "Hint:", true);
    General2 = MakeLabel(this, "General2", QString(), false);
    General2->setWordWrap(true);
    General2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(Button3);
    fileButtons->addWidget(Button4);
    fileButtons->addStretch(1);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Label2);
    heading->addStretch(1);
    heading->addWidget(StepNumber);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(12, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(General);

    auto* hints = new QVBoxLayout;
    hints->setContentsMargins(12, 0, 0, 0);
    hints->addWidget(General2);

    // The last page says what "Finished" sets besides the list; each can be left off (frames
    // that carry their own shadow need no second one).
    FinishOptions = new QWidget(this);
    FinishOptions->setObjectName("FinishOptions");
    FinishOptions->setAccessibleName("What Finished sets");
    auto* options = new QVBoxLayout(FinishOptions);
    options->setContentsMargins(12, 0, 0, 0);
    options->setSpacing(2);
    options->addWidget(MakeLabel(FinishOptions, "FinishOptionsLabel", "Finished also sets:", true));
    // The box is ticked before it is connected, so building it does not call OptionsChanged, which
    // reads all three boxes while the later ones do not exist yet. It also means wizard_ hears of
    // the options only once a box is toggled; until then its own starting options count and have
    // to agree with the ticks.
    auto makeBox = [&](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, FinishOptions);
        box->setObjectName(name);
        box->setChecked(true);
        options->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { OptionsChanged(); });
        return box;
    };
    ShadowBox = makeBox("ShadowBox", "&Generate Shadow");
    LightBorderBox = makeBox("LightBorderBox", "Create &Light border (For Check only), for the frames of steps 2 and 3");
    FixedSizeBox = makeBox("FixedSizeBox", QString("&Fixed Size: %1 x %2")
                                               .arg(wizard::CreatureFixedWidth)
                                               .arg(wizard::CreatureFixedHeight));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* stepButtons = new QHBoxLayout;
    stepButtons->addWidget(Button6);
    stepButtons->addStretch(1);
    stepButtons->addWidget(Button2);
    stepButtons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    // The one stretching entry of this layout: in the fixed-size window the list gives up height
    // when longer texts or the options of the last step need it.
    layout->addWidget(ListBox1, 1);
    layout->addLayout(fileButtons);
    layout->addSpacing(8);
    layout->addLayout(heading);
    layout->addLayout(texts);
    layout->addSpacing(6);
    layout->addWidget(label1);
    layout->addLayout(hints);
    layout->addWidget(FinishOptions);
    layout->addSpacing(6);
    layout->addWidget(rule);
    layout->addLayout(stepButtons);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TForm2::Button6Click);

    // FormCreate: the opening, with its message before the window shows.
    wizard_.Opening();
    FormShow();
    // The keyboard starts in the step's list: Tab goes on to "Add BMP file".
    ListBox1->setFocus();
}

TForm2::~TForm2() = default;

// Built anew for each press, so the folder follows the wizard's current working folder and the
// filter is the one last accepted.
OpenFilesRequest TForm2::OpenDialog1() const {
    OpenFilesRequest request;
    request.title = "Open";
    request.initialName = "*.BMP";
    request.filters = BmpFileFilters();
    request.filterIndex = openFilterIndex_;
    request.multiple = true;
    request.folder = FromPath(wizard_.Scratch().workingFolder.string());
    return request;
}

void TForm2::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Reads everything from wizard_ and changes nothing in it, so it can be called at any time after
// construction. It leaves the file list to ShowList.
void TForm2::FormShow() {
    Button2->setEnabled(wizard_.PreviousEnabled());
    Button1->setText(FromPath(wizard_.NextCaption()));
    const wizard::cooltext& text = wizard_.CurrentText();
    General->setText(FromPath(text.action));
    General2->setText(FromPath(text.hint));
    FinishOptions->setVisible(wizard_.StepIndex() == wizard::StepCount - 1);
    // StepIndex counts from 0, and an index past the end is held at the last step. With a
    // StepCount of 4, index 0 reads "Step 1 of 4", and both 3 and 4 read "Step 4 of 4".
    StepNumber->setText(QString("Step %1 of %2")
                            .arg(std::min<int>(wizard_.StepIndex(), wizard::StepCount - 1) + 1)
                            .arg(wizard::StepCount));
}

// Rows A, B against files A, B, C add only C. Against A, C the second row differs, and against A
// alone there is a row too many; both clear the list and fill it from row 0.
void TForm2::ShowList() {
    const auto& files = wizard_.ListBox1();
    // Entries added at the end are appended, so the selection stays; anything else redraws.
    bool prefix = ListBox1->count() <= static_cast<int>(files.size());
    for (int row = 0; prefix && row < ListBox1->count(); ++row) {
        prefix = ListBox1->item(row)->text() == FromPath(files[static_cast<std::size_t>(row)]);
    }
    if (!prefix) ListBox1->clear();
    for (std::size_t row = static_cast<std::size_t>(ListBox1->count()); row < files.size(); ++row) {
        // Passing the list as parent appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(FromPath(files[row]), ListBox1);
        item->setToolTip(item->text());
    }
}

void TForm2::OptionsChanged() {
    wizard_.SetOptions({ShadowBox->isChecked(), LightBorderBox->isChecked(), FixedSizeBox->isChecked()});
}

// Runs a call into the wizard or the picker and returns true if it did not throw. On false the
// user has already seen the message and the widgets are already redrawn, so callers just return.
bool TForm2::Run(const std::function<void()>& call) {
    std::optional<ToolError> failure;
    try {
        call();
    } catch (...) {
        // CurrentFailure needs the exception still being handled, so it is called here; the
        // message waits until the handler has ended.
        failure = CurrentFailure();
    }
    if (!failure) return true;
    // What the call changed before it failed shows behind the message.
    ShowList();
    FormShow();
    prompter_.message(failure->text(), "Error", failure->detail());
    return false;
}

// Only the frames among the dropped files are added. A drop without frames leaves the list and the
// focus as they were.
void TForm2::DropFiles(const QStringList& files) {
    bool added = false;
    if (!Run([&] {
            std::vector<std::filesystem::path> dropped;
            for (const QString& file : files) dropped.emplace_back(ToPath(file));
            const projects::DroppedFiles sorted = projects::SortDroppedFiles(dropped);
            if (sorted.frames.empty()) return;
            added = true;
            wizard_.AddFiles(sorted.frames);
        }) ||
        !added)
        return;
    ShowList();
    ListBox1->setFocus();
}

void TForm2::Button1Click() {
    const bool done = Run([this] { wizard_.Next(); });
    // Finished: the main window has the result, even when the notice after it failed.
    if (wizard_.closed() || wizard_.finished()) {
        accept();
        return;
    }
    // The wizard is still open here, and Run has already redrawn and reported the failure.
    if (!done) return;
    ShowList();
    FormShow();
}

void TForm2::Button2Click() {
    if (!Run([this] { wizard_.Previous(); })) return;
    ShowList();
    FormShow();
}

void TForm2::Button3Click() {
    if (!Run([this] {
            OpenFilesResult result = picker_.openFiles(this, OpenDialog1());
            std::vector<std::string> chosen;
            if (result.accepted) {
                openFilterIndex_ = result.filterIndex;
                for (const QString& file : result.files) chosen.push_back(ToPath(file));
            }
            // A cancelled picker also gets here, with an empty list, and leaves the remembered
            // filter unchanged.
            wizard_.AddFiles(chosen);
        }))
        return;
    ShowList();
    ListBox1->setFocus();
}

void TForm2::Button4Click() {
    std::optional<int> caret;
    if (!Run([this, &caret] {
            std::vector<int> selected;
            for (const QModelIndex& index : ListBox1->selectionModel()->selectedIndexes())
                selected.push_back(index.row());
            // The rows arrive in the selection's order, which need not be sorted, and currentRow
            // is -1 when no row is current.
            caret = wizard_.DeleteFiles(selected, ListBox1->currentRow());
        }))
        return;
    // No caret means there is nothing to redraw, and the selection stays.
    if (!caret) return;
    // ShowList keeps matching rows together with their selection; emptying the list first makes it
    // rebuild every row unselected.
    ListBox1->clear();
    ShowList();
    ListBox1->setFocus();
    // Only the caret moves; nothing is selected afterwards.
    if (*caret >= 0) ListBox1->setCurrentRow(*caret, QItemSelectionModel::NoUpdate);
}

// The dialog closes only when Abort returns true; a refusal or a failure keeps it open on its
// step.
void TForm2::Button6Click() {
    bool aborted = false;
    if (Run([this, &aborted] { aborted = wizard_.Abort(); }) && aborted) reject();
}

// QDialog's accept and reject both end here. Button1Click can arrive with wizard_ already closed,
// so Close must bear a second call.
void TForm2::done(int result) {
    // FormClose: every way out drops the step lists.
    wizard_.Close();
    ListBox1->clear();
    QDialog::done(result);
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Escape asks like "Abort Wizard" instead of dropping every step's files at once.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button6Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true keeps the event from the list, which would otherwise apply its own drop and key
// handling.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport()) {
        // Links that are not local files are skipped: two files and a web address give two names.
        const auto localFiles = [](const QMimeData* data) {
            QStringList files;
            if (data)
                for (const QUrl& url : data->urls())
                    if (url.isLocalFile()) files << url.toLocalFile();
            return files;
        };
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!localFiles(drag->mimeData()).isEmpty()) {
                // A copy, whatever the source proposes, so that a file manager does not take the
                // drop as a move and remove the originals.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = localFiles(drop->mimeData());
            if (files.isEmpty()) return false;
            // The answer to the source is settled before DropFiles, which may stop at a message.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            DropFiles(files);
            return true;
        }
    }
    if (watched == ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        Button4Click();  // ListBox1KeyDown
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace spriteloom::app
