#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/HandlerFailures.h"
#include "app/ViewerWindow.h"
#include "app/back2.h"
#include "compiler/CompileDef.h"
#include "imaging/BmpFile.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {

// The clock the viewer plays by, moved by the test.
class FakePlaybackClock : public imaging::PlaybackClock {
public:
    std::chrono::nanoseconds Now() const override { return now; }
    void Advance(std::chrono::milliseconds ms) { now += ms; }
    std::chrono::nanoseconds now{5'000'000'000};
};

// The main window and the viewer following it, offscreen, with a scripted prompter, scripted
// file choosers and a fake clock.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() : form((App(), prompter), picker, dir.path()), viewer(prompter, picker, clock) {
        viewer.FollowFrameList(form);
        form.show();
        viewer.show();
        QApplication::processEvents();
    }

    // Frames in `folder` of the working folder: `groups[g]` frames of `width` x `height` in
    // group g, each creature-like and different, then the closing separator of each group.
    void MakeList(const std::vector<int>& groups, int width = 40, int height = 30) {
        model::Workspace& ws = form.workspace();
        int n = 0;
        for (int frames : groups) {
            for (int f = 0; f < frames; ++f, ++n) {
                const std::string name = "frames/f" + std::to_string(n) + ".bmp";
                ws.frames.Append(dir.Write(name, BmpBytes(CreatureLikeImage(width, height, static_cast<std::uint32_t>(n + 1))))
                                     .string());
            }
            ws.frames.AddSeparator();
        }
        form.Redraw();
    }

    // The list's selection as the user makes it, then what the viewer does once the event is done.
    void Select(int entry) {
        form.findChild<QListWidget*>("ListBox1")->setCurrentRow(entry);
        QApplication::processEvents();
    }

    // Makes `window` the active window, which its keys need: a shortcut answers only in the
    // active window. Qt is told so here, at once, because the system's own activation comes
    // when it comes (under Wine often after the test's first keys, and a window of another
    // program on the same display may take it meanwhile); nothing between this and the keys
    // that follow lets the system's events in.
    void Activate(QWidget& window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }

    void Click(const char* check) {
        form.findChild<QCheckBox*>(check)->click();
        QApplication::processEvents();
    }

    template <typename T>
    T* Child(const char* name) {
        T* child = viewer.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Compiles the list as "Create Def File" does, into `name` in the folder.
    std::filesystem::path Compile(const std::string& name) {
        form.workspace().settings.defFile.text = name;
        FakePrompter quiet;
        const compiler::CompileResult result = compiler::CompileDef(form.workspace(), quiet);
        EXPECT_TRUE(result.written);
        form.Redraw();
        QApplication::processEvents();
        return result.path;
    }

    TempDir dir;
    FakePrompter prompter;
    RaisingFilePicker picker;  // answers as scripted; fails while its `raise` is set
    FakePlaybackClock clock;
    app::TForm1 form;
    app::ViewerWindow viewer;
};

}  // namespace spriteloom::testing
