#pragma once

#include "app/Pickers.h"

namespace spriteloom::app {

// The file choosers of the running program: Qt's file dialogs and its folder chooser.
class QtFilePicker : public FilePicker {
public:
    OpenFilesResult openFiles(QWidget* parent, const OpenFilesRequest& request) override;
    SaveFileResult saveFile(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title) override;
};

}  // namespace spriteloom::app
