// The atomic writer's sync: every commit puts the bytes on the disk before the name points at
// them, and a sync that fails is a failure, the target left as it was. The sync is seen and made
// to fail through file_io::syncFile.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "model/FileIo.h"
#include "model/FileIoSystem.h"
#include "model/ToolError.h"
#include "support/TempDir.h"

namespace spriteloom {
namespace {

using testing::TempDir;

// What the stand-in sync answers, and what the target held when it ran.
struct SyncStandIn {
    static inline int answer = 0;
    static inline int calls = 0;
    static inline std::filesystem::path target;
    static inline std::string targetWhenSynced;

    static int Sync(int) noexcept {
        ++calls;
        targetWhenSynced = testing::ReadText(target);
        return answer;
    }
};

class FileSyncTest : public ::testing::Test {
protected:
    FileSyncTest() {
        target = dir.WriteText("out.def", "old");
        SyncStandIn::answer = 0;
        SyncStandIn::calls = 0;
        SyncStandIn::target = target;
        SyncStandIn::targetWhenSynced.clear();
        real = file_io::syncFile.exchange(SyncStandIn::Sync);
    }
    ~FileSyncTest() override { file_io::syncFile = real; }

    TempDir dir;
    std::filesystem::path target;
    file_io::SyncFunction real = nullptr;
};

TEST_F(FileSyncTest, EveryCommitSyncsTheBytesBeforeTheNamePointsAtThem) {
    AtomicFileWriter writer(target);
    writer.Write(std::string("new bytes"));
    writer.Commit();
    EXPECT_EQ(SyncStandIn::calls, 1);
    EXPECT_EQ(SyncStandIn::targetWhenSynced, "old") << "synced before the rename";
    EXPECT_EQ(testing::ReadText(target), "new bytes");

    WriteFileAtomically(target, std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(SyncStandIn::calls, 2);
    EXPECT_EQ(testing::ReadText(target), "x");
}

TEST_F(FileSyncTest, ASyncThatFailsIsAFailureAndTheTargetStaysAsItWas) {
    struct Case {
        int error;
        std::string text;
    };
    const Case cases[] = {{ENOSPC, "Disk full"}, {EIO, "I/O error " + std::to_string(EIO)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SyncStandIn::answer = c.error;
        SyncStandIn::calls = 0;
        AtomicFileWriter writer(target);
        writer.Write(std::string("new bytes"));
        try {
            writer.Commit();
            ADD_FAILURE() << "committed";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.detail(), target.string());
        }
        EXPECT_EQ(SyncStandIn::calls, 1);
        EXPECT_EQ(testing::ReadText(target), "old");
        EXPECT_EQ(dir.Snapshot().size(), 1u) << "no temporary file left";
    }
}

}  // namespace
}  // namespace spriteloom
