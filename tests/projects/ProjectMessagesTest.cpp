// The refusals of a compile of a loaded project name the project, the line and the setting.

#include <gtest/gtest.h>

#include <functional>

#include "compiler/CompileDef.h"
#include "model/ToolError.h"
#include "projects/DefList.h"
#include "projects/ProjectFixture.h"

namespace spriteloom::projects {
namespace {

using testing_support::Concat;
using testing_support::ProjectTest;
using testing_support::StartHeader;

TEST_F(ProjectTest, CompileRefusalsNameTheProjectTheLineAndTheSetting) {
    const std::string a = Frame("a.bmp");
    const std::string b = Frame("b.bmp");
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;  // of the project's lines
        std::function<void(model::Workspace&)> after;          // of the loaded workspace
        std::string text;
        bool namesProject;  // the project as the detail (else none: the DEF or a frame)
    };
    const Case cases[] = {
        {"absolute X offset",
         [](auto& l) {
             l[11] = "TRUE";
             l[13] = "99999999999";
         },
         {}, "'99999999999' is not a valid integer value (\"X:\", the absolute X offset, line 14)", true},
        {"absolute Y offset",
         [](auto& l) {
             l[12] = "TRUE";
             l[14] = "Auto";
         },
         {}, "'Auto' is not a valid integer value (\"Y:\", the absolute Y offset, line 15)", true},
        {"absolute X offset typed over after the load", [](auto& l) { l[11] = "TRUE"; },
         [](model::Workspace& ws) { ws.settings.offsetX.text = "1e3"; },
         "'1e3' is not a valid integer value (\"X:\", the absolute X offset)", false},
        {"fixed width typed in after the load", [](auto& l) { l[5] = "TRUE"; },
         [](model::Workspace& ws) { ws.settings.fixedWidth.text = "-"; },
         "'-' is not a valid integer value (\"Fixed Size:\" X, the fixed width)", false},
        {"a separator first",
         [&](auto& l) {
             l[15] = "  0+";
             l[16] = b + "  1+";
         },
         {},
         "The frame list begins with a separator (entry 1, line 16): every group needs at least one frame", true},
        {"two separators in a row",
         [&](auto& l) {
             l.push_back("  5+");
             l.push_back(a + "  1+");
         },
         {}, "Two separators in a row (entries 3 and 4, lines 17 and 18): every group needs at least one frame", true},
        {"separators in a row added after the load", {},
         [](model::Workspace& ws) {
             // The load left two frames and a separator as entries 1 to 3; these two become
             // entries 4 and 5.
             ws.frames.AddSeparator();
             ws.frames.AddSeparator();
         },
         "The frame list ends with 3 separators (entries 3 to 5): only one may close the last group", false},
        {"Custom with more groups than ids",
         [&](auto& l) {
             l[9] = "14";
             // Each added line is a frame that closes its own group: 22 and the one already there
             // make 23.
             for (int g = 0; g < 22; ++g) l.push_back(a + "  1+");
         },
         {},
         "The monster type \"Custom\" takes its group ids from a table of 22, but the list has 23 groups "
         "(\"Type of monster\", line 10)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = Concat(StartHeader(), {a, b + "  3+"});
        if (c.edit) c.edit(lines);
        workspace.Start(dir.path());
        prompter.calls.clear();
        ASSERT_TRUE(LoadLines(lines).complete);
        // A value changed here no longer comes from the file, so the expected text names no line
        // and the detail is empty.
        if (c.after) c.after(workspace);
        // An earlier DEF lies where the compile would write, so a refusal that came after opening
        // or deleting it would show in the snapshot.
        dir.WriteText("Temp.def", "the previous DEF");
        const auto before = dir.Snapshot();
        try {
            compiler::CompileDef(workspace, prompter);
            ADD_FAILURE() << "compiled";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.detail(), c.namesProject ? (dir / "project.h3l").string() : "");
        }
        EXPECT_EQ(dir.Snapshot(), before) << "nothing written";
    }
}

TEST_F(ProjectTest, ADefNamedLikeAFrameNamesItsLine) {
    const std::string a = Frame("a.bmp");
    const std::string b = Frame("b.bmp");
    ASSERT_TRUE(LoadLines(Concat(StartHeader(), {a, b + "  3+"})).complete);
    workspace.settings.defFile.text = "b.bmp";
    const auto before = dir.Snapshot();
    try {
        compiler::CompileDef(workspace, prompter);
        ADD_FAILURE() << "compiled";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.text(), "The DEF file would replace frame 2 of the list (line 17 of " +
                                (dir / "project.h3l").string() + "); give the DEF another name");
        EXPECT_EQ(e.detail(), b);
    }
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace spriteloom::projects
