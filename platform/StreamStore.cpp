/*
 * Stores named streams of data that belong to a log file outside that log, in one folder for each
 * canonical log path. A stream file starts with a header and the log's path, and the data follows.
 * The writer fills a hidden temporary file that only Commit moves to its final name, so the calls
 * run Create, Write, Commit. The reader compares the recorded path and identity with the log as it
 * is now before it gives out data. The first Create in the process that finds a usable log also
 * clears out abandoned files.
 */
#include "platform/StreamStore.h"

#include "platform/StreamOwnerRule.h"
#include "platform/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr char kMagic[8] = {'V', 'X', 'S', 'T', 'R', 'M', '1', '\0'};
// Limits what ReadHeader allocates for a length found in a file. StreamWriter::Create refuses
// longer paths too, so what it writes can be read back.
constexpr std::uint32_t kMaxPathLength = 65536;
// Temporary files older than this were left by a writer that died.
constexpr std::time_t kStaleTempSeconds = 3600;

// The identity of a log when one of its streams was written. Stored little-endian as laid
// out here (this program runs on little-endian machines only).
struct Header {
    char magic[8];
    std::uint32_t headerSize; // bytes before the stream's data: this record and the path
    std::uint32_t pathLength;
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;
    std::int64_t modifiedNs;
    std::int64_t bornNs; // 0 when the file system keeps no birth time
};
// The record is written and read as raw bytes, so its layout is the file format: 8 + 4 + 4 + 5 * 8
// = 56, without padding. A new layout of the same size would still pass ReadHeader unless kMagic
// changes with it.
static_assert(sizeof(Header) == 56);

// A log's state as the file system reports it now, in the same units as Header so that the fields
// compare directly.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t bornNs = 0;
    bool regular = false;
};

bool ReadIdentity(const std::string& path, Identity& id)
{
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    // Packed like the st_dev of stat, because CleanupStreams has the recorded number compared with
    // one from StatPath.
    id.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    id.inode = sx.stx_ino;
    id.size = sx.stx_size;
    id.modifiedNs = static_cast<std::int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    // The mask tells whether the file system filled in the birth time; 0 makes
    // SameFileAsWhenWritten skip that test.
    id.bornNs = (sx.stx_mask & STATX_BTIME)
                    ? static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
                    : 0;
    id.regular = S_ISREG(sx.stx_mode);
    return true;
}

// Device and inode must match, and birth times count only when both are known. A stream written
// when the log had 1000 bytes stays usable at 1500 and is refused at 200.
bool SameFileAsWhenWritten(const Header& h, const Identity& now)
{
    if (h.device != now.device || h.inode != now.inode)
        return false;
    if (h.bornNs != 0 && now.bornNs != 0 && h.bornNs != now.bornNs)
        return false;
    // An inode number is reused after a delete; a log only ever grows and gets younger.
    return now.size >= h.size && now.modifiedNs >= h.modifiedNs;
}

// Resolves links and ".." so that every spelling of a path leads to the same stream folder. The
// result is empty when the path cannot be resolved, for example because the log is missing.
std::string CanonicalPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// A 128-bit FNV-1a hash of the canonical path names the file's folder.
std::string FolderName(const std::string& canonical)
{
    unsigned __int128 hash = (static_cast<unsigned __int128>(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
    const unsigned __int128 prime =
        (static_cast<unsigned __int128>(0x0000000001000000ull) << 64) | 0x000000000000013Bull;
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash, which would name another folder. The multiplication wraps modulo 2^128.
    for (unsigned char c : canonical) {
        hash ^= c;
        hash *= prime;
    }
    static const char digits[] = "0123456789abcdef";
    std::string name(32, '0');
    // The lowest four bits become the last digit. Leading zeros stay, since CleanupStreams knows
    // these folders by their 32 lower-case digits.
    for (int i = 31; i >= 0; --i) {
        name[static_cast<std::size_t>(i)] = digits[static_cast<unsigned>(hash & 0xF)];
        hash >>= 4;
    }
    return name;
}

// Stream names are the program's own; anything that could leave the folder is refused.
bool ValidStreamName(std::string_view name)
{
    // A leading dot is kept for the writer's temporary files, and refusing it also rules out "."
    // and "..".
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Makes each missing level in turn: for "/a/b" the empty first part is skipped, then "/a" and
// "/a/b" are made. A level that exists already is no failure, even if another process has just
// made it.
bool MakeFolders(const std::string& path)
{
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    // EEXIST is also the answer for a plain file of that name, so the end result is checked to be
    // a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads exactly count bytes or fails; the end of the file before that is a failure. The
// descriptor's own position does not move, which is why StreamReader::Open seeks afterwards.
bool PreadAll(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Reads a stream file's header and the path of its log; false when it is not a stream.
bool ReadHeader(int fd, Header& header, std::string& logPath)
{
    if (!PreadAll(fd, &header, sizeof header, 0))
        return false;
    // The length is tested before the resize that relies on it. Both sizes must agree: a path of
    // 20 bytes needs a headerSize of 76.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.pathLength > kMaxPathLength ||
        header.headerSize != sizeof(Header) + header.pathLength)
        return false;
    logPath.resize(header.pathLength);
    return PreadAll(fd, logPath.data(), logPath.size(), sizeof header);
}

std::string StreamFilePath(const std::string& canonical, std::string_view streamName)
{
    return StreamStoreFolder() + '/' + FolderName(canonical) + '/' + std::string(streamName);
}

// Set by exchange, so that of several threads in StreamWriter::Create only one runs the cleanup.
std::atomic<bool> cleanedUp{false};

} // namespace

// Takes XDG_DATA_HOME, then HOME, then the home folder in the user database. Relative values in
// the environment are passed over, since the store would otherwise move with the working
// directory.
std::string StreamStoreFolder()
{
    std::string base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeText = home && home[0] == '/' ? home : "";
        if (homeText.empty()) {
            struct passwd pw {};
            struct passwd* found = nullptr;
            std::vector<char> buffer(16384);
            if (getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && pw.pw_dir)
                homeText = pw.pw_dir;
        }
        base = homeText + "/.local/share";
    }
    // "/data//" and "/data" both give "/data/Varnex/streams".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/Varnex/streams";
}

bool StreamReader::Open(const std::string& filePath, std::string_view streamName)
{
    Close();
    if (!ValidStreamName(streamName))
        return false;
    const std::string canonical = CanonicalPath(filePath);
    if (canonical.empty())
        return false;
    const int fd = ::open(StreamFilePath(canonical, streamName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Header header{};
    std::string logPath;
    Identity now;
    struct stat st {};
    // The stored path is compared because the folder name is only a hash, which two paths could
    // share. The identity test then refuses a stream whose log was replaced under the same path.
    if (!ReadHeader(fd, header, logPath) || logPath != canonical || !ReadIdentity(canonical, now) ||
        !SameFileAsWhenWritten(header, now) || ::fstat(fd, &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) < header.headerSize ||
        ::lseek(fd, static_cast<off_t>(header.headerSize), SEEK_SET) < 0) {
        ::close(fd);
        return false;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Set only after every check has passed, so a failed Open leaves the reader closed and Read
    // returns 0.
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size) - header.headerSize;
    return true;
}

// Goes on after short reads and interruptions. A result below count means the end of the data or a
// read error, without telling which.
std::size_t StreamReader::Read(void* buffer, std::size_t count)
{
    if (fd_ < 0)
        return 0;
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void StreamReader::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

// The log's identity is taken before any stream data is written, so a log that grows meanwhile
// still passes the reader's test. A writer still open from an earlier Create loses its unfinished
// file.
bool StreamWriter::Create(const std::string& filePath, std::string_view streamName)
{
    Discard();
    if (!ValidStreamName(streamName))
        return false;
    const std::string canonical = CanonicalPath(filePath);
    Identity id;
    if (canonical.empty() || canonical.size() > kMaxPathLength || !ReadIdentity(canonical, id) || !id.regular)
        return false;
    if (!cleanedUp.exchange(true))
        CleanupStreams();
    const std::string folder = StreamStoreFolder() + '/' + FolderName(canonical);
    if (!MakeFolders(folder))
        return false;
    // The temporary file lies in the final folder so that the rename stays within one file system.
    // Its leading dot keeps it apart from valid stream names and marks it for CleanupStreams.
    std::string temp = folder + "/." + std::string(streamName) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Set before the header is written, so that Discard can close and remove the file if that
    // write fails.
    fd_ = fd;
    failed_ = false;
    tempPath_ = temp;
    finalPath_ = folder + '/' + std::string(streamName);

    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.pathLength = static_cast<std::uint32_t>(canonical.size());
    header.headerSize = static_cast<std::uint32_t>(sizeof(Header) + canonical.size());
    header.device = id.device;
    header.inode = id.inode;
    header.size = id.size;
    header.modifiedNs = id.modifiedNs;
    header.bornNs = id.bornNs;
    if (!WriteAll(fd_, &header, sizeof header) || !WriteAll(fd_, canonical.data(), canonical.size())) {
        Discard();
        return false;
    }
    return true;
}

bool StreamWriter::Write(const void* data, std::size_t count)
{
    if (fd_ < 0 || failed_)
        return false;
    // One failure sticks: later writes are refused and Commit discards the file, so a stream with
    // a gap never gets its final name.
    if (!WriteAll(fd_, data, count))
        failed_ = true;
    return !failed_;
}

bool StreamWriter::Commit()
{
    if (fd_ < 0)
        return false;
    if (failed_) {
        Discard();
        return false;
    }
    // Closing can report a write error that came late, so its result counts before the rename. The
    // descriptor is given up either way and must not be closed again.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    // The rename replaces an older stream of this name in one step; a reader that has the old file
    // open keeps reading the old data.
    if (!closed || ::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    return true;
}

// After a Commit there is no descriptor and no temporary path left, so a call then does not touch
// the finished stream.
void StreamWriter::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty())
        ::unlink(tempPath_.c_str());
    tempPath_.clear();
    failed_ = false;
}

// Works only while the log exists, because its path must resolve to find the folder; streams of a
// deleted log are left to CleanupStreams.
bool DeleteStream(const std::string& filePath, std::string_view streamName)
{
    if (!ValidStreamName(streamName))
        return false;
    const std::string canonical = CanonicalPath(filePath);
    if (canonical.empty())
        return false;
    const std::string path = StreamFilePath(canonical, streamName);
    const bool removed = ::unlink(path.c_str()) == 0;
    ::rmdir(path.substr(0, path.rfind('/')).c_str()); // only when it is now empty
    return removed;
}

void CleanupStreams()
{
    const std::string root = StreamStoreFolder();
    DIR* top = ::opendir(root.c_str());
    if (!top)
        return;
    const std::time_t now = std::time(nullptr);
    while (dirent* folderEntry = ::readdir(top)) {
        const std::string folderName = folderEntry->d_name;
        // Only names that FolderName can produce are entered, which also skips "." and "..".
        if (folderName.size() != 32 || folderName.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        const std::string folder = root + '/' + folderName;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        // Paths are gathered first and removed after closedir, so the folder does not change while
        // readdir walks it.
        std::vector<std::string> doomed;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + '/' + name;
            if (name.front() == '.') {
                struct stat st {};
                // A younger temporary file may belong to a writer still at work in another
                // process: one 3600 seconds old stays, one 3601 seconds old goes.
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleTempSeconds)
                    doomed.push_back(path);
                continue;
            }
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0)
                continue;
            Header header{};
            std::string logPath;
            const bool valid = ReadHeader(fd, header, logPath);
            ::close(fd);
            // Without a valid header the log is unknown, so the file stays.
            if (!valid)
                continue;
            // Only a log that is gone loses its streams; one on an unmounted drive keeps them.
            if (IsLogGoneForGood(logPath, header.device, StatPath))
                doomed.push_back(path);
        }
        ::closedir(dir);
        // The rmdir after this loop fails on a folder that still holds something, so kept streams
        // keep their folder.
        for (const std::string& path : doomed)
            ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    ::closedir(top);
}

} // namespace platform
