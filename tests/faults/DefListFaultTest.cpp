// Project files of random bytes: loading one never fails other than with the loader's own
// message (or the I/O text of the first frame it names), changes no file, and leaves the DEF
// name at "Temp.def".

#include <random>

#include "faults/FaultFixture.h"

namespace spriteloom::faults {
namespace {

// Random bytes of three kinds: any byte; printable text in CR LF lines with "+" and digits; a
// valid header followed by random lines.
std::string RandomProject(std::uint32_t seed) {
    std::mt19937 rng(seed);
    const std::size_t size = rng() % 3000;
    std::string text;
    switch (seed % 3) {
        case 0:
            for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(rng());
            break;
        case 1: {
            const std::string alphabet = "abc.bmpBMP/\\:  +0123456789-\r\n";
            for (std::size_t i = 0; i < size; ++i) text += alphabet[rng() % alphabet.size()];
            break;
        }
        default:
            text = "0\r\n2\r\nTemp.def\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n\r\n-1\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\n0\r\n";
            for (std::size_t i = 0; i < size; ++i) text += (rng() % 20 == 0) ? '\n' : static_cast<char>(rng());
            break;
    }
    return text;
}

TEST_F(FaultTest, AProjectOfRandomBytesIsReportedAndChangesNoFile) {
    PreviousOutputs(outDir);
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        for (auto variant : {projects::DefListVariant::Current, projects::DefListVariant::Old}) {
            SCOPED_TRACE("seed " + std::to_string(seed) +
                         (variant == projects::DefListVariant::Old ? ", old variant" : ""));
            const fs::path file = dir.WriteText("out/random.h3l", RandomProject(seed));
            const auto before = Files();
            model::Workspace loaded;
            loaded.Start(dir.path());
            testing::FakePrompter loadPrompter;
            projects::DefListLoadResult result;
            try {
                result = projects::LoadDefList(loaded, loadPrompter, projects::DefListChoice{file, variant},
                                               [] { return std::string(); });
                EXPECT_EQ(result.complete, loadPrompter.calls.empty());
            } catch (const ToolError& e) {
                // Only the first frame's size is read after the project: the random path names
                // no BMP.
                EXPECT_FALSE(e.text().empty());
                EXPECT_FALSE(e.detail().empty());
            }
            for (const auto& call : loadPrompter.calls)
                EXPECT_EQ(call, (testing::FakePrompter::Call{"message", "Error read from H3l file", "Error",
                                                             file.string()}));
            EXPECT_LE(loadPrompter.calls.size(), 1u);
            EXPECT_EQ(loaded.settings.defFile.text, "Temp.def");
            EXPECT_EQ(Files(), before);
        }
    }
}

}  // namespace
}  // namespace spriteloom::faults
