// The same faults through spriteloom-cli, as a script meets them: a non-zero exit, the reason on
// stderr (and nothing there that a terminal would take for a control sequence), and no file
// written or changed.

#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "compiler/DefContainer.h"
#include "encoders/ConverFileBMPtoPCX0.h"
#include "encoders/ConverFileBMPtoPCX1.h"
#include "faults/FaultFixture.h"

namespace spriteloom::faults {
namespace {

struct CliRun {
    int status = -1;
    std::string err;
};

std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs spriteloom-cli with `args`; stdout is dropped, stderr is kept outside the test's folder so
// that the folder holds only what the program left. `before` is shell run first (cd, ulimit).
CliRun RunCli(const std::vector<std::string>& args, const std::string& before = "") {
    testing::TempDir capture;
    std::string command = before + Quoted(SPRITELOOM_CLI_PATH);
    for (const auto& a : args) command += " " + Quoted(a);
    const fs::path err = capture / "stderr";
    command += " >/dev/null 2>" + Quoted(err.string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::ReadText(err)};
}

bool HasControlBytes(const std::string& text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

class CliFaultTest : public FaultTest {
protected:
    // A saved project of five frames in out/, an earlier Temp.def beside it.
    void SetUp() override {
        FaultTest::SetUp();
        List("fff-ff-");
        Encoding(1);
        PreviousOutputs(outDir);
        ASSERT_EQ(SaveFailure(project), "");
        earlierDef = outDir / "Temp.def";
        std::ofstream(earlierDef, std::ios::binary) << "the DEF of an earlier run";
    }
    fs::path earlierDef;
};

TEST_F(CliFaultTest, AVanishedOrDamagedFrameFailsTheRun) {
    const auto intact = Files();
    const std::pair<std::string, std::function<void()>> faults[] = {
        {"File not found", [&] { fs::remove(FramePath(4)); }},
        {"Read beyond end of file", [&] { fs::resize_file(FramePath(2), 1500); }},
        {"File access denied", [&] {
             fs::remove(FramePath(5));
             fs::create_directory(FramePath(5));
         }},
    };
    for (const auto& [text, apply] : faults) {
        SCOPED_TRACE(text);
        apply();
        const auto before = Files();
        CliRun run = RunCli({"compile", "--quiet", project.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        EXPECT_EQ(Files(), before);
        for (int i = 1; i <= frameCount; ++i) {
            fs::remove_all(FramePath(i));
            dir.Write("frames/" + FramePath(i).filename().string(), intact.at("frames/" + FramePath(i).filename().string()));
        }
    }
}

TEST_F(CliFaultTest, AProjectOfRandomBytesCompilesNothing) {
    std::mt19937 rng(11);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string text;
        const std::size_t size = 1 + rng() % 2000;
        for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(rng());
        if (round % 2) text = "\x1b]0;owned\x07\x1b[2J\r\n" + text;  // terminal control sequences
        const fs::path file = dir.WriteText("out/random.h3l", text);
        const auto before = Files();
        CliRun run = RunCli({"compile", "--quiet", file.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Error read from H3l file"), std::string::npos) << run.err;
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        EXPECT_EQ(Files(), before) << "no DEF written, the earlier Temp.def kept";
    }
}

TEST_F(CliFaultTest, AFullDiskFailsTheRunAndKeepsTheEarlierDef) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the full disk is a small tmpfs, and mounting one needs root";
    TmpfsMount disk;
    const fs::path folder = dir / "disk";
    if (!disk.Mount(folder, 128 * 1024)) GTEST_SKIP() << disk.error;
    const fs::path target = folder / "creature.def";
    std::ofstream(target, std::ios::binary) << "the DEF of an earlier run";
    FillDisk(folder, 0);
    const auto before = Files();
    CliRun run = RunCli({"compile", "--quiet", project.string(), "-o", target.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Disk full"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(target.string()), std::string::npos) << run.err;
    EXPECT_EQ(Files(), before);
}


// A terrain DEF whose frame names are `names` (each at most 13 bytes), one group.
std::vector<std::uint8_t> DefWithNames(const std::vector<std::string>& names) {
    compiler::GroupBlock group;
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        compiler::FrameName name{};
        std::copy(names[i].begin(), names[i].end(), name.begin());
        group.names.push_back(name);
        records.push_back(encoders::ConverFileBMPtoPCX0(testing::RandomImage(32, 32, static_cast<std::uint32_t>(i + 1)), {}));
        sizes.push_back(records.back().size());
    }
    compiler::DefLayout layout = compiler::LayoutDef(1, sizes);
    std::vector<std::uint8_t> out;
    compiler::AppendDefHeader(out, {0x42, 32, 32, 1, {}});
    std::vector<std::uint8_t> blocks = compiler::GroupBlockBytes({group}, layout);
    out.insert(out.end(), blocks.begin(), blocks.end());
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Frame names are the DEF's bytes: taking a DEF apart writes only into the folder asked for,
// and neither `info` nor `extract` passes a control character of a name to the terminal.
TEST(CliHostileDef, FrameNamesCannotLeaveTheFolderOrDriveTheTerminal) {
    testing::TempDir dir;
    const std::vector<std::string> names = {"../../up.pcx", "/tmp/abs.pcx", "..\\win.pcx", "a\x1b[2J.pcx",
                                            "C:evil.pcx", "..", "plain.pcx"};
    const fs::path def = dir.Write("def/hostile.def", DefWithNames(names));
    const auto before = dir.Snapshot();
    const fs::path outDir = dir / "def" / "out" / "inner";

    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", def.string()},
                                                 std::vector<std::string>{"info", "--json", def.string()},
                                                 std::vector<std::string>{"extract", def.string(), outDir.string()}}) {
        SCOPED_TRACE(args.front() + (args.size() > 2 && args[1] == "--json" ? " --json" : ""));
        CliRun run = RunCli(args);
        EXPECT_NE(run.status, -1);
        EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
    }
    // Everything new lies in the output folder; the DEF is as it was.
    for (const auto& [name, bytes] : dir.Snapshot()) {
        if (before.count(name)) {
            EXPECT_EQ(bytes, before.at(name)) << name;
            continue;
        }
        EXPECT_TRUE(name.starts_with("def/out/inner/")) << name;
    }
    EXPECT_FALSE(fs::exists("/tmp/abs.pcx") || fs::exists("/tmp/abs.bmp"));
}

// A DEF that is cut short or is random bytes: `info` and `extract` fail with a reason and write
// nothing.
TEST(CliHostileDef, ADamagedDefIsRefusedAndNothingIsWritten) {
    testing::TempDir dir;
    const std::vector<std::uint8_t> good = DefWithNames({"one.pcx", "two.pcx"});
    std::mt19937 rng(5);
    std::vector<std::uint8_t> random(3000);
    for (auto& b : random) b = static_cast<std::uint8_t>(rng());
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        {"cut inside the header", {good.begin(), good.begin() + 500}},
        {"cut inside the last record", {good.begin(), good.end() - 100}},
        {"random bytes", random},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path def = dir.Write("damaged.def", bytes);
        const auto before = dir.Snapshot();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", def.string()},
              std::vector<std::string>{"extract", def.string(), (dir / "out").string()}}) {
            CliRun run = RunCli(args);
            EXPECT_EQ(run.status, 1) << args.front();
            EXPECT_FALSE(run.err.empty()) << args.front();
            EXPECT_FALSE(HasControlBytes(run.err)) << run.err;
        }
        EXPECT_EQ(dir.Snapshot(), before);
    }
}

// A type-1 DEF of one frame of `side` x `side` pixels of index 1, which its record holds in
// runs: a small file that takes side * side bytes to decode.
std::vector<std::uint8_t> DefOfALargeFrame(int side) {
    compiler::GroupBlock group;
    compiler::FrameName name{};
    const std::string text = "largefrm.pcx";
    std::copy(text.begin(), text.end(), name.begin());
    group.names.push_back(name);
    const std::vector<std::uint8_t> record = encoders::ConverFileBMPtoPCX1(imaging::IndexedImage(side, side, 1), {});
    const compiler::DefLayout layout = compiler::LayoutDef(1, {record.size()});
    std::vector<std::uint8_t> out;
    compiler::AppendDefHeader(out, {0x42, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side), 1, {}});
    const std::vector<std::uint8_t> blocks = compiler::GroupBlockBytes({group}, layout);
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// Whatever fails inside a command, a file-system error or running out of memory as well as the
// tool's own failures, ends in exit status 1 and one line naming the file, never an abort; and
// nothing is written.
TEST(CliEveryFailure, ExitsWithStatus1AndAMessageNamingTheFile) {
    testing::TempDir dir;
    const fs::path def = dir.Write("defs/large.def", DefOfALargeFrame(8000));
    const fs::path project = dir.WriteText("defs/p.h3l", "1\r\n7\r\nx.def\r\n");
    const fs::path gone = dir / "gone";
    // The working folder is removed under the command, as when its folder is deleted in another
    // window while a script runs in it.
    const std::string inRemovedFolder = "mkdir " + Quoted(gone.string()) + " && cd " + Quoted(gone.string()) +
                                        " && rmdir " + Quoted(gone.string()) + " && ";
    // Little memory: enough to start, too little for the 64 MB the frame decodes to.
    const std::string withLittleMemory = "ulimit -v 40000 && ";
    if (RunCli({"--version"}, withLittleMemory).status != 0) GTEST_SKIP() << "the program does not start in 40 MB";

    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> args;
        std::string message;  // the whole line on stderr
    };
    const std::string noFolder = "The working folder cannot be read (No such file or directory)";
    const Case cases[] = {
        {"extract into a relative folder of a removed working folder", inRemovedFolder,
         {"extract", def.string(), "out"}, "spriteloom-cli extract: " + noFolder + ": out"},
        {"compile in a removed working folder", inRemovedFolder, {"compile", project.string()},
         "spriteloom-cli compile: " + noFolder + ": " + project.string()},
        {"info of a relative path in a removed working folder", inRemovedFolder, {"info", "large.def"},
         "spriteloom-cli info: File not found: large.def"},
        {"info out of memory", withLittleMemory, {"info", def.string()},
         "spriteloom-cli info: Out of memory: " + def.string()},
        {"extract out of memory", withLittleMemory, {"extract", def.string(), (dir / "out").string()},
         "spriteloom-cli extract: Out of memory: " + def.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = dir.Snapshot();
        CliRun run = RunCli(c.args, c.before);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(dir.Snapshot(), before);
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

}  // namespace
}  // namespace spriteloom::faults
