// Frames that change on disk after they were listed: removed, cut short, replaced by a folder
// or by bytes that are no BMP. Compiling (every encoding, one thread and many) and loading a
// project that lists them end with the tool's text naming the frame; the earlier DEF, the
// project and every frame file stay as they were, and no temporary file is left.

#include <functional>
#include <random>

#include "faults/FaultFixture.h"

namespace spriteloom::faults {
namespace {

struct FrameFault {
    std::string name;
    int frame;  // which frame (1-based) the fault hits
    std::function<void(const fs::path&)> apply;
    std::string text;  // the failure's text; "" for any text (bytes that are no BMP)
    bool headBroken;   // the 54 bytes of the BMP head can no longer be read as one
};

std::vector<FrameFault> FrameFaults() {
    auto cutTo = [](std::uintmax_t size) { return [size](const fs::path& p) { fs::resize_file(p, size); }; };
    auto makeFolder = [](const fs::path& p) {
        fs::remove(p);
        fs::create_directory(p);
    };
    auto randomBytes = [](const fs::path& p) {
        std::mt19937 rng(7);
        std::vector<std::uint8_t> bytes(1500);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        bytes[0] = 'B';
        bytes[1] = 'M';
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    return {
        {"the first frame removed", 1, [](const fs::path& p) { fs::remove(p); }, "File not found", true},
        {"a later frame removed", 4, [](const fs::path& p) { fs::remove(p); }, "File not found", true},
        {"a frame cut to nothing", 2, cutTo(0), "Read beyond end of file", true},
        {"a frame cut inside its head", 3, cutTo(30), "Read beyond end of file", true},
        {"a frame cut inside its palette", 1, cutTo(600), "Read beyond end of file", false},
        {"a frame without its last byte", 5, cutTo(1078 + 32 * 32 - 1), "Read beyond end of file", false},
        {"the first frame is a folder", 1, makeFolder, "File access denied", true},
        {"a later frame is a folder", 3, makeFolder, "File access denied", true},
        {"a frame of random bytes", 2, randomBytes, "", true},
    };
}

TEST_F(FaultTest, AFrameThatChangedAfterItWasListedStopsTheCompile) {
    List("fff-ff-");
    PreviousOutputs(outDir);
    const auto intact = Files();
    for (const FrameFault& fault : FrameFaults()) {
        const fs::path frame = FramePath(fault.frame);
        fault.apply(frame);
        const auto before = Files();
        for (int type = 0; type <= 3; ++type) {
            for (int jobs : {1, 0}) {
                SCOPED_TRACE(fault.name + ", encoding type " + std::to_string(type) + ", " +
                             (jobs == 1 ? "one thread" : "all threads"));
                Encoding(type);
                prompter = {};
                const std::string text = CompileFailure(jobs);
                if (fault.text.empty())
                    EXPECT_FALSE(text.empty() || text == "(nothing written, no failure)") << text;
                else
                    EXPECT_EQ(text, fault.text);
                EXPECT_EQ(detail, frame.string()) << text;
                EXPECT_EQ(Files(), before);
                EXPECT_TRUE(prompter.calls.empty());
            }
        }
        // Put the frame back for the next fault.
        fs::remove_all(frame);
        dir.Write(fs::relative(frame, dir.path()).string(), intact.at(fs::relative(frame, dir.path()).string()));
        ASSERT_EQ(Files(), intact);
    }
    // With every frame back, the compile goes through.
    Encoding(1);
    EXPECT_EQ(CompileFailure(), "");
}

TEST_F(FaultTest, AProjectWhoseFirstFrameChangedLoadsAndNamesTheFrame) {
    List("ff-f-");
    ws.groupIds[0] = 3;
    ws.groupIds[1] = 9;
    PreviousOutputs(outDir);
    ASSERT_EQ(SaveFailure(project), "");
    const std::vector<model::FrameEntry> listed = ws.frames.entries();
    const auto intact = Files();
    for (const FrameFault& fault : FrameFaults()) {
        // The load reads the head of the first frame only (for its size); the fault goes there.
        if (!fault.headBroken) continue;
        const fs::path frame = FramePath(1);
        fault.apply(frame);
        const auto before = Files();
        SCOPED_TRACE(fault.name);

        model::Workspace loaded;
        loaded.Start(dir.path());
        testing::FakePrompter loadPrompter;
        std::string text;
        try {
            projects::LoadDefList(loaded, loadPrompter, projects::DefListChoice{project}, [] { return std::string(); });
        } catch (const ToolError& e) {
            text = e.text();
            EXPECT_EQ(e.detail(), frame.string());
        }
        if (fault.text.empty())
            EXPECT_FALSE(text.empty());
        else
            EXPECT_EQ(text, fault.text);
        EXPECT_TRUE(loadPrompter.calls.empty()) << "the project itself was read without a fault";
        EXPECT_EQ(loaded.frames.entries(), listed);
        EXPECT_EQ(loaded.groupIds, ws.groupIds);
        EXPECT_EQ(Files(), before);

        fs::remove_all(frame);
        dir.Write(fs::relative(frame, dir.path()).string(), intact.at(fs::relative(frame, dir.path()).string()));
        ASSERT_EQ(Files(), intact);
    }
}


// A device named as a frame or as the project (a hand-edited or hostile project can name any
// path): refused at once, not read until memory runs out.
TEST_F(FaultTest, ADeviceNamedAsAFrameOrProjectIsRefusedAtOnce) {
    List("ff-");
    PreviousOutputs(outDir);
    for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        if (!fs::exists(device)) continue;
        model::Workspace listed = ws;
        ws.frames.Clear();
        ws.frames.Append(listed.frames.at(0).text);
        ws.frames.Append(device);
        ws.frames.AddSeparator();
        Encoding(1);
        const auto before = Files();
        EXPECT_EQ(CompileFailure(1), "File access denied");
        EXPECT_EQ(detail, device);
        EXPECT_EQ(Files(), before);

        model::Workspace loaded;
        loaded.Start(dir.path());
        testing::FakePrompter loadPrompter;
        projects::DefListLoadResult result =
            projects::LoadDefList(loaded, loadPrompter, projects::DefListChoice{device}, [] { return std::string(); });
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.failure, "File access denied (a device; a project is read from a regular file only)");
        ASSERT_EQ(loadPrompter.calls.size(), 1u);
        EXPECT_EQ(loadPrompter.calls[0].text, "Error read from H3l file");
        EXPECT_EQ(Files(), before);
        ws = listed;
    }
}

}  // namespace
}  // namespace spriteloom::faults
