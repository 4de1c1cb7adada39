/*
 * Exercises named streams kept for a log in a store outside the log's folder, using real files. A
 * stream is written through Create, Write and Commit and read back through Open, Size and Read;
 * between the two, the tests grow, shrink, replace, age or remove the log and check whether the
 * old stream is still found. The store outlives a single test, so counts of its files are compared
 * with a lower bound or a baseline taken after a cleanup.
 */
#include "platform/StreamStore.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;
namespace fs = std::filesystem;

namespace {

// The && chain stops at the first failing step, so Commit is reached only after Create and Write
// succeeded; false does not tell which step failed.
bool WriteStream(const std::string& file, const std::string& name, const std::string& data)
{
    platform::StreamWriter w;
    return w.Create(file, name) && w.Write(data.data(), data.size()) && w.Commit();
}

// The stream's data, or "<none>" when the file has no such stream.
std::string ReadStream(const std::string& file, const std::string& name)
{
    platform::StreamReader r;
    if (!r.Open(file, name))
        return "<none>";
    std::string data(r.Size(), '\0');
    // A short read gets its own marker, so a test can tell it from a missing stream.
    if (r.Read(data.data(), data.size()) != data.size())
        return "<short>";
    return data;
}

std::size_t CountFiles(const std::string& folder)
{
    std::size_t n = 0;
    std::error_code ec;
    // When the folder can't be opened, the constructor sets ec and yields the end iterator, so the
    // result is 0 rather than an exception.
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
        n += it->is_regular_file() ? 1 : 0;
    return n;
}

// Member order matters: log is built from logs and writer from log. Destruction runs in reverse,
// so the folder is removed last.
class StreamStore : public ::testing::Test {
protected:
    TempFolder logs;
    std::string log = logs / "app.log";
    LogFileWriter writer{log};
};

} // namespace

TEST_F(StreamStore, WritesReadsAndReplacesOutsideTheLogFolder)
{
    writer.AppendLines(10);
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "<none>");
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "first"));
    ASSERT_TRUE(WriteStream(log, "VarnexBookmarks", "marks"));
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "first");
    EXPECT_EQ(ReadStream(log, "VarnexBookmarks"), "marks");
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "second, longer"));
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "second, longer");

    // The log's folder holds the log alone; the store lives under XDG_DATA_HOME.
    EXPECT_EQ(CountFiles(logs.Path()), 1u);
    // XDG_DATA_HOME must be set before the tests start, because a std::string can't be built from
    // a null pointer.
    const std::string store = std::string(std::getenv("XDG_DATA_HOME")) + "/Varnex/streams";
    EXPECT_EQ(platform::StreamStoreFolder(), store);
    // A lower bound, since streams from other tests may lie in the same store.
    EXPECT_GE(CountFiles(store), 2u);

    // Another path to the same file finds the same streams.
    EXPECT_EQ(ReadStream(logs.Path() + "/./app.log", "VarnexIndex"), "second, longer");

    EXPECT_TRUE(platform::DeleteStream(log, "VarnexIndex"));
    // The second delete finds nothing left and reports false.
    EXPECT_FALSE(platform::DeleteStream(log, "VarnexIndex"));
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "<none>");
    EXPECT_EQ(ReadStream(log, "VarnexBookmarks"), "marks");
}

TEST_F(StreamStore, AnUncommittedOrFailedWriteLeavesTheOldStream)
{
    writer.AppendLines(3);
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "kept"));
    {
        // The inner scope ends the writer's life before the stream is read again.
        platform::StreamWriter w;
        ASSERT_TRUE(w.Create(log, "VarnexIndex"));
        ASSERT_TRUE(w.Write("lost", 4));
        // Destroyed without Commit.
    }
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "kept");
    platform::StreamWriter w;
    ASSERT_TRUE(w.Create(log, "VarnexIndex"));
    w.Discard();
    // A discarded writer can't be committed afterwards; the call fails and the earlier data stays.
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "kept");
}

TEST_F(StreamStore, ARotatedOrShrunkLogHasNoStreams)
{
    writer.AppendLines(100);
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "index"));
    writer.AppendLines(5);
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "index") << "a grown log keeps its streams";

    writer.Truncate(10);
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "<none>") << "a shrunk log";

    writer.Rewrite(std::string(5000, 'x'));
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "index"));
    // The new content is larger than the old, 6000 bytes against 5000, so the size check that
    // catches a shrunk log can't be what drops the stream here.
    writer.Replace(std::string(6000, 'y'));
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "<none>") << "a different file at the same path";
}

TEST_F(StreamStore, ALogThatGotOlderIsAnotherFile)
{
    writer.AppendLines(10);
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "index"));
    // The fields are access and modification time, in seconds since 1970. The content stays as it
    // was, so the older time alone has to make the stream unfindable.
    struct utimbuf times {
        1000000000, 1000000000
    }; // 2001
    ASSERT_EQ(::utime(log.c_str(), &times), 0);
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "<none>");
}

TEST_F(StreamStore, RefusesNamesThatCouldLeaveTheFolderAndFilesThatAreNoFiles)
{
    writer.AppendLines(1);
    // Reading must refuse these names as well as writing.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "..", "name with blank"}) {
        platform::StreamWriter w;
        EXPECT_FALSE(w.Create(log, name)) << name;
        EXPECT_EQ(ReadStream(log, name), "<none>") << name;
    }
    platform::StreamWriter w;
    EXPECT_FALSE(w.Create(logs.Path(), "VarnexIndex")) << "a folder";
    EXPECT_FALSE(w.Create(logs / "missing.log", "VarnexIndex"));
}

TEST_F(StreamStore, CleanupRemovesOnlyStreamsOfLogsThatAreGone)
{
    writer.AppendLines(10);
    LogFileWriter gone(logs / "gone.log");
    gone.AppendLines(10);
    LogFileWriter rotated(logs / "rotated.log");
    rotated.AppendLines(10);
    ASSERT_TRUE(WriteStream(log, "VarnexIndex", "a"));
    ASSERT_TRUE(WriteStream(gone.Path(), "VarnexIndex", "b"));
    ASSERT_TRUE(WriteStream(rotated.Path(), "VarnexIndex", "c"));
    const std::string store = platform::StreamStoreFolder();
    // Clearing leftovers first keeps them out of the baseline; otherwise the second cleanup could
    // remove more than the one stream file expected below.
    platform::CleanupStreams(); // streams of earlier tests' logs
    const std::size_t before = CountFiles(store);

    gone.Remove();
    // rotated.log still has a file at its path, though a different one, while gone.log has none.
    // Hence the count drops by one and not by two.
    rotated.Replace("new file\n");
    platform::CleanupStreams();

    EXPECT_EQ(CountFiles(store), before - 1);
    EXPECT_EQ(ReadStream(log, "VarnexIndex"), "a");
    rotated.Rewrite(std::string(100, 'z'));
}

TEST_F(StreamStore, FollowsTheDataHomeOrTheHomeFolder)
{
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    TempFolder home;
    ::setenv("HOME", home.Path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    // EXPECT and not ASSERT: a failure must not return early and skip the lines that restore both
    // variables for later tests.
    EXPECT_EQ(platform::StreamStoreFolder(), home.Path() + "/.local/share/Varnex/streams");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::StreamStoreFolder(), home.Path() + "/.local/share/Varnex/streams");
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}
