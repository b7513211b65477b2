// Compiles with the tool's own encoders, then reads every frame back from the DEF file.
#include <gtest/gtest.h>

#include "compiler/CompileDef.h"
#include "compiler/DefReader.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

struct Case {
    int typeItem;
    int encodingType;
    std::vector<imaging::IndexedImage> frames;
};

std::vector<Case> Cases() {
    using testing::CreatureLikeImage;
    using testing::RandomImage;
    return {
        {3, 0, {RandomImage(32, 32, 1), RandomImage(32, 32, 2), RandomImage(32, 32, 3, 8)}},
        {0, 1, {CreatureLikeImage(90, 70, 1), RandomImage(90, 70, 2), CreatureLikeImage(90, 70, 3),
                RandomImage(90, 70, 4, 12)}},
        {1, 2, {CreatureLikeImage(64, 40, 1), RandomImage(64, 40, 2, 9), CreatureLikeImage(64, 40, 3)}},
        {2, 3, {CreatureLikeImage(96, 64, 1), RandomImage(96, 64, 2, 9), CreatureLikeImage(96, 64, 3), RandomImage(96, 64, 4)}},
    };
}

TEST(CompileRoundTrip, EveryFrameDecodesToItsSourceInEachEncoding) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE("encoding type " + std::to_string(c.encodingType));
        testing::TempDir dir;
        model::Workspace ws;
        ws.FormCreate(dir.path());
        ws.settings.UserPick(model::Combo::ComboBox2, c.typeItem);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            ws.frames.Append(dir.Write("f" + std::to_string(i) + ".bmp", imaging::EncodeBmp(c.frames[i])).string());
            if (i == 1) ws.frames.AddSeparator();
        }
        for (bool offsets : {false, true}) {
            ws.settings.SetChecked(model::Check::CB5, offsets);
            ws.settings.SetChecked(model::Check::CB6, offsets);
            if (offsets) {
                ws.settings.Edit5.text = "-175";
                ws.settings.Edit6.text = "3";
            }
            testing::FakePrompter prompter;
            CompileResult result = CompileDef(ws, prompter);
            DefFile def = ReadDefFile(result.path);
            EXPECT_EQ(def.fileSize, result.bytes);
            std::vector<DefFrame> frames;
            for (const auto& g : def.groups) frames.insert(frames.end(), g.frames.begin(), g.frames.end());
            ASSERT_EQ(frames.size(), c.frames.size());
            std::uint64_t end = def.groupBlocksEnd;
            for (std::size_t q = 0; q < frames.size(); ++q) {
                SCOPED_TRACE("frame " + std::to_string(q + 1) + (offsets ? " with offsets" : ""));
                EXPECT_EQ(frames[q].offset, end) << "records lie back to back in list order";
                end = frames[q].offset + frames[q].recordSize;
                encoders::DecodedFrame decoded = frames[q].frame;
                EXPECT_EQ(decoded.head.encodingType, static_cast<std::uint32_t>(c.encodingType));
                const auto& source = c.frames[q];
                int dx = 0, dy = 0;
                if (c.encodingType != 0) {
                    auto bounds = encoders::FindOpaqueBounds(source);
                    dx = offsets ? -175 : 0;
                    dy = offsets ? 3 : 0;
                    EXPECT_EQ(decoded.head.leftMargin, (c.encodingType == 1 ? bounds.left : 0) - dx);
                    EXPECT_EQ(decoded.head.topMargin, bounds.top - dy);
                }
                // Back at the margins the frame had before the offsets, the canvas is the source.
                decoded.head.leftMargin += dx;
                decoded.head.topMargin += dy;
                imaging::IndexedImage canvas = encoders::CanvasOf(decoded);
                EXPECT_EQ(canvas.width, source.width);
                EXPECT_EQ(canvas.height, source.height);
                EXPECT_EQ(canvas.pixels, source.pixels);
            }
            EXPECT_EQ(end, def.fileSize);
        }
    }
}

TEST(CompileRoundTrip, AFrameTheEncodingCannotHoldIsNamedByPositionAndFile) {
    testing::TempDir dir;
    model::Workspace ws;
    ws.FormCreate(dir.path());
    ws.settings.UserPick(model::Combo::ComboBox2, 3);  // type 0: 32 x 32 tiles only
    ws.frames.Append(dir.Write("grass.bmp", imaging::EncodeBmp(testing::RandomImage(32, 32, 1))).string());
    ws.frames.AddSeparator();
    auto odd = dir.Write("odd.bmp", imaging::EncodeBmp(testing::RandomImage(32, 31, 2)));
    ws.frames.Append(odd.string());
    testing::FakePrompter prompter;
    try {
        CompileDef(ws, prompter);
        FAIL() << "no refusal";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text().rfind("Frame 3 (odd.bmp): ", 0), 0u) << e.text();
        EXPECT_GT(e.text().size(), std::string("Frame 3 (odd.bmp): ").size());
        EXPECT_EQ(e.detail(), odd.string());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp.def"));
}

}  // namespace
}  // namespace spriteloom::compiler
