#include "view/html/MsgHtmlFormatter.h"

#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* PageHead =
    "<html>\n<head><style type='text/css'>.u{color:#ff4f01;}.i{color:#cc252c;}.m{color:#bb8c32;}"
    ".n{color:#800080;}.s{color:#008080;}.k{color:#0000ff;}.p{color:#0000ff;}"
    ".h{color:black;background-color:yellow;}</style></head>\n"
    "<body link='#0000ff' vlink='#0000ff' bgcolor='#ffffff'>";
constexpr const char* BeforeMessage = "<pre style='word-wrap:break-word;'>\n";
constexpr const char* AfterMessage = "\n</pre></body>\n";

// The twelve alternatives, one capturing group each, tried in this order at every position.
const std::string& HighlightPattern()
{
    static const std::string pattern =
        std::string() +
        // 1 link
        "\\b((?:http|ftp|file|mailto|sip|sips|tel):[^ \\r\\n&\\]\\)\\}]+)\\b" +
        // 2 GUID
        "|([[:xdigit:]]{8}\\-[[:xdigit:]]{4}\\-[[:xdigit:]]{4}\\-[[:xdigit:]]{4}\\-[[:xdigit:]]{12})" +
        // 3 IPv4
        "|\\b((?:\\d{1,3}\\.){3}\\d{1,3})\\b" +
        // 4 IPv6 of eight groups
        "|\\b((?:[[:xdigit:]]{1,4}:){7}[[:xdigit:]]{1,4})\\b" +
        // 5 MAC
        "|\\b((?:[[:xdigit:]]{2}[:-]){5}[[:xdigit:]]{2})\\b" +
        // 6 hexadecimal word
        "|\\b([[:xdigit:]]{4,8})\\b" +
        // 7 number
        "|\\b([+-]?(?:(?:0x[[:xdigit:]]+)|(?:(?:[[:digit:]]*\\.)?[[:digit:]]+(?:[eE][+-]?[[:digit:]]+)?)))" +
        // 8 bold between two backspaces
        "|(?:\b((?:[^ \b])*)\b)" +
        // 9 quoted string on one line. Beside an apostrophe, "no word boundary" means "no word
        // character next to it"; written so, the text's ends count as such places, as they do
        // in ECMAScript but not in Boost's "\B".
        "|((?:\"[^\"\n]*\")|(?:(?<!\\w)'[^'\n]*'(?!\\w)))" +
        // 10 month and day names
        "|\\b(January|February|March|April|May|June|July|August|September|October|November|December"
        "|Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)\\b" +
        // 11 operators and punctuation (the escaped angle brackets count)
        "|((?:&lt;|&gt;|!|%|\\^|&|\\*|\\(|\\)|-|\\+|=|\\{|\\}|\\||~|\\[|\\]|\\\\|;|:|\\?|,|\\.|/|#|@|\\$)+|\")" +
        // 12 tab
        "|(\\t)";
    return pattern;
}

// A link's address inside the single-quoted href: neither quote may end the attribute.
void WriteAttributeText(std::ostream& out, const char* begin, const char* end)
{
    for (const char* p = begin; p != end; ++p) {
        switch (*p) {
        case '\'':
            out << "&#39;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        default:
            out.put(*p);
        }
    }
}

void WriteSpan(std::ostream& out, const char* cls, const char* begin, const char* end)
{
    out << "<span class='" << cls << "'>";
    out.write(begin, end - begin);
    out << "</span>";
}

} // namespace

MsgHtmlFormatter::MsgHtmlFormatter() : highlight_(HighlightPattern(), boost::regex::ECMAScript)
{
}

const MsgHtmlFormatter& MsgHtmlFormatter::Instance()
{
    static const MsgHtmlFormatter formatter;
    return formatter;
}

std::string MsgHtmlFormatter::Format(const std::string& text) const
{
    std::ostringstream out;
    Format(text, out);
    return out.str();
}

void MsgHtmlFormatter::Format(const std::string& text, std::ostream& out) const
{
    out << PageHead;
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c != '\r')
            escaped += c;
    }
    out << BeforeMessage;
    Highlight(escaped, out);
    out << AfterMessage;
}

void MsgHtmlFormatter::Highlight(const std::string& escaped, std::ostream& out) const
{
    const char* const begin = escaped.data();
    const char* const end = begin + escaped.size();
    const char* copied = begin;
    try {
        HighlightFrom(begin, end, copied, out);
    } catch (const std::runtime_error&) {
        // The regular expression library gave up on this text (too complex a match): the rest
        // is shown as it is, already escaped.
    }
    out.write(copied, end - copied);
}

void MsgHtmlFormatter::HighlightFrom(const char* begin, const char* end, const char*& copied, std::ostream& out) const
{
    boost::cregex_iterator it(begin, end, highlight_);
    for (const boost::cregex_iterator last; it != last; ++it) {
        const boost::cmatch& match = *it;
        const char* const from = match[0].first;
        const char* const to = match[0].second;
        out.write(copied, from - copied);
        copied = from;
        int group = 1;
        while (group <= 12 && !match[group].matched)
            ++group;
        switch (group) {
        case 1:
            out << "<a href='";
            WriteAttributeText(out, from, to);
            out << "'><u>";
            out.write(from, to - from);
            out << "</u></a>";
            break;
        case 2:
            WriteSpan(out, "u", from, to);
            break;
        case 3:
        case 4:
            WriteSpan(out, "i", from, to);
            break;
        case 5:
            WriteSpan(out, "m", from, to);
            break;
        case 6:
        case 7:
            WriteSpan(out, "n", from, to);
            break;
        case 8:
            out << "<b>";
            out.write(match[8].first, match[8].second - match[8].first);
            out << "</b>";
            break;
        case 9:
            WriteSpan(out, "s", from, to);
            break;
        case 10:
            WriteSpan(out, "k", from, to);
            break;
        case 11:
            WriteSpan(out, "p", from, to);
            break;
        case 12:
            out << "  ";
            break;
        default:
            out.write(from, to - from);
        }
        copied = to;
    }
}
