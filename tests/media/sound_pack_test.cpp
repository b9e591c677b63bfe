// The sound pack reader: finding entries by name, seeking and extracting
// them, and refusing damaged packs before anything is allocated for them.
#include "media/SoundLibraryFile.h"

#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/WideFormat.h"
#include "core/TextConvert.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The name is written behind a one-byte length, so it must stay within 255 bytes for its record to
// be readable.
struct Entry {
    std::string name;
    std::vector<uint8_t> data;
};

// Counts up from first and wraps to 0 after 255. Consecutive values make a read that is off by one
// byte visible, and the two runs in TwoEntries do not overlap: Bytes(10, 1) holds 1 to 10,
// Bytes(20, 100) holds 100 to 119.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

// A pack in the sounds.sfp layout; the overrides write faulty fields.
struct PackSpec {
    std::vector<Entry> entries;
    uint8_t version = 1;
    // When unset, Build writes the true number of entries; a set value changes only the header,
    // not the records that follow.
    std::optional<int32_t> count;
    std::optional<int32_t> sizeOfLast;   // replaces the size field of the last record
    size_t cutBytes = 0;                 // bytes removed from the end

    // Writes the version byte and the count, then one record per entry (name length, name, size),
    // then all the data in the same order. No offsets are stored, so the place of an entry follows
    // from the sizes before it. TwoEntries gives a 5-byte header, records of 10 and 11 bytes and
    // 30 bytes of data: 56 bytes, with the data starting at byte 26.
    std::vector<uint8_t> Build() const {
        ByteWriter w;
        w.U8(version);
        w.I32(count ? *count : static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            w.U8(static_cast<uint8_t>(entries[i].name.size()));
            w.Bytes(entries[i].name.data(), entries[i].name.size());
            const bool last = i + 1 == entries.size();
            w.I32(last && sizeOfLast ? *sizeOfLast : static_cast<int32_t>(entries[i].data.size()));
        }
        for (const Entry& e : entries) w.Bytes(e.data.data(), e.data.size());
        std::vector<uint8_t> bytes = w.bytes();
        // The cut is capped at the pack's length, so too large a value leaves an empty vector
        // instead of wrapping the unsigned subtraction.
        bytes.resize(bytes.size() - std::min(cutBytes, bytes.size()));
        return bytes;
    }
};

PackSpec Pack(std::vector<Entry> entries) {
    PackSpec spec;
    spec.entries = std::move(entries);
    return spec;
}

PackSpec TwoEntries() { return Pack({{"a.ogg", Bytes(10, 1)}, {"bb.ogg", Bytes(20, 100)}}); }

class SoundPackTest : public ::testing::Test {
protected:
    // The application folder and the scratch path are global buffers, so both are saved whole
    // before they are pointed into the temporary folder. The formats add no separator, so WidePath
    // must already end in one.
    void SetUp() override {
        std::wmemcpy(savedApp_, g_szAppFolder, MAX_PATH_CHARS);
        std::wmemcpy(savedTemp_, g_szTempFile, MAX_PATH_CHARS);
        WFormatBuf(g_szAppFolder, MAX_PATH_CHARS, L"%s", user_.WidePath());
        WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%sfile.tmp", user_.WidePath());
        std::filesystem::create_directories(user_.File("Data/Sounds"));
    }
    // The library is closed while its folder still exists; then the global buffers are put back
    // for the tests that run later in the same process.
    void TearDown() override {
        library_.Close();
        std::wmemcpy(g_szAppFolder, savedApp_, MAX_PATH_CHARS);
        std::wmemcpy(g_szTempFile, savedTemp_, MAX_PATH_CHARS);
    }

    void WritePack(const std::vector<uint8_t>& bytes) {
        std::ofstream f(user_.File("Data/Sounds/sounds.sfp"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Scratch() const {
        std::ifstream f(user_.File("file.tmp"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    TempFolder user_;
    SoundLibraryFile library_;
    wchar_t savedApp_[MAX_PATH_CHARS];
    wchar_t savedTemp_[MAX_PATH_CHARS];
};

// The faulty packs are searched for a.ogg, whose own record is intact in each of them. A result of
// -1 therefore shows that the pack is refused as a whole, not just its bad entry.
TEST_F(SoundPackTest, FindsEntriesOnlyByTheirWholeNameInSoundPacksThatHoldTogether) {
    PackSpec prefixes = Pack({{"click", Bytes(5, 1)}, {"click.ogg", Bytes(5, 2)}});
    PackSpec version2 = TwoEntries();
    version2.version = 2;
    PackSpec negativeSize = TwoEntries();
    negativeSize.sizeOfLast = -20;
    PackSpec pastTheEnd = TwoEntries();
    // One more than the 20 bytes the last entry has, so it would end at byte 57 of a 56-byte pack.
    pastTheEnd.sizeOfLast = 21;
    PackSpec truncatedData = TwoEntries();
    truncatedData.cutBytes = 1;
    PackSpec truncatedDirectory = TwoEntries();
    // Removes the 30 data bytes and the 4-byte size field of the last record: 56 - 34 leaves 22
    // bytes where header and directory need 26.
    truncatedDirectory.cutBytes = 30 + 4;
    PackSpec negativeCount = TwoEntries();
    negativeCount.count = -1;
    PackSpec countBeyondFile = TwoEntries();
    // The third record would be read from the sound data: name length 1, name byte 2, then a size
    // made of the bytes 3, 4, 5 and 6. In either byte order that is over 50 million, far past the
    // end.
    countBeyondFile.count = 3;
    PackSpec hugeCount;
    hugeCount.count = 0x7FFFFFFF;

    struct Case {
        const char* what;
        PackSpec pack;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"the first entry", TwoEntries(), "a.ogg", 0},
        {"the second entry", TwoEntries(), "bb.ogg", 1},
        {"an absent name", TwoEntries(), "c.ogg", -1},
        {"an empty name", TwoEntries(), "", -1},
        {"a name cut short", TwoEntries(), "bb.og", -1},
        {"a name that continues a stored name takes its own entry", prefixes, "click.ogg", 1},
        {"a name that only begins with a stored name", prefixes, "click.ogg.old", -1},
        {"a name that only begins with the first stored name", prefixes, "clicks", -1},
        {"a pack of version 2", version2, "a.ogg", -1},
        {"a negative entry size", negativeSize, "a.ogg", -1},
        {"entry data past the end of the file", pastTheEnd, "a.ogg", -1},
        {"a pack cut inside the data", truncatedData, "a.ogg", -1},
        {"a pack cut inside the directory", truncatedDirectory, "a.ogg", -1},
        {"a negative count", negativeCount, "a.ogg", -1},
        {"a count with more records than the file", countBeyondFile, "a.ogg", -1},
    };
    for (const Case& c : cases) {
        WritePack(c.pack.Build());
        // The library is not closed between these cases, so each result depends on FindEntry
        // seeing the pack just written and not the one before.
        EXPECT_EQ(library_.FindEntry(SOUND_PACK_NAME, c.name), c.expected) << c.what;
    }

    // A count of two billion records in a 5-byte file is refused at once,
    // not after reading past the end two billion times.
    WritePack(hugeCount.Build());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(library_.FindEntry(SOUND_PACK_NAME, "a.ogg"), -1);
    EXPECT_EQ(library_.SeekEntry(SOUND_PACK_NAME, 5), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// SetUp creates the sounds folder but puts no pack in it. Find and seek report that as -1,
// extraction as E_FAIL.
TEST_F(SoundPackTest, MissingPackFindsNothing) {
    EXPECT_EQ(library_.FindEntry(SOUND_PACK_NAME, "a.ogg"), -1);
    EXPECT_EQ(library_.SeekEntry(SOUND_PACK_NAME, 0), -1);
    EXPECT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 0), E_FAIL);
}

// The return value on success is the entry's size, not its position; valid indices run from 0 to
// the count minus 1.
TEST_F(SoundPackTest, SeekEntryGivesEachEntrysSize) {
    PackSpec version2 = TwoEntries();
    version2.version = 2;
    PackSpec negativeSize = TwoEntries();
    negativeSize.sizeOfLast = -20;
    struct Case {
        const char* what;
        PackSpec pack;
        int index;
        int expected;
    };
    const Case cases[] = {
        {"first entry", TwoEntries(), 0, 10},
        {"second entry", TwoEntries(), 1, 20},
        {"index equal to the count", TwoEntries(), 2, -1},
        {"index beyond the count", TwoEntries(), 7, -1},
        {"negative index", TwoEntries(), -1, -1},
        {"the version is not checked when seeking", version2, 1, 20},
        {"a negative size anywhere refuses the pack", negativeSize, 0, -1},
    };
    for (const Case& c : cases) {
        WritePack(c.pack.Build());
        EXPECT_EQ(library_.SeekEntry(SOUND_PACK_NAME, c.index), c.expected) << c.what;
        library_.Close();
    }
}

TEST_F(SoundPackTest, ExtractEntryCopiesExactlyThatEntryOverTheScratchFile) {
    PackSpec pack = Pack({{"a.ogg", Bytes(10, 1)}, {"empty.ogg", {}}, {"bb.ogg", Bytes(20, 100)}});
    WritePack(pack.Build());
    {
        // The inner scope closes the stream, so the old content is on disk before the extraction
        // replaces it.
        std::ofstream old(user_.File("file.tmp"), std::ios::binary);
        old << std::string(100, 'x');  // longer than any entry: nothing of it may survive
    }
    ASSERT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 2), S_OK);
    EXPECT_EQ(Scratch(), Bytes(20, 100));  // starts 10 bytes after the directory, past the empty entry
    ASSERT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 0), S_OK);
    // This entry is shorter than the 20 bytes extracted just before, so the second extraction must
    // truncate the scratch file too.
    EXPECT_EQ(Scratch(), Bytes(10, 1));
    // A size of zero does not spoil the pack, since its neighbours still extract, but asking for
    // the empty entry itself is a failure.
    EXPECT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 1), E_FAIL) << "an empty entry";
    EXPECT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 3), E_FAIL) << "past the last entry";
}

// A per-user folder that cannot take the scratch file (full or read-only)
// used to fail every sound: the system's temporary folder takes it instead,
// and the loader's clean-up removes it.
TEST_F(SoundPackTest, ScratchFileFallsBackToTheTemporaryFolderAndIsRemoved) {
    WritePack(TwoEntries().Build());
    // The folder named here is never created, so the configured scratch file cannot be opened.
    WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%smissing/file.tmp", user_.WidePath());
    ASSERT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 0), S_OK);
    // After the fallback ScratchPath, not g_szTempFile, names the file in use, so it is read only
    // once the extraction has succeeded.
    const std::string scratch = WideToPath(library_.ScratchPath());
    EXPECT_EQ(scratch.rfind(std::filesystem::temp_directory_path().string(), 0), 0u) << scratch;
    std::ifstream in(scratch, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              Bytes(10, 1));
    std::ifstream log(user_.File("error.log"), std::ios::binary);
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()).find("sound scratch file"),
              std::string::npos);
    library_.RemoveScratch();
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

// Entry 0 lies complete at bytes 26 to 35 and only the second entry loses bytes, yet extraction
// fails. The absent scratch file shows that the pack is checked before any output is created.
TEST_F(SoundPackTest, ExtractEntryRefusesATruncatedPack) {
    PackSpec truncated = TwoEntries();
    truncated.cutBytes = 5;
    WritePack(truncated.Build());
    EXPECT_EQ(library_.ExtractEntry(SOUND_PACK_NAME, 0), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(user_.File("file.tmp")));
}

} // namespace
