/*
 * Checks reading files, replacing them as a whole and finding the documents folder. The tests of
 * replacing count the entries of their own temporary folder, so a temporary file left beside the
 * target shows up after a success, a failure or a writer dropped halfway. Where the reason of a
 * failure matters, errno is looked at before another file call can change it. The file size limit,
 * the signal handling and the environment belong to the whole process, so the tests that change
 * them put them back.
 */
#include "platform/AtomicFile.h"
#include "platform/DocumentsFolder.h"
#include "platform/MessageModule.h"
#include "platform/Registry.h"
#include "platform/WriteAll.h"

#include "helpers/NamedPipe.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using testhelpers::TempFolder;

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// Counts the direct entries only: a subfolder is one entry, whatever it holds.
std::size_t FilesIn(const std::string& folder)
{
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Files named from outside (a filter file, a message file, the machine's registry file) may
// be named pipes: each reader refuses one at once rather than wait for a writer.
TEST(AtomicFile, ReadersOfOutsideFilesNeverWaitForANamedPipe)
{
    TempFolder temp;
    const std::string pipe = temp / "pipe";
    ASSERT_TRUE(testhelpers::MakeNamedPipe(pipe));
    struct Case {
        const char* reader;
        std::function<bool()> read; // true when the reader took the pipe for a file
    };
    const Case cases[] = {
        {"ReadWholeFile",
         [&] {
             std::string bytes;
             return ReadWholeFile(pipe, bytes);
         }},
        {"MessageModule::Load",
         [&] {
             DWORD error = 0;
             return MessageModule::Load(pipe, error) != nullptr;
         }},
        {"RegistryStore",
         [&] {
             RegistryStore store(pipe, "HKEY_LOCAL_MACHINE", true);
             return store.KeyExists("Software");
         }},
    };
    for (const Case& c : cases) {
        // Starts as true, so a reader that never gets to store its answer fails the second check
        // as well.
        bool taken = true;
        EXPECT_TRUE(testhelpers::ReturnsWithoutAWriter(pipe, [&] { taken = c.read(); })) << c.reader;
        EXPECT_FALSE(taken) << c.reader;
    }
}

TEST(AtomicFile, TextModeWritesCrLf)
{
    EXPECT_EQ(ToTextMode("a\nb\n\nc"), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(ToTextMode(""), "");
}

TEST(AtomicFile, WriteReplacesWholeAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder / "f.txt";
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // six letters, the zero and the x make 8.
    ASSERT_TRUE(WriteFileAtomic(path, std::string("second\0x", 8)));
    EXPECT_EQ(Read(path), std::string("second\0x", 8));
    EXPECT_EQ(FilesIn(folder.Path()), 1u);

    // A target that cannot be replaced: the write fails, says why, and leaves nothing behind.
    fs::create_directory(folder / "dir");
    EXPECT_FALSE(WriteFileAtomic(folder / "dir", "x"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(WriteFileAtomic(folder / "missing/f.txt", "x"));
    EXPECT_EQ(errno, ENOENT);
    // The file and the folder "dir"; neither failed write added an entry.
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

// Large buffers are written in pieces: every byte lands once, in order, and a device that
// takes no more fails the write with its error.
TEST(AtomicFile, WriteAllWritesEveryPieceAndReportsAFullDevice)
{
    TempFolder folder;
    const std::string path = folder / "big";
    // 786439 bytes, an odd number, so pieces of an even size leave a shorter one at the end.
    std::string bytes(3 * 256 * 1024 + 7, '\0');
    // The pattern repeats after 1792 bytes, which does not divide 256 KiB, so a block of that size
    // that is lost or written twice changes the content.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 / 7);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(platform::WriteAll(fd, bytes.data(), bytes.size()));
    ::close(fd);
    // Compared inside EXPECT_TRUE so that a failure does not print both large strings.
    EXPECT_TRUE(Read(path) == bytes);

    // On Linux each write to this device fails with ENOSPC. errno is cleared first, so an old
    // value cannot pass for the result.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    errno = 0;
    EXPECT_FALSE(platform::WriteAll(full, bytes.data(), bytes.size()));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
}

TEST(AtomicFile, AStreamedFileAppearsWholeOnlyWhenCommitted)
{
    TempFolder folder;
    const std::string path = folder / "sel.txt";

    // Several of the writer's blocks, with line ends on both sides of each block's and each
    // piece's edge; pieces of one byte, short ones and large ones that pass the stream's buffer.
    std::string text;
    // Rows whose number divides by 3 end in a tab and two line feeds, so text mode also meets line
    // feeds in a row.
    for (int i = 0; text.size() < 10000000; ++i)
        text += "row " + std::to_string(i) + (i % 3 ? "\n" : "\t\n\n");
    const std::size_t pieces[] = {1, 777, 70001, 300000};
    struct Case {
        AtomicFileWriter::Mode mode;
        std::size_t size;
    };
    const Case cases[] = {{AtomicFileWriter::Mode::Text, 200000},
                          {AtomicFileWriter::Mode::Binary, 200000},
                          {AtomicFileWriter::Mode::Text, text.size()},
                          {AtomicFileWriter::Mode::Binary, text.size()}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(path, "old"));
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Create(path, c.mode));
        // The step uses the same n as the body and only then moves on. For 200000 bytes the pieces
        // are 1, 777 and 70001 bytes, then the 129221 that are left; the last step goes past the
        // size and ends the loop.
        for (std::size_t at = 0, n = 0; at < c.size; at += pieces[n++ % 4]) {
            const std::string_view piece = std::string_view(text).substr(at, std::min(pieces[n % 4], c.size - at));
            // Single bytes go in through put and longer pieces through the insertion operator, so
            // both ways into the stream are used.
            if (piece.size() == 1)
                writer.Stream().put(piece[0]);
            else
                writer.Stream() << piece;
        }
        writer.Stream() << 'x';
        EXPECT_EQ(Read(path), "old") << "nothing replaced before the commit";
        ASSERT_TRUE(writer.Commit());
        const std::string written = text.substr(0, c.size);
        // The expected bytes are translated in one go, the writer's piece by piece, so a line end
        // mishandled at an edge makes them differ.
        const std::string expected = (c.mode == AtomicFileWriter::Mode::Text ? ToTextMode(written) : written) + "x";
        EXPECT_TRUE(Read(path) == expected) << "the bytes, line ends translated in text mode only";
        EXPECT_EQ(FilesIn(folder.Path()), 1u);
    }
}

TEST(AtomicFile, AStreamedFileThatFailsLeavesTheOldFileAndNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder / "sel.txt";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Create(path, AtomicFileWriter::Mode::Text));
        writer.Stream() << "abandoned\n";
    }
    {
        // In text mode these line feeds become 10000000 bytes, so this writer is dropped after far
        // more output than the one above.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Create(path, AtomicFileWriter::Mode::Text));
        writer.Stream() << std::string(5000000, '\n');
    }
    EXPECT_EQ(Read(path), "old") << "ended without a commit";
    EXPECT_EQ(FilesIn(folder.Path()), 1u);

    // One writer is used for the next two cases: after a failed Create and a refused Commit it
    // must still be able to start another file.
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.Create(folder / "missing/f.txt", AtomicFileWriter::Mode::Text));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(writer.Commit()) << "nothing was started";

    fs::create_directory(folder / "dir");
    fs::create_directory(folder / "dir/inside");
    // Create succeeds although the target is a folder; the failure comes only when Commit tries to
    // put the file in its place.
    ASSERT_TRUE(writer.Create(folder / "dir", AtomicFileWriter::Mode::Binary));
    writer.Stream() << "x";
    EXPECT_FALSE(writer.Commit()) << "a folder is never replaced";
    EXPECT_TRUE(errno == EISDIR || errno == ENOTEMPTY) << errno;
    EXPECT_EQ(FilesIn(folder.Path()), 2u);

    // A file size limit stands for a full disk: the write's error reaches Commit, which
    // replaces nothing.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    // A short file fails at the commit's write, a long one in one of the blocks before.
    for (const auto& [limit, size] : {std::pair<rlim_t, std::size_t>{100000, 300000}, {1500000, 10000000}}) {
        struct rlimit small = saved;
        // Only the soft limit is lowered. An ordinary process could not raise a lowered hard limit
        // again.
        small.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        AtomicFileWriter full;
        // The results are kept and checked after the limit is restored, so that a failed check
        // cannot leave the test, or print its message, under the small limit. errno is saved first
        // because setrlimit may change it.
        const bool created = full.Create(path, AtomicFileWriter::Mode::Binary);
        full.Stream() << std::string(size, 'z');
        const bool committed = full.Commit();
        const int error = errno;
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(created);
        EXPECT_FALSE(committed) << size;
        EXPECT_EQ(error, EFBIG) << size;
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(FilesIn(folder.Path()), 2u);
    }
    std::signal(SIGXFSZ, oldSignal);
}

TEST(AtomicFile, CopyUnlessItExistsNeverTouchesAnExistingFile)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder / "a", "from"));
    ASSERT_TRUE(WriteFileAtomic(folder / "b", "kept"));
    // With true as the last argument an existing target makes the copy fail; with false, further
    // down, the same target is replaced.
    EXPECT_FALSE(CopyFileAtomic(folder / "a", folder / "b", true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(folder / "b"), "kept");
    EXPECT_TRUE(CopyFileAtomic(folder / "a", folder / "c", true));
    EXPECT_EQ(Read(folder / "c"), "from");
    EXPECT_TRUE(CopyFileAtomic(folder / "a", folder / "b", false));
    EXPECT_EQ(Read(folder / "b"), "from");
    EXPECT_FALSE(CopyFileAtomic(folder / "none", folder / "d", true));
    EXPECT_EQ(errno, ENOENT);
    // The files a, b and c; the copy from a missing source did not create d.
    EXPECT_EQ(FilesIn(folder.Path()), 3u);

    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(folder.Path(), bytes));
    EXPECT_EQ(errno, EISDIR);
}

// Each case has a home of its own: the answer is kept per home and configuration folder.
class DocumentsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PATH is saved with the others although it is not changed here, because one of the tests
        // points it elsewhere.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PATH"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
        }
        ::setenv("HOME", home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    TempFolder home;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DocumentsFolderTest, NoDocumentsFolderConfiguredMeansDocumentsInTheHome)
{
    // The home is empty, so the answer is a path that need not exist yet.
    EXPECT_EQ(GetDocumentsFolder(), home / "Documents");
}

TEST_F(DocumentsFolderTest, TheConfiguredFolderWins)
{
    if (::system("command -v xdg-user-dir > /dev/null") != 0)
        GTEST_SKIP() << "xdg-user-dir is not installed";
    fs::create_directories(home / "config");
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the folder is asked for.
    std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(GetDocumentsFolder(), home / "Papers");
}

TEST_F(DocumentsFolderTest, WithoutTheToolTheHomesDocuments)
{
    ::setenv("PATH", (home / "no-tools").c_str(), 1);
    // The same settings that give Papers above: with PATH naming a folder that does not exist, the
    // tool is not found and they have no effect.
    fs::create_directories(home / "config");
    std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(GetDocumentsFolder(), home / "Documents");
}

} // namespace
