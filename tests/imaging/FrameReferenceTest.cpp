#include "imaging/FrameReference.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

TEST(FrameReference, IsTheFilesStemNumberAndPngUnderAnExistingFile) {
    testing::TempDir dir;
    dir.WriteText("walk2.aseprite", "x");
    dir.WriteText("Sheet.JSON", "{}");
    dir.WriteText("notes.txt", "x");
    std::filesystem::create_directories(dir / "folder.ase");
    EXPECT_EQ(FrameReferencePath(dir / "walk2.aseprite", 3), dir / "walk2.aseprite" / "walk203.png");
    EXPECT_EQ(FrameReferencePath(dir / "walk2.aseprite", 123), dir / "walk2.aseprite" / "walk2123.png");
    const std::pair<std::filesystem::path, std::uint32_t> cases[] = {
        {dir / "walk2.aseprite" / "walk203.png", 3},   // the stem's own digit is not the number's
        {dir / "walk2.aseprite" / "walk2123.PNG", 123},
        {dir / "Sheet.JSON" / "Sheet01.png", 1},
        {dir / "walk2.aseprite" / "walk200.png", 0},   // no frame 0
        {dir / "walk2.aseprite" / "walk2.png", 0},     // no number
        {dir / "walk2.aseprite" / "run01.png", 0},     // another stem
        {dir / "walk2.aseprite" / "walk2x1.png", 0},
        {dir / "walk2.aseprite" / "walk201.bmp", 0},
        {dir / "notes.txt" / "notes01.png", 0},        // no container by its ending
        {dir / "gone.aseprite" / "gone01.png", 0},     // no such file
        {dir / "folder.ase" / "folder01.png", 0},      // a folder, whose frames are files
        {dir / "walk2.aseprite" / "walk299999999999.png", 0},
    };
    for (const auto& [path, number] : cases) {
        SCOPED_TRACE(path.string());
        const std::optional<FrameReference> reference = ParseFrameReference(path);
        EXPECT_EQ(reference.has_value(), number != 0);
        if (reference) {
            EXPECT_EQ(reference->number, number);
            EXPECT_EQ(reference->container, path.parent_path());
            EXPECT_EQ(StoredFrameFile(path), path.parent_path());
        } else {
            EXPECT_EQ(StoredFrameFile(path), path);
        }
    }
}

}  // namespace
}  // namespace spriteloom::imaging
