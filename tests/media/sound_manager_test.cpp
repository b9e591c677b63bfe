// The sound manager over the recording audio device, the Ogg loader on small
// Ogg Vorbis files made here, sounds.xml loading through a fixture pack, and
// one run on the real OpenAL device.
#include "media/SoundManager.h"

#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/EventManager.h"
#include "core/HashedString.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"
#include "media/OggLoader.h"
#include "media/SoundIndices.h"
#include "media/SoundLibraryFile.h"
#include "support/RecordingAudio.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Ogg Vorbis files for the fixtures. The tests link the decoder only, so the
// one encoder entry point that lives in libvorbisenc is looked up at run time.
using EncodeInitVbr = int (*)(vorbis_info*, long, long, float);

// The lookup runs once, on the first call, and its result is kept even when it is null. The
// library is not closed again, so the pointer stays valid; callers have to test it for null.
EncodeInitVbr FindEncoder() {
    static EncodeInitVbr fn = [] {
        void* lib = dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<EncodeInitVbr>(dlsym(lib, "vorbis_encode_init_vbr")) : nullptr;
    }();
    return fn;
}

// A quiet sine of `frames` samples per channel.
std::vector<uint8_t> EncodeOgg(int channels, int rate, int frames) {
    std::vector<uint8_t> out;
    EncodeInitVbr init = FindEncoder();
    // An empty vector is the sign of failure, both here and when the encoder refuses the channel
    // count or rate below.
    if (!init) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (init(&vi, channels, rate, 0.1f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number only has to differ between streams in one file, and there is a single
    // stream here, so any value will do.
    ogg_stream_init(&os, 7);
    auto write = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet h1, h2, h3;
    // A Vorbis stream opens with three header packets, identification, comment and setup, and a
    // decoder needs them in this order before any audio.
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    // After the headers the stream is flushed rather than paged out, which forces out a page that
    // is not yet full. Vorbis requires the first audio packet to start on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) write(page);
    float** buffer = vorbis_analysis_buffer(&vd, frames);
    // Each channel gets its own pitch, channel 1 twice that of channel 0, at an amplitude of 0.3
    // that stays well clear of clipping.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i) buffer[c][i] = 0.3f * std::sin(i * 0.05f * (c + 1));
    vorbis_analysis_wrote(&vd, frames);
    // Writing zero samples marks the end of the stream. Without it the encoder would keep waiting
    // for more input, and no page would carry the end flag that sets done.
    vorbis_analysis_wrote(&vd, 0);
    bool done = false;
    // Audio passes through three stages: a block is analysed, the bitrate manager turns it into
    // packets, and the packets collect in the Ogg stream until a page is full. Each inner loop
    // drains its stage before the next block goes in.
    while (!done && vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&vd, &packet)) {
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout(&os, &page)) {
                write(page);
                if (ogg_page_eos(&page)) done = true;
            }
        }
    }
    while (ogg_stream_flush(&os, &page)) write(page);
    // The cleanup runs against the order of setup. The block belongs to vd and vd refers to vi, so
    // vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// An existing file is replaced, which lets a test write a pack, read it back, change it and write
// it again to the same path.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection), computed
// with the checksum field zeroed.
uint32_t OggCrc(const uint8_t* data, size_t n) {
    // Ogg starts from 0 and does not invert the result at the end, so common CRC-32 routines give
    // other values.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // Without reflection the highest bit is processed first, so each byte enters at the top of
        // the register.
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Offsets of the pages of an Ogg stream.
std::vector<size_t> OggPages(const std::vector<uint8_t>& ogg) {
    std::vector<size_t> pages;
    // A page has 27 fixed bytes, the last of which counts the segments, then one length byte per
    // segment, then the body. One segment of 30 bytes makes a page of 27 + 1 + 30 = 58 bytes. The
    // walk stops where fewer than 27 bytes are left or the page signature is absent.
    for (size_t at = 0; at + 27 <= ogg.size();) {
        if (std::memcmp(&ogg[at], "OggS", 4) != 0) break;
        pages.push_back(at);
        size_t body = 0;
        for (int k = 0; k < ogg[at + 26]; ++k) body += ogg[at + 27 + k];
        at += 27 + ogg[at + 26] + body;
    }
    return pages;
}

// Gives the last page a new granule position (the stream's length) with a valid CRC.
std::vector<uint8_t> WithLength(std::vector<uint8_t> ogg, uint64_t samples) {
    const std::vector<size_t> pages = OggPages(ogg);
    // The stream must hold at least one page, since back() on an empty list is undefined.
    const size_t at = pages.back();
    // The granule position is the 8 bytes at offset 6 of the page, lowest byte first. A decoder
    // takes the length of the stream from the one in the last page.
    for (int k = 0; k < 8; ++k) ogg[at + 6 + k] = static_cast<uint8_t>(samples >> (8 * k));
    // The checksum covers its own field as zeros, so the old value has to go before the new one is
    // computed.
    for (int k = 0; k < 4; ++k) ogg[at + 22 + k] = 0;
    // The last page runs to the end of the data, so the remaining size is its length.
    const uint32_t crc = OggCrc(&ogg[at], ogg.size() - at);
    for (int k = 0; k < 4; ++k) ogg[at + 22 + k] = static_cast<uint8_t>(crc >> (8 * k));
    return ogg;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A missing file reads as empty, so Log() can be searched before anything has been written to
// error.log.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Folders for one test: the per-user folder (error.log, file.tmp) doubles as
// the program folder holding Data/Sounds.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording device reports to this log, so it is set before a test can open a device
        // or make a buffer.
        SetRecordingAudioLog(&log_);
        std::wmemcpy(savedApp_, g_szAppFolder, MAX_PATH_CHARS);
        std::wmemcpy(savedTemp_, g_szTempFile, MAX_PATH_CHARS);
        WFormatBuf(g_szAppFolder, MAX_PATH_CHARS, L"%s", user_.WidePath());
        WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%sfile.tmp", user_.WidePath());
        std::filesystem::create_directories(user_.File("Data/Sounds"));
        manager_.SetDeviceFactory(&OpenRecordingAudioDevice);
        // The skip comes last, when the globals are saved and replaced, because TearDown also runs
        // for a skipped test and restores them.
        if (!FindEncoder()) GTEST_SKIP() << "libvorbisenc.so.2 is not installed, so no Ogg fixture can be made";
    }
    void TearDown() override {
        // Release stops the buffers and those calls are recorded, so it must run while the log is
        // still attached.
        manager_.Release();
        SetRecordingAudioLog(nullptr);
        std::wmemcpy(g_szAppFolder, savedApp_, MAX_PATH_CHARS);
        std::wmemcpy(g_szTempFile, savedTemp_, MAX_PATH_CHARS);
    }

    // An Ogg file of 0.1 s at 44.1 kHz, mono, written once per test.
    std::wstring ShortOgg() {
        const std::string path = user_.File("short.ogg");
        // Encoding is slow compared with reading a file, so later calls in a test reuse the first
        // one's result.
        if (!std::filesystem::exists(path)) WriteBytes(path, EncodeOgg(1, 44100, 4410));
        return user_.WideFile(L"short.ogg");
    }
    int Add(int buffers, float maxVolume = 1, float pan = 0, float frequency = 1, const char* group = "sounds") {
        // -2 is neither a valid index nor the -1 that a refused AddSound writes, so an index left
        // untouched can be told apart.
        int index = -2;
        // The group goes in as a hash of its name. SetGroupVolume and StopGroup get the name
        // itself and must arrive at the same hash.
        EXPECT_EQ(manager_.AddSound(ShortOgg().c_str(), 0, GetStringHashA(group, static_cast<int>(std::strlen(group))),
                                    buffers, maxVolume, pan, frequency, &index),
                  S_OK);
        return index;
    }
    std::string Log() const { return ReadText(user_.File("error.log")); }

    TempFolder user_;
    RecordingAudioLog log_;
    CSoundManager manager_;
    wchar_t savedApp_[MAX_PATH_CHARS];
    wchar_t savedTemp_[MAX_PATH_CHARS];
};

// What a scenario works with: the manager, the device's buffers and calls.
struct Scene {
    CSoundManager& m;
    RecordingAudioLog& log;
    // Ids count the device's buffers over all sounds, not within one sound. With at(), a wrong id
    // throws instead of reading past the end.
    RecordingAudioBuffer& Buffer(int id) { return *log.buffers.at(static_cast<size_t>(id)); }
    const SoundEntry& Sound(int index) { return *m.GetSound(index); }
    // Updates of 0.1 s match the interval of a fade, so n calls are n fade steps.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) m.Update(0.1f);
    }
    // Taking the calls also empties the list, so the next check sees only what happened since.
    std::vector<std::string> TakeCalls() { return std::exchange(log.calls, {}); }
};

// The defaults describe a plain sound at full volume, centred and at its own speed, so a scenario
// names only what it needs: {2} is two buffers, {1, 1, 0, 1, "music"} one buffer in the music
// group.
struct SoundSpec {
    int buffers;
    float maxVolume = 1;
    float pan = 0;
    float frequency = 1;
    const char* group = "sounds";
};

struct Scenario {
    const char* name;
    std::vector<SoundSpec> sounds;  // buffers are numbered in order: sound 0's first, then sound 1's ...
    std::function<void(Scene&)> run;
};

TEST_F(SoundTest, ManagerScenarios) {
    const Scenario scenarios[] = {
        {"two buffers play in turn and a restart of a busy buffer advances the cycle by two",
         {{2}},
         [](Scene& s) {
             // Play returns the buffer it used. The first two plays take b0 and b1 and bring the
             // cycle back to 0. The third finds b0 busy and advances by two, (0 + 2) % 2 = 0, so
             // the fourth gets b0 again.
             EXPECT_EQ(s.m.Play(0), &s.Buffer(0));
             EXPECT_EQ(s.m.Play(0), &s.Buffer(1));
             s.TakeCalls();
             EXPECT_EQ(s.m.Play(0), &s.Buffer(0));  // still busy: stopped, rewound and played again
             const std::vector<std::string> restart = s.TakeCalls();
             ASSERT_GE(restart.size(), 3u);
             // Only the order of stop, rewind and play is fixed. Calls in between, such as setting
             // the volume, may vary.
             EXPECT_EQ(restart.front(), "b0 stop 0");
             EXPECT_EQ(restart[restart.size() - 2], "b0 position 0");
             EXPECT_EQ(restart.back(), "b0 play 0");
             EXPECT_EQ(s.m.Play(0), &s.Buffer(0));
             EXPECT_EQ(s.Sound(0).iNextBuffer, 0);
         }},
        {"a single busy buffer restarts without running past the buffers",
         {{1}},
         [](Scene& s) {
             // With one buffer an advance by two must wrap to 0, or the next play would index past
             // the only buffer.
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(s.m.Play(0), &s.Buffer(0)) << "play " << i;
                 EXPECT_EQ(s.Sound(0).iNextBuffer, 0) << "play " << i;
             }
         }},
        {"the loop flag reaches the buffer",
         {{2}},
         [](Scene& s) {
             s.m.Play(0, SND_FLAG_LOOP);
             EXPECT_EQ(s.Buffer(0).status, plat::kAudioStatusPlaying | plat::kAudioStatusLooping);
             EXPECT_TRUE(s.m.IsPlaying(0));
             // Finish stands for a sound that ended by itself, and IsPlaying must notice it
             // without an Update.
             s.Buffer(0).Finish();
             EXPECT_FALSE(s.m.IsPlaying(0));
         }},
        {"a group fade steps by 0.08 every 0.1 s to its target",
         {{2, 1, 0, 1, "music"}},
         [](Scene& s) {
             s.m.SetGroupVolume("music", 0.5f, true);
             EXPECT_EQ(s.Sound(0).iFading, 1);
             // Six steps of 0.08 take 1 down to 0.52. A seventh would reach 0.44, so it is held at
             // the target of 0.5.
             const float expected[] = {0.92f, 0.84f, 0.76f, 0.68f, 0.60f, 0.52f, 0.5f};
             for (float v : expected) {
                 s.Steps(1);
                 EXPECT_NEAR(s.Sound(0).fCurrentVolume, v, 1e-4);
             }
             EXPECT_EQ(s.Sound(0).iFading, 0);
             // 3500 * log10(0.5) is -1053.6, cut to -1053. Both buffers get it, though neither was
             // played.
             EXPECT_EQ(s.Buffer(0).volume, -1053);
             EXPECT_EQ(s.Buffer(1).volume, -1053);
             s.m.Update(0.03f);  // nothing more to do, and no step before 0.1 s
             EXPECT_FLOAT_EQ(s.Sound(0).fCurrentVolume, 0.5f);
         }},
        {"a fade advances once per 0.1 s, however often it is updated",
         {{1}},
         [](Scene& s) {
             s.m.SetVolume(0, 0.0f, true, true);
             // Steps fall on updates 1, 4 and 7, at 0.03, 0.12 and 0.21 s. The first update steps
             // at once, and later ones wait until the next 0.1 s mark has been passed.
             const float expected[] = {0.92f, 0.92f, 0.92f, 0.84f, 0.84f, 0.84f, 0.76f};
             for (float v : expected) {
                 s.m.Update(0.03f);
                 EXPECT_NEAR(s.Sound(0).fCurrentVolume, v, 1e-4);
             }
         }},
        {"a faded stop takes 13 steps, stops and rewinds, and the next play is at the base volume",
         {{2}},
         [](Scene& s) {
             // The base volume is 0.5 here, so this stop needs seven steps: six bring 0.5 down to
             // 0.02 and the seventh reaches silence and stops the sound.
             s.m.SetVolume(0, 0.5f, false, true);
             s.m.Play(0);
             s.m.Stop(0, true, true);
             s.Steps(6);
             EXPECT_TRUE(s.m.IsPlaying(0));
             EXPECT_NEAR(s.Sound(0).fCurrentVolume, 0.02f, 1e-4);
             s.TakeCalls();
             s.Steps(1);
             EXPECT_FALSE(s.m.IsPlaying(0));
             const auto calls = s.TakeCalls();
             EXPECT_NE(std::find(calls.begin(), calls.end(), "b0 position 0"), calls.end());
             // When the fade is over the volume returns to the base, on the idle b1 as well.
             // Otherwise the next play, which takes b1, would be silent.
             EXPECT_FLOAT_EQ(s.Sound(0).fCurrentVolume, 0.5f);
             EXPECT_FLOAT_EQ(s.Sound(0).fTargetVolume, 0.5f);
             EXPECT_EQ(s.Buffer(1).volume, -1053);
             EXPECT_EQ(s.m.Play(0), &s.Buffer(1));
             EXPECT_EQ(s.Buffer(1).volume, -1053);
         }},
        {"a full fade from 1 to silence takes 13 steps",
         {{1}},
         [](Scene& s) {
             s.m.Play(0);
             s.m.Stop(0, true, true);
             // Twelve steps take off 0.96 and leave 0.04, still audible; the thirteenth reaches 0
             // and stops the sound.
             s.Steps(12);
             EXPECT_TRUE(s.m.IsPlaying(0));
             s.Steps(1);
             EXPECT_FALSE(s.m.IsPlaying(0));
         }},
        {"only a fade towards silence counts as fading out, until it has stopped the sound",
         {{1, 1, 0, 1, "music"}},
         [](Scene& s) {
             s.m.Play(0);
             EXPECT_FALSE(s.m.IsFadingOut(0));
             // The target decides, not the direction: this fade goes down but ends at 0.5, so the
             // sound is not fading out.
             s.m.SetGroupVolume("music", 0.5f, true);  // a fade down that ends in sound
             EXPECT_FALSE(s.m.IsFadingOut(0));
             // Seven steps finish the fade to 0.5. From there the faded stop again has 0.02 left
             // after six steps and ends on the seventh.
             s.Steps(7);
             s.m.Stop(0, true, true);
             EXPECT_TRUE(s.m.IsFadingOut(0));
             s.Steps(6);
             EXPECT_TRUE(s.m.IsFadingOut(0));
             EXPECT_TRUE(s.m.IsPlaying(0));
             s.Steps(1);
             EXPECT_FALSE(s.m.IsPlaying(0));
             EXPECT_FALSE(s.m.IsFadingOut(0));
             s.m.SetVolume(0, 1.0f, true, true);  // a fade up is no fade-out either
             EXPECT_FALSE(s.m.IsFadingOut(0));
             // An index out of range is answered with false.
             EXPECT_FALSE(s.m.IsFadingOut(5));
         }},
        {"a fade to silence of a sound that ended by itself still restores the base volume",
         {{1}},
         [](Scene& s) {
             s.m.Play(0);
             s.m.Stop(0, true, true);
             s.Steps(5);
             // The buffer ends after five steps, at 0.6. The fade must still run to its end,
             // because that is what puts the volume back; 15 steps in all exceed the 13 needed.
             s.Buffer(0).Finish();
             s.Steps(10);
             EXPECT_EQ(s.Sound(0).iFading, 0);
             EXPECT_FLOAT_EQ(s.Sound(0).fCurrentVolume, 1.0f);
             s.m.Play(0);
             EXPECT_EQ(s.Buffer(0).volume, 0);
         }},
        {"a play during a fade-out cancels it, so the new play is not stopped",
         {{2}},
         [](Scene& s) {
             s.m.Play(0);
             s.m.Stop(0, true, true);
             s.Steps(3);
             // The play takes the second buffer at the full base volume, not at the 0.76 the fade
             // had reached.
             EXPECT_EQ(s.m.Play(0), &s.Buffer(1));
             EXPECT_EQ(s.Sound(0).iFading, 0);
             EXPECT_FLOAT_EQ(s.Sound(0).fCurrentVolume, 1.0f);
             EXPECT_EQ(s.Buffer(1).volume, 0);
             // Twenty steps are more than the 13 of a full fade, so a fade that was still pending
             // would have stopped b1 by now.
             s.Steps(20);
             EXPECT_EQ(s.Buffer(1).status, plat::kAudioStatusPlaying);
         }},
        {"a stop without fade brings the buffers back to the base volume",
         {{1}},
         [](Scene& s) {
             s.m.SetVolume(0, 0.1f, false, true);
             // A faded SetVolume changes the base volume at once and only the audible volume
             // follows in steps. The stop below therefore returns to 1, attenuation 0, and not to
             // 0.1.
             s.m.SetVolume(0, 1.0f, true, true);
             s.m.Play(0);
             s.Steps(2);  // fading in: 0.26
             s.m.Stop(0, false, false);
             EXPECT_EQ(s.Buffer(0).volume, 0);
         }},
        {"a stop without rewind keeps the position, so the next play resumes there",
         {{1}},
         [](Scene& s) {
             s.m.Play(0);
             s.m.Stop(0, false, false);
             s.m.Play(0);
             // What matters is the call that is absent: without a position call between stop and
             // play, the buffer resumes where it was.
             const std::vector<std::string> expected = {"b0 play 0", "b0 stop 0", "b0 volume 0", "b0 play 0"};
             EXPECT_EQ(s.TakeCalls(), expected);
         }},
        {"release stops every buffer and leaves sound off",
         {{2}, {1}},
         [](Scene& s) {
             s.m.Play(0);
             s.m.Play(1, SND_FLAG_LOOP);
             s.TakeCalls();
             s.m.Release();
             // b0 and b1 belong to sound 0 and b2 to sound 1. b1 was not played, yet it is stopped
             // like the others.
             const std::vector<std::string> expected = {"b0 stop 0", "b1 stop 0", "b2 stop 0"};
             EXPECT_EQ(s.TakeCalls(), expected);
             EXPECT_FALSE(s.m.IsInitialised());
             EXPECT_EQ(s.m.GetSoundCount(), 0);
             EXPECT_EQ(s.m.Play(0), nullptr);
         }},
        {"stopping a sound that is not playing leaves a pending fade-in",
         {{1}},
         [](Scene& s) {
             s.m.SetVolume(0, 0.2f, false, true);
             s.m.SetVolume(0, 1.0f, true, true);
             // The sound is not playing, so the stop must not turn its fade-in into a fade-out.
             // The next step then goes up, from 0.2 to 0.28.
             s.m.Stop(0, true, true);
             EXPECT_EQ(s.Sound(0).iFading, 1);
             s.Steps(1);
             EXPECT_NEAR(s.Sound(0).fCurrentVolume, 0.28f, 1e-4);
         }},
        {"new sounds get attenuation, pan and frequency; duplicates first hear the attenuation less one",
         {{2, 0.5f, 1.0f, 1.0f}, {1, 0.001f, -1.0f, 10.0f}, {1, 1.0f, 0.0f, 0.001f}},
         [](Scene& s) {
             EXPECT_EQ(s.Buffer(0).volume, -1053);
             EXPECT_EQ(s.Buffer(0).pan, 3500);
             EXPECT_EQ(s.Buffer(0).frequency, 44100u);
             EXPECT_EQ(s.Buffer(1).pan, 3500);
             // A volume of 0.001 would give -10500 and is held at -10000. The frequencies are held
             // in the same way: 44100 * 10 becomes 200000 and 44100 * 0.001 becomes 100.
             EXPECT_EQ(s.Buffer(2).volume, -10000);
             EXPECT_EQ(s.Buffer(2).pan, -3500);
             EXPECT_EQ(s.Buffer(2).frequency, 200000u);
             EXPECT_EQ(s.Buffer(3).frequency, 100u);
             s.TakeCalls();
             // Volume 1 is scaled by the sound's maximum of 0.5, which is why full volume still
             // gives -1053. The duplicate b1 takes two calls, the first one lower than its final
             // value.
             s.m.SetVolume(0, 1.0f, false, true);
             const std::vector<std::string> expected = {"b0 volume -1053", "b1 volume -1054", "b1 volume -1053"};
             EXPECT_EQ(s.TakeCalls(), expected);
         }},
        {"SetVolume without all buffers leaves the busy ones alone",
         {{2}},
         [](Scene& s) {
             s.m.Play(0);
             // b0 is playing and keeps its volume of 0; only the idle b1 takes the new one.
             s.m.SetVolume(0, 0.5f, false, false);
             EXPECT_EQ(s.Buffer(0).volume, 0);
             EXPECT_EQ(s.Buffer(1).volume, -1053);
             s.m.SetVolume(0, 1.5f, false, true);  // outside 0..1: ignored
             EXPECT_FLOAT_EQ(s.Sound(0).fBaseVolume, 0.5f);
             s.m.SetVolume(0, 0.01f, false, true);
             EXPECT_EQ(s.Buffer(0).volume, -7000);
             EXPECT_EQ(s.Buffer(1).volume, -7000);
         }},
        {"a frequency factor goes to the buffer of the next play only, clamped",
         {{3}},
         [](Scene& s) {
             s.m.Play(0);
             s.TakeCalls();
             // One play has moved the cycle on to b1, so the factor goes there: 44100 * 1.5 =
             // 66150.
             s.m.SetFrequency(0, 1.5f);
             EXPECT_EQ(s.TakeCalls(), std::vector<std::string>{"b1 frequency 66150"});
             s.m.SetFrequency(0, 10.0f);
             EXPECT_EQ(s.TakeCalls(), std::vector<std::string>{"b1 frequency 200000"});
             // Zero and negative factors are dropped without a call to the device. The stored
             // factor stays 10, as it was asked for, even though the device got the clamped
             // 200000.
             s.m.SetFrequency(0, 0.0f);
             s.m.SetFrequency(0, -2.0f);
             EXPECT_TRUE(s.TakeCalls().empty());
             EXPECT_FLOAT_EQ(s.Sound(0).fFrequency, 10.0f);
         }},
        {"group volume and stop act on their group only, in index order",
         {{1, 1, 0, 1, "music"}, {1}, {1, 1, 0, 1, "music"}},
         [](Scene& s) {
             for (int i = 0; i < 3; ++i) s.m.Play(i);
             // Each sound has one buffer here, so buffer ids equal sound indexes, and only sound 1
             // is in this group.
             s.m.SetGroupVolume("sounds", 0.5f, false);
             EXPECT_EQ(s.Buffer(0).volume, 0);
             EXPECT_EQ(s.Buffer(1).volume, -1053);
             EXPECT_EQ(s.Buffer(2).volume, 0);
             s.TakeCalls();
             // For each sound the order is stop, rewind, then the volume back to base, and sound 0
             // is finished before sound 2 begins.
             s.m.StopGroup("music", false, true);
             const std::vector<std::string> expected = {"b0 stop 0", "b0 position 0", "b0 volume 0",
                                                        "b2 stop 0", "b2 position 0", "b2 volume 0"};
             EXPECT_EQ(s.TakeCalls(), expected);
             EXPECT_TRUE(s.m.IsPlaying(1));
             s.m.StopGroup("sounds", true, true);
             EXPECT_EQ(s.Sound(1).iFading, 1);
             s.m.StopGroup("nothing", false, true);
             // Sound 1 still plays because its own stop only began a fade, and stopping an unknown
             // group changed nothing.
             EXPECT_TRUE(s.m.IsPlaying(1));
         }},
        {"bad indexes do nothing and say so",
         {{1}},
         [](Scene& s) {
             EXPECT_EQ(s.m.Play(1), nullptr);
             EXPECT_EQ(s.m.Play(-1), nullptr);
             EXPECT_FALSE(s.m.IsPlaying(5));
             s.m.Stop(9, false, true);
             s.m.SetVolume(-3, 0.5f, false, true);
             s.m.SetFrequency(2, 1.0f);
             // No bad index may reach the device. The messages they leave are looked for in
             // error.log after the loop over the scenarios.
             EXPECT_TRUE(s.TakeCalls().empty());
         }},
        {"sound events play and stop; other events are not consumed",
         {{1}},
         [](Scene& s) {
             CGameEvent play(EVTTYPE_SOUND, SND_PLAY_IDX, 0);
             // Events carry their arguments by name. A true result from HandleEvent means that the
             // event was consumed.
             play.AddParam(L"sndIdx", 0);
             play.AddParam(L"sndFlags", SND_FLAG_LOOP);
             EXPECT_TRUE(s.m.HandleEvent(&play));
             EXPECT_EQ(s.Buffer(0).status, plat::kAudioStatusPlaying | plat::kAudioStatusLooping);
             CGameEvent stop(EVTTYPE_SOUND, SND_STOP_IDX, 0);
             stop.AddParam(L"sndIdx", 0);
             // With bFadeOut set the stop begins a fade instead of silencing the buffer at once.
             stop.AddBoolParam(L"bFadeOut", true);
             EXPECT_TRUE(s.m.HandleEvent(&stop));
             EXPECT_EQ(s.Sound(0).iFading, 1);
             // Type and id both have to match: this one has the sound type with an id that is not
             // handled, the next a known id under another type.
             CGameEvent other(EVTTYPE_SOUND, SND_STOP_GROUP, 0);
             EXPECT_FALSE(s.m.HandleEvent(&other));
             CGameEvent click(EVTTYPE_CONTROLS, SND_PLAY_IDX, 0);
             EXPECT_FALSE(s.m.HandleEvent(&click));
         }},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // A fresh log drops the buffers of the scenario before, so ids start at b0 again. It is
        // assigned in place, so the address given to SetRecordingAudioLog stays good.
        log_ = RecordingAudioLog{};
        ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
        for (const SoundSpec& spec : sc.sounds)
            Add(spec.buffers, spec.maxVolume, spec.pan, spec.frequency, spec.group);
        ASSERT_EQ(manager_.GetSoundCount(), static_cast<int>(sc.sounds.size()));
        Scene scene{manager_, log_};
        // Adding the sounds has already set volumes, pans and frequencies. Those calls are dropped
        // so that a scenario sees only its own.
        scene.TakeCalls();
        sc.run(scene);
        manager_.Release();
    }
    // error.log is not cleared between scenarios, so one check after the loop covers them all.
    EXPECT_NE(Log().find("CSoundManager::Play - sound index out of bounds!"), std::string::npos);
    EXPECT_NE(Log().find("CSoundManager::IsPlaying - sound index out of bounds!"), std::string::npos);
    EXPECT_NE(Log().find("CSoundManager::Stop - sound index out of bounds!"), std::string::npos);
    EXPECT_NE(Log().find("CSoundManager::SetVolume - sound index out of bounds!"), std::string::npos);
    EXPECT_NE(Log().find("CSoundManager::SetFrequency - sound index out of bounds!"), std::string::npos);
}

TEST(SoundAttenuation, FollowsMinus3500TimesLog10OfTheInverse) {
    struct Case {
        double volume;
        int32_t expected;
    };
    // 0.9 gives 3500 * log10(0.9) = -160.1, cut to -160. Volumes above 1 count as full. Zero,
    // negatives and NaN have no usable logarithm and must come out as silence, -10000, which is
    // also the floor for tiny values such as 1e-300.
    const Case cases[] = {{0.5, -1053}, {0.1, -3500}, {0.01, -7000}, {0.001, -10000}, {1.0, 0},   {2.0, 0},
                          {0.0, -10000}, {-1.0, -10000}, {1e-300, -10000}, {0.9, -160}, {std::nan(""), -10000}};
    for (const Case& c : cases) EXPECT_EQ(VolumeToAttenuation(c.volume), c.expected) << c.volume;
}

TEST_F(SoundTest, InitOpensTheDeviceInTheRequestedFormatOrLeavesSoundOff) {
    ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
    EXPECT_TRUE(manager_.IsInitialised());
    EXPECT_EQ(log_.channels, 2);
    EXPECT_EQ(log_.rate, 44100);
    EXPECT_EQ(log_.bits, 16);

    struct Case {
        const char* what;
        int openResult, formatResult;
        const char* message;
    };
    // The message prints the device's result as 32 bits in hexadecimal, so fffffffe is -2 and
    // fffffffd is -3.
    const Case cases[] = {
        {"no device", plat::kAudioNoDevice, plat::kAudioOk, "Sound->Init->DirectSoundCreate8 failed (hr: fffffffe)"},
        {"format refused", plat::kAudioOk, plat::kAudioBadArgument, "Sound->Init->SetFormat failed (hr: fffffffd)"},
    };
    for (const Case& c : cases) {
        log_ = RecordingAudioLog{};
        log_.openResult = c.openResult;
        log_.formatResult = c.formatResult;
        // The manager was working until now, so a failing Init must also switch off what an
        // earlier one had set up.
        EXPECT_LT(manager_.Init(nullptr, 2, 44100, 16), 0) << c.what;
        EXPECT_FALSE(manager_.IsInitialised()) << c.what;
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.what;
        // Silent from now on: nothing plays, nothing loads.
        int index = 5;
        // The index starts at 5 so that the -1 can only come from AddSound, which must write it
        // even when it refuses at once.
        EXPECT_EQ(manager_.AddSound(ShortOgg().c_str(), 0, 0, 1, 1, 0, 1, &index), E_FAIL) << c.what;
        EXPECT_EQ(index, -1) << c.what;
        EXPECT_EQ(manager_.Play(0), nullptr) << c.what;
        EXPECT_FALSE(manager_.IsPlaying(0)) << c.what;
        EXPECT_EQ(manager_.LoadSoundsXML(L"anything.xml"), E_FAIL) << c.what;
        manager_.Update(1.0f);
    }
    EXPECT_NE(Log().find("Sound System failed to initialize! LoadSoundsXML will now exit."), std::string::npos);
}

TEST_F(SoundTest, InitSoundLogsAFailureAndTheGameRunsSilent) {
    // InitSound works on the global manager, not on the fixture's, so that one needs the recording
    // factory too.
    g_pSoundManager->SetDeviceFactory(&OpenRecordingAudioDevice);
    log_.openResult = plat::kAudioNoDevice;
    InitSound();
    EXPECT_FALSE(g_pSoundManager->IsInitialised());
    EXPECT_NE(Log().find("Failed INITSOUND->g_pSoundManager->Init()\r\nSOUNDS WILL BE DISABLED!"), std::string::npos);
    log_.openResult = plat::kAudioOk;
    // A failed InitSound must not be final: once the device opens, a second call turns sound on.
    InitSound();
    EXPECT_TRUE(g_pSoundManager->IsInitialised());
    EXPECT_EQ(log_.rate, 44100);
    // TearDown knows only manager_. The global manager has to be released here, while the log is
    // still attached, and given back its default device for later tests in this process.
    g_pSoundManager->Release();
    g_pSoundManager->SetDeviceFactory(nullptr);
}

TEST_F(SoundTest, AddSoundRefusesWhatCannotBecomeABuffer) {
    ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
    WriteBytes(user_.File("text.ogg"), std::vector<uint8_t>(500, 'x'));
    struct Case {
        const char* what;
        std::wstring path;
        int duplicateFailsAt;
        const char* message;
    };
    // Only the last row makes a duplicate fail. Every row asks for three buffers, so duplicates
    // are needed there. A null message means that no text is checked.
    const Case cases[] = {
        {"a missing file", user_.WideFile(L"missing.ogg"), -1, nullptr},
        {"a file that is not Ogg Vorbis", user_.WideFile(L"text.ogg"), -1, "AddSound->Failed creating SoundBuffer!"},
        {"a duplicate that cannot be made", ShortOgg(), 2, "addSound->failed duplicateSoundBuffer"},
    };
    for (const Case& c : cases) {
        log_ = RecordingAudioLog{};
        log_.duplicateFailsAt = c.duplicateFailsAt;
        int index = 7;
        EXPECT_LT(manager_.AddSound(c.path.c_str(), 1, 2, 3, 1, 0, 1, &index), 0) << c.what;
        // A refused sound leaves nothing behind: no index and no entry in the list, even when its
        // first buffer had been made.
        EXPECT_EQ(index, -1) << c.what;
        EXPECT_EQ(manager_.GetSoundCount(), 0) << c.what;
        if (c.message) {
            EXPECT_NE(Log().find(c.message), std::string::npos) << c.what;
        }
    }
    int index = -5;
    ASSERT_EQ(manager_.AddSound(ShortOgg().c_str(), 11, 22, 0, 1, 0, 1, &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(manager_.GetSound(0)->iBufferCount, 1) << "buffers below 1 become 1";
    EXPECT_EQ(manager_.GetSound(0)->dwIDHash, 11u);
    EXPECT_EQ(manager_.GetSound(0)->wfx.samplesPerSec, 44100u);
    // The caller may pass null when it does not need the index. The repeated id of 11 is accepted
    // and gives a second sound.
    ASSERT_EQ(manager_.AddSound(ShortOgg().c_str(), 11, 22, 2, 1, 0, 1, nullptr), S_OK);
    EXPECT_EQ(manager_.GetSoundCount(), 2);
}

TEST_F(SoundTest, LoadOggFileDecodesWholeFilesAndRefusesOthers) {
    WriteBytes(user_.File("mono.ogg"), EncodeOgg(1, 22050, 22050));
    WriteBytes(user_.File("stereo.ogg"), EncodeOgg(2, 44100, 1000));
    WriteBytes(user_.File("noise.ogg"), std::vector<uint8_t>(4096, 0x5A));
    std::vector<uint8_t> ogg = EncodeOgg(1, 22050, 22050);
    // The first page, with the identification header, takes 58 bytes, so a cut at 60 leaves it
    // whole and breaks off in the next. The stream starts like Vorbis but its headers are
    // incomplete.
    WriteBytes(user_.File("cut.ogg"), std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60));
    // This is a valid Vorbis stream that is refused for having three channels.
    WriteBytes(user_.File("three.ogg"), EncodeOgg(3, 22050, 1000));
    // A stream whose last page claims 2^40 samples: refused before anything is allocated for it.
    std::vector<uint8_t> holed = EncodeOgg(1, 22050, 441000);
    // At two bytes per sample the claimed length would need 2 TiB. WithLength renews the checksum,
    // so the page is accepted and the length itself has to be judged.
    WriteBytes(user_.File("endless.ogg"), WithLength(holed, 1ull << 40));
    // A page lost in the middle: the decoder reports a hole and goes on after it.
    const std::vector<size_t> pages = OggPages(holed);
    ASSERT_GE(pages.size(), 6u);  // two header pages, then audio pages with one between others
    // The page before the last is dropped. The last one stays, so the stream still ends properly
    // and states its full length.
    const size_t lost = pages.size() - 2;
    // Only bytes from the lost page on move, so the offsets of the pages before it remain valid
    // for the check at the end.
    holed.erase(holed.begin() + static_cast<std::ptrdiff_t>(pages[lost]),
                holed.begin() + static_cast<std::ptrdiff_t>(pages[lost + 1]));
    WriteBytes(user_.File("holed.ogg"), holed);

    struct Case {
        const char* file;
        int result;
        size_t bytes;
        uint16_t channels, blockAlign;
        uint32_t rate;
    };
    // The sizes are samples * channels * 2: 22050 mono samples make 44100 bytes, 1000 stereo
    // frames make 4000.
    const Case cases[] = {
        {"mono.ogg", OGG_LOADED, 44100, 1, 2, 22050},
        {"stereo.ogg", OGG_LOADED, 4000, 2, 4, 44100},
        {"noise.ogg", OGG_NOT_VORBIS, 0, 0, 0, 0},
        {"cut.ogg", OGG_NOT_VORBIS, 0, 0, 0, 0},
        {"three.ogg", OGG_NOT_VORBIS, 0, 0, 0, 0},
        {"endless.ogg", OGG_NO_MEMORY, 0, 0, 0, 0},
        {"missing.ogg", OGG_CANNOT_OPEN, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> samples;
        // Starting from 99 shows that a failed load sets the count to 0 instead of leaving it
        // alone.
        size_t bytes = 99;
        plat::AudioFormat format;
        const std::wstring path = user_.WideFile(std::wstring(c.file, c.file + std::strlen(c.file)));
        EXPECT_EQ(LoadOggFile(path.c_str(), samples, bytes, format), c.result) << c.file;
        EXPECT_EQ(bytes, c.bytes) << c.file;
        if (c.result != OGG_LOADED) continue;
        EXPECT_EQ(samples.size(), c.bytes) << c.file;
        EXPECT_EQ(format.formatTag, plat::kAudioFormatPcm) << c.file;
        EXPECT_EQ(format.channels, c.channels) << c.file;
        EXPECT_EQ(format.samplesPerSec, c.rate) << c.file;
        EXPECT_EQ(format.bitsPerSample, 16) << c.file;
        EXPECT_EQ(format.blockAlign, c.blockAlign) << c.file;
        EXPECT_EQ(format.avgBytesPerSec, c.rate * c.blockAlign) << c.file;
    }

    std::vector<uint8_t> samples;
    size_t bytes = 0;
    plat::AudioFormat format;
    EXPECT_EQ(LoadOggFile(user_.WideFile(L"holed.ogg").c_str(), samples, bytes, format), OGG_LOADED);
    // More than the samples before the hole, as the granule position of the
    // page before the damaged one counts them.
    const size_t previous = pages[lost - 1];
    uint64_t before = 0;
    // This reads the granule position back the way WithLength writes it, lowest byte first. In the
    // last page before the gap it counts the samples up to there.
    for (int k = 0; k < 8; ++k) before |= static_cast<uint64_t>(holed[previous + 6 + k]) << (8 * k);
    // In 16-bit mono a sample is two bytes, so 2 * before is the data ahead of the gap. The margin
    // of 1000 samples means that a decoder stopping at the hole cannot pass.
    EXPECT_GT(bytes, 2 * before + 2 * 1000) << "the samples after the hole are decoded too";
    // The complete stream has 441000 samples, 882000 bytes, and the gap can only make it shorter.
    EXPECT_LE(bytes, 882000u);
}

// Writes Data/Sounds/sounds.sfp with these entries (each a short Ogg, or the
// given bytes) and sounds.xml with this text.
class SoundsXmlTest : public SoundTest {
protected:
    // The pack is a leading byte of 1 and the entry count, then name length, name and data size
    // per entry, then the data in the same order. No offsets are stored; a reader has to add up
    // the sizes. The length byte limits names to 255 characters.
    void WritePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        ByteWriter w;
        w.U8(1);
        w.I32(static_cast<int32_t>(entries.size()));
        for (const auto& [name, data] : entries) {
            w.U8(static_cast<uint8_t>(name.size()));
            w.Bytes(name.data(), name.size());
            w.I32(static_cast<int32_t>(data.size()));
        }
        for (const auto& e : entries) w.Bytes(e.second.data(), e.second.size());
        WriteBytes(user_.File("Data/Sounds/sounds.sfp"), w.bytes());
    }
    std::wstring WriteXml(const std::string& text) {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(user_.File("Data/Sounds/sounds.xml"), std::ios::binary) << text;
        return user_.WideFile(L"Data/Sounds/sounds.xml");
    }
};

TEST_F(SoundsXmlTest, LoadsSoundsInOrderAndSkipsTheOnesThatFail) {
    const std::vector<uint8_t> ogg = EncodeOgg(1, 44100, 2000);
    WritePack({{"a.ogg", ogg}, {"b.ogg", ogg}, {"broken.ogg", std::vector<uint8_t>(300, 1)}, {"c.ogg", ogg}});
    ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
    const std::wstring path = WriteXml(R"(<?xml version="1.0"?>
<Sounds Version="2">
  <Sound path="a.ogg" ID="FIRST" group="music" buffers="1" maxVolume="2" pan="-3"/>
  <!-- comments are not sounds -->
  <Sound path="missing.ogg" ID="GONE" group="sounds"/>
  <Other path="b.ogg" ID="" group="sounds" buffers="0" maxVolume="0.25" pan="0.5" frequency="3"/>
  <Sound path="broken.ogg" ID="BROKEN" group="sounds"/>
  <Sound path="c.ogg" group="" buffers="100000"/>
</Sounds>)");
    // Two of the five elements fail, but the list as a whole still loads.
    ASSERT_EQ(manager_.LoadSoundsXML(path.c_str()), S_OK);
    ASSERT_EQ(manager_.GetSoundCount(), 3);

    struct Expect {
        uint32_t id, group;
        int buffers;
        float maxVolume, pan, frequency;
    };
    // Values out of range are clamped: volume 2 to 1, pan -3 to -1, buffers 0 to 1 and 100000 to
    // SOUND_MAX_BUFFERS. Absent attributes give volume 1, pan 0 and frequency 1. The element's
    // name is not looked at, so Other becomes a sound as well.
    const Expect expected[] = {
        {GetStringHash(L"FIRST"), GetStringHashA("music", 5), 1, 1.0f, -1.0f, 1.0f},
        {GetStringHash(L""), GetStringHashA("sounds", 6), 1, 0.25f, 0.5f, 3.0f},
        {GetStringHash(L""), GetStringHash(L""), SOUND_MAX_BUFFERS, 1.0f, 0.0f, 1.0f},
    };
    for (int i = 0; i < 3; ++i) {
        const SoundEntry& s = *manager_.GetSound(i);
        EXPECT_EQ(s.dwIDHash, expected[i].id) << i;
        EXPECT_EQ(s.dwGroupHash, expected[i].group) << i;
        EXPECT_EQ(s.iBufferCount, expected[i].buffers) << i;
        EXPECT_FLOAT_EQ(s.maxVolume, expected[i].maxVolume) << i;
        EXPECT_FLOAT_EQ(s.fPan, expected[i].pan) << i;
        EXPECT_FLOAT_EQ(s.fFrequency, expected[i].frequency) << i;
    }
    const std::string log = Log();
    // Another version is reported, but loading goes on.
    EXPECT_NE(log.find("Sounds XML wrong version:2"), std::string::npos);
    EXPECT_NE(log.find("Could not find file in library: missing.ogg"), std::string::npos);
    EXPECT_NE(log.find("Could not load sound: broken.ogg"), std::string::npos);
    // The number is the position among the XML elements, counting failed sounds but not the
    // comment. Position 2 is therefore sound 1, and position 4 is sound 2.
    EXPECT_NE(log.find("Sounds XML - 0 length ID:2"), std::string::npos);
    EXPECT_NE(log.find("Sounds XML - 0 length ID:4"), std::string::npos);
    // The scratch file the sounds were copied to is gone once they are in.
    EXPECT_FALSE(std::filesystem::exists(WideToPath(g_szTempFile))) << WideToPath(g_szTempFile);

    // The group taken from the XML must be reachable by name, and a sound of another group keeps
    // its volume.
    manager_.SetGroupVolume("music", 0.5f, false);
    EXPECT_FLOAT_EQ(manager_.GetSound(0)->fBaseVolume, 0.5f);
    EXPECT_FLOAT_EQ(manager_.GetSound(1)->fBaseVolume, 1.0f);
}

TEST_F(SoundsXmlTest, FailsOnAMissingOrUnreadableList) {
    ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
    EXPECT_EQ(manager_.LoadSoundsXML(user_.WideFile(L"Data/Sounds/none.xml").c_str()), E_FAIL);
    // This text breaks off inside a tag, so the file exists but cannot be parsed.
    EXPECT_EQ(manager_.LoadSoundsXML(WriteXml("<Sounds><Sound path=").c_str()), E_FAIL);
    EXPECT_NE(Log().find("Unable to load XML:" + user_.File("Data/Sounds/none.xml")), std::string::npos);
}

TEST_F(SoundsXmlTest, ACorruptPackLeavesTheGameWithoutThoseSounds) {
    const std::vector<uint8_t> ogg = EncodeOgg(1, 44100, 2000);
    WritePack({{"a.ogg", ogg}});
    std::vector<uint8_t> pack = ReadBytes(user_.File("Data/Sounds/sounds.sfp"));
    // The directory still states the full size of a.ogg while the file ends 10 bytes early. No
    // entry is served from such a pack, so the sound is reported as not found.
    pack.resize(pack.size() - 10);  // the data runs past the end
    WriteBytes(user_.File("Data/Sounds/sounds.sfp"), pack);
    ASSERT_EQ(manager_.Init(nullptr, 2, 44100, 16), S_OK);
    const std::wstring path = WriteXml(R"(<Sounds Version="1"><Sound path="a.ogg" ID="A" group="sounds"/></Sounds>)");
    EXPECT_EQ(manager_.LoadSoundsXML(path.c_str()), S_OK);
    EXPECT_EQ(manager_.GetSoundCount(), 0);
    EXPECT_NE(Log().find("Could not find file in library: a.ogg"), std::string::npos);
}

TEST_F(SoundTest, PlaysToTheEndOnTheRealDevice) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Without a factory the manager opens its built-in OpenAL device instead of the recording one
    // set in SetUp.
    manager_.SetDeviceFactory(nullptr);
    if (FAILED(manager_.Init(nullptr, 2, 44100, 16))) {
        GTEST_SKIP() << "no OpenAL device could be opened";
    }
    int index = -1;
    // Pan and frequency go through the real device as well. At factor 1.5 the 0.1 s sound lasts
    // about 67 ms.
    ASSERT_EQ(manager_.AddSound(ShortOgg().c_str(), 0, 0, 2, 1, 0.5f, 1.5f, &index), S_OK);
    ASSERT_NE(manager_.Play(index), nullptr);
    EXPECT_TRUE(manager_.IsPlaying(index));
    bool ended = false;
    // The end is polled for, since the device plays on its own clock. After 300 sleeps of 10 ms,
    // at least 3 s, the test gives up.
    for (int waited = 0; waited < 3000 && !ended; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = !manager_.IsPlaying(index);
    }
    EXPECT_TRUE(ended);
    // Back at its start, it plays again.
    ASSERT_NE(manager_.Play(index), nullptr);
    EXPECT_TRUE(manager_.IsPlaying(index));
    manager_.Stop(index, false, true);
    EXPECT_FALSE(manager_.IsPlaying(index));
}

} // namespace
