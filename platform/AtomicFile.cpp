#include "platform/AtomicFile.h"

#include "platform/WriteAll.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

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
    if (!FinishTemporary(fd, temp, platform::WriteAll(fd, bytes.data(), bytes.size())))
        return {};
    return temp;
}

} // namespace

namespace {

// Copies the text to out with every line feed as CR LF, a run at a time up to each line feed;
// out has room for twice the text. Returns the end of what it wrote.
char* CopyTextMode(std::string_view text, char* out)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* runEnd = lf ? lf : end;
        std::memcpy(out, p, static_cast<std::size_t>(runEnd - p));
        out += runEnd - p;
        if (!lf)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = lf + 1;
    }
    return out;
}

} // namespace

std::string ToTextMode(std::string_view text)
{
    std::string out(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), '\0');
    CopyTextMode(text, out.data());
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
// into blocks of 4 MiB (1 MiB blocks made writing into the disk about a fifth slower). The
// first full block starts a thread of the writer's own that writes the blocks to the temporary
// file and asks the kernel to start putting each on the disk, so that formatting, copying into
// the file and the disk's work overlap and the sync at the commit waits only for the last
// blocks. A small file never starts the thread. The first failure is kept; later bytes are
// dropped.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    Buffer(int fd, Mode mode) : fd_(fd), mode_(mode), block_(NewBlock()) { setp(data_, data_ + sizeof data_); }
    ~Buffer() override { StopWriter(); }

    int Descriptor() const { return fd_; }
    int Error() const { return error_.load(); }
    // Writes everything so far and ends the writing thread; false when a write failed.
    bool Finish()
    {
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        if (writer_.joinable()) {
            if (size_ > 0)
                Hand();
            StopWriter();
        } else if (size_ > 0) {
            Write(block_.get(), size_);
        }
        size_ = 0;
        return error_.load() == 0;
    }
    // Ends the writing thread without writing what is still queued.
    void Abandon()
    {
        Fail(ECANCELED);
        StopWriter();
    }

protected:
    int_type overflow(int_type c) override
    {
        Take(pbase(), pptr());
        setp(data_, data_ + sizeof data_);
        if (error_.load() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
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
    static constexpr std::size_t BlockSize = 4 << 20;
    // Bytes taken into a block at a time: translated, they fill at most twice as many.
    static constexpr std::size_t Piece = 64 * 1024;
    using Block = std::unique_ptr<char[]>;

    static Block NewBlock() { return std::make_unique_for_overwrite<char[]>(BlockSize + 2 * Piece); }

    void Fail(int error)
    {
        int expected = 0;
        error_.compare_exchange_strong(expected, error);
    }

    // Adds bytes to the current block, a piece at a time, and hands it on once full.
    void Take(const char* begin, const char* end)
    {
        while (begin != end && error_.load() == 0) {
            const std::size_t size = std::min(static_cast<std::size_t>(end - begin), Piece);
            char* const at = block_.get() + size_;
            if (mode_ == Mode::Text) {
                size_ = static_cast<std::size_t>(CopyTextMode(std::string_view(begin, size), at) - block_.get());
            } else {
                std::memcpy(at, begin, size);
                size_ += size;
            }
            begin += size;
            if (size_ >= BlockSize)
                Hand();
        }
    }

    // Gives the current block to the writing thread (started with the first), waiting while
    // it still has one queued, and takes an empty one. Without a thread, writes it here.
    void Hand()
    {
        if (!writer_.joinable() && !alone_) {
            try {
                spare_ = NewBlock();
                writer_ = std::thread([this] { WriteBlocks(); });
            } catch (const std::system_error&) {
                alone_ = true;
            }
        }
        if (alone_) {
            Write(block_.get(), size_);
            size_ = 0;
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queued_ && spare_; });
        queued_ = std::move(block_);
        queuedSize_ = size_;
        block_ = std::move(spare_);
        size_ = 0;
        changed_.notify_all();
    }

    void WriteBlocks()
    {
        for (;;) {
            Block block;
            std::size_t size = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return queued_ || stop_; });
                if (!queued_)
                    return;
                block = std::move(queued_);
                size = queuedSize_;
            }
            if (error_.load() == 0)
                Write(block.get(), size);
            std::lock_guard lock(mutex_);
            spare_ = std::move(block);
            changed_.notify_all();
        }
    }

    void Write(const char* bytes, std::size_t size)
    {
        if (!platform::WriteAll(fd_, bytes, size)) {
            Fail(errno ? errno : EIO);
            return;
        }
        // Starts the disk's work on this block now; the commit's sync still waits for all of
        // it, so this changes only when the work is done.
        ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
        written_ += size;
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
    char data_[Piece];
    // The block being filled and its size.
    Block block_;
    std::size_t size_ = 0;
    // Bytes written to the file so far (by the writing thread once it runs).
    std::uint64_t written_ = 0;
    // Set when no thread could be started: blocks are written where they fill.
    bool alone_ = false;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // A full block waiting for the writing thread, and the empty block it gave back.
    Block queued_;
    std::size_t queuedSize_ = 0;
    Block spare_;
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
