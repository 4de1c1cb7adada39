#include "view/data/SelectionWriters.h"

#include "core/Formatting.h"
#include "core/XmlNode.h"
#include "view/data/ColorGenerator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <set>
#include <unordered_map>

namespace {

constexpr int MaxIndent = 24;
// Walks above this many entries show the progress window.
constexpr int QuietWalk = 999;

// Straight into the stream's buffer: the writers put many short pieces per entry.
void Put(std::ostream& out, const char* begin, const char* end)
{
    if (end > begin)
        out.rdbuf()->sputn(begin, end - begin);
}

void Put(std::ostream& out, std::string_view text)
{
    Put(out, text.data(), text.data() + text.size());
}

void PutInt(std::ostream& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Put(out, buffer, result.ptr);
}

const char* Text(LogEntry& entry, int column)
{
    const char* text = column >= 0 ? entry.GetColumnText(column) : nullptr;
    return text ? text : "";
}

int IndentLevel(LogEntry& entry)
{
    return std::clamp(entry.GetIndent(), 0, MaxIndent);
}

bool NeedsCsvQuotes(const char* text)
{
    return std::strpbrk(text, "\",\r\n") != nullptr;
}

// As CSV normally writes a field: in double quotes with quotes doubled only when it must be.
void WriteCsvField(std::ostream& out, const char* text)
{
    if (NeedsCsvQuotes(text))
        WriteCsvQuoted(out, text);
    else
        Put(out, text);
}

void WriteColorAttribute(std::ostream& out, COLORREF color)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[] = "bgColor='#000000'>";
    const int parts[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int i = 0; i < 3; ++i) {
        buffer[10 + 2 * i] = digits[parts[i] >> 4];
        buffer[11 + 2 * i] = digits[parts[i] & 15];
    }
    Put(out, buffer);
}

bool IsDark(COLORREF color)
{
    const HlsValue hls = RgbToHls(GetRValue(color), GetGValue(color), GetBValue(color));
    return ((hls >> 8) & 0xFF) < 96;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence reads as U+FFFD.
std::uint32_t NextCodePoint(const unsigned char*& p)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    p += extra;
    return cp;
}

void WriteRtfUnit(std::ostream& out, std::uint32_t unit)
{
    Put(out, "\\u");
    PutInt(out, unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit));
    Put(out, "?");
}

bool IsNameStart(std::uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(std::uint32_t c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The column name with blanks removed and every character no XML name holds as "_".
std::string XmlName(const std::string& name)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(name.c_str());
    while (*p) {
        const unsigned char* start = p;
        const std::uint32_t c = NextCodePoint(p);
        if (c == ' ')
            continue;
        if (c != 0xFFFD && IsNameChar(c))
            out.append(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
        else
            out += '_';
    }
    if (out.empty()) {
        out = "_";
    } else {
        const auto* first = reinterpret_cast<const unsigned char*>(out.c_str());
        if (!IsNameStart(NextCodePoint(first)))
            out.insert(out.begin(), '_');
    }
    return out;
}

// Walks the first count selected entries, with the progress window above 999 of them.
class SelectionWalk {
public:
    SelectionWalk(SelectionSource& source, int count, const std::string& title) : source_(source), count_(count)
    {
        if (count_ > QuietWalk) {
            progress_ = source_.MakeProgress(title);
            if (progress_)
                progress_->SetRange(count_);
        }
    }

    // Starts another pass over the same entries under a new title.
    void Restart(const std::string& title)
    {
        if (!progress_)
            return;
        progress_->SetText(title);
        progress_->SetRange(count_);
    }

    // Calls each(position, item, entry) per readable entry; false when the user cancelled.
    template <typename Each>
    bool Run(Each&& each)
    {
        int item = -1;
        for (int i = 0; i < count_; ++i) {
            if (progress_ && !progress_->Step(i))
                return false;
            item = source_.NextSelected(item);
            if (item < 0)
                break;
            if (LogEntry* entry = source_.ReadItem(item))
                each(i, item, *entry);
        }
        return true;
    }

private:
    SelectionSource& source_;
    int count_;
    std::unique_ptr<SelectionProgress> progress_;
};

int ResolveCount(SelectionSource& source, int count)
{
    const int selected = source.GetSelectedCount();
    return count < 0 ? selected : std::min(count, selected);
}

bool Visible(const SelectionLayout& layout, int column)
{
    return column >= 0 && static_cast<std::size_t>(column) < layout.columns.size() &&
           layout.columns[static_cast<std::size_t>(column)].visible;
}

// Visible columns in display order.
std::vector<int> ShownColumns(const SelectionLayout& layout)
{
    std::vector<int> shown;
    for (int column : layout.displayOrder) {
        if (Visible(layout, column))
            shown.push_back(column);
    }
    return shown;
}

} // namespace

void WriteHtmlText(std::ostream& out, const char* text, bool inAttribute)
{
    const char* run = text ? text : "";
    const char* p = run;
    for (;; ++p) {
        const char c = *p;
        const char* replacement = nullptr;
        switch (c) {
        case '\0':
            Put(out, run, p);
            return;
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '\n':
            replacement = "</br>";
            break;
        case '\r':
            replacement = "";
            break;
        case '"':
            replacement = inAttribute ? "&quot;" : nullptr;
            break;
        case '\'':
            replacement = inAttribute ? "&#39;" : nullptr;
            break;
        default:
            break;
        }
        if (!replacement)
            continue;
        Put(out, run, p);
        Put(out, replacement);
        run = p + 1;
    }
}

void WriteRtfText(std::ostream& out, const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    const unsigned char* run = p;
    const auto flush = [&](const unsigned char* end) {
        Put(out, reinterpret_cast<const char*>(run), reinterpret_cast<const char*>(end));
    };
    while (*p) {
        const unsigned char c = *p;
        if (c < 0x80 && c != '\\' && c != '{' && c != '}' && c != '\n' && c != '\r') {
            ++p;
            continue;
        }
        flush(p);
        if (c < 0x80) {
            ++p;
            Put(out, c == '\\' ? "\\\\" : c == '{' ? "\\{" : c == '}' ? "\\}" : c == '\n' ? "\\par " : "");
        } else {
            const std::uint32_t cp = NextCodePoint(p);
            if (cp <= 0xFFFF) {
                WriteRtfUnit(out, cp);
            } else {
                const std::uint32_t v = cp - 0x10000;
                WriteRtfUnit(out, 0xD800 + (v >> 10));
                WriteRtfUnit(out, 0xDC00 + (v & 0x3FF));
            }
        }
        run = p;
    }
    flush(p);
}

std::vector<std::string> XmlAttributeNames(const SelectionLayout& layout)
{
    std::vector<std::string> names(layout.columns.size());
    std::set<std::string> taken{"id", "Indent"};
    for (int column : ShownColumns(layout)) {
        if (column == layout.messageColumn)
            continue;
        const std::string base = XmlName(layout.columns[static_cast<std::size_t>(column)].name);
        std::string name = base;
        for (int n = 2; taken.count(name); ++n)
            name = base + std::to_string(n);
        taken.insert(name);
        names[static_cast<std::size_t>(column)] = name;
    }
    return names;
}

void WriteSelectionText(SelectionSource& source, std::ostream& out, int count, const char* lineEnd)
{
    const SelectionLayout layout = source.GetLayout();
    SelectionWalk walk(source, ResolveCount(source, count), "Formatting selection as plain text.");
    walk.Run([&](int, int, LogEntry& entry) {
        if (layout.timeColumn >= 0)
            Put(out, Text(entry, layout.timeColumn));
        if (layout.contextColumn >= 0) {
            Put(out, "[");
            WriteCsvField(out, Text(entry, layout.contextColumn));
            Put(out, "]");
        }
        Put(out, Text(entry, layout.messageColumn));
        Put(out, lineEnd);
    });
}

void WriteSelectionCsv(SelectionSource& source, std::ostream& out, bool normalConvention, int count,
                       const char* lineEnd)
{
    const SelectionLayout layout = source.GetLayout();
    std::vector<int> columns;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].visible)
            columns.push_back(static_cast<int>(i));
    }
    bool first = true;
    for (int column : columns) {
        if (!first)
            Put(out, ",");
        first = false;
        WriteCsvField(out, layout.columns[static_cast<std::size_t>(column)].name.c_str());
    }
    Put(out, lineEnd);
    SelectionWalk walk(source, ResolveCount(source, count), "Formatting selection as comma separated values(csv).");
    walk.Run([&](int, int, LogEntry& entry) {
        bool firstField = true;
        for (int column : columns) {
            if (!firstField)
                Put(out, ",");
            firstField = false;
            if (normalConvention)
                WriteCsvField(out, Text(entry, column));
            else
                WriteCsvCStyle(out, Text(entry, column));
        }
        Put(out, lineEnd);
    });
}

void WriteSelectionXml(SelectionSource& source, std::ostream& out, int count, const char* lineEnd)
{
    const SelectionLayout layout = source.GetLayout();
    const int n = ResolveCount(source, count);
    const std::vector<std::string> names = XmlAttributeNames(layout);
    // " Name='" per attribute column, in display order.
    std::vector<std::pair<int, std::string>> attributes;
    for (int column : ShownColumns(layout)) {
        if (column != layout.messageColumn)
            attributes.emplace_back(column, " " + names[static_cast<std::size_t>(column)] + "='");
    }
    const bool messageShown = Visible(layout, layout.messageColumn);
    Put(out, "<?xml version=\"1.0\"?>");
    Put(out, lineEnd);
    Put(out, "<!-- This file was generated by Varnex. -->");
    Put(out, lineEnd);
    Put(out, "<LogSnippet numAttributes='");
    PutInt(out, static_cast<long long>(layout.columns.size()) + 1);
    Put(out, "' numEntries='");
    PutInt(out, n);
    Put(out, "'>");
    Put(out, lineEnd);
    SelectionWalk walk(source, n, "Formatting selection as extensible markup language(xml).");
    walk.Run([&](int position, int, LogEntry& entry) {
        Put(out, "   <Entry id='");
        PutInt(out, position);
        Put(out, "'");
        for (const auto& [column, prefix] : attributes) {
            Put(out, prefix);
            XmlNode::WriteEscaped(out, Text(entry, column));
            Put(out, "'");
        }
        Put(out, " Indent='");
        PutInt(out, entry.GetIndent());
        Put(out, "'");
        const char* message = messageShown ? Text(entry, layout.messageColumn) : "";
        if (*message) {
            Put(out, ">");
            XmlNode::WriteEscaped(out, message);
            Put(out, "</Entry>");
        } else {
            Put(out, "/>");
        }
        Put(out, lineEnd);
    });
    Put(out, "</LogSnippet>");
    Put(out, lineEnd);
}

void WriteSelectionHtml(SelectionSource& source, std::ostream& out, int count, const char* lineEnd)
{
    const SelectionLayout layout = source.GetLayout();
    static const char* const alignments[] = {"align='left'", "align='right'", "align='center'"};
    int tableWidth = 0;
    for (const SelectionColumn& column : layout.columns)
        tableWidth += column.width;
    const std::vector<int> shown = ShownColumns(layout);
    const auto& columns = layout.columns;
    // Each shown cell's opening tag, made once.
    std::vector<std::pair<int, std::string>> cells;
    for (int column : shown) {
        const SelectionColumn& info = columns[static_cast<std::size_t>(column)];
        std::string tag = "<td noWrap vAlign='top' ";
        if (column != layout.messageColumn)
            tag += std::string(alignments[std::clamp(info.alignment, 0, 2)]) + " ";
        tag += "width='" + std::to_string(info.width) + "'>";
        cells.emplace_back(column, std::move(tag));
    }
    const std::string end = std::string("</font></td>") + lineEnd;

    for (const char* line : {"<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN'>", "<html>", "\t<head>",
                             "\t\t<title>Log file snippet</title>", "\t\t<meta name='GENERATOR' content='Varnex.exe'>",
                             "\t</head>", "\t<body>"}) {
        Put(out, line);
        Put(out, lineEnd);
    }
    Put(out, "\t\t<table width='");
    PutInt(out, tableWidth);
    Put(out, "' border='0' cellspacing='1' cellpadding='0' ");
    WriteColorAttribute(out, layout.tableColor);
    Put(out, lineEnd);
    Put(out, "<caption>Snippet from ");
    WriteHtmlText(out, layout.title.c_str(), false);
    Put(out, "</caption>");
    Put(out, lineEnd);
    Put(out, "<tr bgcolor='#EBEADB'>");
    Put(out, lineEnd);
    for (int column : shown) {
        Put(out, "<th width='");
        PutInt(out, columns[static_cast<std::size_t>(column)].width);
        Put(out, "'><font face='Tahoma' size='2'>");
        WriteHtmlText(out, columns[static_cast<std::size_t>(column)].name.c_str(), false);
        Put(out, "</font></th>");
        Put(out, lineEnd);
    }
    Put(out, "</tr>");
    Put(out, lineEnd);

    SelectionWalk walk(source, ResolveCount(source, count),
                       "Formatting selection as hyper text markup language(html).");
    walk.Run([&](int, int item, LogEntry& entry) {
        const COLORREF color = source.GetRowColor(item, entry);
        Put(out, "<tr ");
        WriteColorAttribute(out, color);
        const char* font =
            IsDark(color) ? "<font face='Tahoma' size='2' color=white>" : "<font face='Tahoma' size='2' color=black>";
        for (const auto& [column, tag] : cells) {
            Put(out, tag);
            Put(out, font);
            if (column == layout.messageColumn && layout.indent) {
                for (int i = 4 * IndentLevel(entry); i > 0; --i)
                    Put(out, "&nbsp");
            }
            WriteHtmlText(out, Text(entry, column), false);
            Put(out, end);
        }
        Put(out, "</tr>");
        Put(out, lineEnd);
    });
    for (const char* line : {"\t\t</table><br/>", "\t</body>", "</html>"}) {
        Put(out, line);
        Put(out, lineEnd);
    }
}

void WriteSelectionRtf(SelectionSource& source, std::ostream& out, int count, const char* lineEnd)
{
    static const char* const rowStart = "\\trowd\\trgaph10\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3";
    static const char* const borders =
        "\\clbrdrt\\brdrs\\brdrw10\\brdrcf2\\clbrdrl\\brdrs\\brdrw10\\brdrcf2\\clbrdrb\\brdrs\\brdrw10\\brdrcf2"
        "\\clbrdrr\\brdrs\\brdrw10\\brdrcf2";
    const SelectionLayout layout = source.GetLayout();
    const std::vector<int> shown = ShownColumns(layout);
    const auto& columns = layout.columns;
    // "\cellx" and each shown cell's right edge in twips, made once.
    std::vector<std::string> edges;
    int right = 0;
    for (int column : shown) {
        right += 15 * columns[static_cast<std::size_t>(column)].width;
        edges.push_back("\\cellx" + std::to_string(right));
    }
    // The cell definitions of a row for each colour pattern, made when the pattern first shows.
    std::unordered_map<int, std::string> rowDefinitions;
    const auto rowDefinition = [&](int pattern) -> const std::string& {
        auto found = rowDefinitions.find(pattern);
        if (found == rowDefinitions.end()) {
            std::string definition;
            for (const std::string& edge : edges)
                definition += borders + ("\\clcbpat" + std::to_string(pattern)) + edge;
            found = rowDefinitions.emplace(pattern, std::move(definition)).first;
        }
        return found->second;
    };

    Put(out, "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033");
    Put(out, lineEnd);
    Put(out, "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Tahoma;}}");
    Put(out, lineEnd);

    SelectionWalk walk(source, ResolveCount(source, count), "Step 1 of 2: Calculating color table.");
    std::vector<COLORREF> colors;
    std::unordered_map<COLORREF, int> colorIndex;
    const bool complete = walk.Run([&](int, int item, LogEntry& entry) {
        const COLORREF color = source.GetRowColor(item, entry);
        if (colorIndex.emplace(color, static_cast<int>(colors.size())).second)
            colors.push_back(color);
    });
    Put(out, "{\\colortbl ;\\red255\\green255\\blue255;\\red235\\green234\\blue219;");
    for (COLORREF color : colors) {
        Put(out, "\\red");
        PutInt(out, GetRValue(color));
        Put(out, "\\green");
        PutInt(out, GetGValue(color));
        Put(out, "\\blue");
        PutInt(out, GetBValue(color));
        Put(out, ";");
    }
    Put(out, "}");
    Put(out, lineEnd);
    Put(out, "\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Snippet from ");
    WriteRtfText(out, layout.title.c_str());
    Put(out, " \\par");
    Put(out, lineEnd);

    Put(out, rowStart);
    Put(out, lineEnd);
    Put(out, rowDefinition(2));
    Put(out, "\\pard\\intbl\\qc\\b");
    for (int column : shown) {
        Put(out, " ");
        WriteRtfText(out, columns[static_cast<std::size_t>(column)].name.c_str());
        Put(out, "\\cell");
    }
    Put(out, "\\pard\\intbl\\b0\\row");
    Put(out, lineEnd);

    if (complete) {
        walk.Restart("Step 2 of 2: Formatting selection as rich searchText(rtf).");
        walk.Run([&](int, int item, LogEntry& entry) {
            const COLORREF color = source.GetRowColor(item, entry);
            const auto found = colorIndex.find(color);
            // A colour that changed between the passes takes the table's white.
            const int k = found != colorIndex.end() ? found->second + 3 : 1;
            Put(out, rowStart);
            Put(out, rowDefinition(k));
            bool firstCell = true;
            for (int column : shown) {
                const int alignment = columns[static_cast<std::size_t>(column)].alignment;
                Put(out, alignment == 1 ? "\\pard\\intbl\\qr " : alignment == 2 ? "\\pard\\intbl\\qc " : " ");
                if (firstCell)
                    Put(out, IsDark(color) ? "\\cf1 " : "\\cf0 ");
                firstCell = false;
                if (column == layout.messageColumn && layout.indent) {
                    static const std::string blanks(2 * MaxIndent, ' ');
                    Put(out, std::string_view(blanks).substr(0, static_cast<std::size_t>(2 * IndentLevel(entry))));
                }
                WriteRtfText(out, Text(entry, column));
                Put(out, alignment == 1 || alignment == 2 ? "\\cell\\pard\\intbl" : "\\cell");
            }
            Put(out, "\\row ");
        });
    }
    Put(out, "\\pard\\bgdkfdiag\\cfpat2\\shading55295\\par");
    Put(out, lineEnd);
    Put(out, "}");
    Put(out, lineEnd);
}
