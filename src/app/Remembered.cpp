#include "app/Remembered.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "model/RecentFiles.h"

namespace spriteloom::app::remembered {

namespace {
constexpr const char* kRecentProjects = "recentProjects";
}  // namespace

void NameTheStore() {
    QCoreApplication::setOrganizationName(OrganisationName);
    QCoreApplication::setApplicationName(ApplicationName);
    QSettings store;
    if (!store.allKeys().isEmpty()) return;
    // Qt's name for an application that names no organisation.
    const QSettings earlier("Unknown Organization", ApplicationName);
    for (const QString& key : earlier.allKeys()) store.setValue(key, earlier.value(key));
}

QVariant Value(const char* key, const QVariant& absent) { return QSettings().value(key, absent); }

void SetValue(const char* key, const QVariant& value) { QSettings().setValue(key, value); }

QString Folder(const char* key) {
    const QString folder = QSettings().value(key).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SetFolder(const char* key, const QString& folder) {
    if (!folder.isEmpty()) QSettings().setValue(key, folder);
}

QStringList RecentProjects() {
    QStringList recent = QSettings().value(kRecentProjects).toStringList();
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
    QSettings().setValue(kRecentProjects, stored);
}

}  // namespace spriteloom::app::remembered
