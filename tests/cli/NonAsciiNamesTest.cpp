// Names beyond ASCII, a Cyrillic and a German one, in every place a path comes from: the
// project's lines, the command line's arguments, the folders the command writes into. On Linux
// they are bytes from end to end; on Windows the arguments come as UTF-16 and the project's
// lines as UTF-8 (or in the ANSI code page), and the files must still be found and named right.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/PathText.h"
#include "model/Workspace.h"
#include "projects/DefList.h"
#include "support/BmpBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::RunCli;
using testing::TempDir;

const std::string kRussian = "\xD0\x9A\xD1\x80\xD0\xB0\xD0\xBA\xD0\xB5\xD0\xBD";  // Кракен
const std::string kGerman = "Kreatur \xC3\xA4";                                  // Kreatur ä

// A project of two groups whose frames lie in `folder` and are named after `name`, saved as
// `project` (relative to the test folder); the lines hold the frames' paths as UTF-8 text.
void SaveProject(const TempDir& dir, const std::string& folder, const std::string& name, const std::string& project) {
    model::Workspace workspace;
    workspace.Start(dir.path());
    for (int i = 0; i < 3; ++i) {
        const std::string file = folder + "/" + name + " " + std::to_string(i) + ".bmp";
        dir.Write(file, testing::BmpBytes(testing::CreatureLikeImage(16, 12, i + 1)));
        workspace.frames.Append(PathText(dir / file));
        if (i == 1) workspace.frames.AddSeparator();
    }
    workspace.settings.SetItemIndex(model::Combo::MonsterType, model::MonsterTypeCustom);
    workspace.groupIds[1] = 1;  // "Custom" ids of their own: 0 and 1
    ASSERT_TRUE(projects::SaveDefList(workspace, dir / project));
}

TEST(NonAsciiNames, CompileInfoAndExtractFindAndNameEveryFile) {
    TempDir dir;
    SaveProject(dir, kRussian, kGerman, kRussian + "/" + kGerman + ".h3l");
    std::filesystem::create_directories(dir / ("Ausgabe " + kGerman));
    const std::string def = "Ausgabe " + kGerman + "/" + kRussian + ".def";

    testing::ProgramRun run = RunCli({"compile", kRussian + "/" + kGerman + ".h3l", "-o", def}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / def));
    EXPECT_NE(run.out.find(kRussian + ".def"), std::string::npos) << "the summary names the file as typed: " << run.out;

    run = RunCli({"info", def, "--json"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The frames move into another folder: --bmp-folder finds them there by their names.
    std::filesystem::rename(dir / kRussian, dir / (kRussian + " 2"));
    run = RunCli({"compile", kRussian + " 2/" + kGerman + ".h3l", "-o", "again.def", "--bmp-folder", kRussian + " 2"},
                 dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::ReadBytes(dir / "again.def"), testing::ReadBytes(dir / def));

    run = RunCli({"extract", def, kGerman + " extrahiert"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / (kGerman + " extrahiert/" + kRussian + ".H3L"))) << run.out;
}

TEST(NonAsciiNames, AMissingFrameIsNamedAsTheProjectNamesIt) {
    TempDir dir;
    SaveProject(dir, kRussian, kGerman, "p.h3l");
    std::filesystem::remove(dir / (kRussian + "/" + kGerman + " 2.bmp"));
    const testing::ProgramRun run = RunCli({"compile", "p.h3l"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("File not found: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kRussian + "/" + kGerman + " 2.bmp"), std::string::npos) << run.err;
}

#ifdef _WIN32
// Projects written by Windows programs hold their lines in the ANSI code page: a line that is
// no UTF-8 is read in it.
TEST(NonAsciiNames, AProjectLineInTheAnsiCodePageIsReadInIt) {
    TempDir dir;
    SaveProject(dir, "frames", kGerman, "utf8.h3l");
    std::string text = testing::ReadText(dir / "utf8.h3l");
    const std::wstring wide = PathFromText(kGerman).native();
    BOOL lossy = FALSE;
    char ansi[64] = {};
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), ansi,
                                        sizeof ansi, nullptr, &lossy);
    if (n <= 0 || lossy) GTEST_SKIP() << "the ANSI code page (" << ::GetACP() << ") has no a-umlaut";
    for (std::size_t at; (at = text.find(kGerman)) != std::string::npos;) text.replace(at, kGerman.size(), ansi, n);
    dir.WriteText("ansi.h3l", text);

    const testing::ProgramRun run = RunCli({"compile", "ansi.h3l", "-o", "ansi.def"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const testing::ProgramRun utf8 = RunCli({"compile", "utf8.h3l", "-o", "utf8.def"}, dir.path());
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
    EXPECT_EQ(testing::ReadBytes(dir / "ansi.def"), testing::ReadBytes(dir / "utf8.def"));
}
#endif

}  // namespace
}  // namespace spriteloom
