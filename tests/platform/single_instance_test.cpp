/*
 * Exercises the lock file that keeps a second copy of the program from running, and the raise
 * request a refused copy leaves in it for the holder. A start calls Acquire; if that fails,
 * HeldByAnother tells a live holder from a file that could not be locked, and RequestRaise leaves
 * a request that the holder takes through RaiseRequested. Other processes are played by forked
 * children, which report through their exit codes.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;

namespace {

// Gives each test a temporary folder of its own. The lock path lies two folders deeper, and SetUp
// does not create those, so Acquire has to.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "single_instance_XXXXXX";
        // mkdtemp writes the final name over the X's in place, so dir can be built only after this
        // call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ + "/";
        path = dir + "nested/folder/ZobboNights.lock";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Tries the lock from a child process: 0 when it got it, 1 when refused.
    int TryInChild() {
        const pid_t pid = fork();
        if (pid == 0) {
            SingleInstanceLock other;
            // _exit skips the exit handlers and buffered output inherited from the parent, which
            // would otherwise run twice. Code 2 stands for a failure without another holder.
            _exit(other.Acquire(path) ? 0 : (other.HeldByAnother() ? 1 : 2));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which matches no expected code, so a crash cannot
        // pass as a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
    std::string path;
};

} // namespace

TEST_F(SingleInstanceTest, SecondHolderIsRefusedWhileFirstHoldsAndSucceedsAfterRelease) {
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire(path)) << "the missing folders are created";
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(first.Acquire(path)) << "a holder asking again still holds";

    SingleInstanceLock second; // another open file in this process
    // The lock must belong to the open file, not the process; a lock owned by the process would
    // let this second object in.
    EXPECT_FALSE(second.Acquire(path));
    EXPECT_TRUE(second.HeldByAnother());
    EXPECT_EQ(TryInChild(), 1);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    // The child's lock ends with the child, which leaves the file free for second.
    EXPECT_EQ(TryInChild(), 0);
    EXPECT_TRUE(second.Acquire(path));
    EXPECT_EQ(TryInChild(), 1);
}

TEST_F(SingleInstanceTest, LockEndsWithItsHolder) {
    {
        SingleInstanceLock scoped;
        ASSERT_TRUE(scoped.Acquire(path));
        EXPECT_EQ(TryInChild(), 1);
    }
    EXPECT_EQ(TryInChild(), 0);
}

TEST_F(SingleInstanceTest, UnopenableLockFileIsNotAnotherInstance) {
    // A plain file used as a folder makes the path impossible to create or open.
    const std::string blocker = dir + "plainfile";
    { FILE* f = std::fopen(blocker.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    SingleInstanceLock lock;
    EXPECT_FALSE(lock.Acquire(blocker + "/ZobboNights.lock"));
    EXPECT_FALSE(lock.HeldByAnother());
}

TEST_F(SingleInstanceTest, DefaultLockSitsInTheUserFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    EXPECT_EQ(DefaultInstanceLockPath(), dir + "TamselForge/ZobboNights/ZobboNights.lock");
    // Nothing here releases this lock. Later tests do not meet it, as their folders differ.
    EXPECT_TRUE(CheckSingleInstance());
    EXPECT_TRUE(std::filesystem::exists(dir + "TamselForge/ZobboNights/ZobboNights.lock"));
    // TryInChild locks whatever path names, so it has to point at the default file first.
    path = DefaultInstanceLockPath();
    EXPECT_EQ(TryInChild(), 1) << "the process keeps its start-up lock";
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(SingleInstanceTest, RefusedStartAsksTheHolderToRaiseItsWindowOnce) {
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire(path));
    EXPECT_FALSE(first.RaiseRequested()) << "no request yet";
    const pid_t pid = fork();
    if (pid == 0) {
        SingleInstanceLock second;
        // The child follows the order of a real second start: it is refused, sees a holder, and
        // only then asks.
        const bool refused = !second.Acquire(path) && second.HeldByAnother();
        _exit(refused && RequestRaise(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(first.RaiseRequested());
    EXPECT_FALSE(first.RaiseRequested()) << "each request is taken once";
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "the holder empties what it read";
    EXPECT_FALSE(RequestRaise(dir + "missing.lock"));
}

TEST_F(SingleInstanceTest, RequestsComingTogetherRaiseOnceAndNeverGrowTheFile) {
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire(path));
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(RequestRaise(path)) << i;
    // A hundred requests must not pile up in the file, and the holder sees them as one.
    EXPECT_LE(std::filesystem::file_size(path), 16u);
    EXPECT_TRUE(first.RaiseRequested());
    EXPECT_FALSE(first.RaiseRequested());
    EXPECT_TRUE(RequestRaise(path));
    EXPECT_TRUE(first.RaiseRequested()) << "a later start asks again";
}

TEST_F(SingleInstanceTest, NoRequestReachesALockNobodyHolds) {
    {
        SingleInstanceLock earlier;
        ASSERT_TRUE(earlier.Acquire(path));
    }
    EXPECT_FALSE(RequestRaise(path)) << "the last holder has ended";
    // A refused request must leave nothing behind in the file.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // Requests a run never read, left in its lock file, are not taken by
    // the next run as a start that came after it.
    { std::ofstream(path, std::ios::app) << "\n\n"; }
    SingleInstanceLock next;
    ASSERT_TRUE(next.Acquire(path));
    EXPECT_FALSE(next.RaiseRequested());
}

TEST_F(SingleInstanceTest, ALinkInPlaceOfTheLockFileIsNeverFollowed) {
    const std::string target = dir + "someone-elses-file";
    { std::ofstream(target) << "keep me"; }
    std::filesystem::create_directories(dir + "nested/folder");
    std::filesystem::create_symlink(target, path);
    SingleInstanceLock lock;
    EXPECT_FALSE(lock.Acquire(path));
    EXPECT_FALSE(lock.HeldByAnother()) << "so the game still starts";
    // Even while something holds a lock on the link's target.
    const int held = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // With the target locked, following the link would look like finding a live holder, so
    // RequestRaise can fail here only by refusing the link.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_FALSE(RequestRaise(path));
    ::close(held);
    // Had the link been followed and its target emptied, no text would be left to read.
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}
