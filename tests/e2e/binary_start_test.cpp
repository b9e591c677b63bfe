// The game binary itself: one running copy, the close path of the signals,
// the files of a first start and the failure without strings.xml.

#include "GameHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built game as child processes on a throwaway data home and judges it from outside, by
// exit codes and by the files in its per-user folder. Start launches a copy, the wait methods poll
// every 20 ms until a result or a timeout, and TearDown ends whatever a test left running. The
// presence of settings.dat stands for a copy being up, so tests that signal or join a running copy
// call WaitStarted first.
constexpr int kStartTimeoutMs = 15000;
constexpr int kExitTimeoutMs = 15000;

// A file that is missing or can't be opened reads as an empty string, so a log not yet written
// counts as having no records.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GameRun : public ::testing::Test {
protected:
    void TearDown() override {
        // Only children not yet reaped are listed here. Killing and reaping them now means none
        // still runs when the data home is deleted with the fixture.
        for (pid_t p : running) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    }

    pid_t Start(const std::string& binary) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Set after the fork, so the test process keeps its own environment.
            data.Enter();
            // The path is resolved after this change of folder, so callers must pass an absolute
            // one.
            if (chdir(home.c_str()) != 0) _exit(120);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. 120 and 121 stay below 128, so WaitExit reports them
            // unchanged.
            _exit(121);
        }
        running.push_back(pid);
        return pid;
    }

    // The exit code, or -1000 when the process did not end in time.
    int WaitExit(pid_t pid, int timeoutMs = kExitTimeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // A reaped pid may be reused by the system, so TearDown must not signal it.
                std::erase(running, pid);
                // Only the low 8 bits of an exit code survive: -1 arrives as 255, and the cast
                // turns it back into -1.
                if (WIFEXITED(status)) return static_cast<int8_t>(WEXITSTATUS(status));
                // Death by SIGINT (2) gives -2002, which no exit code can equal.
                return -2000 - WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1000;
    }

    // The first start has written its settings once the window and device exist.
    bool WaitStarted() {
        for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
            if (fs::exists(userFolder / "settings.dat")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The records the running copy keeps of being brought to the front.
    int RaisesLogged() const {
        const std::string log = ReadAll(userFolder / "error.log");
        int n = 0;
        for (size_t at = log.find(kRaisedRecord); at != std::string::npos; at = log.find(kRaisedRecord, at + 1)) ++n;
        return n;
    }
    // The first copy logs on its own time, perhaps after the later one has exited, hence the
    // polling.
    bool WaitRaises(int count) const {
        for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
            if (RaisesLogged() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static constexpr const char* kRaisedRecord = "this window was brought to the front";
    GameHome data;
    // These references bind into data, which must stay declared above them.
    const fs::path& home = data.home;
    const fs::path& userFolder = data.userFolder;
    std::vector<pid_t> running;
};

TEST_F(GameRun, SecondStartExitsZeroRaisesTheFirstAndSignalsCloseTheFirst) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // Otherwise the SIGTERM round would find the old settings.dat at once, and two raises
        // already logged.
        fs::remove_all(userFolder);
        const pid_t first = Start(ZOBBO_GAME_BINARY);
        ASSERT_TRUE(WaitStarted());
        EXPECT_EQ(RaisesLogged(), 0) << "nothing asked for the window yet";
        const pid_t second = Start(ZOBBO_GAME_BINARY);
        EXPECT_EQ(WaitExit(second), 0);
        EXPECT_TRUE(WaitRaises(1)) << "the first copy brings its window to the front";
        const pid_t third = Start(ZOBBO_GAME_BINARY);
        EXPECT_EQ(WaitExit(third), 0);
        EXPECT_TRUE(WaitRaises(2)) << "and again for each later start";
        ASSERT_EQ(kill(first, sig), 0);
        EXPECT_EQ(WaitExit(first), 0);
        // WaitRaises accepts extra records; this exact count, taken after the exit, does not.
        EXPECT_EQ(RaisesLogged(), 2);
    }
}

TEST_F(GameRun, FirstStartMakesTheUserFolderAndDefaultSettings) {
    const pid_t game = Start(ZOBBO_GAME_BINARY);
    ASSERT_TRUE(WaitStarted());
    ASSERT_EQ(kill(game, SIGINT), 0);
    EXPECT_EQ(WaitExit(game), 0);
    const std::string settings = ReadAll(userFolder / "settings.dat");
    // 0.9, 0.7, custom cursor on, fullscreen on.
    EXPECT_EQ(settings, std::string("\x66\x66\x66\x3F\x33\x33\x33\x3F\x01\x01", 10));
    EXPECT_EQ(ReadAll(userFolder / "error.log").find("CRITICAL"), std::string::npos);
}

TEST_F(GameRun, MissingStringsEndsWithMinusOneAndACriticalRecord) {
    // A copy of the program in a folder without a data tree.
    const fs::path bare = home / "bare";
    fs::create_directories(bare);
    const fs::path binary = bare / "zobbo-nights";
    fs::copy_file(ZOBBO_GAME_BINARY, binary);
    const pid_t game = Start(binary.string());
    EXPECT_EQ(WaitExit(game), -1);
    const std::string log = ReadAll(userFolder / "error.log");
    EXPECT_NE(log.find("Critical Error! Failed loading strings XML."), std::string::npos);
    EXPECT_FALSE(fs::exists(userFolder / "settings.dat"));  // no window, no settings
}

} // namespace
