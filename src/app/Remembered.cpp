/*
 * Keeps the folders of the file dialogs and the list of recent projects in QSettings, which is
 * opened anew for each read and write.
 */
#include "app/Remembered.h"

#include <QFileInfo>
#include <QSettings>

#include "model/RecentFiles.h"

namespace spriteloom::app::remembered {

namespace {
constexpr const char* kRecentProjects = "recentProjects";
}  // namespace

QString Folder(const char* key) {
    const QString folder = QSettings().value(key).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SetFolder(const char* key, const QString& folder) {
    // An empty folder leaves the stored one in place.
    if (!folder.isEmpty()) QSettings().setValue(key, folder);
}

QStringList RecentProjects() {
    QStringList recent = QSettings().value(kRecentProjects).toStringList();
    // A longer list, stored by other means, is cut at its end, where the oldest projects are.
    if (recent.size() > static_cast<qsizetype>(model::RecentProjectsKept))
        recent.resize(static_cast<qsizetype>(model::RecentProjectsKept));
    return recent;
}

void AddRecentProject(const QString& file) {
    std::vector<std::string> recent;
    for (const QString& known : RecentProjects()) recent.push_back(known.toStdString());
    QStringList stored;
    for (const std::string& known : model::RememberFile(std::move(recent), file.toStdString()))
        stored << QString::fromStdString(known);
    // The whole list is written back, so the entry order that RememberFile returns is what the
    // next read gives.
    QSettings().setValue(kRecentProjects, stored);
}

}  // namespace spriteloom::app::remembered
