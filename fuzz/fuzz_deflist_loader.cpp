// The DefList loader on arbitrary files: it never fails other than with its own message (or the
// I/O error of reading the first frame's size), writes nothing, and what it loaded is a project
// that survives a save and a load unchanged. Its messages quote the user's text cut short, and
// every entry it read knows its line.
//
// The first input byte picks the load: bit 0 the old variant, bit 1 a BMP folder. The rest is
// the project file.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "model/FileIo.h"
#include "model/UserText.h"
#include "model/ToolError.h"
#include "model/Workspace.h"
#include "projects/DefList.h"

using namespace spriteloom;
namespace fs = std::filesystem;

namespace {

class QuietPrompter : public Prompter {
public:
    void message(const std::string& text, const std::string& caption, const std::string&) override {
        FUZZ_CHECK(text == "Error read from H3l file" && caption == "Error");
        ++messages;
    }
    bool confirm(const std::string&, const std::string&) override {
        FUZZ_CHECK(false);  // loading asks nothing
        return false;
    }
    void progress(int) override {}
    int messages = 0;
};

fs::path g_folder;


// Loads `file` into a fresh workspace and tells whether the project was read to its end. The
// first frame's size is read after that; the frames named by fuzzed projects mostly do not exist,
// so that read may fail with an I/O error, which leaves the loaded list as it is.
bool Load(model::Workspace& ws, const fs::path& file, projects::DefListVariant variant, const std::string& bmpFolder) {
    ws.Start(g_folder);
    QuietPrompter prompter;
    try {
        projects::DefListLoadResult result = projects::LoadDefList(
            ws, prompter, projects::DefListChoice{file, variant}, [&] { return bmpFolder; });
        FUZZ_CHECK(result.chosen);
        FUZZ_CHECK(result.complete == (prompter.messages == 0));
        // The user's text is quoted cut short, however long the line.
        FUZZ_CHECK(result.failure.size() <= model::kQuotedTextLimit + 200);
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        FUZZ_CHECK(e.detail().size() <= model::kQuotedPathLimit + 64);
    }
    // Every entry read names its line, in the file's order.
    int previous = 1;
    for (int i = 0; i < ws.frames.size() && i < 64; ++i) {
        const int line = ws.EntryLine(i);
        FUZZ_CHECK(line >= previous);
        previous = line;
    }
    FUZZ_CHECK(prompter.messages <= 1);
    return prompter.messages == 0;
}

std::vector<std::uint8_t> SaveAs(model::Workspace& ws, const std::string& name, bool& saved) {
    saved = false;
    std::optional<fs::path> written;
    try {
        written = projects::SaveDefList(ws, g_folder / name);
    } catch (const ToolError& e) {
        FUZZ_CHECK(!e.text().empty());
        return {};
    }
    if (!written) {
        FUZZ_CHECK(ws.frames.empty());
        return {};
    }
    saved = true;
    return ReadWholeFile(*written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Frame paths come from the input; none of them may wait for the terminal.
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    g_folder = MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto variant = data[0] & 1 ? projects::DefListVariant::Old : projects::DefListVariant::Current;
    const std::string bmpFolder = data[0] & 2 ? (g_folder / "frames").string() + "/" : std::string();
    const fs::path project = g_folder / "fuzz.h3l";
    {
        std::ofstream f(project, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }

    model::Workspace ws;
    const bool complete = Load(ws, project, variant, bmpFolder);
    FUZZ_CHECK(ws.settings.edit(model::Edit::DefFile).text == "Temp.def");
    // The load read the project and wrote nothing.
    FUZZ_CHECK(ReadWholeFile(project) == std::vector<std::uint8_t>(data + 1, data + size));
    for (const auto& entry : fs::directory_iterator(g_folder)) FUZZ_CHECK(entry.path() == project);
    if (!complete) return 0;

    // Saved and loaded back, the project is the same: the second save writes the same bytes.
    bool saved = false;
    std::vector<std::uint8_t> first = SaveAs(ws, "first.h3l", saved);
    if (!saved) return 0;
    model::Workspace again;
    FUZZ_CHECK(Load(again, g_folder / "first.h3l", projects::DefListVariant::Current, {}));
    FUZZ_CHECK(again.groupIds == ws.groupIds);
    std::vector<std::uint8_t> second = SaveAs(again, "second.h3l", saved);
    FUZZ_CHECK(saved);
    FUZZ_CHECK(second == first);
    fs::remove(g_folder / "first.h3l");
    fs::remove(g_folder / "second.h3l");
    return 0;
}
