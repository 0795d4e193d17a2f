// The tool's inputs and outputs on an unfriendly disk: a FIFO named as an input is refused
// at once, and an output onto a write-protected file fails with the system's reason and
// leaves the file as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "tests/cli/tool_run.h"

namespace {

using cli_test::ToolRun;

TEST(Files, AFifoInputIsRefusedWithoutWaiting) {
    ToolRun tool;
    ASSERT_EQ(mkfifo(tool.file("pipe.spr").c_str(), 0666), 0);
    const auto r = tool.run({"info", "pipe.spr"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, "brimlo-tool: pipe.spr: cannot be read: not a regular file\n");
}

// The output is written by a child process that may not override permissions: nobody when
// the test runs as root. Its message comes back through a pipe.
TEST(Files, AnOutputOntoAWriteProtectedFileFailsAndKeepsIt) {
    ToolRun tool;
    const std::string target = tool.file("keep.spr");
    cli_test::write_bytes(target, {'o', 'l', 'd'});
    chmod(target.c_str(), 0444);
    if (geteuid() == 0) { ASSERT_EQ(chown(tool.dir().c_str(), 65534, 65534), 0); }
    int message[2];
    ASSERT_EQ(pipe(message), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(message[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        try {
            cli::write_output(target, cli_test::Bytes{'n', 'e', 'w'});
        } catch (const cli::Failure& failure) {
            const std::string text = failure.what();
            _exit(write(message[1], text.data(), text.size()) == ssize_t(text.size()) ? 1 : 2);
        }
        _exit(0);
    }
    close(message[1]);
    char text[512] = {};
    const ssize_t n = read(message[0], text, sizeof text - 1);
    close(message[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(std::string(text, n > 0 ? std::size_t(n) : 0), target + ": cannot be written: Permission denied");
    EXPECT_EQ(cli_test::read_bytes(target), (cli_test::Bytes{'o', 'l', 'd'}));
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
