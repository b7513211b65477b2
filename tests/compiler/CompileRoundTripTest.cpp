// Compiles with the tool's own encoders, then reads every frame back from the DEF file.
#include <gtest/gtest.h>

#include "compiler/CompileDef.h"
#include "encoders/FindOpaqueBounds.h"
#include "encoders/FrameDecoder.h"
#include "imaging/BmpFile.h"
#include "model/ToolError.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::compiler {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

// The frame records of a DEF file in list order, found through the group blocks.
std::vector<std::span<const std::uint8_t>> Records(const std::vector<std::uint8_t>& def) {
    std::vector<std::uint32_t> offsets;
    std::size_t at = 784;
    for (std::uint32_t g = 0, groups = U32(def, 12); g < groups; ++g) {
        std::uint32_t n = U32(def, at + 4);
        at += 16 + 13 * n;
        for (std::uint32_t i = 0; i < n; ++i, at += 4) offsets.push_back(U32(def, at));
    }
    std::vector<std::span<const std::uint8_t>> records;
    for (std::size_t q = 0; q < offsets.size(); ++q) {
        std::size_t end = q + 1 < offsets.size() ? offsets[q + 1] : def.size();
        records.emplace_back(def.data() + offsets[q], end - offsets[q]);
    }
    return records;
}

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
            std::vector<std::uint8_t> def = testing::ReadBytes(result.path);
            EXPECT_EQ(def.size(), result.bytes);
            auto records = Records(def);
            ASSERT_EQ(records.size(), c.frames.size());
            for (std::size_t q = 0; q < records.size(); ++q) {
                SCOPED_TRACE("frame " + std::to_string(q + 1) + (offsets ? " with offsets" : ""));
                encoders::DecodedFrame decoded = encoders::DecodeFrameRecord(records[q]);
                EXPECT_EQ(decoded.head.encodingType, static_cast<std::uint32_t>(c.encodingType));
                EXPECT_EQ(decoded.head.dataSize + 32, records[q].size()) << "records lie back to back";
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
