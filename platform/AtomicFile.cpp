#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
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

// The stream buffer of AtomicFileWriter: collects bytes and writes them to the temporary file a
// buffer at a time, line ends translated in text mode. The first failure is kept; later bytes
// are dropped.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    Buffer(int fd, Mode mode) : fd_(fd), mode_(mode) { setp(data_, data_ + sizeof data_); }

    int Descriptor() const { return fd_; }
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }
    // Writes what is buffered; false when this or an earlier write failed.
    bool Flush()
    {
        const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(data_, data_ + sizeof data_);
        if (error_ == 0 && !bytes.empty()) {
            bool ok = false;
            if (mode_ == Mode::Text) {
                // One conversion buffer for the whole file.
                converted_.clear();
                AppendTextMode(converted_, bytes);
                ok = WriteAll(fd_, converted_);
            } else {
                ok = WriteAll(fd_, bytes);
            }
            if (!ok)
                error_ = errno ? errno : EIO;
        }
        return error_ == 0;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!Flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    int fd_;
    Mode mode_;
    int error_ = 0;
    char data_[65536];
    std::string converted_;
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
    bool written = buffer_->Flush();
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
    ::close(buffer_->Descriptor());
    buffer_.reset();
    ::unlink(temp_.c_str());
    temp_.clear();
    errno = error;
}
