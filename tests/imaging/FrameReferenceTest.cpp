/*
 * Checks the two directions between a container file with a frame number and the path that stands
 * for that frame. FrameReferencePath builds a file name below the container, and
 * ParseFrameReference takes such a path apart, accepting just the spelling the builder would give.
 * StoredFrameFile turns an accepted path into its container and gives a refused one back as it
 * came. The files are written first because a container that is gone, or is a folder, is refused.
 */
#include "imaging/FrameReference.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace spriteloom::imaging {
namespace {

TEST(FrameReference, NamesEachFrameOnceWithItsNumberInTheFirstEightCharacters) {
    testing::TempDir dir;
    dir.WriteText("walk.aseprite", "x");
    dir.WriteText("knight2.ase", "x");
    dir.WriteText("Sheet.JSON", "{}");
    dir.WriteText("notes.txt", "x");
    std::filesystem::create_directories(dir / "folder.ase");
    // The number has at least two digits and the stem gives way to it: 1234 leaves "wal" of "walk"
    // so that all fits in eight characters, and 99999999 still keeps one letter of the stem.
    const std::pair<std::uint32_t, const char*> names[] = {
        {1, "walk_01.png"}, {12, "walk_12.png"}, {123, "walk_123.png"}, {1234, "wal_1234.png"}, {99999999, "w_99999999.png"}};
    for (const auto& [number, name] : names) EXPECT_EQ(FrameReferencePath(dir / "walk.aseprite", number).filename(), name);
    EXPECT_EQ(FrameReferencePath(dir / "knight2.ase", 3).filename(), "knigh_03.png");
    // A stem is never cut inside a UTF-8 sequence: "ÿ" is two bytes.
    EXPECT_EQ(FrameReferencePath(dir / "abcdÿ.aseprite", 1).filename().string(), "abcd_01.png");

    // A number of 0 marks a path that must not parse. The containers hold just "x" or "{}", so a
    // path is recognised without valid frames behind it.
    const std::pair<std::filesystem::path, std::uint32_t> cases[] = {
        {dir / "walk.aseprite" / "walk_03.png", 3},
        {dir / "walk.aseprite" / "walk_123.png", 123},
        {dir / "knight2.ase" / "knigh_03.png", 3},
        {dir / "Sheet.JSON" / "Sheet_01.png", 1},
        {dir / "walk.aseprite" / "walk_3.png", 0},     // written with two digits
        {dir / "walk.aseprite" / "walk_003.png", 0},
        {dir / "walk.aseprite" / "walk_00.png", 0},    // no frame 0
        {dir / "walk.aseprite" / "walk_01.PNG", 0},
        {dir / "walk.aseprite" / "run_01.png", 0},     // another stem
        {dir / "walk.aseprite" / "walk01.png", 0},
        {dir / "walk.aseprite" / "walk_1x.png", 0},
        {dir / "walk.aseprite" / "walk_01.bmp", 0},
        {dir / "notes.txt" / "notes_01.png", 0},       // no container by its ending
        {dir / "gone.aseprite" / "gone_01.png", 0},    // no such file
        {dir / "folder.ase" / "folde_01.png", 0},      // a folder, whose frames are files
        {dir / "walk.aseprite" / "w_99999999999.png", 0},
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
