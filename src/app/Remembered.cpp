/*
 * Keeps small pieces of state between runs in QSettings. Each function opens a short-lived default
 * QSettings, which finds its store through the application-wide names, so NameTheStore has to run
 * before any other call here. Lists are stored newest first and cut to a fixed length.
 */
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
    // Any key already present stops the copy, so old values cannot overwrite newer ones on later
    // starts.
    if (!store.allKeys().isEmpty()) return;
    // Qt's name for an application that names no organisation.
    const QSettings earlier("Unknown Organization", ApplicationName);
    for (const QString& key : earlier.allKeys()) store.setValue(key, earlier.value(key));
}

QVariant Value(const char* key, const QVariant& absent) { return QSettings().value(key, absent); }

void SetValue(const char* key, const QVariant& value) { QSettings().setValue(key, value); }

namespace {
constexpr const char* kDefsWritten = "defs/written";
constexpr qsizetype kDefsKept = 200;
}  // namespace

std::optional<QString> DefWriter(const QString& def) {
    for (const QString& entry : QSettings().value(kDefsWritten).toStringList()) {
        const qsizetype tab = entry.indexOf('\t');
        // An entry is the DEF, a tab and the project. With nothing after the tab the result is an
        // empty string, which differs from nullopt: the DEF is known but had no project file.
        if (tab >= 0 && entry.left(tab) == def) return entry.mid(tab + 1);
    }
    return std::nullopt;
}

void SetDefWriter(const QString& def, const QString& project) {
    QStringList written = QSettings().value(kDefsWritten).toStringList();
    // Dropping the old entry first keeps one per DEF and moves a rewritten DEF to the front, so
    // the cut below loses those written longest ago.
    written.removeIf([&def](const QString& entry) { return entry.section('\t', 0, 0) == def; });
    written.prepend(def + '\t' + project);
    if (written.size() > kDefsKept) written.resize(kDefsKept);
    QSettings().setValue(kDefsWritten, written);
}

QString Folder(const char* key) {
    const QString folder = QSettings().value(key).toString();
    // The folder may have been deleted or unmounted since it was stored, so it is checked at each
    // read.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SetFolder(const char* key, const QString& folder) {
    // An empty folder leaves the remembered one in place.
    if (!folder.isEmpty()) QSettings().setValue(key, folder);
}

QStringList RecentProjects() {
    QStringList recent = QSettings().value(kRecentProjects).toStringList();
    // The cut is made on reading too, in case the store holds a longer list.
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
