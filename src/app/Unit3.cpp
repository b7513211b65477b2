#include "app/Unit3.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include "help/HelpText.h"
#include "model/ToolError.h"

namespace spriteloom::app {

TForm3::TForm3(std::filesystem::path startFolder, const QImage& picture, Prompter& prompter, QWidget* parent,
               help::HelpLanguage language)
    // An ordinary window, not a dialog: window managers keep a dialog above the program's other
    // windows, and this one would hide the main window that the user works in beside it.
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      startFolder_(std::move(startFolder)),
      prompter_(prompter) {
    setObjectName("TForm3");
    setWindowTitle("Spriteloom Help 1.0");
    setModal(false);
    setFixedSize(827, 579);

    // The picture at its own size from the top-left corner, cut at the control's right edge.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 409, 579);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(picture));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(409, 0, 827 - 409, 579);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Arial", 10);
    font.setStyleHint(QFont::SansSerif);
    Memo1->setFont(font);
    Memo1->setPlainText(QString::fromStdString(help::BuiltInHelpText(language)));
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TForm3::FormShow() {
    try {
        // The start folder, not the current one: the project dialogs move the working folder.
        if (std::optional<std::string> text = help::ReadHelpFile(startFolder_)) {
            Memo1->setPlainText(QString::fromStdString(*text));
        }
    } catch (...) {
        const ToolError error = CurrentFailure();
        prompter_.message(error.text(), "Error", error.detail());
    }
}

}  // namespace spriteloom::app
