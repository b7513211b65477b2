#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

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

// The window's own settings, kept here and not in a project.
inline constexpr const char* AlphaThreshold = "frames/alphaThreshold";
inline constexpr const char* Canvas = "frames/canvas";
inline constexpr const char* Thumbnails = "list/thumbnails";
inline constexpr const char* MainWindowSize = "window/size";
inline constexpr const char* ViewerZoom = "viewer/zoom";
inline constexpr const char* ViewerBackground = "viewer/background";  // 0 checkerboard, 1 colour, 2 picture
inline constexpr const char* ViewerBackgroundColour = "viewer/backgroundColour";
inline constexpr const char* ViewerBackgroundPicture = "viewer/backgroundPicture";

// The organisation and the application the settings are stored under.
inline constexpr const char* OrganisationName = "Spriteloom";
inline constexpr const char* ApplicationName = "Spriteloom";

// Names the application's store (OrganisationName, ApplicationName). A store still empty takes
// once what an earlier version kept under Qt's "Unknown Organization", so that its recent
// projects and folders are not lost.
void NameTheStore();

QVariant Value(const char* key, const QVariant& absent = {});
void SetValue(const char* key, const QVariant& value);

// The project each DEF was last written from ("" for work that had no project file), for the
// DEFs this window wrote: the last 200. Empty for a DEF it never wrote.
std::optional<QString> DefWriter(const QString& def);
void SetDefWriter(const QString& def, const QString& project);

// Most recent first, at most model::RecentProjectsKept.
QStringList RecentProjects();
void AddRecentProject(const QString& file);

}  // namespace remembered
}  // namespace spriteloom::app
