/*
 * Answers the picker requests with modal Qt dialogs. openFiles() and saveFile() both set up their
 * dialog through Prepare() and then read the choice back from it. A cancelled dialog comes back as
 * a default result with accepted false, or as nullopt from chooseFolder().
 */
#include "app/QtFilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace spriteloom::app {

namespace {

bool HasWildcard(const QString& name) { return name.contains('*') || name.contains('?'); }

// filterIndex counts from 1, so 2 selects filters[1]; an index outside the list leaves the
// dialog's own choice. The filters must be set before one of them can be selected.
void Prepare(QFileDialog& dialog, const QString& initialName, const QStringList& filters, int filterIndex) {
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    // A wildcard name only narrows the listing, which the file types already do.
    if (!initialName.isEmpty() && !HasWildcard(initialName)) dialog.selectFile(initialName);
}

}  // namespace

OpenFilesResult QtFilePicker::openFiles(QWidget* parent, const OpenFilesRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    Prepare(dialog, request.initialName, request.filters, request.filterIndex);
    OpenFilesResult result;
    if (dialog.exec() != QDialog::Accepted) return result;
    result.accepted = true;
    result.files = dialog.selectedFiles();
    result.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    // indexOf() gives -1 for a filter that is not in the request, which becomes 0 above; the
    // requested index then stands in.
    if (result.filterIndex < 1) result.filterIndex = request.filterIndex;
    return result;
}

SaveFileResult QtFilePicker::saveFile(QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks about overwriting by default, inside exec(), so an existing name has already been
    // confirmed when the loop sees it.
    if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    Prepare(dialog, request.initialName, request.filters, 1);
    // A refused choice runs the same dialog again, so the user stays in it with the folder at
    // hand. Only an accepted name or a cancel ends the loop.
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) continue;
        const QFileInfo file(chosen.front());
        if (!file.absoluteDir().exists()) {
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 QFileDialog::tr("The folder %1 does not exist.")
                                     .arg(QDir::toNativeSeparators(file.absolutePath())));
            continue;
        }
        // The question appears only for a name that does not exist yet; any answer but Yes goes
        // back to the dialog.
        if (request.confirmCreate && !file.exists() &&
            QMessageBox::question(&dialog, dialog.windowTitle(),
                                  QFileDialog::tr("%1 does not exist.\nCreate the file?")
                                      .arg(QDir::toNativeSeparators(file.fileName()))) != QMessageBox::Yes) {
            continue;
        }
        return {true, file.absoluteFilePath()};
    }
    return {};
}

std::optional<QString> QtFilePicker::chooseFolder(QWidget* parent, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
    // An empty path is how Qt reports a cancel.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace spriteloom::app
