// The viewer window playing a creature group of 12 frames of 450 x 400 (shadow and light
// border), offscreen:
//   - ShowNextFrame: what each frame of playback costs: the next frame (drawn before) shown and
//     the picture area painted, at zoom 1 and 2;
//   - PlayAt30Fps: three seconds of playback at 30 fps on the real clock and the event loop;
//     "skipped" counts the frames whose time passed before they could be shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/ViewerWindow.h"
#include "compiler/CompileDef.h"
#include "imaging/BmpFile.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace {

using namespace spriteloom;

class NoFiles : public app::FilePicker {
public:
    app::OpenFilesResult openFiles(QWidget*, const app::OpenFilesRequest&) override { return {}; }
    app::SaveFileResult saveFile(QWidget*, const app::SaveFileRequest&) override { return {}; }
    std::optional<QString> chooseFolder(QWidget*, const QString&) override { return std::nullopt; }
};

QApplication& App() {
    static int argc = 1;
    static char name[] = "spriteloom_viewer_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The creature group compiled into a DEF, made once.
const std::filesystem::path& CreatureDef() {
    static testing::TempDir dir;
    static const std::filesystem::path def = [] {
        model::Workspace ws;
        ws.Start(dir.path());
        ws.settings.UserPick(model::Combo::DefType, model::kFormatsMonsters);
        for (int f = 0; f < 12; ++f) {
            const auto bytes = imaging::EncodeBmp(testing::CreatureLikeImage(450, 400, static_cast<std::uint32_t>(f + 1)));
            ws.frames.Append(dir.Write("stand" + std::to_string(f) + ".bmp", bytes).string(), true);
        }
        ws.settings.SetChecked(model::Check::Shadow, true);
        ws.settings.SetChecked(model::Check::LightBorder, true);
        ws.settings.defFile.text = "creature.def";
        testing::FakePrompter prompter;
        return compiler::CompileDef(ws, prompter).path;
    }();
    return def;
}

struct Viewer {
    QApplication& app = App();
    testing::FakePrompter prompter;
    NoFiles picker;
    imaging::SteadyPlaybackClock clock;
    app::ViewerWindow window{prompter, picker, clock};

    explicit Viewer(int zoom) {
        window.resize(1400, 1000);
        window.OpenDef(CreatureDef());
        window.SetZoom(zoom);
        window.show();
        QApplication::processEvents();
    }
};

void ShowNextFrame(benchmark::State& state) {
    Viewer viewer(static_cast<int>(state.range(0)));
    auto* canvas = viewer.window.findChild<QWidget*>("Canvas");
    for (int f = 0; f < 12; ++f) viewer.window.Next();  // every frame drawn once
    for (auto _ : state) {
        viewer.window.Next();
        canvas->repaint();
    }
    state.counters["frames_drawn"] = viewer.window.framesDrawn();
}
BENCHMARK(ShowNextFrame)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void PlayAt30Fps(benchmark::State& state) {
    for (auto _ : state) {
        Viewer viewer(2);
        viewer.window.SetFps(30);
        QElapsedTimer elapsed;
        elapsed.start();
        viewer.window.TogglePlay();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["frames_due"] = static_cast<double>(elapsed.elapsed()) * 30 / 1000;
        state.counters["skipped"] = static_cast<double>(viewer.window.playback().skipped());
        state.counters["frames_drawn"] = viewer.window.framesDrawn();
    }
}
BENCHMARK(PlayAt30Fps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
