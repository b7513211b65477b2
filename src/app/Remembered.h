#pragma once

#include <QString>
#include <QStringList>

namespace spriteloom::app {

// What the window remembers from one run to the next (QSettings of the application): the
// folder each file dialog was last in, and the projects last loaded or saved.
namespace remembered {

inline constexpr const char* AddFilesFolder = "folders/addFiles";
inline constexpr const char* ProjectFolder = "folders/projects";
inline constexpr const char* DefFolder = "folders/def";

// The folder last stored under `key` when it still exists; empty otherwise.
QString Folder(const char* key);
void SetFolder(const char* key, const QString& folder);

// Most recent first, at most model::RecentProjectsKept.
QStringList RecentProjects();
void AddRecentProject(const QString& file);

}  // namespace remembered
}  // namespace spriteloom::app
