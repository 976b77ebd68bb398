#include "platform/processentry.h"

#include "platform/crashreport.h"
#include "platform/scopedenv.h"
#include "support/tempfolder.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ProcessEntry, PreparesFolderCrashReportsAndBrokenPipes)
{
    TempFolder folder;
    ScopedEnv env;
    env.Set("TEMP", folder.Path());
    struct sigaction previous{};
    sigaction(SIGPIPE, nullptr, &previous);

    EXPECT_EQ(ProcessEntry::Prepare("version test"), folder / "Morvanteska");
    EXPECT_TRUE(CrashReport::IsInstalled());
    CrashReport::Uninstall();

    // Writing to a pipe nobody reads fails instead of ending the process.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
    sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
