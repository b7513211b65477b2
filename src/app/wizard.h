#pragma once

#include <QDialog>
#include <functional>

#include "app/Pickers.h"
#include "model/Prompter.h"
#include "model/Workspace.h"
#include "wizard/CreatureWizard.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace spriteloom::app {

// The creature wizard window ("Create Wizard"). Its creation shows the opening message; only
// finishing changes the workspace (the list, the group-id table and the options), so that
// "Abort Wizard" and the close box leave it as it was. Enter goes to the next step. A thin view
// over wizard::CreatureWizard: each handler makes one call, then redraws from its state.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(model::Workspace& workspace, Prompter& prompter, FilePicker& picker, QWidget* parent = nullptr);
    ~TForm2() override;

    const wizard::CreatureWizard& steps() const { return wizard_; }

    // The file-open dialog's request: title, initial name, file types and the type in effect.
    OpenFilesRequest OpenDialog1() const;

    void done(int result) override;

    // Files dropped on the step's list: added as "Add BMP file" adds them.
    void DropFiles(const QStringList& files);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every handler's one failure path: `call`, and a failure of any kind (the tool's own, running
    // out of memory, the file system's) shown as the tool words it (CurrentFailure) over the
    // step as it then stands. False when it failed.
    bool Run(const std::function<void()>& call);
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void ShowList();
    void OptionsChanged();

    Prompter& prompter_;
    FilePicker& picker_;
    wizard::CreatureWizard wizard_;
    int openFilterIndex_ = 1;

    QListWidget* ListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* StepNumber = nullptr;
    QLabel* General = nullptr;
    QLabel* label1 = nullptr;
    QLabel* General2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button6 = nullptr;
    // The last page: what "Finished" sets, each with its check box.
    QWidget* FinishOptions = nullptr;
    QCheckBox* ShadowBox = nullptr;
    QCheckBox* LightBorderBox = nullptr;
    QCheckBox* FixedSizeBox = nullptr;
};

}  // namespace spriteloom::app
