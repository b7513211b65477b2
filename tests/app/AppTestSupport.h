#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "app/Pickers.h"

namespace spriteloom::testing {

// The application object of the window tests (created once, on first use). What the windows
// remember between runs (QSettings) goes to a scratch folder of this test program's own, so that
// no test sees another's folders or recent projects, nor the user's.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    static QTemporaryDir settings;
    static const bool isolated = [] {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        return true;
    }();
    (void)isolated;
    return *qApp;
}

// A path in Qt's spelling: Qt writes '/' on Windows too, where std::filesystem writes '\'. Both
// name the same file; where a window's path may come from either, tests compare in this one
// (on Linux it changes nothing).
inline std::string QtPath(const std::string& path) {
    return QDir::fromNativeSeparators(QString::fromStdString(path)).toStdString();
}
inline std::vector<std::string> QtPaths(std::vector<std::string> paths) {
    for (std::string& p : paths) p = QtPath(p);
    return paths;
}

// Answers the file and folder choosers from scripts and records every request. An empty script
// answers Cancel.
class ScriptedFilePicker : public app::FilePicker {
public:
    app::OpenFilesResult openFiles(QWidget*, const app::OpenFilesRequest& request) override {
        openRequests.push_back(request);
        return Next(openAnswers, app::OpenFilesResult{});
    }
    app::SaveFileResult saveFile(QWidget*, const app::SaveFileRequest& request) override {
        saveRequests.push_back(request);
        return Next(saveAnswers, app::SaveFileResult{});
    }
    std::optional<QString> chooseFolder(QWidget*, const QString& title) override {
        folderTitles.push_back(title);
        const QString answer = Next(folderAnswers, QString());
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }

    void Open(const std::vector<std::string>& files, int filterIndex = 1) {
        app::OpenFilesResult answer{true, {}, filterIndex};
        for (const auto& file : files) answer.files << QString::fromStdString(file);
        openAnswers.push_back(answer);
    }
    void CancelOpen() { openAnswers.push_back({}); }
    void Save(const std::string& file) { saveAnswers.push_back({true, QString::fromStdString(file)}); }
    void CancelSave() { saveAnswers.push_back({}); }
    void Folder(const std::string& folder) { folderAnswers.push_back(QString::fromStdString(folder)); }
    void CancelFolder() { folderAnswers.push_back(QString()); }

    std::deque<app::OpenFilesResult> openAnswers;
    std::deque<app::SaveFileResult> saveAnswers;
    std::deque<QString> folderAnswers;  // an empty answer cancels
    std::vector<app::OpenFilesRequest> openRequests;
    std::vector<app::SaveFileRequest> saveRequests;
    std::vector<QString> folderTitles;

private:
    template <typename T>
    static T Next(std::deque<T>& script, T none) {
        if (script.empty()) return none;
        T answer = script.front();
        script.pop_front();
        return answer;
    }
};

// Where the pictures of the windows go: beside the test program, for a person to look at.
inline QString WindowPicturePath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath("windows");
    return dir.filePath("windows/" + name + ".png");
}

// Shows `window` and saves what it looks like as WindowPicturePath(name).
inline void SaveWindowPicture(QWidget& window, const QString& name) {
    window.show();
    QApplication::processEvents();
    const QString path = WindowPicturePath(name);
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
}

}  // namespace spriteloom::testing
