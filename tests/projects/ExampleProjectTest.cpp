#include <gtest/gtest.h>

#include "projects/DefList.h"
#include "projects/ProjectFixture.h"

namespace spriteloom::projects {
namespace {

using testing_support::ProjectTest;

// The bundled example loads in full, with relative frame paths taken from its folder, and is
// exactly what the saver writes for it.
TEST_F(ProjectTest, TheBundledExampleIsAProjectAsTheSaverWritesIt) {
    auto example = std::filesystem::path(SPRITELOOM_SOURCE_DIR) / "examples" / "creature" / "creature.h3l";
    auto result = Load(example);
    ASSERT_TRUE(result.complete) << result.failure << " at line " << result.failedLine;
    EXPECT_EQ(workspace.workingFolder, example.parent_path());
    EXPECT_EQ(workspace.frames.size(), 12);
    EXPECT_EQ(workspace.separatorCountText, "3");
    EXPECT_EQ(workspace.groupIds[0], 0);
    EXPECT_EQ(workspace.groupIds[1], 2);
    EXPECT_EQ(workspace.groupIds[2], 5);
    EXPECT_EQ(workspace.frames.at(0).text, "frames/moving_1.bmp");

    auto saved = SaveDefList(workspace, dir / "again.h3l");
    ASSERT_TRUE(saved);
    EXPECT_EQ(testing::ReadBytes(*saved), testing::ReadBytes(example));
}

}  // namespace
}  // namespace spriteloom::projects
