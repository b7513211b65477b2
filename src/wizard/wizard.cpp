/*
 * Titles the dialog and keeps references to the workspace, prompter and picker, which must outlive
 * it.
 */
#include "wizard/wizard.h"

namespace spriteloom::wizard {

TForm2::TForm2(model::Workspace& workspace, Prompter& prompter, app::FilePicker& picker, QWidget* parent)
    : QDialog(parent), workspace_(workspace), prompter_(prompter), picker_(picker) {
    setWindowTitle("Create Wizard");
}

TForm2::~TForm2() = default;

}  // namespace spriteloom::wizard
