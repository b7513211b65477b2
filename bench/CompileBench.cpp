// Whole compiles in the process, on 1 to 8 threads: the creature project of bench/make-projects
// (264 frames of 450 x 400, encoding type 1 with shadow, light border and fixed size) and the
// map objects (300 frames of 96 x 64, type 3 with shadow). Reported as MB/s of frame files read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "compiler/CompileDef.h"
#include "projects/DefList.h"
#include "support/QuietPrompter.h"

namespace {

using namespace spriteloom;

using testing::QuietPrompter;

// The projects, made once per process in a temporary folder.
const std::filesystem::path& Projects() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("spriteloom-bench-" + std::to_string(::getpid()));
        auto script = std::filesystem::path(__FILE__).parent_path() / "make-projects";
        std::string command = "python3 '" + script.string() + "' '" + dir.string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot run " + command);
        std::atexit([] { std::filesystem::remove_all(Projects()); });
        return dir;
    }();
    return folder;
}

void CompileProject(benchmark::State& state, const std::string& name) {
    model::Workspace ws;
    ws.Start(Projects() / name);
    QuietPrompter prompter;
    auto loaded = projects::LoadDefList(ws, prompter, projects::DefListChoice{Projects() / name / (name + ".h3l")},
                                        [] { return std::string(); });
    if (!loaded.complete) throw std::runtime_error("cannot load " + name + ": " + loaded.failure);
    std::uintmax_t input = 0;
    for (const auto& entry : ws.frames.entries()) {
        if (!entry.IsSeparator()) input += std::filesystem::file_size(entry.text);
    }
    const compiler::CompileOptions options{.jobs = static_cast<int>(state.range(0))};
    for (auto _ : state) {
        compiler::CompileResult result = compiler::CompileDef(ws, prompter, options);
        benchmark::DoNotOptimize(result.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
}

void BM_CompileCreature(benchmark::State& state) { CompileProject(state, "creature"); }
void BM_CompileObjects(benchmark::State& state) { CompileProject(state, "objects"); }

BENCHMARK(BM_CompileCreature)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompileObjects)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
