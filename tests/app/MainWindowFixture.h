#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/back2.h"
#include "support/BmpBuilder.h"
#include "support/FakePrompter.h"
#include "support/TempDir.h"

namespace spriteloom::testing {

// The main window, shown offscreen over a fresh start folder, with a scripted prompter and
// scripted file choosers.
using app::TForm1;
inline const std::string& Sep = model::GroupSeparator;

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : form((App(), prompter), picker, dir.path()) {
        form.show();
        QApplication::processEvents();
    }

    // A frame file of the given size; the size tells in a test which picture the preview shows.
    std::string Frame(const std::string& name, int width = 8, int height = 6) {
        return dir.Write(name, BmpBytes(RandomImage(width, height, static_cast<std::uint32_t>(width * 31 + height))))
            .string();
    }
    // A frame the compile can take: a figure on a transparent ground.
    std::string CreatureFrame(const std::string& name, int width = 20, int height = 16) {
        return dir.Write(name, BmpBytes(CreatureLikeImage(width, height))).string();
    }

    template <typename T>
    T* Child(const char* name) {
        T* child = form.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(name); }
    QComboBox* Combo(const char* name) { return Child<QComboBox>(name); }
    QCheckBox* Check(const char* name) { return Child<QCheckBox>(name); }
    QString Text(const char* name) { return Child<QLabel>(name)->text(); }
    QListWidget* List() { return Child<QListWidget>("ListBox1"); }
    QSize Picture() { return Child<QLabel>("Image1")->pixmap().size(); }

    void Add(const std::vector<std::string>& files, int filterIndex = 1) {
        picker.Open(files, filterIndex);
        Button("Button2")->click();
    }

    // What the list widget shows, and what the workspace holds.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->count(); ++i) rows.push_back(List()->item(i)->text().toStdString());
        return rows;
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> texts;
        for (const auto& entry : form.workspace().frames.entries()) texts.push_back(entry.text);
        return texts;
    }

    // Clicks an entry as the user does, on its text or on its check box.
    void ClickRow(int row) {
        const QRect rect = List()->visualItemRect(List()->item(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void ClickMark(int row) {
        const QRect rect = List()->visualItemRect(List()->item(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }
    int Selected() { return form.workspace().frames.selection(); }
    std::vector<int> SelectedRows() {
        std::vector<int> rows;
        for (const QModelIndex& index : List()->selectionModel()->selectedIndexes()) rows.push_back(index.row());
        return rows;
    }

    TempDir dir;
    FakePrompter prompter;
    ScriptedFilePicker picker;
    TForm1 form;
};

}  // namespace spriteloom::testing
