#pragma once
// Date and time text: SYSTEMTIME values read under a strptime-like format and written under a
// strftime-like one, with the same conversion letters. Month and weekday names are English and
// never depend on the locale.

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A failed parse: what() is the failure text of the conversion; HexDump() is the hexadecimal
// dump of the input from where parsing failed (at most 48 bytes).
class strsystime_error : public std::runtime_error {
public:
    strsystime_error(const std::string& message, std::string dump) : std::runtime_error(message), dump_(std::move(dump))
    {
    }
    const std::string& HexDump() const { return dump_; }

private:
    std::string dump_;
};

// Reads text under format into time, setting only the fields the format's conversions name.
// Returns the position just past the consumed text when the whole format matched; null for a
// conversion letter it does not know or a "%T" that misses a colon. Every other failure
// throws strsystime_error, leaving the fields set so far.
const char* ParseSystemTime(const char* text, const char* format, SYSTEMTIME& time);

// The same reader without the shortcut ParseSystemTime takes for pictures of numbers and
// literal characters; the tests compare the two.
const char* ParseSystemTimeGeneral(const char* text, const char* format, SYSTEMTIME& time);

// A picture read many times: the answers of ParseSystemTime, with the work of reading the
// picture done once.
class SystemTimePicture {
public:
    explicit SystemTimePicture(std::string format);
    const char* Parse(const char* text, SYSTEMTIME& time) const;
    const std::string& Format() const { return format_; }

    // One step of a picture of numbers and literal characters.
    struct Step {
        enum Kind : char { Literal, Number, Seconds } kind;
        char literal;
        WORD SYSTEMTIME::*field;
    };

    // The text a picture of numbers last measured and where each of its steps began, so that
    // the next text, which in a log mostly begins the same way, is read from its first
    // difference on. One per thread; it knows which picture wrote it.
    struct Memo {
        static constexpr std::size_t kMaxText = 64;
        static constexpr std::size_t kMaxSteps = 32;
        std::uint64_t picture = 0;
        // Remembered bytes: the text measured and the character that ended it.
        std::size_t length = 0;
        char text[kMaxText]{};
        std::uint8_t starts[kMaxSteps + 1]{};
        // Bit i set where text[i] is a digit that a number step read.
        std::uint64_t digits = 0;
    };

    // The end of a zero-terminated text of at least Memo::kMaxText bytes (a copy of the start of
    // a field, say) that a picture of numbers matches whole, or null when the picture has
    // another form or the text does not fit it plainly (Parse then gives the answer, or the
    // error). Sets no field: for a caller that only needs the length.
    const char* Measure(const char* text, Memo& memo) const;
    // Measure's answer for a text that reads like the one memo remembers (the same bytes, but
    // for digits where numbers read digits), else null. Reads Memo::kMaxText bytes of text,
    // which need not end there.
    const char* MeasureLike(const char* text, const Memo& memo) const;

private:
    // Measure from the first difference with the remembered text on; kept apart from the
    // common case, which it would slow down.
    [[gnu::noinline]] const char* MeasureAfresh(const char* text, Memo& memo) const;

    std::string format_;
    std::vector<Step> steps_;
    bool numeric_ = false;
    // Names the steps for a Memo; copies share it, as they share the steps.
    std::uint64_t id_;
};

// Appends time written under format to out. Never fails.
void FormatSystemTime(std::string& out, const char* format, const SYSTEMTIME& time);
