// Start-up, the main loop's dispatch of the tool panel and keys, and the ways the editor ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

using std::string;

TEST(Spine, QuitToolEndsWithStatusZero) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) + quit);
    EXPECT_EQ(r.status, 0) << r.error;
    // The title box beeps as it opens; the quit icon beeps as the tool changes.
    EXPECT_EQ(r.tones, "1300 100\n550 5\n");
}

TEST(Spine, OneButtonMouseIsRefused) {
    EditorRun run;
    const RunResult r = run.run("key Space\n", {"--mouse-buttons", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "2 button mouse not detected.  You need a mouse to use this program.\n"
              "It must have at least two buttons!\n"
              "Press any key\n");
}

TEST(Spine, NoMouseIsRefused) {
    EditorRun run;
    EXPECT_EQ(run.run("key x\n", {"--mouse-buttons", "0"}).status, 1);
}

TEST(Spine, ToolChangeBeepsOnlyWhenTheToolChanges) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "click 155 12\n"   // line tool
                                "click 155 12\n"   // the same tool again: no beep
                                "click 147 12\n"   // between two icons: nothing
                                "click 140 22\n"   // between two rows: nothing
                                "click 227 12\n"   // right of the last column: nothing
                                "click 140 12\n" +  // pencil
                                quit);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.tones, "1300 100\n550 5\n550 5\n550 5\n");
}

TEST(Spine, F1ShowsTitleThenHelpEachClosedByAPress) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "key F1\n"
                                "wait 10\n"
                                "snapshot title.png\n"
                                "click 10 10\n"
                                "wait 10\n"
                                "snapshot help.png\n"
                                "click right 10 10\n" +
                                quit);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.tones, "1300 100\n1300 100\n1300 100\n550 5\n");
    const auto title = run.snapshot("title.png");
    const auto help = run.snapshot("help.png");
    // Both boxes are bevelled panels from (40, 40); the help box ends ten rows higher.
    EXPECT_EQ(title.at(40, 40), help.at(40, 40));
    EXPECT_NE(title.at(100, 165), help.at(100, 165));
}

TEST(Spine, MemoryLineShowsUntilAPressAndTheShellComesBackToTheSameScreen) {
    EditorRun run;
    const RunResult r = run.run(string(close_title) +
                                "wait 10\nsnapshot before.png\n"
                                "key m\n"
                                "wait 10\nsnapshot memory.png\n"
                                "click 160 100\n"
                                "key D\n"
                                "wait 10\nsnapshot after.png\n" +
                                quit,
                                {}, BRIMLO_BINARY);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.tones, "1300 100\n1300 100\n550 5\n");
    EXPECT_NE(r.out.find("Type 'EXIT' to return to the Brimlo\n\n"), string::npos) << r.out;
    const auto before = run.snapshot("before.png");
    const auto memory = run.snapshot("memory.png");
    const auto after = run.snapshot("after.png");
    // The line is a bevelled bar across the top of the screen.
    EXPECT_EQ(memory.at(1, 1), start_color(253));
    EXPECT_EQ(memory.at(318, 19), start_color(255));
    EXPECT_EQ(memory.at(200, 2), start_color(254));
    EXPECT_EQ(after.rgb, before.rgb);
}

TEST(Spine, AShellThatCannotStartIsReportedWithTheSystemsReason) {
    EditorRun run;
    const char* old_shell = std::getenv("SHELL");
    const string saved = old_shell ? old_shell : "";
    setenv("SHELL", run.file("no-such-shell").c_str(), 1);
    const RunResult r =
        run.run(string(close_title) + "wait 10\nsnapshot before.png\nkey D\nwait 10\nsnapshot after.png\n" + quit);
    if (old_shell)
        setenv("SHELL", saved.c_str(), 1);
    else
        unsetenv("SHELL");
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.error, "Error from spawnl: No such file or directory\n");
    // The editor comes back all the same.
    EXPECT_EQ(run.snapshot("after.png").rgb, run.snapshot("before.png").rgb);
}

TEST(Spine, ScriptEndingWhileTheEditorRunsStopsWithStatusThree) {
    EditorRun run;
    const RunResult r = run.run(close_title);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.error.find("script ended at line"), string::npos) << r.error;
}

TEST(Spine, MissingStartPaletteEndsWithItsMessage) {
    EditorRun run;
    // A copy of the program with no data files beside it, started where there are none.
    const auto program = run.file("brimlo");
    std::filesystem::copy_file(BRIMLO_BINARY, program);
    const RunResult r = run.run(string(close_title) + quit, {}, program.string());
    if (std::filesystem::exists(std::filesystem::path(BRIMLO_DATA_DIR_INSTALLED) / "default.pal"))
        GTEST_SKIP() << "an installed default.pal is found";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\nCould not find palette file.\n");
}

TEST(Spine, UnreadableScriptLineStopsBeforeStart) {
    EditorRun run;
    const RunResult r = run.run("click 10\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.error.rfind("script.txt:1: ", 0), 0u) << r.error;
}

}  // namespace
}  // namespace e2e
