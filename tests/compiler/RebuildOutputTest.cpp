// The DEF that the printed rebuild command of an extract writes: never the DEF taken apart,
// whatever name the output folder is given.
#include <gtest/gtest.h>

#include <system_error>

#include "compiler/ExtractAseprite.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

using testing::TempDir;

TEST(RebuildOutput, NeverNamesTheDefTakenApart) {
    TempDir dir;
    dir.WriteText("art/walk.def", "the DEF");
    dir.WriteText("copy/walk.def", "another DEF of that name");
    std::error_code ec;
    std::filesystem::create_directories(dir / "out", ec);
    const bool links = [&] {
        std::filesystem::create_directory_symlink(dir / "art", dir / "linked", ec);
        return !ec;
    }();
    struct Case {
        const char* what;
        std::filesystem::path def, outDir, expected;
    };
    const std::vector<Case> cases = {
        {"another folder", dir / "art/walk.def", dir / "out", dir / "out/walk.def"},
        {"another folder with a file of that name", dir / "art/walk.def", dir / "copy", dir / "copy/walk.def"},
        {"the DEF's own folder", dir / "art/walk.def", dir / "art", dir / "art/walk-rebuilt.def"},
        {"the DEF named the long way round", dir / "out/../art/./walk.def", dir / "art",
         dir / "art/walk-rebuilt.def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RebuildOutput(c.def, c.outDir), c.expected);
    }
    if (links) {
        SCOPED_TRACE("the DEF's folder through a link");
        EXPECT_EQ(RebuildOutput(dir / "art/walk.def", dir / "linked"), dir / "linked/walk-rebuilt.def");
    }
    // A name that is the DEF again, through a hard link, is passed over too.
    std::filesystem::create_hard_link(dir / "art/walk.def", dir / "art/walk-rebuilt.def", ec);
    if (!ec) {
        SCOPED_TRACE("a hard link to the DEF under the first other name");
        EXPECT_EQ(RebuildOutput(dir / "art/walk.def", dir / "art"), dir / "art/walk-rebuilt-2.def");
    }
}

}  // namespace
}  // namespace spriteloom::compiler
