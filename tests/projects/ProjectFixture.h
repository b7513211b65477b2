#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::projects::testing_support {

// A workspace as the window has it after start, with a folder to put projects and frames in.
class ProjectTest : public ::testing::Test {
protected:
    ProjectTest() { workspace.Start(dir.path()); }

    // A frame file in the folder (so a load can read the first frame's size); returns its path.
    std::string Frame(const std::string& name, int width = 12, int height = 7) {
        return dir.Write(name, testing::BmpBytes(testing::MakeImage(width, height, 9))).string();
    }

    // Writes `lines` (each ended by `eol`) as a project and loads it.
    DefListLoadResult LoadLines(const std::vector<std::string>& lines, DefListVariant variant = DefListVariant::Current,
                                const std::string& bmpFolder = {}, const std::string& eol = "\r\n") {
        std::string text;
        for (const auto& l : lines) text += l + eol;
        return LoadText(text, variant, bmpFolder);
    }

    DefListLoadResult LoadText(const std::string& text, DefListVariant variant = DefListVariant::Current,
                               const std::string& bmpFolder = {}) {
        auto file = dir.WriteText("project.h3l", text);
        return Load(file, variant, bmpFolder);
    }

    DefListLoadResult Load(const std::filesystem::path& file, DefListVariant variant = DefListVariant::Current,
                           const std::string& bmpFolder = {}) {
        folderAsked = 0;
        return LoadDefList(workspace, prompter, DefListChoice{file, variant}, [this, bmpFolder] {
            ++folderAsked;
            return bmpFolder;
        });
    }

    // The entries' texts, separators shown as "|".
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& e : workspace.frames.entries()) out.push_back(e.IsSeparator() ? "|" : e.text);
        return out;
    }

    bool ReportedLoadError() const {
        return prompter.calls.size() == 1 && prompter.calls[0].text == "Error read from H3l file" &&
               prompter.calls[0].caption == "Error";
    }

    testing::TempDir dir;
    model::Workspace workspace;
    testing::FakePrompter prompter;
    int folderAsked = 0;
};

// The 15 header lines of a project saved with the start-up settings.
inline std::vector<std::string> StartHeader() {
    return {"0", "2", "Temp.def", "FALSE", "FALSE", "FALSE", "0", "0", "", "-1",
            "FALSE", "FALSE", "FALSE", "Auto", "Auto"};
}

inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace spriteloom::projects::testing_support
