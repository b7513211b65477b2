// Outputs that cannot be written: a folder without write access, a full disk, a target that is a
// folder. Each time the run ends with the tool's I/O text naming the file, and the earlier DEF
// and project, the frames and the folder are exactly as they were: no temporary file stays.

#include "faults/FaultFixture.h"

namespace spriteloom::faults {
namespace {

TEST_F(FaultTest, AnOutputFolderThatCannotBeWrittenKeepsTheEarlierFiles) {
    List("fff-ff-");
    Encoding(1);
    if (RunningAsRoot()) {
        // Root writes through any permission bits, so the folder is a tmpfs made read-only.
        if (!mount.Mount(outDir, 1 << 20)) GTEST_SKIP() << mount.error;
        PreviousOutputs(outDir);
        if (!mount.RemountReadOnly()) GTEST_SKIP() << mount.error;
    } else {
        PreviousOutputs(outDir);
        fs::permissions(outDir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    }
    const auto before = Files();

    EXPECT_EQ(CompileFailure(), "File access denied");
    EXPECT_EQ(detail, def.string());
    EXPECT_EQ(SaveFailure(project), "File access denied");
    EXPECT_EQ(detail, project.string());
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(FaultTest, AFullDiskKeepsTheEarlierFiles) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the full disk is a small tmpfs, and mounting one needs root";
    // Bytes left free: none at all, or room for the start of the file but not the rest.
    for (std::size_t leave : {std::size_t{0}, std::size_t{4096}}) {
        SCOPED_TRACE(std::to_string(leave) + " bytes free");
        ws.frames.Clear();
        frameCount = 0;
        List("ffffff-ffffff-");
        // A project longer than the room left: many entries with a long path.
        const std::string longPath = FramePath(1).string();
        for (int i = 0; i < 120; ++i) ws.frames.Append(longPath);
        ws.frames.AddSeparator();
        Encoding(1);

        TmpfsMount disk;
        const fs::path folder = dir / ("disk" + std::to_string(leave));
        if (!disk.Mount(folder, 256 * 1024)) GTEST_SKIP() << disk.error;
        PreviousOutputs(folder);
        FillDisk(folder, leave);
        const auto before = Files();

        EXPECT_EQ(CompileFailure(), "Disk full");
        EXPECT_EQ(detail, def.string());
        EXPECT_EQ(SaveFailure(project), "Disk full");
        EXPECT_EQ(detail, project.string());
        EXPECT_EQ(Files(), before);

        // With the room back, the same run and save go through.
        fs::remove(folder / "filler");
        EXPECT_EQ(CompileFailure(), "");
        EXPECT_EQ(SaveFailure(project), "");
        EXPECT_NE(Files()[fs::relative(def, dir.path()).string()], before.at(fs::relative(def, dir.path()).string()));
    }
}

TEST_F(FaultTest, AnOutputThatIsAFolderIsRefused) {
    List("ff-");
    Encoding(1);
    PreviousOutputs(outDir);
    const fs::path defFolder = outDir / "sprites.def";
    const fs::path projectFolder = outDir / "sprites.h3l";
    fs::create_directory(defFolder);
    fs::create_directory(projectFolder);
    dir.WriteText("out/sprites.def/inside.txt", "kept");
    ws.settings.defFile.text = defFolder.string();
    const auto before = Files();

    EXPECT_EQ(CompileFailure(), "File access denied");
    EXPECT_EQ(detail, defFolder.string());
    EXPECT_EQ(SaveFailure(projectFolder), "File access denied");
    EXPECT_EQ(detail, projectFolder.string());
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(fs::is_directory(defFolder) && fs::is_directory(projectFolder));
}

}  // namespace
}  // namespace spriteloom::faults
