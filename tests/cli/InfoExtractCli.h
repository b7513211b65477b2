#pragma once

// Shared by the info and extract tests: compiling a DEF to read (support/RunProgram.h runs the
// command line).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/CompileDef.h"
#include "compiler/DefContainer.h"
#include "encoders/FrameRecordHead.h"
#include "imaging/BmpFile.h"
#include "model/LittleEndian.h"
#include "model/Workspace.h"
#include "support/DefRecords.h"
#include "support/FakePrompter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace spriteloom::testing {

// One frame of a test DEF: the file name it is compiled from, its picture and its mark.
struct SourceFrame {
    std::string file;
    imaging::IndexedImage image;
    bool mark = false;
};

// Writes the frames into `folder` (each group's frames in turn, a separator after each group),
// lets `configure` set the options, compiles into `defName` there and returns the result.
template <typename Configure>
compiler::CompileResult CompileFrames(const std::filesystem::path& folder, const std::vector<std::vector<SourceFrame>>& groups,
                                      const std::string& defName, Configure&& configure) {
    model::Workspace ws;
    ws.Start(folder);
    for (const auto& group : groups) {
        for (const SourceFrame& f : group) {
            const std::filesystem::path path = folder / f.file;
            std::filesystem::create_directories(path.parent_path());
            const std::vector<std::uint8_t> bytes = imaging::EncodeBmp(f.image);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ws.frames.Append(path.string(), f.mark);
        }
        ws.frames.AddSeparator();
    }
    configure(ws);
    ws.settings.defFile.text = defName;
    FakePrompter prompter;
    return compiler::CompileDef(ws, prompter);
}

// One frame of a DEF built from records: its name and its record, or the record of an earlier
// frame (`shares`, counted in list order from 0) that it points at.
struct RecordFrame {
    std::string name;
    std::vector<std::uint8_t> record;
    int shares = -1;
};

struct RecordGroup {
    std::uint32_t id = 0;
    std::vector<RecordFrame> frames;
};

// A DEF laid out as the compiler lays it out (header, group blocks, the records in list order),
// with the palette entry i = (i, 255 - i, i / 2) in red, green, blue.
inline std::vector<std::uint8_t> DefOfRecords(const std::vector<RecordGroup>& groups, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t defType = 0x42) {
    std::vector<compiler::GroupBlock> blocks;
    std::vector<const std::vector<std::uint8_t>*> records;
    for (const RecordGroup& g : groups) {
        compiler::GroupBlock block;
        block.id = g.id;
        for (const RecordFrame& f : g.frames) {
            compiler::FrameName name{};
            std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 13), name.begin());
            block.names.push_back(name);
            if (f.shares < 0) records.push_back(&f.record);
        }
        blocks.push_back(block);
    }
    // The records back to back after the blocks; frames that share a record take its offset.
    compiler::DefLayout pointed;
    std::uint64_t next = 784;
    for (const RecordGroup& g : groups) next += 16 + 17 * g.frames.size();
    for (const RecordGroup& g : groups)
        for (const RecordFrame& f : g.frames) {
            if (f.shares >= 0) {
                pointed.offsets.push_back(pointed.offsets[static_cast<std::size_t>(f.shares)]);
                continue;
            }
            pointed.offsets.push_back(static_cast<std::uint32_t>(next));
            next += f.record.size();
        }
    compiler::DefHeader header{defType, width, height, static_cast<std::uint32_t>(groups.size()), {}};
    for (int i = 0; i < 256; ++i) {
        header.palette[3 * i] = static_cast<std::uint8_t>(i);
        header.palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        header.palette[3 * i + 2] = static_cast<std::uint8_t>(i / 2);
    }
    std::vector<std::uint8_t> out;
    compiler::AppendDefHeader(out, header);
    const std::vector<std::uint8_t> blockBytes = compiler::GroupBlockBytes(blocks, pointed);
    out.insert(out.end(), blockBytes.begin(), blockBytes.end());
    for (const auto* r : records) out.insert(out.end(), r->begin(), r->end());
    return out;
}

}  // namespace spriteloom::testing
