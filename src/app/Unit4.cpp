/*
 * Builds a dialog of fixed size that asks for a folder, laid out in pixels from the width of its
 * texts. An item picked, text typed and the directory chooser all feed choice_, and Redraw copies
 * choice_ back into the combo box, so the model and not the widget holds the answer. Typing alone
 * needs no redraw, as the field already shows it.
 */
#include "app/Unit4.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "app/FormFont.h"

namespace spriteloom::app {

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

TForm4::TForm4(FilePicker& picker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picker_(picker) {
    setObjectName("TForm4");
    setWindowTitle("Path for BMP files for H3list.");
    setFont(FormFont());

    // One line says what the dialog is for; it and the title are read whole.
    Explanation = new QLabel("Where are this project's frames now? Default: in the folders the project names.", this);
    Explanation->setObjectName("Explanation");
    // The wider need wins: a label of 400 pixels and a title of 250 give max(400, 370) + 12 = 412,
    // which leaves the label its 400 between margins of 6.
    const int width = std::max(Explanation->sizeHint().width(), fontMetrics().horizontalAdvance(windowTitle()) + 120) + 12;
    Explanation->setGeometry(6, 6, width - 12, Explanation->sizeHint().height());
    const int row = Explanation->geometry().bottom() + 6;

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // Return in the field must not add the typed text as an item: the rows have to match
    // choice_.items(), because activated hands its index straight to Select.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setGeometry(6, row + 1, width - 6 - 28 - 3 * 6 - 2 * 64, 22);
    ComboBox1->setAccessibleName("BMP folder");
    // The box is narrow; the list that drops down is wide enough to read whole folders.
    ComboBox1->view()->setMinimumWidth(360);
    ComboBox1->view()->setTextElideMode(Qt::ElideMiddle);

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BitBtn1->setToolTip("Choose directory");
    BitBtn1->setAccessibleName("Choose directory");
    BitBtn1->setAutoDefault(false);
    BitBtn1->setGeometry(ComboBox1->geometry().right() + 5, row, 24, 24);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button1->setGeometry(BitBtn1->geometry().right() + 7, row, 64, 24);

    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setAutoDefault(false);
    CancelButton->setToolTip("Take the frames from the folders the project names");
    CancelButton->setGeometry(Button1->geometry().right() + 7, row, 64, 24);
    setFixedSize(width, row + 24 + 8);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        // Set before reject(), so that BmpFolder() is already empty when the dialog closes. The
        // close box leaves the flag false.
        cancelled_ = true;
        reject();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        choice_.Select(index);
        Redraw();
    });
    // textEdited comes from the user's typing and not from setEditText, so Redraw does not feed
    // its own text back into the model.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { choice_.TypeText(text.toStdString()); });
    Redraw();
}

TForm4::~TForm4() = default;

void TForm4::BitBtn1Click() {
    const std::optional<QString> folder = picker_.chooseFolder(this, "Choose directory");
    choice_.BitBtn1Click(folder ? std::optional<std::string>(folder->toStdString()) : std::nullopt);
    Redraw();
}

void TForm4::Redraw() {
    const QSignalBlocker block(ComboBox1);
    // Rows are changed in place, surplus ones removed from the end, instead of cleared and
    // refilled: clear() would empty the edit field too.
    const auto& items = choice_.items();
    while (ComboBox1->count() > static_cast<int>(items.size())) ComboBox1->removeItem(ComboBox1->count() - 1);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const QString text = Q(items[static_cast<std::size_t>(i)]);
        if (i < ComboBox1->count()) {
            if (ComboBox1->itemText(i) != text) ComboBox1->setItemText(i, text);
        } else {
            ComboBox1->addItem(text);
        }
    }
    // Setting the index writes that item's text into the field, so the model's own text has to be
    // put there after it.
    if (choice_.itemIndex() >= 0) ComboBox1->setCurrentIndex(choice_.itemIndex());
    const QString text = Q(choice_.text());
    if (ComboBox1->currentText() != text) ComboBox1->setEditText(text);
    ComboBox1->setToolTip(text);
}

}  // namespace spriteloom::app
