#include "view/data/SelectionWriters.h"

#include "core/ByteScan.h"
#include "core/Escapes.h"
#include "core/Formatting.h"
#include "core/TextConversion.h"
#include "view/data/ColorGenerator.h"
#include "view/data/SelectionRows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <unordered_map>

namespace {

constexpr int MaxIndent = 24;
// Walks above this many entries show the progress window.
constexpr int QuietWalk = 999;

// Bytes gathered before they go to the stream when writing straight from the entries.
constexpr std::size_t FlushSize = 64 * 1024;

// The column's text as the list shows it, in buffer when it had to be decoded.
std::string_view Text(LogEntry& entry, int column, std::string& buffer)
{
    const char* text = column >= 0 ? entry.GetColumnText(column) : nullptr;
    return WellFormedUtf8(text ? text : "", buffer);
}

// The source's layout with its title and column names as the windows show them.
SelectionLayout WellFormedLayout(SelectionSource& source)
{
    SelectionLayout layout = source.GetLayout();
    std::string buffer;
    const auto mend = [&buffer](std::string& text) {
        const std::string_view shown = WellFormedUtf8(text, buffer);
        if (shown.data() != text.data())
            text.assign(shown);
    };
    mend(layout.title);
    for (SelectionColumn& column : layout.columns)
        mend(column.name);
    return layout;
}

int IndentLevel(int indent)
{
    return std::clamp(indent, 0, MaxIndent);
}

void WriteColorAttribute(Pieces& out, COLORREF color)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[] = "bgColor='#000000'>";
    const int parts[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int i = 0; i < 3; ++i) {
        buffer[10 + 2 * i] = digits[parts[i] >> 4];
        buffer[11 + 2 * i] = digits[parts[i] & 15];
    }
    out.Put(buffer);
}

bool IsDark(COLORREF color)
{
    const HlsValue hls = RgbToHls(GetRValue(color), GetGValue(color), GetBValue(color));
    return ((hls >> 8) & 0xFF) < 96;
}

// What a row's colour gives, worked out again only when the colour differs from the last row's:
// neighbouring rows mostly share a colour.
template <typename Value>
class LastColor {
public:
    explicit LastColor(std::function<Value(COLORREF)> make) : make_(std::move(make)) {}
    const Value& operator()(COLORREF color)
    {
        if (!value_ || color != color_) {
            value_ = make_(color);
            color_ = color;
        }
        return *value_;
    }

private:
    std::function<Value(COLORREF)> make_;
    std::optional<Value> value_;
    COLORREF color_ = 0;
};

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

// "\uN?" with N the UTF-16 unit as a signed 16-bit number; returns the end of what it wrote.
char* RtfUnit(char* out, std::uint32_t unit)
{
    *out++ = '\\';
    *out++ = 'u';
    out = std::to_chars(out, out + 8, unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit)).ptr;
    *out++ = '?';
    return out;
}

// & < > as entities, LF as "</br>", CR dropped; with InAttribute also both quotes. out takes
// the pieces.
template <bool InAttribute, typename Out>
void EscapeHtml(Out&& out, std::string_view text)
{
    const auto replace = [&text](std::size_t i, std::size_t&) { return escapes::HtmlReplacement(text[i]); };
    if constexpr (InAttribute)
        bytescan::ReplaceRuns<false, '&', '<', '>', '\n', '\r', '"', '\''>(text, out, replace);
    else
        bytescan::ReplaceRuns<false, '&', '<', '>', '\n', '\r'>(text, out, replace);
}

// As WriteRtfText describes; out takes the pieces.
template <typename Out>
void EscapeRtf(Out&& out, std::string_view text)
{
    char units[32];
    bytescan::ReplaceRuns<true, '\\', '{', '}', '\n', '\r'>(
        text, out, [&](std::size_t i, std::size_t& next) -> std::string_view {
            if (static_cast<unsigned char>(text[i]) < 0x80)
                return escapes::RtfReplacement(text[i]);
            // A byte from 0x80 on: the code point it starts (the writers' texts are
            // well-formed, so the decoder stays inside them).
            const auto* start = reinterpret_cast<const unsigned char*>(text.data() + i);
            const unsigned char* p = start;
            const std::uint32_t cp = NextCodePoint(p);
            next = i + static_cast<std::size_t>(p - start);
            char* end = units;
            if (cp <= 0xFFFF) {
                end = RtfUnit(end, cp);
            } else {
                const std::uint32_t v = cp - 0x10000;
                end = RtfUnit(end, 0xD800 + (v >> 10));
                end = RtfUnit(end, 0xDC00 + (v & 0x3FF));
            }
            return std::string_view(units, static_cast<std::size_t>(end - units));
        });
}

// The length of the well-formed UTF-8 sequence at text[i] whose character XML allows, else 0:
// the non-characters U+FFFE and U+FFFF are no XML characters either.
std::size_t XmlCharacterLength(std::string_view text, std::size_t i)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const std::size_t left = text.size() - i;
    std::size_t length;
    std::uint32_t cp;
    std::uint32_t least;
    if ((p[0] & 0xE0) == 0xC0) {
        length = 2;
        cp = p[0] & 0x1Fu;
        least = 0x80;
    } else if ((p[0] & 0xF0) == 0xE0) {
        length = 3;
        cp = p[0] & 0x0Fu;
        least = 0x800;
    } else if ((p[0] & 0xF8) == 0xF0) {
        length = 4;
        cp = p[0] & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return 0;
    return length;
}

// The XML escape of the export, which other programs read: as escapes::Xml, and besides the
// bytes no XML 1.0 document may hold even as a reference (control bytes other than tab, LF and
// CR) as a visible "\x1B", and every byte that is no part of a character as U+FFFD. The
// program's own files keep the shared escape, which gives their bytes back unchanged.
template <typename Out>
void EscapeXmlExport(std::string_view text, Out&& out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    char control[4] = {'\\', 'x', '0', '0'};
    bytescan::ReplaceFoundRuns(
        text,
        [](std::string_view t, std::size_t from) {
            return bytescan::FindAnyOrControl<'&', '<', '>', '"', '\'', '['>(t, from);
        },
        out,
        [&](std::size_t i, std::size_t& next) -> std::string_view {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                // Whole characters stay in the run, as many as follow one another.
                std::size_t length = XmlCharacterLength(text, i);
                if (length == 0) {
                    // One mark for the whole character (U+FFFE, U+FFFF), or for the byte.
                    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                        ++next;
                    return "\xEF\xBF\xBD";
                }
                next = i + length;
                while (next < text.size() && static_cast<unsigned char>(text[next]) >= 0x80 &&
                       (length = XmlCharacterLength(text, next)) != 0)
                    next += length;
                return {};
            }
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                control[2] = digits[c >> 4];
                control[3] = digits[c & 15];
                return std::string_view(control, sizeof control);
            }
            if (c == '\t')
                return {};
            return escapes::XmlReplacement(text, i);
        });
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

    int Count() const { return count_; }

private:
    SelectionSource& source_;
    int count_;
    std::unique_ptr<SelectionProgress> progress_;
};

// A row's colour and what the writer works out of it on the reading thread.
struct RowStyle {
    COLORREF color = 0;
    const void* look = nullptr;
};

// Walks the entries, copying the given columns of each (with style(item, entry)'s colour and
// look) into batches that formatRow(out, batch, row) formats, possibly on other threads, into
// the stream in order. False when the user cancelled.
template <typename Style, typename FormatRow>
bool WriteRows(SelectionWalk& walk, std::ostream& stream, const std::vector<int>& columns, Style&& style,
               FormatRow&& formatRow)
{
    RowPipeline pipeline(
        stream,
        [&formatRow](RowBatch& batch) {
            for (std::size_t row = 0; row < batch.Rows(); ++row)
                formatRow(batch.out, batch, row);
        },
        walk.Count());
    const bool complete = walk.Run([&](int position, int item, LogEntry& entry) {
        const RowStyle rowStyle = style(item, entry);
        pipeline.Current().Add(position, entry, columns, rowStyle.color, rowStyle.look);
        pipeline.AddedRow();
    });
    pipeline.Finish();
    return complete;
}

RowStyle NoStyle(int, LogEntry&)
{
    return {};
}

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
    const auto write = [&out](std::string_view piece) { out << piece; };
    std::string buffer;
    const std::string_view shown = WellFormedUtf8(text ? text : "", buffer);
    if (inAttribute)
        EscapeHtml<true>(write, shown);
    else
        EscapeHtml<false>(write, shown);
}

void WriteRtfText(std::ostream& out, const char* text)
{
    std::string buffer;
    EscapeRtf([&out](std::string_view piece) { out << piece; }, WellFormedUtf8(text ? text : "", buffer));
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

void WriteSelectionText(SelectionSource& source, std::ostream& stream, int count, const char* lineEnd)
{
    // Plain text only copies the texts through, so it is written straight from each entry: the
    // copy into a batch would cost as much as formatting it elsewhere saves.
    const SelectionLayout layout = WellFormedLayout(source);
    const std::string_view eol = lineEnd;
    SelectionWalk walk(source, ResolveCount(source, count), "Formatting selection as plain text.");
    Pieces out;
    std::string buffer;
    walk.Run([&](int, int, LogEntry& entry) {
        if (layout.timeColumn >= 0)
            out.Put(Text(entry, layout.timeColumn, buffer));
        if (layout.contextColumn >= 0) {
            out.Put("[");
            escapes::CsvField(Text(entry, layout.contextColumn, buffer), out);
            out.Put("]");
        }
        out.Put(Text(entry, layout.messageColumn, buffer));
        out.Put(eol);
        if (out.View().size() >= FlushSize)
            out.FlushTo(stream);
    });
    out.FlushTo(stream);
}

void WriteSelectionCsv(SelectionSource& source, std::ostream& stream, bool normalConvention, int count,
                       const char* lineEnd)
{
    const SelectionLayout layout = WellFormedLayout(source);
    const std::string_view eol = lineEnd;
    std::vector<int> columns;
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
        if (layout.columns[i].visible)
            columns.push_back(static_cast<int>(i));
    }
    Pieces out;
    bool first = true;
    for (int column : columns) {
        if (!first)
            out.Put(",");
        first = false;
        escapes::CsvField(layout.columns[static_cast<std::size_t>(column)].name.c_str(), out);
    }
    out.Put(eol);
    out.FlushTo(stream);
    SelectionWalk walk(source, ResolveCount(source, count), "Formatting selection as comma separated values(csv).");
    WriteRows(walk, stream, columns, NoStyle, [&](Pieces& rowOut, const RowBatch& batch, std::size_t row) {
        for (std::size_t slot = 0; slot < columns.size(); ++slot) {
            if (slot > 0)
                rowOut.Put(",");
            if (normalConvention)
                escapes::CsvField(batch.Text(row, slot), rowOut);
            else
                escapes::CsvCStyle(batch.Text(row, slot), rowOut);
        }
        rowOut.Put(eol);
    });
}

void WriteSelectionXml(SelectionSource& source, std::ostream& stream, int count, const char* lineEnd)
{
    const SelectionLayout layout = WellFormedLayout(source);
    const std::string_view eol = lineEnd;
    const int n = ResolveCount(source, count);
    const std::vector<std::string> names = XmlAttributeNames(layout);
    // The attribute columns in display order, then the message column (-1 when hidden), and
    // " Name='" per attribute.
    std::vector<int> columns;
    std::vector<std::string> prefixes;
    for (int column : ShownColumns(layout)) {
        if (column != layout.messageColumn) {
            columns.push_back(column);
            prefixes.push_back(" " + names[static_cast<std::size_t>(column)] + "='");
        }
    }
    const std::size_t messageSlot = columns.size();
    columns.push_back(Visible(layout, layout.messageColumn) ? layout.messageColumn : -1);
    Pieces out;
    out.Put("<?xml version=\"1.0\"?>");
    out.Put(eol);
    out.Put("<!-- This file was generated by Varnex. -->");
    out.Put(eol);
    out.Put("<LogSnippet numAttributes='");
    out.PutInt(static_cast<long long>(layout.columns.size()) + 1);
    out.Put("' numEntries='");
    out.PutInt(n);
    out.Put("'>");
    out.Put(eol);
    out.FlushTo(stream);
    SelectionWalk walk(source, n, "Formatting selection as extensible markup language(xml).");
    WriteRows(walk, stream, columns, NoStyle, [&](Pieces& rowOut, const RowBatch& batch, std::size_t row) {
        const RowBatch::Head& head = batch.HeadOf(row);
        rowOut.Put("   <Entry id='");
        rowOut.PutInt(head.position);
        rowOut.Put("'");
        for (std::size_t slot = 0; slot < prefixes.size(); ++slot) {
            rowOut.Put(prefixes[slot]);
            EscapeXmlExport(batch.Text(row, slot), rowOut);
            rowOut.Put("'");
        }
        rowOut.Put(" Indent='");
        rowOut.PutInt(head.indent);
        rowOut.Put("'");
        const std::string_view message = batch.Text(row, messageSlot);
        if (!message.empty()) {
            rowOut.Put(">");
            EscapeXmlExport(message, rowOut);
            rowOut.Put("</Entry>");
        } else {
            rowOut.Put("/>");
        }
        rowOut.Put(eol);
    });
    out.Put("</LogSnippet>");
    out.Put(eol);
    out.FlushTo(stream);
}

void WriteSelectionHtml(SelectionSource& source, std::ostream& stream, int count, const char* lineEnd)
{
    const SelectionLayout layout = WellFormedLayout(source);
    const std::string_view eol = lineEnd;
    static const char* const alignments[] = {"align='left'", "align='right'", "align='center'"};
    int tableWidth = 0;
    for (const SelectionColumn& column : layout.columns)
        tableWidth += column.width;
    const std::vector<int> shown = ShownColumns(layout);
    const auto& columns = layout.columns;
    // Each shown cell's opening tag, made once, and whether it holds the indented message.
    struct Cell {
        std::string tag;
        bool indented;
    };
    std::vector<Cell> cells;
    for (int column : shown) {
        const SelectionColumn& info = columns[static_cast<std::size_t>(column)];
        std::string tag = "<td noWrap vAlign='top' ";
        if (column != layout.messageColumn)
            tag += std::string(alignments[std::clamp(info.alignment, 0, 2)]) + " ";
        tag += "width='" + std::to_string(info.width) + "'>";
        cells.push_back({std::move(tag), column == layout.messageColumn && layout.indent});
    }
    const std::string end = std::string("</font></td>") + lineEnd;

    Pieces out;
    for (const char* line : {"<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN'>", "<html>", "\t<head>",
                             "\t\t<title>Log file snippet</title>", "\t\t<meta name='GENERATOR' content='Varnex.exe'>",
                             "\t</head>", "\t<body>"}) {
        out.Put(line);
        out.Put(eol);
    }
    out.Put("\t\t<table width='");
    out.PutInt(tableWidth);
    out.Put("' border='0' cellspacing='1' cellpadding='0' ");
    WriteColorAttribute(out, layout.tableColor);
    out.Put(eol);
    out.Put("<caption>Snippet from ");
    EscapeHtml<false>(out, layout.title.c_str());
    out.Put("</caption>");
    out.Put(eol);
    out.Put("<tr bgcolor='#EBEADB'>");
    out.Put(eol);
    for (int column : shown) {
        out.Put("<th width='");
        out.PutInt(columns[static_cast<std::size_t>(column)].width);
        out.Put("'><font face='Tahoma' size='2'>");
        EscapeHtml<false>(out, columns[static_cast<std::size_t>(column)].name.c_str());
        out.Put("</font></th>");
        out.Put(eol);
    }
    out.Put("</tr>");
    out.Put(eol);
    out.FlushTo(stream);

    static constexpr std::string_view fonts[] = {"<font face='Tahoma' size='2' color=black>",
                                                 "<font face='Tahoma' size='2' color=white>"};
    // "&nbsp" four times a level, cut from the deepest level's.
    static const std::string spaces = [] {
        std::string text;
        for (int i = 0; i < 4 * MaxIndent; ++i)
            text += "&nbsp";
        return text;
    }();
    LastColor<bool> dark(IsDark);
    SelectionWalk walk(source, ResolveCount(source, count),
                       "Formatting selection as hyper text markup language(html).");
    WriteRows(
        walk, stream, shown,
        [&](int item, LogEntry& entry) {
            const COLORREF color = source.GetRowColor(item, entry);
            return RowStyle{color, &fonts[dark(color) ? 1 : 0]};
        },
        [&](Pieces& rowOut, const RowBatch& batch, std::size_t row) {
            const RowBatch::Head& head = batch.HeadOf(row);
            const std::string_view font = *static_cast<const std::string_view*>(head.look);
            rowOut.Put("<tr ");
            WriteColorAttribute(rowOut, head.color);
            for (std::size_t slot = 0; slot < cells.size(); ++slot) {
                rowOut.Put(cells[slot].tag);
                rowOut.Put(font);
                if (cells[slot].indented)
                    rowOut.Put(
                        std::string_view(spaces).substr(0, 5 * 4 * static_cast<std::size_t>(IndentLevel(head.indent))));
                EscapeHtml<false>(rowOut, batch.Text(row, slot));
                rowOut.Put(end);
            }
            rowOut.Put("</tr>");
            rowOut.Put(eol);
        });
    for (const char* line : {"\t\t</table><br/>", "\t</body>", "</html>"}) {
        out.Put(line);
        out.Put(eol);
    }
    out.FlushTo(stream);
}

void WriteSelectionRtf(SelectionSource& source, std::ostream& stream, int count, const char* lineEnd)
{
    static constexpr std::string_view rowStart = "\\trowd\\trgaph10\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3";
    static constexpr std::string_view borders =
        "\\clbrdrt\\brdrs\\brdrw10\\brdrcf2\\clbrdrl\\brdrs\\brdrw10\\brdrcf2\\clbrdrb\\brdrs\\brdrw10\\brdrcf2"
        "\\clbrdrr\\brdrs\\brdrw10\\brdrcf2";
    const SelectionLayout layout = WellFormedLayout(source);
    const std::string_view eol = lineEnd;
    const std::vector<int> shown = ShownColumns(layout);
    const auto& columns = layout.columns;
    // "\cellx" and each shown cell's right edge in twips, made once.
    std::vector<std::string> edges;
    int right = 0;
    for (int column : shown) {
        right += 15 * columns[static_cast<std::size_t>(column)].width;
        edges.push_back("\\cellx" + std::to_string(right));
    }
    // The cell definitions of a row for each colour pattern, made when the pattern first shows
    // (on the reading thread; the formatters only read them).
    std::unordered_map<int, std::string> rowDefinitions;
    const auto rowDefinition = [&](int pattern) -> const std::string& {
        auto found = rowDefinitions.find(pattern);
        if (found == rowDefinitions.end()) {
            std::string definition;
            for (const std::string& edge : edges)
                definition.append(borders).append("\\clcbpat" + std::to_string(pattern)).append(edge);
            found = rowDefinitions.emplace(pattern, std::move(definition)).first;
        }
        return found->second;
    };

    Pieces out;
    out.Put("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033");
    out.Put(eol);
    out.Put("{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Tahoma;}}");
    out.Put(eol);

    SelectionWalk walk(source, ResolveCount(source, count), "Step 1 of 2: Calculating color table.");
    std::vector<COLORREF> colors;
    std::unordered_map<COLORREF, int> colorIndex;
    // No colour before the first readable entry: an entry that cannot be read writes nothing,
    // so the first colour may come at any position, black included.
    std::optional<COLORREF> previous;
    const bool complete = walk.Run([&](int, int item, LogEntry& entry) {
        const COLORREF color = source.GetRowColor(item, entry);
        if (color != previous && colorIndex.emplace(color, static_cast<int>(colors.size())).second)
            colors.push_back(color);
        previous = color;
    });
    out.Put("{\\colortbl ;\\red255\\green255\\blue255;\\red235\\green234\\blue219;");
    for (COLORREF color : colors) {
        out.Put("\\red");
        out.PutInt(GetRValue(color));
        out.Put("\\green");
        out.PutInt(GetGValue(color));
        out.Put("\\blue");
        out.PutInt(GetBValue(color));
        out.Put(";");
    }
    out.Put("}");
    out.Put(eol);
    out.Put("\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Snippet from ");
    EscapeRtf(out, layout.title.c_str());
    out.Put(" \\par");
    out.Put(eol);

    out.Put(rowStart);
    out.Put(eol);
    out.Put(rowDefinition(2));
    out.Put("\\pard\\intbl\\qc\\b");
    for (int column : shown) {
        out.Put(" ");
        EscapeRtf(out, columns[static_cast<std::size_t>(column)].name.c_str());
        out.Put("\\cell");
    }
    out.Put("\\pard\\intbl\\b0\\row");
    out.Put(eol);
    out.FlushTo(stream);

    // A row's cell definitions and text colour, per colour; kept where the formatters can
    // point at them while the walk goes on.
    struct RowLook {
        const std::string* definition;
        bool dark;
    };
    std::unordered_map<COLORREF, RowLook> looks;
    const RowLook* lastLook = nullptr;
    COLORREF lastColor = 0;
    const auto lookOf = [&](COLORREF color) {
        if (!lastLook || color != lastColor) {
            auto found = looks.find(color);
            if (found == looks.end()) {
                const auto known = colorIndex.find(color);
                // A colour that changed between the passes takes the table's white.
                const int k = known != colorIndex.end() ? known->second + 3 : 1;
                found = looks.emplace(color, RowLook{&rowDefinition(k), IsDark(color)}).first;
            }
            lastLook = &found->second;
            lastColor = color;
        }
        return lastLook;
    };
    if (complete) {
        walk.Restart("Step 2 of 2: Formatting selection as rich searchText(rtf).");
        WriteRows(
            walk, stream, shown,
            [&](int item, LogEntry& entry) {
                const COLORREF color = source.GetRowColor(item, entry);
                return RowStyle{color, lookOf(color)};
            },
            [&](Pieces& rowOut, const RowBatch& batch, std::size_t row) {
                const RowBatch::Head& head = batch.HeadOf(row);
                const RowLook& look = *static_cast<const RowLook*>(head.look);
                rowOut.Put(rowStart);
                rowOut.Put(*look.definition);
                for (std::size_t slot = 0; slot < shown.size(); ++slot) {
                    const int column = shown[slot];
                    const int alignment = columns[static_cast<std::size_t>(column)].alignment;
                    rowOut.Put(alignment == 1   ? std::string_view("\\pard\\intbl\\qr ")
                               : alignment == 2 ? std::string_view("\\pard\\intbl\\qc ")
                                                : std::string_view(" "));
                    if (slot == 0)
                        rowOut.Put(look.dark ? std::string_view("\\cf1 ") : std::string_view("\\cf0 "));
                    if (column == layout.messageColumn && layout.indent) {
                        static const std::string blanks(2 * MaxIndent, ' ');
                        rowOut.Put(
                            std::string_view(blanks).substr(0, static_cast<std::size_t>(2 * IndentLevel(head.indent))));
                    }
                    EscapeRtf(rowOut, batch.Text(row, slot));
                    rowOut.Put(alignment == 1 || alignment == 2 ? std::string_view("\\cell\\pard\\intbl")
                                                                : std::string_view("\\cell"));
                }
                rowOut.Put("\\row ");
            });
    }
    out.Put("\\pard\\bgdkfdiag\\cfpat2\\shading55295\\par");
    out.Put(eol);
    out.Put("}");
    out.Put(eol);
    out.FlushTo(stream);
}
