// The benchmark projects of bench/make-projects, loaded as the command line loads them and
// compiled on one thread and on eight.
#include <gtest/gtest.h>

#include <cstdlib>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "projects/DefList.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

TEST(BenchmarkProjects, OneThreadAndEightWriteTheSameBytes) {
#ifdef _WIN32
    // The macro returns from the test, so nothing below runs there.
    GTEST_SKIP() << "the projects are drawn by a Python script";
#endif
    testing::TempDir dir;
    // The single quotes keep a path with spaces in one piece for the shell.
    const std::string command = "python3 '" + std::string(SPRITELOOM_SOURCE_DIR) + "/bench/make-projects' '" +
                                dir.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    struct Project {
        std::string name;
        std::uint32_t encodingType;
        std::size_t groups, frames;
    };
    // The numbers are encoding type, groups and frames: 22 groups with 264 frames, 25 with 300 and
    // 10 with 500. They must match what the script draws.
    for (const Project& project : {Project{"creature", 1, 22, 264}, Project{"objects", 3, 25, 300},
                                   Project{"terrain", 0, 10, 500}}) {
        SCOPED_TRACE(project.name);
        model::Workspace ws;
        ws.Start(dir.path());
        testing::FakePrompter prompter;
        auto loaded = projects::LoadDefList(
            ws, prompter, projects::DefListChoice{dir / project.name / (project.name + ".h3l")}, [] { return ""; });
        ASSERT_TRUE(loaded.complete) << loaded.failure;

        std::vector<std::vector<std::uint8_t>> files;
        for (int jobs : {1, 8}) {
            // Each thread count gets its own output, such as creature-1.def and creature-8.def, so
            // neither run replaces the other's file.
            ws.settings.defFile.text = project.name + "-" + std::to_string(jobs) + ".def";
            CompileResult result = CompileDef(ws, prompter, {.jobs = jobs});
            ASSERT_TRUE(result.written);
            files.push_back(testing::ReadBytes(result.path));
        }
        // Compared inside EXPECT_TRUE so that a mismatch prints one line and not the bytes of two
        // whole files.
        EXPECT_TRUE(files[0] == files[1]) << "jobs 1 and jobs 8 differ";
        EXPECT_TRUE(prompter.calls.empty());

        // Reading one of the two files back is enough, since they were just compared; ReadDef then
        // confirms the groups, the frames and the encoding of each frame.
        DefFile def = ReadDef(files[0], project.name);
        ASSERT_EQ(def.groups.size(), project.groups);
        std::size_t frames = 0;
        for (const auto& g : def.groups) {
            frames += g.frames.size();
            for (const auto& f : g.frames) EXPECT_EQ(f.head.encodingType, project.encodingType);
        }
        EXPECT_EQ(frames, project.frames);
    }
}

}  // namespace
}  // namespace spriteloom::compiler
