// --deps over frame names that make and ninja read in their own ways: each name either reaches
// both tools as the file it is (a second build does nothing, a build after the frame is deleted
// rebuilds the DEF instead of stopping), or the compile refuses it, naming the frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunCli;
using testing::RunShell;
using testing::ShellQuoted;
using testing::TempDir;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

// A folder input `folder` holding walk1.bmp and `frame`, all an hour old; the build writes
// out.def from it with its rule in out.def.d.
class DepsNames : public ::testing::Test {
protected:
    void Frames(const std::string& folder, const std::string& frame) {
        input = folder;
        hostile = fs::path(folder) / frame;
        dir.Write(folder + "/walk1.bmp", testing::BmpBytes(testing::CreatureLikeImage(12, 10, 1)));
        dir.Write(hostile.string(), testing::BmpBytes(testing::CreatureLikeImage(12, 10, 2)));
        const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) fs::last_write_time(e.path(), hourAgo);
    }

    std::string Compile() const {
        return testing::CliCommandLine({"compile", input, "-o", "out.def", "--deps", "--quiet"});
    }

    void WriteMakefile() const {
        std::string recipe = Compile();
        // make expands $ in a recipe.
        for (std::size_t at = 0; (at = recipe.find('$', at)) != std::string::npos; at += 2) recipe.insert(at, "$");
        dir.WriteText("Makefile", "out.def:\n\t" + recipe + "\n\n-include out.def.d\n");
    }

    void WriteNinjaFile() const {
        std::string command = Compile();
        for (std::size_t at = 0; (at = command.find('$', at)) != std::string::npos; at += 2) command.insert(at, "$");
        dir.WriteText("build.ninja", "rule def\n  command = " + command +
                                         "\n  depfile = $out.d\n  deps = gcc\n\nbuild out.def: def\n");
    }

    // Runs the tool three times: the first build, one that must do nothing, and one after the
    // frame is deleted, which must rebuild the DEF.
    void BuildTwiceThenDelete(const std::string& tool, const std::string& nothingDone) {
        SCOPED_TRACE(tool + " over " + hostile.string());
        const ProgramRun first = RunShell(tool, dir.path());
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        ASSERT_TRUE(fs::exists(dir / "out.def"));
        const auto built = fs::last_write_time(dir / "out.def");

        const ProgramRun second = RunShell(tool, dir.path());
        EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
        EXPECT_TRUE(Contains(second.out + second.err, nothingDone)) << second.out << second.err;
        EXPECT_EQ(fs::last_write_time(dir / "out.def"), built);

        fs::remove(dir.path() / hostile);
        const ProgramRun third = RunShell(tool, dir.path());
        EXPECT_EQ(third.exitCode, 0) << third.out << third.err;
        EXPECT_TRUE(Contains(third.out, "compile")) << third.out << third.err;
        EXPECT_NE(fs::last_write_time(dir / "out.def"), built);
        const ProgramRun fourth = RunShell(tool, dir.path());
        EXPECT_TRUE(Contains(fourth.out + fourth.err, nothingDone)) << fourth.out << fourth.err;
    }

    TempDir dir;
    std::string input;
    fs::path hostile;
};

struct Place {
    const char* folder;
    const char* frame;
};

// Names both tools read once escaped.
const Place kWritten[] = {
    {"art", "a b.bmp"},     {"art", "a#b.bmp"},    {"art", "a$b.bmp"},         {"art", "a:b.bmp"},
    {"art", "a$$(x).bmp"},  {"art", "~walk.bmp"},  {"my art", "w[1]{2}(3).bmp"}, {"art", "@+,!-~.bmp"},
    {"art", "back\\slash.bmp"}, {"art", "odd\\ b.bmp"}, {"art", "caf\xC3\xA9.bmp"},
};

TEST_F(DepsNames, MakeReadsEveryEscapedName) {
    if (!Have("make")) GTEST_SKIP() << "make is not installed";
    for (const Place& p : kWritten) {
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Frames(p.folder, p.frame);
        WriteMakefile();
        BuildTwiceThenDelete("make", "'out.def' is up to date");
    }
}

TEST_F(DepsNames, NinjaReadsEveryEscapedName) {
    if (!Have("ninja")) GTEST_SKIP() << "ninja is not installed";
    for (const Place& p : kWritten) {
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Frames(p.folder, p.frame);
        WriteNinjaFile();
        BuildTwiceThenDelete("ninja", "no work to do");
    }
}

TEST_F(DepsNames, NamesNeitherCouldReadAreRefusedNamingTheFrame) {
    const Place refused[] = {
        {"art", "a;b.bmp"},  {"art", "a|b.bmp"},  {"art", "50%.bmp"},     {"art", "a=b.bmp"},
        {"art", "a\tb.bmp"}, {"art", "a*b.bmp"},  {"art", "knight's.bmp"}, {"art", "r&d.bmp"},
        {"art", "a\x01.bmp"}, {"a;b", "walk.bmp"}, {"~art", "walk.bmp"},
    };
    for (const Place& p : refused) {
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Frames(p.folder, p.frame);
        const ProgramRun run = RunCli({"compile", input, "-o", "out.def", "--deps"}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << p.frame;
        EXPECT_TRUE(Contains(run.err, "A make rule cannot name a file whose name holds")) << run.err;
        // The frame is named as the rule would name it (a control character escaped).
        std::string named = std::string(p.frame) == "walk.bmp" ? p.folder : hostile.generic_string();
        if (named.find_first_of("\t\x01") != std::string::npos) named = p.frame[1] == '\t' ? "art/a\\x09b.bmp" : "art/a\\x01.bmp";
        EXPECT_TRUE(Contains(run.err, named)) << run.err;
        EXPECT_FALSE(fs::exists(dir / "out.def.d")) << p.frame;
    }
}

}  // namespace
}  // namespace spriteloom
