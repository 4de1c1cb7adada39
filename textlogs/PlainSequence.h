#pragma once
// Expressions of the simplest form an entry type usually has, plain characters and repeated
// negated sets ("\[ERROR\] [^\n]*\n"), matched at a position without the regex library. The
// form is kept so narrow that the match is the one the library finds: a set repeat is greedy
// and may only be followed by a character the set excludes or by the end, so giving characters
// back could never let the rest match. Anything else is not taken (Compile answers false), and
// the expression runs as it is.

#include <array>
#include <string>
#include <vector>

namespace regexlog {

class PlainSequence {
public:
    // Takes the expression when it has the form; false leaves the sequence empty.
    bool Compile(const std::string& expression);
    bool Empty() const { return atoms_.empty(); }

    // The end of the match that begins at at and ends by last, or null when there is none.
    const char* Match(const char* at, const char* last) const;

private:
    struct Atom {
        // A character, or a set repeat (stop lists the bytes that end it).
        bool repeat = false;
        // A set repeat needs at least one character ("+").
        bool atLeastOne = false;
        char character = 0;
        // When the set excludes a single byte, a memchr finds the end of the repeat.
        bool singleStop = false;
        std::array<bool, 256> stop{};
    };

    std::vector<Atom> atoms_;
};

} // namespace regexlog
