// File names every system holds: what Windows refuses and what it becomes.

#include <gtest/gtest.h>

#include "cli/InfoExtractCli.h"
#include "compiler/ExtractPlan.h"
#include "compiler/PortableNames.h"
#include "support/RecordBytes.h"
#include "support/BmpBuilder.h"

namespace spriteloom::compiler {
namespace {

TEST(PortableNames, WhatWindowsCannotHoldIsMadeSafe) {
    struct Case {
        const char* name;
        const char* portable;
    };
    const Case cases[] = {
        // Device names, in any case, with any ending, with spaces before the ending.
        {"CON", "CON_"},
        {"con.bmp", "con_.bmp"},
        {"Nul.tar.gz", "Nul_.tar.gz"},
        {"aux.", "aux_"},
        {"PRN .bmp", "PRN_ .bmp"},
        {"COM1.bmp", "COM1_.bmp"},
        {"lpt9", "lpt9_"},
        // Forbidden characters, control characters, trailing dots and spaces.
        {"a:b.bmp", "a_b.bmp"},
        {"x?.bmp", "x_.bmp"},
        {"<>:\"/\\|?*", "_________"},
        {"tab\there\x1f.bmp", "tab_here_.bmp"},
        {"dot.", "dot_"},
        {"two .. ", "two____"},
        {"", "_"},
        // Names Windows holds stay as they are: near misses of device names, UTF-8, DEL.
        {"CONSOLE.bmp", "CONSOLE.bmp"},
        {"COM0.bmp", "COM0.bmp"},
        {"COM10", "COM10"},
        {"xCON.bmp", "xCON.bmp"},
        {"con_.bmp", "con_.bmp"},
        {".hidden", ".hidden"},
        {"Кракен Kreatur ä.bmp", "Кракен Kreatur ä.bmp"},
        {"del\x7f.bmp", "del\x7f.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string portable = PortableFileName(c.name);
        EXPECT_EQ(portable, c.portable);
        EXPECT_TRUE(IsPortableFileName(portable));
        EXPECT_EQ(IsPortableFileName(c.name), portable == c.name);
        EXPECT_EQ(PortableFileName(portable), portable);  // safe names stay as they are
    }
}

TEST(PortableNames, PathsKeepTheirFolders) {
    EXPECT_EQ(PortablePath("2/CON.bmp"), "2/CON_.bmp");
    EXPECT_EQ(PortablePath("knight/a:b.png"), "knight/a_b.png");
    EXPECT_EQ(PortablePath("aux/nul"), "aux_/nul_");
    EXPECT_EQ(PortablePath("walk10.bmp"), "walk10.bmp");
}

// A DEF in memory whose frames are named `names`, one group.
DefReader DefNamed(const std::vector<std::string>& names, std::vector<std::uint8_t>& bytes) {
    testing::RecordGroup group{0, {}};
    std::uint32_t seed = 1;
    for (const std::string& n : names)
        group.frames.push_back({n, encoders::ConverFileBMPtoPCX0(testing::RandomImage(32, 32, seed++), {})});
    bytes = testing::DefOfRecords({group}, 32, 32, 0x42);
    return DefReader(std::span<const std::uint8_t>(bytes), "test.def");
}

TEST(PortableNames, ExtractWritesNoNameWindowsCannotHold) {
    std::vector<std::uint8_t> bytes;
    const DefReader def = DefNamed({"CON", "a:b", "x?", "dot.", "nul.bmp.pcx", "walk.bmp.pcx"}, bytes);
    for (ExtractForm form : {ExtractForm{}, ExtractForm{ExtractPictures::Png, ExtractProject::AnimationJson}}) {
        const bool json = form.project == ExtractProject::AnimationJson;
        SCOPED_TRACE(json ? "animation JSON" : "DefList");
        // The DEF's own name too: the project and the pictures' folder.
        const ExtractPlan plan = PlanExtract(def, "/defs/CON.def", "/nowhere/out", form);
        const std::string folder = json ? "CON_/" : "";
        const std::string e = json ? ".png" : ".bmp";
        std::vector<std::string> files;
        for (const ExtractPicture& p : plan.pictures) files.push_back(p.relative);
        // Names no file gives back take the pictures' ending; the others are the files that give
        // them (a ".bmp" name holds a PNG picture as well).
        EXPECT_EQ(files, (std::vector<std::string>{folder + "CON_" + e, folder + "a_b" + e, folder + "x_" + e,
                                                   folder + "dot" + e, folder + "nul_.bmp", folder + "walk.bmp" + e}));
        EXPECT_EQ(plan.project.relative, json ? "CON_.json" : "CON_.H3L");
        // Every frame whose file does not give its name back, and whether Windows was why.
        struct Renamed {
            std::size_t frame;
            std::string name;
            bool portable;
            bool operator==(const Renamed&) const = default;
        };
        std::vector<Renamed> renamed;
        for (const ExtractPlan::RenamedFrame& r : plan.renamed) {
            renamed.push_back({r.frame, r.name, r.portable});
            EXPECT_EQ(r.nameOffset, def.def().groups[0].blockOffset + 16 + 13 * r.frame);
        }
        std::vector<Renamed> expected = {{0, "CON", true},          {1, "a:b", true},
                                         {2, "x?", true},           {3, "dot.", false},
                                         {4, "nul.bmp.pcx", true}};
        EXPECT_EQ(renamed, expected);
    }
}

}  // namespace
}  // namespace spriteloom::compiler
