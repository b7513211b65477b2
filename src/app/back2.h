#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

#include "app/Pickers.h"
#include "model/Prompter.h"
#include "model/ToolError.h"
#include "model/Workspace.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace spriteloom::app {

// The main window ("Spriteloom Ver 9.99"): a thin view over the Workspace. Every handler turns
// one user action into one core call, then redraws the controls from the state. Each control
// carries its tool name as its objectName.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `prompter` answers the notices and questions; `picker` the file and folder choosers.
    // `startFolder` becomes StartFolder and the working folder.
    TForm1(Prompter& prompter, FilePicker& picker, const std::filesystem::path& startFolder,
           QWidget* parent = nullptr);
    ~TForm1() override;

    model::Workspace& workspace() { return workspace_; }
    const model::Workspace& workspace() const { return workspace_; }

    // The help window that "?" shows (not owned).
    void SetHelpWindow(QWidget* help) { helpWindow_ = help; }

    // The file type last chosen in "ADD File": 1 "BMP Files" (the start value, which lets the
    // preview load), 2 "BMP mark as PCX", 3 "All Types".
    int OpenDialog1FilterIndex() const { return openDialog1FilterIndex_; }

    // The requests of the window's file choosers.
    OpenFilesRequest OpenDialog1() const;
    SaveFileRequest SaveDialog1() const;
    OpenFilesRequest OpenDialog2() const;
    SaveFileRequest SaveDialog2() const;

    // Loads a DefList of the current variant without asking for anything: the project given on
    // the command line. Its frame paths are used as stored.
    void LoadDefListFile(const std::filesystem::path& file);

    // True while "Create Def File" runs.
    bool Compiling() const { return compiling_; }

    // Redraws every control from the workspace.
    void Redraw();

    // The handlers, as the controls run them.
    void FormCreate(const std::filesystem::path& startFolder);
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    void ListBox1Click();
    void ListBox1ClickCheck(int index);
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void CheckClick(model::Check check, bool checked);
    void BitBtn2Click();
    void Button1Click();
    void Button4Click();
    void BitBtn1Click();
    void WizardButtonClick();
    void helpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Connect();
    void RedrawList();
    void RedrawSelection();
    void RedrawSettings();
    void Report(const ToolError& error);
    // Runs one call of the core, then redraws every control from the state. A ToolError is
    // drawn too (what the call changed before it failed), then shown. True when the call
    // succeeded.
    bool RunCore(const std::function<void()>& call);
    void SetBusy(bool busy);
    std::string ChooseBmpFolder();
    std::filesystem::path ResolveEntry(int index) const;

    model::Workspace workspace_;
    Prompter& prompter_;
    FilePicker& picker_;
    QWidget* helpWindow_ = nullptr;
    bool helpPlaced_ = false;    // the help window has been put beside this one
    int openDialog1FilterIndex_ = 1;
    int openDialog2FilterIndex_ = 1;
    bool compiling_ = false;
    QString addFolder_;          // where "ADD File" opens: the folder files were last added from
    bool redrawing_ = false;     // the controls are being set from the workspace
    int rowBeforePress_ = -1;    // the selection when a mouse press on the list began
    QString numItemText_ = "0";  // "Num Item:", set by the preview handler

    // The controls, by their tool names.
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* help = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* WizardButton = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QCheckBox* CB2 = nullptr;
    QCheckBox* CB3 = nullptr;
    QCheckBox* CB4 = nullptr;
    QCheckBox* CB5 = nullptr;
    QCheckBox* CB6 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
};

}  // namespace spriteloom::app
