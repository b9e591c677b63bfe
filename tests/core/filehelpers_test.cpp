/*
 * Checks the file helpers against real files in a temporary folder: little-endian readers, file
 * length, file hash, the check against a companion ".hash" file, and atomic saving. Tests prepare
 * files through narrow paths with WriteAll and hand the same file to the helper as a wide path
 * from W. Outcomes are read from return values, from error.log in that folder and from what is
 * left on disk. The save-failure tests start from an old file written in SetUp, and those that
 * change a process limit or folder permissions put them back before checking results.
 */
#include "core/AppFolders.h"
#include "core/FileHelpers.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/TextConvert.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened reads as an empty string, so "" means missing or empty alike.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lays out the low n bytes of h lowest first, the order a hash file holds them in:
// HashBytes(0x100, 2) gives the bytes 00 01.
std::string HashBytes(uint32_t h, size_t n = 4) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((h >> (8 * i)) & 0xFF);
    return s;
}

class FileHelpersTest : public ::testing::Test {
protected:
    std::wstring W(const std::string& name) const { return user.WideFile(Utf8ToWide(name)); }
    TempFolder user;
};

// The byte takes 01 and the word takes 02 03 as 0x0302, which leaves 04 05 06 for a dword that
// needs four.
TEST_F(FileHelpersTest, ReadersAreLittleEndianAndReturnZeroWhenShort) {
    WriteAll(user.File("r.bin"), std::string("\x01\x02\x03\x04\x05\x06", 6));
    FILE* f = OpenFileW(W("r.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    bool ok = true;
    EXPECT_EQ(ReadByte(f, &ok), 0x01);
    EXPECT_EQ(ReadWord(f, &ok), 0x0302);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadDword(f, &ok), 0u);  // only 3 bytes left: a short read gives 0, not a partial value
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::feof(f));
    // Set back to true so that the false below can only come from this read at the end of the
    // file.
    ok = true;
    EXPECT_EQ(ReadByte(f, &ok), 0);
    EXPECT_FALSE(ok);
    // The flag may be left out; a short read still gives 0.
    EXPECT_EQ(ReadWord(f), 0);
    std::fclose(f);

    WriteAll(user.File("d.bin"), std::string("\x78\x56\x34\x12\xFF", 5));
    f = OpenFileW(W("d.bin").c_str(), "rb");
    ok = true;
    EXPECT_EQ(ReadDword(f, &ok), 0x12345678u);
    // Reading the very last byte is not a short read, so the flag stays true.
    EXPECT_EQ(ReadByte(f, &ok), 0xFF);
    EXPECT_TRUE(ok);
    std::fclose(f);
}

// A length of 0 is ambiguous: an empty file, a missing one, a folder and a null path all give it.
TEST_F(FileHelpersTest, FileLengthOfFilesFoldersAndMissingPaths) {
    WriteAll(user.File("five"), "12345");
    WriteAll(user.File("empty"), "");
    std::filesystem::create_directory(user.File("folder"));
    EXPECT_EQ(GetFileLength(W("five").c_str()), 5);
    EXPECT_EQ(GetFileLength(W("empty").c_str()), 0);
    EXPECT_EQ(GetFileLength(W("missing").c_str()), 0);
    EXPECT_EQ(GetFileLength(W("folder").c_str()), 0);
    EXPECT_EQ(GetFileLength(nullptr), 0);
}

TEST_F(FileHelpersTest, FileHashAcceptsOneToAMillionBytes) {
    // The sizes sit on both sides of each bound; the upper one is 1000000 bytes, not 1048576.
    struct Case {
        size_t size;
        bool hashed;
    } cases[] = {{0, false}, {1, true}, {1000000, true}, {1000001, false}};
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        // 131 is odd, so the bytes run through all 256 values before repeating (7, 138, 13, ...),
        // including those from 0x80 up that are negative as signed char.
        for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
        WriteAll(user.File("data.bin"), bytes);
        // Without this a message from an earlier size would still be in the log and hide a wrong
        // result.
        std::filesystem::remove(user.File("error.log"));
        const uint32_t h = GetFileHash(W("data.bin").c_str());
        if (c.hashed) {
            EXPECT_EQ(h, GetStringHashA(bytes.data(), static_cast<int>(bytes.size()))) << c.size;
            EXPECT_EQ(ReadAll(user.File("error.log")), "") << c.size;
        } else {
            EXPECT_EQ(h, 0u) << c.size;
            EXPECT_NE(ReadAll(user.File("error.log")).find("GetFileHash::file size 0 or over 1MB!"), std::string::npos);
        }
    }
    // A missing file is reported with the same message as an empty one, so the path in the log is
    // what tells them apart.
    std::filesystem::remove(user.File("error.log"));
    EXPECT_EQ(GetFileHash(W("missing.bin").c_str()), 0u);
    const std::string log = ReadAll(user.File("error.log"));
    EXPECT_NE(log.find("GetFileHash::file size 0 or over 1MB!"), std::string::npos);
    EXPECT_NE(log.find("missing.bin"), std::string::npos);
}

TEST_F(FileHelpersTest, CheckFileHashResults) {
    const std::string data = "<Interfaces SpriteCollection=\"ui.bsx\"/>";
    const uint32_t h = GetStringHashA(data.data(), static_cast<int>(data.size()));
    // The "two-byte hash of a larger value" case needs a hash with something in its upper half;
    // otherwise its two low bytes would already be the full value and match.
    ASSERT_GT(h, 0xFFFFu);
    // "glidxc" hashes to 0x00000100, so a 2-byte signature of it is complete.
    ASSERT_EQ(GetStringHashA("glidxc", 6), 0x100u);
    // E_FAIL stands for a file that could not be read or hashed, E_ACCESSDENIED for a signature
    // that differs. A short signature counts as having zero high bytes: 00 01 matches 0x100, while
    // two bytes of a larger hash do not match. An empty data file fails even against 5381, the
    // hash of no characters.
    struct Case {
        const char* name;
        std::string data;
        bool writeHash;
        std::string hashFile;
        HRESULT result;
    } cases[] = {
        {"match", data, true, HashBytes(h), S_OK},
        {"trailing bytes ignored", data, true, HashBytes(h) + "junk", S_OK},
        {"mismatch", data, true, HashBytes(h + 1), E_ACCESSDENIED},
        {"missing hash file", data, false, "", E_FAIL},
        {"empty hash file", data, true, "", E_ACCESSDENIED},
        {"two-byte hash, high bytes zero", "glidxc", true, HashBytes(0x100, 2), S_OK},
        {"two-byte hash of a larger value", data, true, HashBytes(h, 2), E_ACCESSDENIED},
        {"empty data file", "", true, HashBytes(5381), E_FAIL},
        {"oversized data file", std::string(1000001, 'a'), true, "", E_FAIL},
    };
    for (const Case& c : cases) {
        // Clears the signature of the previous case, which the "missing hash file" case would
        // otherwise find.
        std::filesystem::remove(user.File("interfaces.xml.hash"));
        WriteAll(user.File("interfaces.xml"), c.data);
        if (c.writeHash) WriteAll(user.File("interfaces.xml.hash"), c.hashFile);
        EXPECT_EQ(CheckFileHash(W("interfaces.xml").c_str()), c.result) << c.name;
    }
    std::filesystem::remove(user.File("interfaces.xml"));
    EXPECT_EQ(CheckFileHash(W("interfaces.xml").c_str()), E_FAIL) << "missing data file";
}

TEST_F(FileHelpersTest, CheckFileHashRefusesAPathWhoseHashNameDoesNotFit) {
    // The data file's own path fits 260 characters, "<path>.hash" does not.
    std::string name = "d";
    while (user.Path().size() + name.size() < 257) name += 'd';
    const std::string data = "some data";
    WriteAll(user.File(name), data);
    // The signature is correct, so E_FAIL can only come from the name length: the loop stops at
    // 257 characters, and ".hash" makes that 262.
    WriteAll(user.File(name + ".hash"), HashBytes(GetStringHashA(data.data(), static_cast<int>(data.size()))));
    EXPECT_EQ(CheckFileHash(W(name).c_str()), E_FAIL);
}

TEST_F(FileHelpersTest, SaveFileAtomicWritesAndReplaces) {
    const std::wstring path = W("settings.dat");
    const std::vector<uint8_t> first = {1, 2, 3};
    const std::vector<uint8_t> second = {9, 8, 7, 6, 5};
    ASSERT_TRUE(SaveFileAtomic(path.c_str(), first));
    EXPECT_EQ(ReadAll(user.File("settings.dat")), std::string("\x01\x02\x03"));
    ASSERT_TRUE(SaveFileAtomic(path.c_str(), second));
    EXPECT_EQ(ReadAll(user.File("settings.dat")), std::string("\x09\x08\x07\x06\x05"));
    EXPECT_FALSE(std::filesystem::exists(user.File("settings.dat.tmp")));
    // Empty data is a valid save and leaves a file of zero length, not a failure.
    ASSERT_TRUE(SaveFileAtomic(path.c_str(), {}));
    EXPECT_EQ(std::filesystem::file_size(user.File("settings.dat")), 0u);
}

class SaveFailureTest : public FileHelpersTest {
protected:
    void SetUp() override { WriteAll(user.File("users.dat"), "old contents"); }
    // Holds after a failed save: the target keeps its old bytes and no ".tmp" file stays beside
    // it.
    void ExpectOldFileKept() {
        EXPECT_EQ(ReadAll(user.File("users.dat")), "old contents");
        EXPECT_FALSE(std::filesystem::exists(user.File("users.dat.tmp")));
    }
    const std::vector<uint8_t> data = std::vector<uint8_t>(4096, 0x5A);
};

TEST_F(SaveFailureTest, WriteFailureLeavesTheOldFile) {
    // A file-size limit makes the write itself fail (EFBIG), even as root.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error instead.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers just the soft limit, since an unprivileged process could not raise the hard one
    // again. 100 is well below the 4096 bytes to be saved.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = SaveFileAtomic(W("users.dat").c_str(), data);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved_ok);
    ExpectOldFileKept();
}

// A folder under the temporary name keeps the file from being opened. ExpectOldFileKept does not
// fit here, as that folder is still there afterwards.
TEST_F(SaveFailureTest, BlockedTemporaryFileLeavesTheOldFile) {
    std::filesystem::create_directory(user.File("users.dat.tmp"));
    EXPECT_FALSE(SaveFileAtomic(W("users.dat").c_str(), data));
    EXPECT_EQ(ReadAll(user.File("users.dat")), "old contents");
}

// The data can be written, but a file cannot be renamed over a folder, so the failure comes at the
// last step.
TEST_F(SaveFailureTest, FailedRenameRemovesTheTemporaryFile) {
    std::filesystem::create_directories(user.File("summary.lev/inside"));
    EXPECT_FALSE(SaveFileAtomic(W("summary.lev").c_str(), data));
    EXPECT_FALSE(std::filesystem::exists(user.File("summary.lev.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(user.File("summary.lev/inside")));
}

TEST_F(SaveFailureTest, ReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the write-failure tests cover this path";
    ASSERT_EQ(chmod(user.Path().c_str(), 0555), 0);
    const bool saved_ok = SaveFileAtomic(W("users.dat").c_str(), data);
    // Restored before the checks, so the folder can be changed again whatever they find.
    chmod(user.Path().c_str(), 0755);
    EXPECT_FALSE(saved_ok);
    ExpectOldFileKept();
}

TEST_F(SaveFailureTest, MissingFolderFails) {
    EXPECT_FALSE(SaveFileAtomic(W("gone/users.dat").c_str(), data));
    EXPECT_FALSE(SaveFileAtomic(nullptr, data));
    ExpectOldFileKept();
}

} // namespace
