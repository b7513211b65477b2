#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace spriteloom::app {

// The seam in front of the file and folder choosers, so that window tests can answer them.
// Filters are in the chooser's own form, "Label (*.ext *.EXT)"; list every case of an extension
// that a file on a case-sensitive file system may carry.
struct OpenFilesRequest {
    QString title;
    QString initialName;   // "*.BMP": a name with wildcards only narrows what is listed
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
    bool confirmCreate = false;    // ask before a name that does not exist yet is accepted
    bool confirmOverwrite = true;  // ask before an existing file is named
};

struct SaveFileResult {
    bool accepted = false;
    QString file;          // the full path as chosen; no extension is added
};

// The file types of the frame dialogs ("ADD File" and the wizard's "Add BMP file"), each
// matching both cases of its extension: 1 "BMP Files" (PNG frames listed beside the BMP ones),
// 2 "BMP mark as PCX", 3 "All Types".
inline QStringList BmpFileFilters() {
    return {"BMP Files (*.BMP *.bmp *.PNG *.png)", "BMP mark as PCX (*.PCX *.pcx)", "All Types (*)"};
}

// The file types of "Load DefList": 1 the current variant, 2 the old one, 3 the game engine's
// animation JSON, 4 layered animation files, 5 a sprite sheet's JSON, 6 every file it opens. A
// file ending in ".json" is read as an animation or a sheet by its keys, whichever type is in
// effect; every type but 2 reads a project as the current variant.
inline QStringList DefListFileFilters() {
    return {"DefList Files. (*.h3l *.H3L *.H3l)",
            "DefList Files type 2 (*.h3l *.H3L *.H3l)",
            "Animation JSON (*.json *.JSON)",
            "Aseprite files (*.aseprite *.ase *.ASEPRITE *.ASE)",
            "Sprite sheet JSON (*.json *.JSON)",
            "Projects, animations and sheets (*.h3l *.H3L *.H3l *.json *.JSON *.aseprite *.ase *.ASEPRITE *.ASE)"};
}

class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual OpenFilesResult openFiles(QWidget* parent, const OpenFilesRequest& request) = 0;
    virtual SaveFileResult saveFile(QWidget* parent, const SaveFileRequest& request) = 0;
    // The folder browser; nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title) = 0;
};

}  // namespace spriteloom::app
