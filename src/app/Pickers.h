#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace spriteloom::app {

// The seam in front of the file and folder choosers, so that window tests can answer them.
struct OpenFilesRequest {
    QString title;
    QString initialName;   // "*.BMP"
    QStringList filters;   // "BMP Files (*.BMP *.bmp)", ...
    int filterIndex = 1;   // 1-based, the file type in effect when the dialog opens
    bool multiple = false;
    QString folder;        // where the dialog starts
};

struct OpenFilesResult {
    bool accepted = false;
    QStringList files;     // full paths, in the dialog's order
    int filterIndex = 1;   // 1-based, the file type in effect when the user confirmed
};

struct SaveFileRequest {
    QString title;
    QString initialName;
    QStringList filters;
    QString folder;
};

struct SaveFileResult {
    bool accepted = false;
    QString file;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual OpenFilesResult openFiles(QWidget* parent, const OpenFilesRequest& request) = 0;
    virtual SaveFileResult saveFile(QWidget* parent, const SaveFileRequest& request) = 0;
    // The folder browser; nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title) = 0;
};

}  // namespace spriteloom::app
