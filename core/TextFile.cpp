/*
 * Inspects a file of unknown format through one read-only descriptor that the constructor opens
 * and the destructor closes. Probe guesses the encoding and the line ending from the start of the
 * file and stores both. ReadLine then cuts lines at the stored terminator, while SampleLines and
 * ReadHeaderFields begin at the offset DataStart derives from the stored encoding. Probe therefore
 * has to run first: without it, lines are cut at CR LF and reading begins at offset 0. The read
 * position lives with the caller, not in the object. The detection functions at the end work only
 * on bytes in memory.
 */
#include "core/TextFile.h"

#include "platform/Time.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ProbeSize = 8192;
constexpr std::size_t LineBlockSize = 128;

// Uses pread, which leaves the descriptor's own position alone, so Probe and ReadLine cannot
// disturb each other. A read interrupted by a signal is repeated; other errors come back as -1.
// The result may be shorter than size.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, std::uint64_t offset)
{
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// A fixed set instead of isspace, so the answer does not depend on the locale and a negative char,
// as in UTF-8 text, is no problem.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SkipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

} // namespace

TextFile::TextFile(std::string path) : path_(std::move(path))
{
    // Without O_NONBLOCK the open of a named pipe would wait for a writer.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

TextFile::~TextFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TextFile::Probe()
{
    if (fd_ < 0)
        return false;

    std::uint64_t size;
    struct statx sx;
    // The empty path with AT_EMPTY_PATH asks about the open descriptor itself, not about whatever
    // the path names by now.
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        size = sx.stx_size;
        lastWriteTime_ = UnixTimeToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        lastAccessTime_ = UnixTimeToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        // Not every file system records a creation time; the returned mask tells whether this one
        // did. If not, the last write time stands in, as in the fstat branch, which has no
        // creation time at all.
        creationTime_ = (sx.stx_mask & STATX_BTIME) ? UnixTimeToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                    : lastWriteTime_;
    } else {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return false;
        size = static_cast<std::uint64_t>(st.st_size);
        lastWriteTime_ = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        lastAccessTime_ = UnixTimeToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        creationTime_ = lastWriteTime_;
    }
    // Only the stored size is cut to 32 bits; the check below uses the full one. A file of exactly
    // 4 GiB stores 0 here and still passes. Size and times stay set even when the answer is false.
    size_ = static_cast<DWORD>(size);
    if (size < 4)
        return false;

    char buffer[ProbeSize];
    const ssize_t n = ReadAt(fd_, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    const auto count = static_cast<std::size_t>(n);

    if (count >= 4)
        encoding_ = DetectTextEncoding(reinterpret_cast<const unsigned char*>(buffer));
    // A file of exactly 4 bytes gets an encoding but keeps the line ending Unknown and the default
    // CR LF terminator.
    if (count > 4) {
        // The sample is taken as text: it ends at its first NUL byte.
        const std::string sample(buffer, std::min(count, ProbeSize - 1));
        lineEnding_ = DetectLineEnding(sample.c_str());
        // terminator_ and terminatorLength_ must change together, since ReadLine builds its search
        // text from both. The longest terminator, CR LF with its NUL, fills the three bytes of
        // terminator_.
        if (lineEnding_ == LineEnding::Unix) {
            std::strcpy(terminator_, "\n");
            terminatorLength_ = 1;
        } else if (lineEnding_ == LineEnding::Macintosh) {
            std::strcpy(terminator_, "\r");
            terminatorLength_ = 1;
        } else {
            std::strcpy(terminator_, "\r\n");
            terminatorLength_ = 2;
        }
    }
    return true;
}

bool TextFile::ReadLine(std::string& line, std::uint64_t& offset)
{
    line.clear();
    if (fd_ < 0)
        return false;
    const std::string_view terminator(terminator_, static_cast<std::size_t>(terminatorLength_));
    // position runs ahead block by block while offset keeps the start of the line, so a failed
    // read leaves the caller's offset unchanged.
    std::uint64_t position = offset;
    char block[LineBlockSize];
    for (;;) {
        const ssize_t n = ReadAt(fd_, block, sizeof block, position);
        if (n < 0) {
            line.clear();
            return false;
        }
        if (n == 0) {
            // A last line without a terminator that filled its final block exactly is
            // still a line.
            if (line.empty())
                return false;
            offset = position;
            return true;
        }
        const std::size_t before = line.size();
        line.append(block, static_cast<std::size_t>(n));
        position += static_cast<std::uint64_t>(n);

        // Search from the last byte of the previous block, so that a terminator split
        // across two blocks is found, up to the first NUL.
        const std::size_t from = before > 0 ? before - 1 : 0;
        std::size_t to = line.find('\0', from);
        if (to == std::string::npos)
            to = line.size();
        // With a CR as byte 127 and its LF as byte 128, the first block finds nothing. The second
        // search starts at 127 and finds the pair there: the line is cut to 127 bytes and offset
        // grows by 129.
        const std::size_t found = std::string_view(line).substr(from, to - from).find(terminator);
        if (found != std::string_view::npos) {
            line.resize(from + found);
            offset += line.size() + terminator.size();
            return true;
        }
        // A block that is not full is taken as the end of the file, so what has been gathered is
        // the last line.
        if (static_cast<std::size_t>(n) < sizeof block) {
            offset = position;
            return true;
        }
    }
}

// The length of the byte order mark, which DetectTextEncoding requires for each encoding listed
// here. ASCII, Binary and Unknown have none to step over.
std::uint64_t TextFile::DataStart() const
{
    switch (encoding_) {
    case TextEncoding::Utf8:
        return 3;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 2;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        return 4;
    default:
        return 0;
    }
}

std::uint64_t TextFile::SampleLines(int count, int skip, const std::string& commentPrefix,
                                    std::vector<std::string>& lines)
{
    std::uint64_t offset = DataStart();
    std::string line;
    // count limits the lines read, not the lines kept: with count 10 and skip 2, at most 8 are
    // appended, and comment lines use up the count too.
    for (int i = 0; i < count; ++i) {
        if (!ReadLine(line, offset))
            break;
        if (i < skip)
            continue;
        if (!commentPrefix.empty() && line.compare(0, commentPrefix.size(), commentPrefix) == 0)
            continue;
        lines.push_back(line);
    }
    return offset;
}

std::string TextFile::SampleText(int count, int skip, const std::string& commentPrefix)
{
    std::vector<std::string> lines;
    SampleLines(count, skip, commentPrefix, lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

bool TextFile::ReadHeaderFields(char delimiter, std::vector<std::string>& fields, std::uint64_t& offset)
{
    fields.clear();
    std::uint64_t position = DataStart();
    std::string line;
    if (!ReadLine(line, position)) {
        offset = 0;
        return false;
    }
    offset = position;
    // With a comma, "a, b,,c " gives "a", "b", "" and "c ". A delimiter at the very end adds an
    // empty last field, because substr accepts a start equal to the length. An empty line gives
    // one empty field.
    std::size_t at = SkipBlanks(line, 0);
    for (;;) {
        const std::size_t cut = line.find(delimiter, at);
        if (cut == std::string::npos) {
            fields.push_back(line.substr(at));
            return true;
        }
        fields.push_back(line.substr(at, cut - at));
        at = SkipBlanks(line, cut + 1);
    }
}

const char* TextFile::GetEncodingName() const
{
    switch (encoding_) {
    case TextEncoding::Unknown:
        return "Unknown";
    case TextEncoding::Binary:
        return "Binary";
    case TextEncoding::Ascii:
        return "ASCII";
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf32BE:
        return "UTF-32BE";
    case TextEncoding::Utf32LE:
        return "UTF-32LE";
    }
    // Reached only by a value outside the enumeration; leaving default out of the switch lets the
    // compiler warn about a missing case.
    return "Unrecognized text encoding";
}

const char* LineEndingName(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Unknown:
        return "Unknown";
    case LineEnding::Windows:
        return "Windows(CR LF)";
    case LineEnding::Unix:
        return "Unix(LF)";
    case LineEnding::Macintosh:
        return "Macintosh(CR)";
    case LineEnding::UnicodeLineSeparator:
        return "Unicode Line Separator(\\u2028)";
    }
    return "Unrecognized text line ending";
}

TextEncoding DetectTextEncoding(const unsigned char b[4])
{
    auto ascii = [](unsigned char c) { return c >= 0x01 && c <= 0x7F; };
    if (ascii(b[0]) && ascii(b[1]) && ascii(b[2]) && ascii(b[3]))
        return TextEncoding::Ascii;
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the next two bytes
    // have to decide between them.
    if (b[0] == 0xFF && b[1] == 0xFE)
        return (b[2] == 0 && b[3] == 0) ? TextEncoding::Utf32LE : TextEncoding::Utf16LE;
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF)
        return TextEncoding::Utf32BE;
    if (b[0] == 0xFE && b[1] == 0xFF)
        return TextEncoding::Utf16BE;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return TextEncoding::Utf8;
    return TextEncoding::Binary;
}

LineEnding DetectLineEnding(const char* text)
{
    unsigned crlf = 0, cr = 0, lf = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\r') {
            // Looking one character ahead stays inside the text, as the NUL at worst follows the
            // CR. Skipping the LF keeps a pair from also counting as a lone LF.
            if (p[1] == '\n') {
                ++crlf;
                ++p;
            } else {
                ++cr;
            }
        } else if (*p == '\n') {
            ++lf;
        }
    }
    // "a\r\nb\nc\n" counts one CR LF and two LF, so this test fails and the next gives Unix.
    if (crlf >= cr && crlf >= lf)
        return LineEnding::Windows;
    if (lf >= cr)
        return LineEnding::Unix;
    return LineEnding::Macintosh;
}

char GuessFieldDelimiter(const char* text, std::size_t length)
{
    static constexpr char Candidates[] = {',', '|', ';', ':', '\t'};
    std::size_t counts[5] = {};
    for (std::size_t i = 0; text && i < length; ++i) {
        for (int k = 0; k < 5; ++k) {
            if (text[i] == Candidates[k])
                ++counts[k];
        }
    }
    int best = 0;
    for (int k = 1; k < 5; ++k) {
        // Only a strictly larger count replaces the best, so the earlier candidate wins a tie:
        // "a;b|c" gives '|'.
        if (counts[k] > counts[best])
            best = k;
    }
    return Candidates[best];
}
