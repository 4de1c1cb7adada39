#include "textlogs/PlainSequence.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace regexlog {

namespace {

// Punctuation that stands for itself after a backslash.
constexpr std::string_view kEscapedPunctuation = ".*+?()[]{}|^$\\/-";

// A printable ASCII character or a tab, CR or LF: bytes whose matching does not depend on the
// locale.
bool Plain(char c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

// The character an escape at e[i] ('\\') stands for, advancing i past it; nothing when the
// escape means more than one character (a class, an anchor, a reference, a code).
std::optional<char> Escaped(const std::string& e, std::size_t& i)
{
    if (i + 1 >= e.size())
        return std::nullopt;
    const char c = e[i + 1];
    i += 2;
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        if (kEscapedPunctuation.find(c) != std::string_view::npos)
            return c;
        return std::nullopt;
    }
}

} // namespace

bool PlainSequence::Compile(const std::string& e)
{
    atoms_.clear();
    std::vector<Atom> atoms;
    std::size_t i = 0;
    while (i < e.size()) {
        Atom atom;
        if (e[i] == '[') {
            // Only "[^...]" of single characters; ranges, classes and nested forms are not taken.
            if (i + 1 >= e.size() || e[i + 1] != '^')
                return false;
            i += 2;
            int members = 0;
            for (;;) {
                if (i >= e.size())
                    return false;
                char c = e[i];
                if (c == ']')
                    break;
                if (c == '\\') {
                    const auto escaped = Escaped(e, i);
                    if (!escaped)
                        return false;
                    c = *escaped;
                } else if (c == '[' || c == '-' || c == '^' || !Plain(c)) {
                    return false;
                } else {
                    ++i;
                }
                atom.stop[static_cast<unsigned char>(c)] = true;
                atom.character = c;
                ++members;
            }
            ++i; // the ']'
            if (members == 0 || i >= e.size() || (e[i] != '*' && e[i] != '+'))
                return false;
            atom.repeat = true;
            atom.atLeastOne = e[i] == '+';
            atom.singleStop = members == 1;
            ++i;
        } else {
            char c = e[i];
            if (c == '\\') {
                const auto escaped = Escaped(e, i);
                if (!escaped)
                    return false;
                c = *escaped;
            } else if (std::string_view(".*+?()[]{}|^$").find(c) != std::string_view::npos || !Plain(c)) {
                return false;
            } else {
                ++i;
            }
            atom.character = c;
        }
        // A quantifier after a character, or a lazy, possessive or counted repeat after a set.
        if (i < e.size() && std::string_view("*+?{").find(e[i]) != std::string_view::npos)
            return false;
        atoms.push_back(atom);
    }
    // A set repeat must be followed by the end or by a character it stops at.
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        if (!atoms[k].repeat || k + 1 == atoms.size())
            continue;
        const Atom& next = atoms[k + 1];
        if (next.repeat || !atoms[k].stop[static_cast<unsigned char>(next.character)])
            return false;
    }
    atoms_ = std::move(atoms);
    return !atoms_.empty();
}

const char* PlainSequence::Match(const char* at, const char* last) const
{
    const char* p = at;
    for (const Atom& atom : atoms_) {
        if (!atom.repeat) {
            if (p == last || *p != atom.character)
                return nullptr;
            ++p;
            continue;
        }
        const char* run = p;
        if (atom.singleStop) {
            const void* stop = std::memchr(p, atom.character, static_cast<std::size_t>(last - p));
            run = stop ? static_cast<const char*>(stop) : last;
        } else {
            while (run != last && !atom.stop[static_cast<unsigned char>(*run)])
                ++run;
        }
        if (atom.atLeastOne && run == p)
            return nullptr;
        p = run;
    }
    return p;
}

} // namespace regexlog
