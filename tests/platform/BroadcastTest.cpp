/*
 * Runs Broadcast over real Unix datagram sockets in temporary folders and checks which messages
 * reach a handler, which are dropped and which folders are refused. Each handler stores what it
 * gets in an Inbox, on the receiving thread, while the test thread sends and then blocks on that
 * Inbox. To show that something did not arrive, a test sends a marker last, waits for it and then
 * looks at what came before it. The later tests plant bad folders, links and leftover sockets and
 * look at the file system afterwards.
 */
#include "platform/Broadcast.h"

#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using platform::Broadcast;
using testhelpers::TempFolder;

namespace {

constexpr const char* kName = "Varnex_WM_ViewSync";
// The first value of a message sent after the ones under test: a socket delivers in order, so
// once it has come everything sent before it has come too, or was dropped.
constexpr std::uint32_t kMarker = 0xA5A5A5A5u;

// Collects what a Broadcast's thread receives.
struct Inbox {
    // Guards messages, which the receiving thread appends to while the test thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;

    // The handler keeps a pointer to this Inbox, so the Inbox must outlive the Broadcast that
    // calls it. The tests declare the Inbox first, so that it is destroyed last.
    Broadcast::Handler Handler()
    {
        return [this](std::uint32_t w, std::uint32_t l) {
            // The append happens under the lock the waiters use, so a waiter cannot miss it
            // between testing its condition and going to sleep.
            std::lock_guard lock(mutex);
            messages.emplace_back(w, l);
            changed.notify_all();
        };
    }
    // A minute is only a guard against a hang: a busy machine may be slow, never that slow.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // Returns at once if enough messages are already there, and false only after the full
        // minute. More than count also passes, so a test that cares about extra messages must
        // compare the list itself.
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return messages.size() >= count; });
    }
    // Looks at the first value only. The second is free, and a test can use it to tell apart the
    // markers sent to two inboxes.
    bool WaitForMarker()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] {
            return std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.first == kMarker; });
        });
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

// Sends raw bytes to a socket from an unbound socket of this process.
void SendRaw(const std::string& socketPath, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // A failed ASSERT here leaves only this helper, not the test that called it. The test would
    // then fail later, while waiting for the message.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated even when it
    // fills the field.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
}

} // namespace

TEST(BroadcastTest, EncodesNameAndValuesLittleEndianAndDecodesOnlyExactMessages)
{
    // The four bytes of the first value all differ, so any wrong byte order shows. The second has
    // its highest and lowest bits set, so a lost or sign-extended end would show too.
    const std::string datagram = Broadcast::Encode(kName, 0x01D2A3B4u, 0x80000001u);
    ASSERT_EQ(datagram.size(), Broadcast::DatagramSize);
    // The first value follows the fixed-size name field, lowest byte first: 0x01D2A3B4 becomes B4
    // A3 D2 01.
    EXPECT_EQ(datagram.substr(Broadcast::NameSize, 4), std::string("\xB4\xA3\xD2\x01", 4));
    std::uint32_t w = 0;
    std::uint32_t l = 0;
    ASSERT_TRUE(Broadcast::Decode(datagram, kName, w, l));
    EXPECT_EQ(w, 0x01D2A3B4u);
    EXPECT_EQ(l, 0x80000001u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first two miss the exact size by a single byte in each direction. The last is a proper
    // encoding under a different name, so it must be refused for its name.
    const Case refused[] = {
        {"one byte short", datagram.substr(0, datagram.size() - 1)},
        {"one byte long", datagram + "x"},
        {"empty", ""},
        {"another message", Broadcast::Encode("Other_Message", 1, 2)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(Broadcast::Decode(c.bytes, kName, w, l)) << c.what;
}

TEST(BroadcastTest, InstancesReceiveEachOthersMessagesButNotTheirOwn)
{
    TempFolder root;
    const std::string folder = root / "Varnex";
    Inbox first, second;
    Broadcast a(kName, first.Handler(), folder);
    Broadcast b(kName, second.Handler(), folder);
    ASSERT_TRUE(a.IsListening());
    ASSERT_TRUE(b.IsListening());

    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The constructor made this folder, and only its owner may enter. The mask strips the file
    // type bits from the mode.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Send returns how many other instances it reached: one here, as the sender does not count
    // itself.
    EXPECT_EQ(a.Send(7, 0xFFFFFFFFu), 1);
    ASSERT_TRUE(second.WaitFor(1));
    // Read without the lock because WaitFor has already seen the append, and nothing more is sent
    // to this inbox before the markers.
    EXPECT_EQ(second.messages[0], std::make_pair(7u, 0xFFFFFFFFu));

    EXPECT_EQ(b.Send(1, 2), 1);
    ASSERT_TRUE(first.WaitFor(1));
    // Neither got its own message back: behind each one's message comes the marker alone.
    SendRaw(a.GetSocketPath(), Broadcast::Encode(kName, kMarker, 1));
    SendRaw(b.GetSocketPath(), Broadcast::Encode(kName, kMarker, 2));
    ASSERT_TRUE(first.WaitForMarker());
    ASSERT_TRUE(second.WaitForMarker());
    // Each handler takes only its own inbox's mutex, so holding both here cannot deadlock with the
    // receiving threads.
    std::lock_guard lockFirst(first.mutex);
    std::lock_guard lockSecond(second.mutex);
    using Messages = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // The whole list is compared. Had a received its own message, {7, 0xFFFFFFFF} would stand here
    // as well, ahead of the marker.
    EXPECT_EQ(first.messages, (Messages{{1u, 2u}, {kMarker, 1u}}));
    EXPECT_EQ(second.messages, (Messages{{7u, 0xFFFFFFFFu}, {kMarker, 2u}}));
}

TEST(BroadcastTest, WrongSizesAndNamesAreDropped)
{
    TempFolder root;
    Inbox inbox;
    Broadcast receiver(kName, inbox.Handler(), root / "Varnex");
    ASSERT_TRUE(receiver.IsListening());
    const std::string good = Broadcast::Encode(kName, 5, 6);
    SendRaw(receiver.GetSocketPath(), good.substr(0, good.size() - 1));
    // A receiver that reads into a buffer of exactly the message size would see this datagram cut
    // down to a valid one, so the excess has to be noticed and not just lost.
    SendRaw(receiver.GetSocketPath(), good + std::string(100, 'x'));
    SendRaw(receiver.GetSocketPath(), Broadcast::Encode("Varnex_WM_Other", 5, 6));
    SendRaw(receiver.GetSocketPath(), good);
    SendRaw(receiver.GetSocketPath(), Broadcast::Encode(kName, kMarker, 0));
    ASSERT_TRUE(inbox.WaitForMarker());
    std::lock_guard lock(inbox.mutex);
    // The good message and the marker make two. This is an ASSERT because the next line indexes
    // the list.
    ASSERT_EQ(inbox.messages.size(), 2u);
    EXPECT_EQ(inbox.messages[0], std::make_pair(5u, 6u));
}

TEST(BroadcastTest, DatagramsOfAnotherUserAreDropped)
{
    // Only root can switch to another user id in the child below.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    TempFolder root;
    Inbox inbox;
    Broadcast receiver(kName, inbox.Handler(), root / "Varnex");
    ASSERT_TRUE(receiver.IsListening());
    // The folder is private, so the other user's process gets the socket open before it
    // drops its identity (as a socket passed to it would be).
    const std::string datagram = Broadcast::Encode(kName, 9, 9);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, receiver.GetSocketPath().c_str(), sizeof address.sun_path - 1);
    // Connecting resolves the path and checks access to it now, while the process is still root.
    // The child inherits the connected socket and needs no access to the folder to send.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs no destructors of the objects copied from the
    // parent, such as the receiver and the temporary folder. Exit code 2 means the identity could
    // not be changed, 1 that the send failed, 0 that the whole datagram went out.
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(::send(fd, datagram.data(), datagram.size(), 0) == static_cast<ssize_t>(datagram.size()) ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child fixes the order: its datagram is queued before the parent sends the
    // same bytes.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Zero proves the child's datagram was really sent, so its absence later is the receiver's
    // doing.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The same datagram from this user arrives; the other user's, sent before it, did not.
    ASSERT_EQ(::send(fd, datagram.data(), datagram.size(), 0), static_cast<ssize_t>(datagram.size()));
    ::close(fd);
    SendRaw(receiver.GetSocketPath(), Broadcast::Encode(kName, kMarker, 0));
    ASSERT_TRUE(inbox.WaitForMarker());
    // This user's datagram and the marker make two; a count of three would mean the other user's
    // was accepted.
    EXPECT_EQ(inbox.Count(), 2u);
}

TEST(BroadcastTest, FolderOthersMayEnterOrALinkIsRefused)
{
    TempFolder root;
    const std::string open = root / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    // The mode given to mkdir is filtered by the umask, so chmod sets the exact bits wanted.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(Broadcast::PreparePrivateFolder(open));
    Inbox inbox;
    Broadcast refused(kName, inbox.Handler(), open);
    EXPECT_FALSE(refused.IsListening());
    // A refused instance can still be called; its Send just reaches nobody.
    EXPECT_EQ(refused.Send(1, 1), 0);
    // The folder was not loosened or tightened behind the user's back.
    struct stat info {};
    ASSERT_EQ(::stat(open.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    const std::string priv = root / "private";
    ASSERT_TRUE(Broadcast::PreparePrivateFolder(priv));
    const std::string link = root / "link";
    // The link's target has just passed the same check, so it is the link itself that gets
    // refused.
    ASSERT_EQ(::symlink(priv.c_str(), link.c_str()), 0);
    EXPECT_FALSE(Broadcast::PreparePrivateFolder(link));
}

TEST(BroadcastTest, DefaultFolderFollowsTheRuntimeFolderAndStaleSocketsAreRemoved)
{
    TempFolder root;
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", root.Path());
        EXPECT_EQ(Broadcast::DefaultFolder(), root / "Varnex");
    }
    {
        // Without a runtime folder (or with a relative path, which does not count), the
        // instances meet in the temporary folder, in a folder named by the user id.
        ScopedEnv temp("TMPDIR", root.Path());
        const std::string fallback = root / ("Varnex-" + std::to_string(::geteuid()));
        // The cast gives the list one element type; a bare nullptr beside string literals would
        // not compile in this loop.
        for (const char* unusable : {static_cast<const char*>(nullptr), "", "run/user"}) {
            ScopedEnv runtime("XDG_RUNTIME_DIR", unusable);
            EXPECT_EQ(Broadcast::DefaultFolder(), fallback) << (unusable ? unusable : "unset");
        }
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        // A relative TMPDIR does not count either, which leaves /tmp as the last resort.
        ScopedEnv relativeTemp("TMPDIR", "tmp");
        EXPECT_EQ(Broadcast::DefaultFolder(), "/tmp/Varnex-" + std::to_string(::geteuid()));
    }

    const std::string folder = root / "Varnex";
    Inbox inbox;
    std::string stale;
    {
        // This instance lives only long enough to supply a socket path of the form Broadcast uses.
        Broadcast gone(kName, inbox.Handler(), folder);
        ASSERT_TRUE(gone.IsListening());
        stale = gone.GetSocketPath();
    }
    // An instance that died left its socket behind: bind one nobody reads.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
    // Binding fails if the path already exists, so this also shows that the instance above removed
    // its socket when it was destroyed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing a bound Unix socket leaves its file in place, which gives the leftover the test
    // needs.
    ASSERT_EQ(::access(stale.c_str(), F_OK), 0);

    Broadcast sender(kName, inbox.Handler(), folder);
    // The leftover file has no reader, so it is not counted as reached, and it is gone by the time
    // Send returns.
    EXPECT_EQ(sender.Send(1, 2), 0);
    EXPECT_NE(::access(stale.c_str(), F_OK), 0);
}

TEST(BroadcastTest, WithoutARuntimeFolderInstancesMeetInAPrivateFolderOfTheTemporaryFolder)
{
    TempFolder temp;
    ScopedEnv tempEnv("TMPDIR", temp.Path());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    // For user id 1000 the folder is named Varnex-1000.
    const std::string folder = temp / ("Varnex-" + std::to_string(::geteuid()));
    {
        Inbox first, second;
        Broadcast a(kName, first.Handler());
        Broadcast b(kName, second.Handler());
        ASSERT_TRUE(a.IsListening());
        ASSERT_TRUE(b.IsListening());
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(a.GetSocketPath().rfind(folder + "/", 0), 0u) << a.GetSocketPath();
        struct stat info {};
        // Uses lstat so that a link at this path would be seen as a link and not as its target.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(a.Send(3, 4), 1);
        ASSERT_TRUE(second.WaitFor(1));
        EXPECT_EQ(second.messages[0], std::make_pair(3u, 4u));
        EXPECT_EQ(b.Send(5, 6), 1);
        ASSERT_TRUE(first.WaitFor(1));
        EXPECT_EQ(first.messages[0], std::make_pair(5u, 6u));
    }

    // Anyone may write in the temporary folder: a folder there that is not this user's own
    // private one, or a link, is never used, nor changed.
    const std::string elsewhere = temp / "elsewhere";
    // A folder that would be accepted under its own path, so the link case below can fail only
    // because of the link.
    ASSERT_TRUE(Broadcast::PreparePrivateFolder(elsewhere));
    struct Case {
        const char* what;
        std::function<bool()> plant; // false: cannot be set up here
        // The permission bits expected after the refusal; 0 marks the case where the path is a
        // link.
        mode_t mode;
    };
    // Each case spoils one thing. Mode 0701 gives others just the right to enter, and the other
    // user's folder keeps the private mode 0700, so only its owner is wrong.
    const Case cases[] = {
        {"open to the group", [&] { return ::chmod(folder.c_str(), 0770) == 0; }, 0770},
        {"open to others", [&] { return ::chmod(folder.c_str(), 0701) == 0; }, 0701},
        {"another user's",
         [&] { return ::geteuid() == 0 && ::chown(folder.c_str(), 65534, 65534) == 0; }, 0700},
        {"a link to a private folder",
         [&] { return ::rmdir(folder.c_str()) == 0 && ::symlink(elsewhere.c_str(), folder.c_str()) == 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Errors are ignored because the mkdir below fails if anything is still at the path.
        std::filesystem::remove_all(folder, ignored);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        if (!c.plant()) {
            // A case that cannot be set up is skipped, but for root every case must work.
            EXPECT_NE(::geteuid(), 0u) << "only another user's folder needs root";
            continue;
        }
        Inbox inbox;
        Broadcast refused(kName, inbox.Handler());
        EXPECT_FALSE(refused.IsListening());
        EXPECT_EQ(refused.Send(1, 1), 0);
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        if (c.mode != 0) {
            EXPECT_EQ(info.st_mode & 0777, c.mode);
        } else {
            EXPECT_TRUE(S_ISLNK(info.st_mode));
        }
        // Nothing was made in it.
        EXPECT_TRUE(std::filesystem::is_empty(c.mode != 0 ? folder : elsewhere));
    }
}
