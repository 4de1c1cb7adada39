#pragma once
// Writers and helpers that turn numbers, sizes, durations, colours and texts into the exact
// texts the program shows, stores and exports. The writers write UTF-8 into a narrow stream so
// that callers can chain them; numbers never depend on the process locale. They keep no state
// and may be called from any thread. System error texts: Win32ErrorText in
// platform/SystemError.h.

#include "platform/WinTypes.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Escaping writers. The pointer forms stop at the first NUL and take null as the empty text.

// & < > " ' as entities and LF as "&#10;", the "[" of "[CDATA[" as "&#91;"; CR is dropped;
// every other byte as it is.
void WriteXmlEscaped(std::ostream& os, std::string_view text);
// LF as "</br>", < and > as entities; CR is dropped; & and the quotes as they are.
void WriteHtmlEscaped(std::ostream& os, const char* text);
// LF as "\par ", \ { } escaped with a backslash; CR is dropped.
void WriteRtfEscaped(std::ostream& os, const char* text);
// As it is unless the text holds a double quote, comma, CR or LF; then in double quotes with
// LF as \n, CR as \r, " as \" and \ as \\.
void WriteCsvCStyle(std::ostream& os, const char* text);
// Always in double quotes, every double quote doubled.
void WriteCsvQuoted(std::ostream& os, const char* text);

// Sixteen bytes a line: "0x" and the offset (at least 4 upper-case hex digits), ":  ", the
// bytes in groups of four, three blanks and the printable bytes (others as "."). begin and
// end may come in either order. Leaves the stream set to hex, upper case and fill "0".
void WriteHexDump(std::ostream& os, const void* begin, const void* end);

// "1024 bytes", "1.00 KB", "1024.00 KB", "1.00 MB" ...: a quotient is used from 1025 bytes
// on, and the next unit only when the quotient would pass 1024 of the smaller one. Leaves the
// stream in fixed notation with precision 2.
void WriteByteSize(std::uint32_t bytes, std::ostream& os);

// Fixed-point with the given number of decimals (below 0 counts as 0) and "," between groups
// of three integer digits.
void WriteRealThousands(double value, std::ostream& os, int precision);
// Decimal with "," between groups of three digits: -1,234,567.
void WriteThousands(std::uint32_t value, std::ostream& os);
void WriteThousands(std::int32_t value, std::ostream& os);
// The same as a text, for counts beyond 32 bits too.
std::string Thousands(std::uint64_t value);

// The digits of value in base (2 to 10), zero-padded in front to width. Never cut; writes no
// NUL; returns the position behind the last character written. The buffer must hold the
// larger of width and the number of digits.
char* FormatUnsignedPadded(std::uint32_t value, char* buffer, int width, int base);
// At least three decimal digits followed by a NUL; returns buffer (at least 11 bytes long).
char* FormatThreeDigits(std::uint32_t value, char* buffer);

// A duration broken into its parts, made from 100-nanosecond ticks.
struct TimeSpan {
    std::uint16_t days = 0;
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
    std::uint16_t milliseconds = 0;

    static TimeSpan FromTicks(std::uint64_t ticks);

    // "1h 5s " or "2s 40ms"; all parts 0: "0 milliseconds.".
    void WriteShort(std::ostream& os) const;
    // "1 day, 2 hours and 1 second."; all parts 0: "0 milliseconds.".
    void WriteLong(std::ostream& os) const;
};

void WriteDurationShort(std::uint64_t ticks, std::ostream& os);
void WriteDurationLong(std::uint64_t ticks, std::ostream& os);

// The program's texts for regular-expression error codes 0 to 14 (collate, ctype, escape,
// backref, brack, paren, brace, badbrace, range, space, badrepeat, complexity, stack, parse,
// syntax); other codes give "Unrecognized error.".
const char* RegexErrorText(int code);
const wchar_t* RegexErrorTextW(int code);
// Maps a Boost.Regex error (boost::regex_constants::error_type) onto those codes.
int RegexErrorCode(int boostErrorType);

// "#rrggbb" to a colour. Each pair is read as hex until a character that is not a hex digit
// (none gives 0); the first character is not looked at; pairs beyond the end of a short text
// read as 0. Null gives 0.
COLORREF ParseHtmlColor(const char* text);
// "#rrggbb", lower-case.
std::string FormatHtmlColor(COLORREF color);

// Resolves \' \\ \a \b \f \n \r \t \v; any other escape, and a backslash at the very end,
// is kept as it stands.
std::string UnescapeC(std::string_view text);
// A backslash before every double quote.
std::string EscapeQuotes(std::string_view text);

// True when the text does not begin with a decimal digit and holds only ASCII letters,
// digits and "_". The empty text (and null) counts as an identifier.
bool IsIdentifier(const char* text);

// File systems here have no short names: a path is already in its long form and comes back
// unchanged.
std::wstring GetLongPathW(const std::wstring& path);
std::string GetLongPathA(const std::string& path);

// Callers use this to choose the newer system interfaces; every system this program runs on
// here offers them, so it is always true.
bool IsWindowsVistaOrLater();
