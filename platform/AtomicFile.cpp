#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new, empty file beside path, readable by all; its descriptor and name, or -1 with errno set.
int OpenTemporary(const std::string& path, std::string& temp)
{
    temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fchmod(fd, 0644) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        return -1;
    }
    return fd;
}

// Syncs and closes the temporary file written so far (written: no write failed); false with
// errno set, and the file removed, when any step failed.
bool FinishTemporary(int fd, const std::string& temp, bool written)
{
    written = written && ::fsync(fd) == 0;
    // The error of the first step that failed: a write's or the sync's, else the close's.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Renames the finished temporary file over path; false with errno set, and it removed, otherwise.
bool RenameTemporary(const std::string& temp, const std::string& path)
{
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

// A new file beside path holding the bytes; its name on success, "" with errno set otherwise.
std::string WriteTemporary(const std::string& path, std::string_view bytes)
{
    std::string temp;
    const int fd = OpenTemporary(path, temp);
    if (fd < 0)
        return {};
    if (!FinishTemporary(fd, temp, WriteAll(fd, bytes)))
        return {};
    return temp;
}

} // namespace

namespace {

// Appends the text with every line feed as CR LF, a run at a time up to each line feed: saved
// selections pass through here whole.
void AppendTextMode(std::string& out, std::string_view text)
{
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
        out.append(text, start, lf - start);
        out += "\r\n";
        start = lf + 1;
    }
    out.append(text, start);
}

} // namespace

std::string ToTextMode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendTextMode(out, text);
    return out;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    const std::string temp = WriteTemporary(path, bytes);
    return !temp.empty() && RenameTemporary(temp, path);
}

bool CopyFileAtomic(const std::string& from, const std::string& to, bool failIfExists)
{
    std::string bytes;
    if (!ReadWholeFile(from, bytes))
        return false;
    if (!failIfExists)
        return WriteFileAtomic(to, bytes);
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    const std::string temp = WriteTemporary(to, bytes);
    if (temp.empty())
        return false;
    // link never replaces an existing name, so a target made meanwhile stays untouched.
    const bool linked = ::link(temp.c_str(), to.c_str()) == 0;
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return linked;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Only regular files: a named pipe would make the open wait for a writer (hence
    // O_NONBLOCK), a device could be read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        break;
    }
    ::close(fd);
    return true;
}

// The stream buffer of AtomicFileWriter: collects bytes, line ends translated in text mode,
// into blocks of 1 MiB. The first full block starts a thread of the writer's own that writes
// the blocks to the temporary file and asks the kernel to start putting each on the disk, so
// that formatting, copying into the file and the disk's work overlap and the sync at the commit
// waits only for the last blocks. A small file never starts the thread. The first failure is
// kept; later bytes are dropped.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    Buffer(int fd, Mode mode) : fd_(fd), mode_(mode)
    {
        setp(data_, data_ + sizeof data_);
        block_.reserve(BlockSize + 2 * sizeof data_);
    }
    ~Buffer() override { StopWriter(); }

    int Descriptor() const { return fd_; }
    int Error() const { return error_.load(); }
    // Ends the writing thread without writing what is still queued.
    void Abandon()
    {
        int expected = 0;
        error_.compare_exchange_strong(expected, ECANCELED);
        StopWriter();
    }
    // Writes everything so far and ends the writing thread; false when a write failed.
    bool Finish()
    {
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        if (!block_.empty() && error_.load() == 0) {
            if (writer_.joinable())
                Hand();
            else
                WriteBlock(block_);
        }
        block_.clear();
        StopWriter();
        return error_.load() == 0;
    }

protected:
    int_type overflow(int_type c) override
    {
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return error_.load() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    // Large pieces go to the block without passing through the put area.
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n < static_cast<std::streamsize>(sizeof data_ / 4))
            return std::streambuf::xsputn(s, n);
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        Take(s, s + n);
        return n;
    }
    int sync() override
    {
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        return error_.load() == 0 ? 0 : -1;
    }

private:
    static constexpr std::size_t BlockSize = 1 << 20;

    // Adds bytes to the current block and hands it on once full; a large piece a part at a
    // time, so no block grows far past its size.
    void Take(const char* begin, const char* end)
    {
        while (begin != end && error_.load() == 0) {
            const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(end - begin), sizeof data_);
            if (mode_ == Mode::Text)
                AppendTextMode(block_, std::string_view(begin, size));
            else
                block_.append(begin, size);
            begin += size;
            if (block_.size() >= BlockSize)
                Hand();
        }
    }

    // Gives the current block to the writing thread (started with the first), waiting while
    // it still has one queued.
    void Hand()
    {
        if (!writer_.joinable())
            writer_ = std::thread([this] { WriteBlocks(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queued_.empty(); });
        queued_.swap(block_);
        block_.clear();
        changed_.notify_all();
    }

    void WriteBlocks()
    {
        std::string writing;
        writing.reserve(BlockSize + 2 * sizeof data_);
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queued_.empty() || stop_; });
                if (queued_.empty())
                    return;
                writing.swap(queued_);
                changed_.notify_all();
            }
            if (error_.load() == 0)
                WriteBlock(writing);
            writing.clear();
        }
    }

    void WriteBlock(std::string_view bytes)
    {
        if (!WriteAll(fd_, bytes)) {
            const int error = errno ? errno : EIO;
            int expected = 0;
            error_.compare_exchange_strong(expected, error);
            return;
        }
        // Starts the disk's work on this block now; the commit's sync still waits for all of
        // it, so this changes only when the work is done.
        ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
        written_ += bytes.size();
    }

    void StopWriter()
    {
        if (!writer_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }

    int fd_;
    Mode mode_;
    std::atomic<int> error_{0};
    char data_[65536];
    // The block being filled.
    std::string block_;
    // Bytes written to the file so far (by the writing thread once it runs).
    std::uint64_t written_ = 0;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The full block waiting for the writing thread; empty when there is none.
    std::string queued_;
    bool stop_ = false;
};

AtomicFileWriter::AtomicFileWriter() : stream_(nullptr)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Create(const std::string& path, Mode mode)
{
    Discard();
    const int fd = OpenTemporary(path, temp_);
    if (fd < 0)
        return false;
    path_ = path;
    buffer_ = std::make_unique<Buffer>(fd, mode);
    stream_.rdbuf(buffer_.get());
    stream_.clear();
    return true;
}

std::ostream& AtomicFileWriter::Stream()
{
    return stream_;
}

bool AtomicFileWriter::Commit()
{
    if (!buffer_) {
        errno = EBADF;
        return false;
    }
    bool written = buffer_->Finish();
    const int error = buffer_->Error();
    const int fd = buffer_->Descriptor();
    stream_.rdbuf(nullptr);
    buffer_.reset();
    if (!written)
        errno = error;
    const std::string temp = std::move(temp_);
    temp_.clear();
    return FinishTemporary(fd, temp, written) && RenameTemporary(temp, path_);
}

void AtomicFileWriter::Discard()
{
    if (!buffer_)
        return;
    const int error = errno;
    stream_.rdbuf(nullptr);
    buffer_->Abandon();
    ::close(buffer_->Descriptor());
    buffer_.reset();
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = error;
}
