// What a run of spriteloom-cli compile guards before it writes anything: no DEF replaces a file
// of the run (through links and hard links), the make rule and the DEF are written together or
// not at all, and very large frames are worked on within the memory budget.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/AsepriteWriter.h"
#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define SPRITELOOM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SPRITELOOM_SANITIZED 1
#endif

namespace spriteloom {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunCli;
using testing::TempDir;

// Whether a scratch file of an atomic write was left anywhere under `folder`.
bool LeavesScratchFiles(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".part")) return true;
    return false;
}

// Two inputs: the folder walk/ (three frames) and the project b/b.h3l (b/f1.bmp, b/f2.bmp).
class RunGuards : public ::testing::Test {
protected:
    RunGuards() {
        for (int i = 1; i <= 3; ++i)
            dir.Write("walk/walk" + std::to_string(i) + ".bmp", testing::BmpBytes(testing::MakeImage(8, 6, i)));
        model::Workspace ws;
        ws.Start(dir / "b");
        ws.frames.Append(dir.Write("b/f1.bmp", testing::BmpBytes(testing::MakeImage(8, 6, 7))).string());
        ws.frames.Append(dir.Write("b/f2.bmp", testing::BmpBytes(testing::MakeImage(8, 6, 8))).string());
        ws.frames.AddSeparator();
        projects::SaveDefList(ws, dir / "b/b.h3l");
        fs::create_directory(dir / "out");
    }
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "links need a privilege on Windows, and no file name there holds a line break";
#endif
    }
    TempDir dir;
};

TEST_F(RunGuards, NoDefReplacesAFileOfAnotherInputThroughAnyLink) {
    struct Case {
        std::string name;
        std::string target;  // what out/walk.def stands for
        bool hardLink;
        std::string text;    // in the refusal
    };
    const Case cases[] = {
        {"a link to a frame of the other input", "b/f2.bmp", false, "would replace frame 2 (" + (dir / "b/f2.bmp").string() + ") of b/b.h3l"},
        {"a hard link to it", "b/f2.bmp", true, "would replace frame 2 (" + (dir / "b/f2.bmp").string() + ") of b/b.h3l"},
        {"a link to the other input", "b/b.h3l", false, "would replace the project"},
        {"a link to its own frame", "walk/walk1.bmp", false, "would replace frame 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        if (c.hardLink)
            fs::create_hard_link(dir / c.target, dir / "out/walk.def");
        else
            fs::create_symlink(dir / c.target, dir / "out/walk.def");
        const auto before = dir.Snapshot();
        const ProgramRun run = RunCli({"compile", "walk", "b/b.h3l", "--out-dir", "out"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
        EXPECT_NE(run.err.find((dir / "out/walk.def").string()), std::string::npos) << "names the DEF: " << run.err;
        auto after = dir.Snapshot();
        after.erase("out/b.def");  // the other input's DEF is its own
        EXPECT_EQ(after, before) << "nothing of the run's files changed";
        EXPECT_FALSE(LeavesScratchFiles(dir.path()));
    }
}

// A frame inside another file: a frame of an .aseprite file, or one cut from a sprite sheet, is
// read from that file and from the sheet's picture; no DEF replaces any of them, whether the
// file is the input or a project lists its frames.
TEST_F(RunGuards, NoDefReplacesTheFileItsFramesAreInsideThroughAnyLink) {
    testing::AseDocument art;
    art.palette.assign(2, {0, 0, 0, 255});
    art.palette[1] = {200, 40, 40, 255};
    art.layers = {{"body"}};
    art.frames = {{testing::AseCel{.width = 4, .height = 4, .pixels = std::vector<std::uint8_t>(16, 1)}}};
    // Written again for each case: a case that fails must not spoil the next.
    const auto writeArt = [&] {
        dir.Write("art/kn.aseprite", testing::AsepriteBytes(art));
        dir.Write("art/sheet.bmp", testing::BmpBytes(testing::MakeImage(8, 6, 3)));
        dir.WriteText("art/sheet.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 6}}],
            "meta": {"image": "sheet.bmp"}})");
    };
    model::Workspace ws;
    fs::create_directory(dir / "p");
    ws.Start(dir / "p");
    ws.frames.Append((dir / "art/kn.aseprite/kn_01.png").string());
    ws.frames.Append((dir / "art/sheet.json/sheet_01.png").string());
    ws.frames.AddSeparator();
    projects::SaveDefList(ws, dir / "p/p.h3l");
    struct Case {
        std::string name;
        std::string input;
        std::string target;  // what out/x.def (or its make rule, out/x.def.d) stands for
        bool hardLink;
        bool rule = false;   // the link is the make rule's, and the run makes one
    };
    const Case cases[] = {
        {"the .aseprite input", "art/kn.aseprite", "art/kn.aseprite", false},
        {"the sheet's picture, the sheet the input", "art/sheet.json", "art/sheet.bmp", false},
        {"a hard link to it", "art/sheet.json", "art/sheet.bmp", true},
        {"the .aseprite file of a project's frame", "p/p.h3l", "art/kn.aseprite", false},
        {"the sheet of a project's frame", "p/p.h3l", "art/sheet.json", false},
        {"the picture of that sheet", "p/p.h3l", "art/sheet.bmp", true},
        {"the make rule as a link to the .aseprite input", "art/kn.aseprite", "art/kn.aseprite", false, true},
        {"the make rule as a link to the project", "p/p.h3l", "p/p.h3l", false, true},
        {"the make rule as a hard link to a sheet's picture", "p/p.h3l", "art/sheet.bmp", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeArt();
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const fs::path link = dir / (c.rule ? "out/x.def.d" : "out/x.def");
        if (c.hardLink)
            fs::create_hard_link(dir / c.target, link);
        else
            fs::create_symlink(dir / c.target, link);
        const auto before = dir.Snapshot();
        std::vector<std::string> args{"compile", c.input, "-o", "out/x.def"};
        if (c.rule) args.push_back("--deps");
        const ProgramRun run = RunCli(args, dir.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.rule ? "The make rule beside the DEF would replace" : "The DEF file would replace"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(link.string()), std::string::npos) << "names the file: " << run.err;
        EXPECT_EQ(dir.Snapshot(), before) << "nothing of the run's files changed";
        EXPECT_FALSE(LeavesScratchFiles(dir.path()));
    }
}

TEST_F(RunGuards, TheMakeRuleIsMadeFirstAndCommittedWithTheDef) {
    // A good run first: the DEF and its rule.
    ProgramRun run = RunCli({"compile", "walk", "--deps", "-o", "out/walk.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(testing::ReadText(dir / "out/walk.def.d").find("walk/walk3.bmp"), std::string::npos);

    struct Case {
        std::string name;
        std::function<void()> setUp;
        std::string text;  // in the refusal
        std::string named;  // the file the message names
    };
    const Case cases[] = {
        {"a frame name holding a line break",
         [&] { dir.Write("walk/walk4\nx.bmp", testing::BmpBytes(testing::MakeImage(8, 6, 4))); },
         "A make rule cannot name a file whose name holds a line break", "walk4\nx.bmp"},
        {"the rule's name a folder",
         [&] {
             dir.Write("walk/walk4.bmp", testing::BmpBytes(testing::MakeImage(8, 6, 4)));
             fs::rename(dir / "out/walk.def.d", dir / "kept.d");
             fs::create_directory(dir / "out/walk.def.d");
         },
         "", "out/walk.def.d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        const auto before = dir.Snapshot();
        run = RunCli({"compile", "walk", "--deps", "--json", "-o", "out/walk.def"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.out.find("\"ok\" : false"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.named.substr(0, 5)), std::string::npos) << run.err;
        EXPECT_EQ(dir.Snapshot(), before) << "the old DEF and the old rule stay";
        EXPECT_FALSE(LeavesScratchFiles(dir.path()));
        fs::remove_all(dir / "walk/walk4\nx.bmp");
    }
}

// A PNG of 1-bit grey pixels, all black, its deflate stream of stored blocks: a frame that is
// small on disk for its size and large once read (four bytes a pixel, as every true-colour one).
std::vector<std::uint8_t> BlackGreyPng(std::uint32_t width, std::uint32_t height) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        const std::size_t from = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = from; i < png.size(); ++i) crc = table[(crc ^ png[i]) & 0xFF] ^ (crc >> 8);
        be32(png, crc ^ 0xFFFFFFFFu);
    };
    std::vector<std::uint8_t> head;
    be32(head, width);
    be32(head, height);
    head.insert(head.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, no interlace
    chunk("IHDR", head);
    // Every row a filter byte and zeros; the adler-32 of zeros alone is 1 + (sum of the count).
    const std::uint64_t raw = std::uint64_t{height} * (1 + (width + 7) / 8);
    std::vector<std::uint8_t> z = {0x78, 0x01};
    for (std::uint64_t left = raw; left > 0;) {
        const auto n = static_cast<std::uint16_t>(std::min<std::uint64_t>(left, 65535));
        left -= n;
        z.insert(z.end(), {static_cast<std::uint8_t>(left == 0 ? 1 : 0), static_cast<std::uint8_t>(n),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                           static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), n, 0);
    }
    const std::uint32_t a = 1, b = static_cast<std::uint32_t>(raw % 65521);
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// Six frames of 8192 x 8192 (64 Mi pixels, 256 MiB each as read) on six threads: within a cap on
// the address space that the frames on every thread at once would pass.
TEST(CompileMemory, VeryLargeFramesStayWithinTheBudgetWhateverTheThreads) {
#if defined(_WIN32)
    GTEST_SKIP() << "prlimit caps a Linux process";
#elif defined(SPRITELOOM_SANITIZED)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any cap";
#else
    if (testing::RunShell("command -v prlimit").exitCode != 0) GTEST_SKIP() << "prlimit (util-linux) is not there";
    TempDir dir;
    dir.Write("big.png", BlackGreyPng(8192, 8192));
    std::string frames;
    for (int i = 0; i < 6; ++i) frames += std::string(i ? ", " : "") + "\"big.png\"";
    dir.WriteText("anim.json", "{\"sequences\": [{\"group\": 0, \"frames\": [" + frames + "]}]}");
    const ProgramRun run = testing::RunShell(
        "prlimit --as=2147483648 " + testing::CliCommandLine({"compile", "anim.json", "--jobs", "6", "-o", "big.def"}),
        dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "big.def"));
    EXPECT_FALSE(LeavesScratchFiles(dir.path()));
#endif
}

}  // namespace
}  // namespace spriteloom
