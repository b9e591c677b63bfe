// The OpenAL audio device, opened for real on OpenAL Soft's null (or any
// available) output, so the tests need no sound card.
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// For 16-bit mono one frame is 2 bytes, so a rate of 44100 gives 88200 bytes per second. The
// derived fields are filled in by hand and must be changed along with channels or bits.
plat::AudioFormat MonoFormat(uint32_t rate) {
    plat::AudioFormat f;
    f.channels = 1;
    f.samplesPerSec = rate;
    f.bitsPerSample = 16;
    f.blockAlign = 2;
    f.avgBytesPerSec = rate * 2;
    return f;
}

// A step of 0.1 radian gives about 63 samples per cycle, near 700 Hz at 44100. The peak of 8000
// fits easily in 16 bits.
std::vector<int16_t> Tone(int samples) {
    std::vector<int16_t> pcm(samples);
    for (int i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
    return pcm;
}

// Opens a new device for each test and gives it an output format before any buffer is made. Test
// bodies hold their buffers as locals, so these are destroyed before device_.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test runner sets this too; a direct run of the binary gets it here.
        setenv("ALSOFT_DRIVERS", "null", 0);
        int result = 0;
        // The driver variable has to be in place before this call. Its last argument of 0 keeps a
        // value that is already in the environment.
        device_ = plat::OpenDefaultAudioDevice(&result);
        if (!device_) {
            // Skipping in SetUp also keeps the test body from running, so the tests use device_
            // without a null check.
            GTEST_SKIP() << "no OpenAL device could be opened (result " << result << ")";
        }
        ASSERT_EQ(device_->SetCooperativeWindow(nullptr), plat::kAudioOk);
        ASSERT_EQ(device_->SetOutputFormat(2, 44100, 16), plat::kAudioOk);
    }

    // Creates a mono buffer and fills it once. Sizes are in bytes, so 441 samples make 882. ASSERT
    // cannot be used in a function that returns a value, so a failed creation comes back as null
    // and callers must check it.
    std::unique_ptr<plat::AudioBuffer> MakeBuffer(int samples) {
        auto pcm = Tone(samples);
        std::unique_ptr<plat::AudioBuffer> buffer;
        EXPECT_EQ(device_->CreateBuffer(MonoFormat(44100), pcm.size() * 2, buffer), plat::kAudioOk);
        if (buffer) {
            EXPECT_EQ(buffer->Write(pcm.data(), pcm.size() * 2), plat::kAudioOk);
        }
        return buffer;
    }

    // Polls until the buffer stops, at most `limitMs`; true when it stopped.
    static bool WaitUntilStopped(plat::AudioBuffer& buffer, int limitMs) {
        // The limit counts sleeps and not clock time: 3000 allows 300 polls, and a busy machine
        // may take longer than 3 seconds over them.
        for (int waited = 0; waited < limitMs; waited += 10) {
            if (!(buffer.GetStatus() & plat::kAudioStatusPlaying)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<plat::AudioDevice> device_;
};

TEST_F(AudioDeviceTest, NonLoopedBufferPlaysToItsEndAndCanPlayAgain) {
    auto buffer = MakeBuffer(2205); // 50 ms
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->Play(false), plat::kAudioOk);
    EXPECT_EQ(buffer->GetStatus() & plat::kAudioStatusLooping, 0u);
    ASSERT_TRUE(WaitUntilStopped(*buffer, 3000));
    // The whole status word must be zero, not just the playing bit.
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // Back at its start: a second play runs the whole sound again.
    ASSERT_EQ(buffer->Play(false), plat::kAudioOk);
    EXPECT_NE(buffer->GetStatus() & plat::kAudioStatusPlaying, 0u);
    EXPECT_TRUE(WaitUntilStopped(*buffer, 3000));
}

TEST_F(AudioDeviceTest, LoopedBufferKeepsPlayingUntilStopped) {
    auto buffer = MakeBuffer(441); // 10 ms
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->Play(true), plat::kAudioOk);
    // Long enough for about ten passes of the sound, so a buffer that did not loop would have
    // ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(buffer->GetStatus(), plat::kAudioStatusPlaying | plat::kAudioStatusLooping);
    ASSERT_EQ(buffer->Stop(), plat::kAudioOk);
    EXPECT_EQ(buffer->GetStatus(), 0u);
    // A stopped buffer still accepts a new position.
    EXPECT_EQ(buffer->SetPosition(0), plat::kAudioOk);
}

TEST_F(AudioDeviceTest, DuplicatePlaysOnItsOwnOverTheSameSamples) {
    // One second of sound, so the copy is still playing when its status is read just below.
    auto buffer = MakeBuffer(44100);
    ASSERT_TRUE(buffer);
    std::unique_ptr<plat::AudioBuffer> copy;
    ASSERT_EQ(device_->DuplicateBuffer(*buffer, copy), plat::kAudioOk);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Play(false), plat::kAudioOk);
    EXPECT_NE(copy->GetStatus() & plat::kAudioStatusPlaying, 0u);
    // Starting the copy must leave the original stopped: the two share samples but not play state.
    EXPECT_EQ(buffer->GetStatus(), 0u);
    EXPECT_EQ(copy->SetVolume(-2000), plat::kAudioOk);
    EXPECT_EQ(copy->Stop(), plat::kAudioOk);
    EXPECT_EQ(copy->GetStatus(), 0u);
}

TEST_F(AudioDeviceTest, BuffersKeepWorkingWhenAnotherDeviceOpens) {
    auto buffer = MakeBuffer(2205);
    ASSERT_TRUE(buffer);
    int result = 0;
    auto second = plat::OpenDefaultAudioDevice(&result);
    if (!second) {
        GTEST_SKIP() << "a second OpenAL device could not be opened (result " << result << ")";
    }
    // The second device gets another rate and a filled buffer of its own, so it is fully in use
    // before the first device's buffer is played.
    ASSERT_EQ(second->SetOutputFormat(2, 22050, 16), plat::kAudioOk);
    std::unique_ptr<plat::AudioBuffer> other;
    const std::vector<int16_t> pcm = Tone(441);
    ASSERT_EQ(second->CreateBuffer(MonoFormat(22050), pcm.size() * 2, other), plat::kAudioOk);
    ASSERT_EQ(other->Write(pcm.data(), pcm.size() * 2), plat::kAudioOk);
    // The first device's buffer still plays to its end on its own device.
    ASSERT_EQ(buffer->Play(false), plat::kAudioOk);
    EXPECT_NE(buffer->GetStatus() & plat::kAudioStatusPlaying, 0u);
    EXPECT_EQ(other->GetStatus(), 0u);
    EXPECT_TRUE(WaitUntilStopped(*buffer, 3000));
    std::unique_ptr<plat::AudioBuffer> crossed;
    // Failures are negative codes. The test asks for a failure but not for a particular code.
    EXPECT_LT(second->DuplicateBuffer(*buffer, crossed), 0) << "a duplicate belongs to its own device";
}

TEST_F(AudioDeviceTest, SettingsOutsideTheirRangesAreRefused) {
    auto buffer = MakeBuffer(441);
    ASSERT_TRUE(buffer);
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything; the
        // buffer is passed in.
        int (*apply)(plat::AudioBuffer&);
        int expected;
    };
    // Limits are tested from both sides where it matters: volume -10000 passes and -10001 fails,
    // frequency 100 passes and 99 fails. The buffer has 441 * 2 = 882 bytes, so position 883 is
    // one too far. The second write fails although its size is right, because MakeBuffer has
    // already filled the buffer.
    const Case cases[] = {
        {"silence", [](plat::AudioBuffer& b) { return b.SetVolume(-10000); }, plat::kAudioOk},
        {"below silence", [](plat::AudioBuffer& b) { return b.SetVolume(-10001); }, plat::kAudioBadArgument},
        {"above full", [](plat::AudioBuffer& b) { return b.SetVolume(1); }, plat::kAudioBadArgument},
        {"pan left", [](plat::AudioBuffer& b) { return b.SetPan(-10000); }, plat::kAudioOk},
        {"pan game right", [](plat::AudioBuffer& b) { return b.SetPan(3500); }, plat::kAudioOk},
        {"pan past right", [](plat::AudioBuffer& b) { return b.SetPan(10001); }, plat::kAudioBadArgument},
        {"lowest frequency", [](plat::AudioBuffer& b) { return b.SetFrequency(100); }, plat::kAudioOk},
        {"highest frequency", [](plat::AudioBuffer& b) { return b.SetFrequency(200000); }, plat::kAudioOk},
        {"frequency too low", [](plat::AudioBuffer& b) { return b.SetFrequency(99); }, plat::kAudioBadArgument},
        {"frequency too high", [](plat::AudioBuffer& b) { return b.SetFrequency(200001); }, plat::kAudioBadArgument},
        {"position past the end", [](plat::AudioBuffer& b) { return b.SetPosition(883); }, plat::kAudioBadArgument},
        {"second write", [](plat::AudioBuffer& b) { int16_t s[441] = {}; return b.Write(s, sizeof s); },
         plat::kAudioBadArgument},
    };
    // All cases run in order on the same buffer, so an accepted setting stays in force for the
    // cases after it.
    for (const Case& c : cases) EXPECT_EQ(c.apply(*buffer), c.expected) << c.what;
}

TEST_F(AudioDeviceTest, RefusesBuffersThatDoNotFitTheirFormat) {
    struct Case {
        const char* what;
        uint16_t channels, bits, blockAlign;
        size_t bytes;
    };
    // Each row is meant to break one rule. 6 bytes with a 4-byte frame is one and a half frames.
    // The three-channel and 24-bit rows have a matching block align and whole frames, so it is the
    // channel count or the depth that must be refused. The last row gives 4 where 1 channel of 16
    // bits needs 2.
    const Case cases[] = {
        {"no samples", 1, 16, 2, 0},
        {"half a frame", 2, 16, 4, 6},
        {"three channels", 3, 16, 6, 600},
        {"24-bit", 1, 24, 3, 300},
        {"wrong block align", 1, 16, 4, 400},
    };
    for (const Case& c : cases) {
        plat::AudioFormat f = MonoFormat(22050);
        f.channels = c.channels;
        f.bitsPerSample = c.bits;
        f.blockAlign = c.blockAlign;
        std::unique_ptr<plat::AudioBuffer> buffer;
        EXPECT_LT(device_->CreateBuffer(f, c.bytes, buffer), 0) << c.what;
        // A refusal must also leave the output pointer empty.
        EXPECT_FALSE(buffer) << c.what;
    }
}

TEST(AudioGain, FollowsHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        float gain;
    };
    // Gain is 10^(volume / 2000), so -2000 gives 0.1 and -6000 gives 0.001. At -10000 the formula
    // would give 0.00001, which is outside the 1e-6 tolerance, so that value and those below it
    // must be cut to true silence. Volumes above 0 are held at full gain.
    const Case cases[] = {{0, 1.0f}, {-2000, 0.1f}, {-6000, 0.001f}, {-10000, 0.0f}, {-20000, 0.0f}, {500, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(plat::AudioVolumeToGain(c.volume), c.gain, 1e-6) << c.volume;
}

} // namespace
