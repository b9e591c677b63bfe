#pragma once
// A fresh data home for one end-to-end test: an empty temporary folder that
// stands for $HOME and $XDG_DATA_HOME of the game it starts (so the game's
// per-user folder and its single-instance lock live there), removed with
// everything in it afterwards.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class GameHome {
public:
    GameHome() {
        char pattern[] = "/tmp/zobbo-e2e-XXXXXX";
        if (mkdtemp(pattern)) home = pattern;
        EXPECT_FALSE(home.empty()) << "no temporary folder";
        userFolder = home / "TamselForge" / "ZobboNights";
    }
    ~GameHome() {
        std::error_code ec;
        if (!home.empty()) std::filesystem::remove_all(home, ec);
    }
    GameHome(const GameHome&) = delete;
    GameHome& operator=(const GameHome&) = delete;

    // For the child that becomes the game: this home, no display, no sound card.
    void Enter() const {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }

    std::filesystem::path home;
    std::filesystem::path userFolder;  // the game's per-user folder inside it
};
