/*
 * Checks that settings and list entries can be traced to the project file line they were read
 * from, and for how long. Loaded plays the part of a load: it starts the workspace, begins a
 * source, then stores each value before recording its line, because the record is made from the
 * settings or the list as they stand at that moment. The tests then change the workspace and ask
 * again. A line of 0 means that none is known, and the workspace's error messages then leave out
 * both line and file.
 */
#include "model/ProjectSource.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Workspace.h"

namespace spriteloom::model {
namespace {

// A workspace as a load leaves it: offsetX from line 14, fixedOffsetX from line 12, and the list a, b, a
// separator and c from lines 16, 17, 17 and 18.
Workspace Loaded() {
    Workspace ws;
    ws.Start("/work");
    ws.source.Begin("/work/p.h3l");
    ws.settings.SetChecked(Check::FixedOffsetX, true);
    ws.source.SettingRead(ws.settings, Check::FixedOffsetX, 12);
    ws.settings.offsetX.text = "99999999999";
    ws.source.SettingRead(ws.settings, Edit::OffsetX, 14);
    int line = 16;
    for (const char* text : {"a.bmp", "b.bmp", "|", "c.bmp"}) {
        if (std::string(text) == "|") {
            ws.frames.AddSeparator();
            // The counter has already moved past b, so at 18 the separator gets 17, the line of b,
            // and c then takes 18.
            ws.source.EntryRead(ws.frames, line - 1);
        } else {
            ws.frames.Append(text);
            ws.source.EntryRead(ws.frames, line++);
        }
    }
    return ws;
}

TEST(ProjectSource, ASettingHasItsLineWhileItHoldsWhatWasRead) {
    Workspace ws = Loaded();
    EXPECT_EQ(ws.source.file(), "/work/p.h3l");
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Edit::OffsetX), 14);
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Check::FixedOffsetX), 12);
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Edit::OffsetY), 0) << "not read";

    // SettingError only builds the error and returns it; EditInteger below throws one with the
    // same wording.
    ToolError error = ws.SettingError(Edit::OffsetX, "'x' is not a valid integer value");
    EXPECT_EQ(error.text(), "'x' is not a valid integer value (\"X:\", the absolute X offset, line 14)");
    EXPECT_EQ(error.detail(), "/work/p.h3l");
    EXPECT_THROW(ws.EditInteger(Edit::OffsetX), ToolError);
    try {
        // The text is all digits, so it is refused for its size alone.
        ws.EditInteger(Edit::OffsetX);
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "'99999999999' is not a valid integer value (\"X:\", the absolute X offset, line 14)");
        EXPECT_EQ(e.detail(), "/work/p.h3l");
    }

    // Typed over in the window (or set by a flag), the value is no longer the line's: the
    // message names the field alone.
    ws.settings.offsetX.text = "12x";
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Edit::OffsetX), 0);
    error = ws.SettingError(Edit::OffsetX, "'12x' is not a valid integer value");
    EXPECT_EQ(error.text(), "'12x' is not a valid integer value (\"X:\", the absolute X offset)");
    EXPECT_EQ(error.detail(), "");
    // The value is compared, not whether it was touched, so putting the same text back brings the
    // line back.
    ws.settings.offsetX.text = "99999999999";
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Edit::OffsetX), 14) << "the line's value again";
    ws.settings.SetChecked(Check::FixedOffsetX, false);
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Check::FixedOffsetX), 0);

    // Starting the workspace afresh forgets the file along with its lines.
    ws.Start("/work");
    EXPECT_EQ(ws.source.file(), "");
    EXPECT_EQ(ws.source.SettingLine(ws.settings, Edit::OffsetX), 0);
}

TEST(ProjectSource, AnEntryHasItsLineWhileItAndTheEntriesAboveAreAsRead) {
    Workspace ws = Loaded();
    EXPECT_EQ(ws.EntryLine(0), 16);
    EXPECT_EQ(ws.EntryLine(1), 17);
    EXPECT_EQ(ws.EntryLine(2), 17) << "the separator comes from the line that closes its group";
    EXPECT_EQ(ws.EntryLine(3), 18);
    EXPECT_EQ(ws.EntryLine(4), 0);
    EXPECT_EQ(ws.EntryLine(-1), 0);

    ws.frames.AddSeparator();
    EXPECT_EQ(ws.EntryLine(4), 0) << "appended after the load";
    EXPECT_EQ(ws.EntryLine(3), 18);

    ws.frames.SetSelection(0);
    // Row 0 keeps its line since the insertion is below it. Row 2 was read as the separator and
    // now holds b, so it has none, and row 4 lies past the four entries read.
    ws.frames.InsertAfterSelection({"new.bmp"});  // now a, new, b, |, c, |
    EXPECT_EQ(ws.EntryLine(0), 16) << "nothing changed above it";
    EXPECT_EQ(ws.EntryLine(1), 0);
    EXPECT_EQ(ws.EntryLine(2), 0) << "b moved: its position no longer tells its line";
    EXPECT_EQ(ws.EntryLine(4), 0);

    // The list itself is unchanged here; only the recorded lines are dropped.
    ws.source.Begin("/work/other.h3l");
    EXPECT_EQ(ws.EntryLine(0), 0) << "a new load starts over";
}

}  // namespace
}  // namespace spriteloom::model
