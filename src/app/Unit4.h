#pragma once

#include <QDialog>
#include <string>

#include "app/Pickers.h"
#include "projects/BmpFolderChoice.h"

class QComboBox;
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
    std::string BmpFolder() const { return choice_.BmpFolder(); }

    void BitBtn1Click();

private:
    void Redraw();

    FilePicker& picker_;
    projects::BmpFolderChoice choice_;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace spriteloom::app
