#pragma once
// The field parsers of a text-log profile and the chain that runs them over one entry. Each
// parser starts where the previous one stopped and moves a shared cursor over its field; it
// never reads beyond the bytes it is given, and a zero byte ends it as the end of the text
// does. A parser keeps nothing of a call, so one chain serves the indexing thread and readers
// at once.
//
// Every parse answers the character that ended the field (a delimiter, a line feed, or the
// character after the field), or 0 when the field does not fit the text.

#include "core/SystemTimeText.h"
#include "platform/WinTypes.h"

#include <boost/regex.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct TextLogFieldData;

class Parser {
public:
    virtual ~Parser() = default;

    // Moves the cursor over the field without keeping its text.
    virtual char Skip(const char*& cursor, std::size_t available) const = 0;
    // Moves the cursor over the field and puts its text (formatted where the field says so)
    // into out.
    virtual char Parse(const char*& cursor, std::size_t available, std::string& out) const = 0;

    bool exclude = false;
};

class DelimitedFieldParser : public Parser {
public:
    DelimitedFieldParser(char delimiter, char qualifier) : delimiter_(delimiter), qualifier_(qualifier) {}
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;
    char RunAny(const char*& cursor, std::size_t available, std::string* out) const;

    char delimiter_;
    char qualifier_;
};

// The last field of a line: it runs to the line terminator (LF, CR or CR LF).
class EolFieldParser : public Parser {
public:
    EolFieldParser(int lineEndings, char qualifier);
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;
    char RunAny(const char*& cursor, std::size_t available, std::string* out) const;

    char terminator_[2];
    int terminatorLength_;
    char qualifier_;
};

class EnclosureFieldParser : public Parser {
public:
    // At most this many characters before the start tag are passed over.
    static constexpr std::size_t kMaxLeadIn = 255;

    EnclosureFieldParser(std::string startTag, std::string endTag)
        : startTag_(std::move(startTag)), endTag_(std::move(endTag)),
          oneCharTags_(startTag_.size() == 1 && endTag_.size() == 1)
    {
    }
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;

    char RunAnyTags(const char*& cursor, std::size_t available, std::string* out) const;

    std::string startTag_;
    std::string endTag_;
    bool oneCharTags_;
};

class FixedWidthParser : public Parser {
public:
    explicit FixedWidthParser(std::size_t width) : width_(width) {}
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;

    std::size_t width_;
};

class DateTimeParser : public Parser {
public:
    // Dates are read from a copy of at most this many bytes, which ends them.
    static constexpr std::size_t kMaxDateText = 64;

    DateTimeParser(std::string format, std::string outputFormat)
        : format_(std::move(format)), outputFormat_(std::move(outputFormat))
    {
    }
    char Skip(const char*& cursor, std::size_t available) const override;
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override;
    // The parse of the entry's time field, which also keeps the parsed time. A date that does
    // not match the format throws strsystime_error; one cut short by the end of the text is 0.
    char ParseTime(const char*& cursor, std::size_t available, std::string& out, SYSTEMTIME& time) const;

private:
    char Run(const char*& cursor, std::size_t available, std::string* out, SYSTEMTIME& time) const;
    static void CopyDateText(char (&copy)[kMaxDateText + 1], const char* cursor, std::size_t available);

    SystemTimePicture format_;
    std::string outputFormat_;
};

class IntegerParser : public Parser {
public:
    explicit IntegerParser(int base) : base_(base) {}
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;

    int base_;
};

class RealParser : public Parser {
public:
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;
};

// A search that reaches Boost's complexity limit is no match; an expression that reaches it
// kMaxComplexityHits times is given up (no match from then on), since every hit costs the
// whole budget.
class RegExParser : public Parser {
public:
    static constexpr int kMaxComplexityHits = 3;

    // Throws boost::regex_error when the pattern does not compile.
    RegExParser(const std::string& pattern, std::string outputFormat);
    char Skip(const char*& cursor, std::size_t available) const override { return Run(cursor, available, nullptr); }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        return Run(cursor, available, &out);
    }

private:
    char Run(const char*& cursor, std::size_t available, std::string* out) const;

    boost::regex expression_;
    std::string outputFormat_;
    mutable std::atomic<int> complexityHits_{0};
};

// The stand-in for a field whose method is unknown or whose expression does not compile: it
// consumes nothing, always fits, and leaves its column empty.
class DisabledParser : public Parser {
public:
    char Skip(const char*& cursor, std::size_t available) const override { return 1; }
    char Parse(const char*& cursor, std::size_t available, std::string& out) const override
    {
        out.clear();
        return 1;
    }
};

// The flags of every expression that a profile brings: ECMAScript, '^' and '$' at the ends of
// the text searched only, '.' not matching a line end.
constexpr boost::regex::flag_type kProfileRegexFlags =
    boost::regex::ECMAScript | boost::regex::optimize | boost::regex::no_mod_m | boost::regex::no_mod_s;

class ParserChain {
public:
    // Appends the parser of one field (methods compared exactly) and counts its column
    // unless the field is excluded. lineEndings: the profile's textLineEndings.
    void AddField(const TextLogFieldData& field, int lineEndings);
    void Clear();

    bool Empty() const { return parsers_.empty(); }
    std::size_t Size() const { return parsers_.size(); }
    int GetColumnCount() const { return columnCount_; }

    // Reads one entry of length bytes into columns (resized to the column count). lastColumn:
    // the only column needed, -1 for all; timeField: the position among all fields of the
    // field that sets time, -1 for none. False when a field does not fit; a date that does not
    // match its format throws strsystime_error.
    bool ParseLine(const char* text, std::size_t length, int lastColumn, std::vector<std::string>& columns,
                   int timeField, SYSTEMTIME& time) const;
    // Moves the cursor over every field of one entry; false when one does not fit.
    bool SkipAll(const char*& cursor, std::size_t length) const;

private:
    std::vector<std::unique_ptr<Parser>> parsers_;
    int columnCount_ = 0;
};
