#pragma once

#include <QDialog>
#include <string>

#include "app/Pickers.h"
#include "projects/BmpFolderChoice.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace spriteloom::app {

// The BMP folder dialog of a DefList load ("Path for BMP files for H3list."): a thin view over
// projects::BmpFolderChoice. Created for one load; the folder is read from it after it has
// closed, whichever way it was closed.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(FilePicker& picker, QWidget* parent = nullptr);
    ~TForm4() override;

    const projects::BmpFolderChoice& choice() const { return choice_; }
    // The folder the load uses: empty for "Default" or for text typed into the field.
    // Cancel takes the paths as the project holds them, whatever was chosen; OK and the close
    // box take the choice.
    std::string BmpFolder() const { return cancelled_ ? std::string() : choice_.BmpFolder(); }

    void BitBtn1Click();

private:
    void Redraw();

    FilePicker& picker_;
    projects::BmpFolderChoice choice_;
    bool cancelled_ = false;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* Explanation = nullptr;
};

}  // namespace spriteloom::app
