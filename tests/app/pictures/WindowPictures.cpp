// Renders every window offscreen to PNG files, for a person to look at (scripts/window-pictures
// runs it):
//
//   spriteloom-window-pictures FOLDER
//
// Each window is shown as a user sees it at a point of its work: the main window empty, with
// frames, with its group rows and a compile, with the example project; the help window and its
// picture; the BMP folder dialog; the creature wizard; the viewer playing a group, showing a
// DEF, and beside the main window on smaller screens and at its smallest. Prints each file
// written; exits 1 when a picture could not be made as planned (a caption cut among them).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/AppTestSupport.h"
#include "app/CutCaptions.h"
#include "app/HelpPicture.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "app/ViewerFixture.h"
#include "app/back2.h"
#include "app/wizard.h"
#include "compiler/CompileDef.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kSource = SPRITELOOM_SOURCE_DIR;

// The folder every scene's files go in: <temporary folder>/spriteloom-pictures, of the same name
// in every run, so that the paths the windows show (the list's rows, the bottom line, the
// wizard's list) are the same text and the pictures the same bytes. Made fresh by main(): a
// folder of that name left by an earlier run is removed first; one that is a link or another
// user's is refused.
std::filesystem::path& PicturesRoot() {
    static std::filesystem::path root;
    return root;
}

void MakePicturesRoot() {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "spriteloom-pictures";
    const fs::file_status status = fs::symlink_status(root);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) throw std::runtime_error(root.string() + " is there and is no folder of ours");
#ifndef _WIN32
        struct stat info {};
        if (::lstat(root.c_str(), &info) != 0 || info.st_uid != ::geteuid())
            throw std::runtime_error(root.string() + " belongs to another user");
#endif
        fs::remove_all(root);
    }
    if (!fs::create_directory(root)) throw std::runtime_error("cannot make the folder " + root.string());
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
    PicturesRoot() = root;
}

// One scene's files: PicturesRoot()/NAME, fresh, removed with everything in it at the end.
class SceneFolder {
public:
    explicit SceneFolder(const std::string& name) : path_(PicturesRoot() / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~SceneFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    SceneFolder(const SceneFolder&) = delete;
    SceneFolder& operator=(const SceneFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + file.string());
        return file;
    }

private:
    std::filesystem::path path_;
};

// A compile's time on the bottom line ("... in 3 ms") as the one this small compile takes on a
// quick machine, so that the picture does not change with the machine's load.
void SteadyCompileTime(QWidget& form) {
    auto* line = form.findChild<QLabel*>("StatusLine");
    if (line == nullptr) return;
    static const QRegularExpression time(" in [0-9.]+ (ms|s)$");
    line->setText(line->text().replace(time, " in 1 ms"));
    line->setToolTip(line->toolTip().replace(time, " in 1 ms"));
}

class Pictures {
public:
    explicit Pictures(QString folder) : folder_(std::move(folder)) {}

    // Shows `window` and saves what it looks like as FOLDER/NAME.png.
    void Save(QWidget& window, const QString& name) {
        window.show();
        QApplication::processEvents();
        Write(window.grab().toImage(), name);
    }
    void Write(const QImage& picture, const QString& name) {
        const QString path = QDir(folder_).filePath(name + ".png");
        if (!picture.save(path)) {
            Fail("cannot write " + path.toStdString());
            return;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
    }
    // The window is not as the picture should show it.
    void Fail(const std::string& what) {
        std::fprintf(stderr, "window-pictures: %s\n", what.c_str());
        failed_ = true;
    }
    // Nothing may have been said to the user on the way.
    void Quiet(const FakePrompter& prompter, const char* where) {
        for (const FakePrompter::Call& call : prompter.calls)
            Fail(std::string(where) + ": unexpected " + call.kind + " \"" + call.text + "\"");
    }
    bool failed() const { return failed_; }

private:
    QString folder_;
    bool failed_ = false;
};

void MainWindow(Pictures& pictures) {
    SceneFolder dir("mod");
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    pictures.Save(form, "TForm1-start");

    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
        files.push_back(dir.Write("creatures/zealot/attack_frame_" + std::to_string(i) + ".bmp",
                                  BmpBytes(CreatureLikeImage(60 + 10 * i, 80, i + 1)))
                            .string());
    }
    picker.Open({files[0], files[1], files[2]});
    form.findChild<QPushButton*>("Button2")->click();
    form.findChild<QPushButton*>("Button5")->click();
    picker.Open({files[3], files[4], files[5], files[6]});
    form.findChild<QPushButton*>("Button2")->click();
    form.findChild<QPushButton*>("Button5")->click();
    auto* list = form.findChild<QListWidget*>("ListBox1");
    list->item(1)->setCheckState(Qt::Checked);
    list->setCurrentRow(5);
    pictures.Quiet(prompter, "TForm1");
    pictures.Save(form, "TForm1");
}

// A creature in four groups (standing, mouse over, hit, death), its DEF type $42 with the
// wizard's ids, two rows selected, compiled: the bottom line says what was written.
void MainWindowWithGroupRows(Pictures& pictures) {
    SceneFolder dir("mod");
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    const std::pair<const char*, int> groups[] = {{"stand", 3}, {"mouse", 2}, {"hit", 2}, {"death", 3}};
    int n = 0;
    for (auto [name, frames] : groups) {
        std::vector<std::string> files;
        for (int i = 0; i < frames; ++i, ++n) {
            files.push_back(dir.Write(std::string("zealot/") + name + "_0" + std::to_string(i + 1) + ".bmp",
                                      BmpBytes(CreatureLikeImage(72, 80, n + 1)))
                                .string());
        }
        picker.Open(files);
        form.findChild<QPushButton*>("Button2")->click();
        form.findChild<QPushButton*>("Button5")->click();
    }
    form.workspace().groupIds = {2, 1, 3, 5};
    emit form.findChild<QComboBox*>("ComboBox1")->activated(7);
    emit form.findChild<QComboBox*>("ComboBox3")->activated(14);
    auto* list = form.findChild<QListWidget*>("ListBox1");
    list->item(0)->setCheckState(Qt::Checked);
    list->setCurrentRow(4, QItemSelectionModel::ClearAndSelect);
    list->setCurrentRow(5, QItemSelectionModel::Select);
    form.findChild<QPushButton*>("Button1")->click();
    SteadyCompileTime(form);
    pictures.Quiet(prompter, "TForm1-groups");
    pictures.Save(form, "TForm1-groups");
}

void MainWindowWithTheExampleProject(Pictures& pictures) {
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, kSource);
    form.LoadDefListFile(kSource / "examples/creature/creature.h3l");
    form.show();
    auto* list = form.findChild<QListWidget*>("ListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    pictures.Quiet(prompter, "TForm1-project");
    pictures.Save(form, "TForm1-project");
}

void HelpWindow(Pictures& pictures) {
    SceneFolder dir("mod");
    FakePrompter prompter;
    ScriptedFilePicker picker;
    app::TForm1 form(prompter, picker, dir.path());
    const app::HelpPicture picture = app::RenderHelpPicture(form);
    pictures.Write(picture.image, "help-picture");
    app::TForm3 help(dir.path(), picture.image, prompter);
    pictures.Save(help, "TForm3");
}

void BmpFolderDialog(Pictures& pictures) {
    ScriptedFilePicker picker;
    app::TForm4 dialog(picker);
    pictures.Save(dialog, "TForm4-start");
    picker.Folder("/home/artist/mods/creatures/zealot");
    dialog.findChild<QPushButton*>("BitBtn1")->click();
    pictures.Save(dialog, "TForm4");
}

// The wizard's step of the mouse-over frames with three files, one selected; then its last step.
void CreatureWizard(Pictures& pictures) {
    SceneFolder dir("mod");
    model::Workspace workspace;
    workspace.Start(dir.path());
    FakePrompter prompter;
    ScriptedFilePicker picker;
    std::vector<std::string> files;
    for (int i = 1; i <= 3; ++i) {
        files.push_back(
            dir.Write("creature/mouse_over_0" + std::to_string(i) + ".bmp", BmpBytes(CreatureLikeImage(6, 5))).string());
    }
    app::TForm2 form(workspace, prompter, picker);
    auto* next = form.findChild<QPushButton*>("Button1");
    next->click();
    next->click();
    picker.Open(files);
    form.findChild<QPushButton*>("Button3")->click();
    form.findChild<QListWidget*>("ListBox1")->item(1)->setSelected(true);
    pictures.Save(form, "TForm2");
    for (int step = 0; step < 40 && form.steps().StepIndex() < 21; ++step) next->click();
    if (form.steps().StepIndex() != 21) pictures.Fail("TForm2: the wizard did not reach its last step");
    pictures.Save(form, "TForm2-last-step");
}

// The example creature with its shadows, its first group playing at 2x on the checkerboard.
void ViewerPlayingAGroup(Pictures& pictures) {
    FakePrompter prompter;
    ScriptedFilePicker picker;
    FakePlaybackClock clock;
    app::TForm1 form(prompter, picker, kSource);
    app::ViewerWindow viewer(prompter, picker, clock);
    viewer.resize(900, 560);
    viewer.FollowFrameList(form);
    form.LoadDefListFile(kSource / "examples/creature/creature.h3l");
    form.findChild<QListWidget*>("ListBox1")->setCurrentRow(1);
    QApplication::processEvents();
    viewer.SetZoom(2);
    viewer.findChild<QCheckBox*>("StoredAreaBox")->setChecked(true);
    viewer.TogglePlay();
    for (int i = 0; i < 2; ++i) {
        clock.Advance(100ms);
        viewer.Tick();
    }
    // From the frame selected in the list (row 1, the group's second), two frames on.
    if (viewer.playback().frame() != 3) pictures.Fail("ViewerWindow-creature-2x: the group did not play");
    pictures.Quiet(prompter, "ViewerWindow-creature-2x");
    pictures.Save(viewer, "ViewerWindow-creature-2x");
}

// A DEF file opened in the viewer (as `spriteloom FILE.def` opens it): its groups, its header
// and its frames, the canvas outlined at 3x.
void ViewerShowingADef(Pictures& pictures) {
    SceneFolder dir("mod");
    FakePrompter prompter;
    ScriptedFilePicker picker;
    FakePlaybackClock clock;
    app::TForm1 form(prompter, picker, kSource);
    form.LoadDefListFile(kSource / "examples/creature/creature.h3l");
    form.workspace().settings.defFile.text = (dir / "creature.def").string();
    FakePrompter quiet;
    const compiler::CompileResult result = compiler::CompileDef(form.workspace(), quiet);
    app::ViewerWindow viewer(prompter, picker, clock);
    viewer.resize(900, 560);
    if (!result.written || !viewer.OpenDef(result.path)) {
        pictures.Fail("ViewerWindow-def: the example's DEF cannot be shown");
        return;
    }
    viewer.ShowGroup(2);
    viewer.SetZoom(3);
    viewer.findChild<QCheckBox*>("CanvasOutlineBox")->setChecked(true);
    pictures.Save(viewer, "ViewerWindow-def");
}

// The viewer at the size it opens at beside the main window on smaller screens (1280 pixels
// wide, the main window at its classic size; 1920 wide, the main window at 1200 x 800), showing
// the example's creature at 4x: its controls in more rows, every caption whole.
void ViewerBesideTheMainWindow(Pictures& pictures) {
    for (const ScreenBeside& screen : SmallScreens()) {
        FakePrompter prompter;
        ScriptedFilePicker picker;
        FakePlaybackClock clock;
        app::TForm1 form(prompter, picker, kSource);
        app::ViewerWindow viewer(prompter, picker, clock);
        viewer.FollowFrameList(form);
        form.LoadDefListFile(kSource / "examples/creature/creature.h3l");
        if (!screen.mainWindow.isEmpty()) form.resize(screen.mainWindow);
        form.show();
        QApplication::processEvents();
        form.findChild<QListWidget*>("ListBox1")->setCurrentRow(1);
        QApplication::processEvents();
        viewer.resize(ViewerSizeBeside(viewer, form.size(), screen.free));
        viewer.SetZoom(4);
        viewer.TogglePlay();
        const QString name = QString("ViewerWindow-beside-%1").arg(screen.free.width());
        pictures.Quiet(prompter, name.toStdString().c_str());
        pictures.Save(viewer, name);
        const auto check = [&](const QString& picture) {
            for (const std::string& cut : CutCaptions(viewer))
                pictures.Fail(picture.toStdString() + " (" + std::to_string(viewer.width()) + " x " +
                              std::to_string(viewer.height()) + "): a caption is cut: " + cut);
        };
        check(name);
        if (screen.mainWindow.isEmpty()) {
            // And as small as it may be made.
            viewer.resize(viewer.minimumSize());
            pictures.Save(viewer, "ViewerWindow-narrowest");
            check("ViewerWindow-narrowest");
        }
    }
}

}  // namespace
}  // namespace spriteloom::testing

int main(int argc, char** argv) {
    using namespace spriteloom::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: spriteloom-window-pictures FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);
    // What the windows remember (QSettings) goes to a scratch folder, never the user's.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "window-pictures: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    try {
        MakePicturesRoot();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window-pictures: %s\n", e.what());
        return 1;
    }
    Pictures pictures(folder);
    for (const auto& scene : {MainWindow, MainWindowWithGroupRows, MainWindowWithTheExampleProject, HelpWindow,
                              BmpFolderDialog, CreatureWizard, ViewerPlayingAGroup, ViewerShowingADef,
                              ViewerBesideTheMainWindow}) {
        scene(pictures);
    }
    std::error_code ec;
    std::filesystem::remove_all(PicturesRoot(), ec);
    return pictures.failed() ? 1 : 0;
}
