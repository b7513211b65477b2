#pragma once

#include <QDialog>

#include "app/Pickers.h"
#include "model/Prompter.h"
#include "model/Workspace.h"

namespace spriteloom::wizard {

// The creature wizard window ("Create Wizard"). Its creation clears the workspace's frame list
// and shows the opening message; finishing fills the list, the group-id table and the options.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(model::Workspace& workspace, Prompter& prompter, app::FilePicker& picker, QWidget* parent = nullptr);
    ~TForm2() override;

private:
    model::Workspace& workspace_;
    Prompter& prompter_;
    app::FilePicker& picker_;
};

}  // namespace spriteloom::wizard
