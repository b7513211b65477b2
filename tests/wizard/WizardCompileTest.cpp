#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"
#include "wizard/CreatureWizard.h"

namespace spriteloom::wizard {
namespace {

// A creature: a filled ellipse of index 9 whose lower half narrows towards the feet, so the
// generated shadow shows beside them, and a patch in the bottom-right corner that the fixed size
// cuts in part. `shift` moves the ellipse sideways from frame to frame.
imaging::IndexedImage Creature(int width, int height, int shift) {
    imaging::IndexedImage image = testing::MakeImage(width, height, 0);
    const double cx = width / 2.0 + shift, cy = height / 2.0, rx = width / 5.0, ry = height / 3.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) image.at(x, y) = 9;
        }
    }
    for (int y = height - 8; y < height; ++y) {
        for (int x = width - 10; x < width; ++x) image.at(x, y) = 9;
    }
    return image;
}

bool Holds(const imaging::IndexedImage& image, std::uint8_t index) {
    return std::find(image.pixels.begin(), image.pixels.end(), index) != image.pixels.end();
}

TEST(WizardCompile, AWizardMadeCreatureListCompilesWithTheStepsAsGroupIds) {
    testing::TempDir dir;
    model::Workspace workspace;
    workspace.Start(dir.path());
    workspace.groupIds.fill(33);
    testing::FakePrompter prompter;

    // Frames a little larger than the wizard's fixed size of 450 x 400, on steps 0, 1, 2 and 5.
    const std::vector<std::pair<int, int>> framesOfStep = {{0, 2}, {1, 1}, {2, 2}, {5, 3}};
    std::map<int, std::vector<std::string>> files;
    for (const auto& [step, count] : framesOfStep) {
        for (int i = 0; i < count; ++i) {
            std::string name = "frames/s" + std::to_string(step) + "f" + std::to_string(i) + ".bmp";
            files[step].push_back(dir.Write(name, testing::BmpBytes(Creature(456, 404, 3 * i))).string());
        }
    }
    const auto framesBefore = dir.Snapshot();

    CreatureWizard wizard(workspace, prompter);
    wizard.Opening();
    for (int step = 0; step < StepCount; ++step) {
        if (files.count(step)) wizard.AddFiles(files[step]);
        wizard.Next();
    }
    ASSERT_TRUE(wizard.finished());

    // A relative DEF name lands in the working folder, which the wizard moved to the frames.
    workspace.settings.defFile.text = "creature.def";
    compiler::CompileResult result = compiler::CompileDef(workspace, prompter);
    ASSERT_TRUE(result.written);
    const auto defPath = dir.path() / "frames" / "creature.def";
    EXPECT_EQ(result.path, defPath);

    compiler::DefReader reader(defPath);
    const compiler::DefFile& def = reader.def();
    EXPECT_EQ(def.defType, 0x42u);
    EXPECT_EQ(def.width, 450u);
    EXPECT_EQ(def.height, 400u);
    ASSERT_EQ(def.groups.size(), framesOfStep.size());
    for (std::size_t g = 0; g < def.groups.size(); ++g) {
        const int step = framesOfStep[g].first;
        SCOPED_TRACE("step " + std::to_string(step));
        const compiler::DefGroup& group = def.groups[g];
        EXPECT_EQ(group.id, static_cast<std::uint32_t>(step));
        ASSERT_EQ(group.frames.size(), files[step].size());
        EXPECT_EQ(group.frames[0].name, "s" + std::to_string(step) + "f0.bmp.pcx");
        for (const compiler::DefFrame& frame : group.frames) {
            EXPECT_EQ(frame.head.encodingType, 1u);
            // The canvas is the first frame's own size; the stored area lies within the crop.
            const encoders::FrameRecordHead& head = frame.head;
            EXPECT_EQ(head.fullWidth, 456u);
            EXPECT_EQ(head.fullHeight, 404u);
            EXPECT_EQ(head.leftMargin + static_cast<std::int64_t>(head.width), 450);
            EXPECT_EQ(head.topMargin + static_cast<std::int64_t>(head.height), 400);
            // Every frame casts a shadow; the marked frames of steps 1 and 2 get the light border.
            const imaging::IndexedImage stored = reader.Decode(frame).stored;
            EXPECT_TRUE(Holds(stored, 4));
            EXPECT_EQ(Holds(stored, 5), step == 1 || step == 2);
        }
    }

    // The frames are untouched and nothing else was left behind.
    auto after = dir.Snapshot();
    after.erase("frames/creature.def");
    EXPECT_EQ(after, framesBefore);
}

}  // namespace
}  // namespace spriteloom::wizard
