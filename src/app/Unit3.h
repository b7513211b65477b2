#pragma once

#include <QDialog>
#include <QImage>
#include <filesystem>

#include "app/SystemLanguage.h"
#include "model/Prompter.h"

class QLabel;
class QPlainTextEdit;

namespace spriteloom::app {

// The help window ("Spriteloom Help 1.0"): the picture of the main window with its numbered
// markers on the left, the help text on the right. Created once at start, hidden, and only
// shown and hidden afterwards; it is not modal. The built-in text is in `language` (the
// system's: English, or Russian on a Russian system); each showing reads "help.txt" in the
// start folder, which replaces the text when it is there.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(std::filesystem::path startFolder, const QImage& picture, Prompter& prompter, QWidget* parent = nullptr,
           help::HelpLanguage language = SystemHelpLanguage());
    ~TForm3() override;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::filesystem::path startFolder_;
    Prompter& prompter_;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

}  // namespace spriteloom::app
