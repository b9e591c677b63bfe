// Saves killed part-way: a child process saves users.dat and settings.dat in
// a loop, alternating between two contents, and is killed at random moments.
// After every kill each file on disk is one of the two whole contents, never
// torn, never missing.

#include "core/AppFolders.h"
#include "game/Application.h"
#include "game/Startup.h"
#include "game/UserProfile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One of the two contents the child alternates between: the settings'
// effects volume and the profile's progress differ.
void Choose(CApplication* app, int variant) {
    g_fSoundVolume = variant ? 0.25f : 0.75f;
    app->GetCurrentProfile()->values[PROFILE_PROGRESS] = variant ? 41 : 7;
}

TEST(SaveFaults, AKilledSaveLeavesTheOldOrTheNewWholeFile) {
    TempFolder folder;
    CApplication* app = GetApplication();
    ASSERT_NE(app->CreateUser(L"Killed"), 0u);
    std::vector<uint8_t> users[2], settings[2];
    for (int v = 0; v < 2; ++v) {
        Choose(app, v);
        SaveSettings();
        ASSERT_EQ(app->SaveUsers(), S_OK);
        users[v] = ReadBytes(folder.File("users.dat"));
        settings[v] = ReadBytes(folder.File("settings.dat"));
    }
    ASSERT_NE(users[0], users[1]);
    ASSERT_NE(settings[0], settings[1]);

    std::mt19937 rng(1789);
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                Choose(app, i % 2);
                SaveSettings();
                app->SaveUsers();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 6000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::vector<uint8_t> u = ReadBytes(folder.File("users.dat"));
        const std::vector<uint8_t> s = ReadBytes(folder.File("settings.dat"));
        ASSERT_TRUE(u == users[0] || u == users[1]) << "round " << round << ": users.dat of " << u.size() << " bytes";
        ASSERT_TRUE(s == settings[0] || s == settings[1]) << "round " << round << ": settings.dat of " << s.size()
                                                          << " bytes";
    }
}

} // namespace
