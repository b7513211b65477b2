#pragma once

// Shared by the fault tests: a workspace with real frames on disk, a previous DEF and project
// beside the output, and the means to break the disk under them (a read-only or full tmpfs when
// the tests run as root).

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "imaging/BmpFile.h"
#include "model/Settings.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::faults {

namespace fs = std::filesystem;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// A tmpfs mounted on a folder for the life of the object. Mounting needs root (and a system
// that lets root mount); `error` says why it did not happen.
class TmpfsMount {
public:
    TmpfsMount() = default;
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    ~TmpfsMount() { Unmount(); }

    bool Mount(const fs::path& at, std::size_t bytes) {
        if (!RunningAsRoot()) {
            error = "mounting a tmpfs needs root";
            return false;
        }
        fs::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            error = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return false;
        }
        at_ = at;
        return true;
    }

    bool RemountReadOnly() {
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            error = std::string("cannot remount the tmpfs read-only: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    void Unmount() {
        if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
        at_.clear();
    }

    std::string error;

private:
    fs::path at_;
};

// Fills the file system that holds `folder` with one file, "filler", leaving `leave` bytes free
// (rounded to whole pages by the file system).
inline void FillDisk(const fs::path& folder, std::size_t leave) {
    const fs::path filler = folder / "filler";
    {
        std::ofstream out(filler, std::ios::binary | std::ios::trunc);
        const std::vector<char> chunk(4096, 'x');
        while (out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
        }
    }
    const auto size = fs::file_size(filler);
    fs::resize_file(filler, size > leave ? size - leave : 0);
}

// A workspace whose frames lie in frames/ and whose output goes to out/, where a DEF and a
// project from an earlier run already stand.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        framesDir = dir / "frames";
        outDir = dir / "out";
        fs::create_directories(framesDir);
        fs::create_directories(outDir);
        ws.Start(outDir);
    }

    // `pattern`: 'f' a frame, '-' a separator. Frames are 32 x 32, which every encoding takes.
    void List(const std::string& pattern) {
        for (char c : pattern) {
            if (c == '-') {
                ws.frames.AddSeparator();
                continue;
            }
            ++frameCount;
            const std::string name = "frame" + std::to_string(frameCount) + ".bmp";
            auto path = dir.Write("frames/" + name, imaging::EncodeBmp(testing::CreatureLikeImage(
                                                                           32, 32, static_cast<std::uint32_t>(frameCount))));
            ws.frames.Append(path.string());
        }
    }
    fs::path FramePath(int number) const { return framesDir / ("frame" + std::to_string(number) + ".bmp"); }

    // The encoding type of the run (0 to 3), picked as the user picks it.
    void Encoding(int type) {
        ws.settings.UserPick(model::Combo::Encoding, model::TypeItemOf(type));
        if (ws.settings.defType.itemIndex < 0) ws.settings.SetItemIndex(model::Combo::DefType, 0);
    }

    // Points the run at out/creature.def and puts an earlier DEF and project there.
    void PreviousOutputs(const fs::path& folder) {
        def = folder / "creature.def";
        project = folder / "creature.h3l";
        std::ofstream(def, std::ios::binary) << "the DEF of an earlier run";
        std::ofstream(project, std::ios::binary) << "0\r\n2\r\nthe project of an earlier save\r\n";
        ws.settings.defFile.text = def.string();
    }

    // Runs the compile and returns its failure ("" when it wrote the DEF).
    std::string CompileFailure(int jobs = 0) {
        detail.clear();
        try {
            compiler::CompileResult result = compiler::CompileDef(ws, prompter, {.jobs = jobs});
            return result.written ? "" : "(nothing written, no failure)";
        } catch (const ToolError& e) {
            detail = e.detail();
            return e.text();
        }
    }

    std::string SaveFailure(const fs::path& chosen) {
        detail.clear();
        try {
            projects::SaveDefList(ws, chosen);
            return "";
        } catch (const ToolError& e) {
            detail = e.detail();
            return e.text();
        }
    }

    // Every file under the test's folder with its bytes: the frames, the earlier DEF and
    // project, and any temporary file a failed write might leave.
    std::map<std::string, std::vector<std::uint8_t>> Files() const { return dir.Snapshot(); }

    testing::TempDir dir;
    TmpfsMount mount;  // after `dir`, so that it is unmounted before the folder goes
    fs::path framesDir, outDir, def, project;
    model::Workspace ws;
    testing::FakePrompter prompter;
    int frameCount = 0;
    std::string detail;
};

}  // namespace spriteloom::faults
