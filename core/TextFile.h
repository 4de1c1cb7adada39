#pragma once
// A look at an unknown text file before anybody decides how to parse it: its size and times,
// the encoding guessed from the first bytes, the line ending guessed from the first 8 KB,
// single lines, a sample of the first lines and the fields of the header line.
// Nothing here throws or shows a message: an unopened or unreadable file gives false or an
// empty result.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TextEncoding {
    Unknown = 0,
    Binary = 1,
    Ascii = 2,
    Utf16LE = 3,
    Utf16BE = 4,
    Utf8 = 5,
    Utf32BE = 6,
    Utf32LE = 7,
};

enum class LineEnding {
    Unknown = 0,
    Windows = 1,              // CR LF
    Unix = 2,                 // LF
    Macintosh = 3,            // CR
    UnicodeLineSeparator = 4, // never guessed
};

class TextFile {
public:
    // Opens the file read-only at once; a failure shows only as Probe answering false.
    explicit TextFile(std::string path);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Reads the size, the times and up to 8192 bytes; guesses the encoding (from 4 bytes on)
    // and the line ending and its terminator (from 5 bytes on). False for an unopened file,
    // a file below 4 bytes or a failed read.
    bool Probe();

    // Reads the line at offset (128 bytes at a time) up to the terminator, without it, and
    // moves offset past the terminator. The last line of the file needs no terminator. False,
    // with the line emptied, at the end of the file or on a read error. The search for the
    // terminator does not look past a NUL byte in a block.
    bool ReadLine(std::string& line, std::uint64_t& offset);

    // Reads up to count lines after the byte order mark; drops the first skip of them and
    // every later one that begins with commentPrefix (when that is not empty). Appends the
    // kept lines to lines and answers the offset just after the last line read.
    std::uint64_t SampleLines(int count, int skip, const std::string& commentPrefix, std::vector<std::string>& lines);
    // The kept lines of SampleLines, each followed by a line feed.
    std::string SampleText(int count, int skip, const std::string& commentPrefix);

    // Splits the first line (after the byte order mark) at delimiter: leading white space of
    // every field is skipped, trailing white space kept. offset: just after that line, 0 when
    // no line could be read (then false).
    bool ReadHeaderFields(char delimiter, std::vector<std::string>& fields, std::uint64_t& offset);

    // "Unknown", "Binary", "ASCII", "UTF-16LE", ... or "Unrecognized text encoding".
    const char* GetEncodingName() const;

    const std::string& GetPath() const { return path_; }
    FILETIME GetCreationTime() const { return creationTime_; }
    FILETIME GetLastWriteTime() const { return lastWriteTime_; }
    FILETIME GetLastAccessTime() const { return lastAccessTime_; }
    // The low 32 bits of the size.
    DWORD GetSize() const { return size_; }
    TextEncoding GetEncoding() const { return encoding_; }
    LineEnding GetLineEnding() const { return lineEnding_; }
    const char* GetLineTerminator() const { return terminator_; }
    int GetTerminatorLength() const { return terminatorLength_; }

private:
    std::uint64_t DataStart() const;

    std::string path_;
    int fd_ = -1;
    FILETIME creationTime_;
    FILETIME lastWriteTime_;
    FILETIME lastAccessTime_;
    DWORD size_ = 0;
    TextEncoding encoding_ = TextEncoding::Unknown;
    LineEnding lineEnding_ = LineEnding::Unknown;
    char terminator_[3] = "\r\n";
    int terminatorLength_ = 2;
};

// "Unknown", "Windows(CR LF)", "Unix(LF)", "Macintosh(CR)", "Unicode Line Separator(\u2028)"
// (the backslash as text) or "Unrecognized text line ending".
const char* LineEndingName(LineEnding ending);

// From the first four bytes: all in 0x01-0x7F is ASCII; else a byte order mark; else Binary.
TextEncoding DetectTextEncoding(const unsigned char bytes[4]);
// Counts CR LF, lone CR and lone LF up to the NUL; ties and texts without a line break give
// Windows, then Unix wins over Macintosh.
LineEnding DetectLineEnding(const char* text);
// The first of , | ; : TAB whose count is at least every other count (comma when none occurs).
char GuessFieldDelimiter(const char* text, std::size_t length);
