/*
 * Breaks a page's text into display lines, then answers positions in them and draws them with
 * Pango and Cairo. Layout splits the text at newlines into paragraphs; plain fixed-pitch ones are
 * broken by counting characters, the others by Pango. LaidOut makes Pango layouts on demand and
 * keeps them by last use; XOf, OffsetAt, CharAt and DrawLine reach them through LineLayout. Layout
 * keeps a pointer to the page, which must outlive its use here. SetFonts, and SetSurface when it
 * answers true, leave the old lines in place, so Layout has to run again after them.
 */
#include "controls/HtmlTextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>

using htmlreader::NoColour;
using htmlreader::TextStyle;

namespace {

// Characters whose layouts are kept (a layout takes some 40 bytes a character): a page the
// Message pane shows fits whole.
constexpr std::size_t KeptCharacters = std::size_t(1) << 19;

// Blank to tilde. A tab is left out because it does not take the width of one character, which
// counting relies on.
bool PrintableAscii(wchar_t c)
{
    return c >= 0x20 && c < 0x7F;
}

// Pango measures in units of 1/1024 pixel, so 1536 units are 1.5 pixels. The fraction is kept,
// unlike with PANGO_PIXELS, which rounds to whole pixels.
double Pixels(int units)
{
    return static_cast<double>(units) / PANGO_SCALE;
}

} // namespace

// The colour is packed as 0xRRGGBB, and Cairo wants parts from 0 to 1: 0xFF8000 gives 1.0, 128/255
// (about 0.5) and 0.
void HtmlTextLayout::SetColour(cairo_t* cr, std::uint32_t rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

HtmlTextLayout::HtmlTextLayout() = default;

HtmlTextLayout::~HtmlTextLayout()
{
    // The kept layouts are plain references that nothing else here releases, so they go before the
    // maps that hold them do.
    Clear();
    if (proportional_)
        pango_font_description_free(proportional_);
    if (monospace_)
        pango_font_description_free(monospace_);
    if (context_)
        g_object_unref(context_);
}

void HtmlTextLayout::EnsureContext()
{
    if (context_)
        return;
    // Made as the toolkit's own text drawing makes it (the default font map and resolution),
    // with the direction of a page that names none.
    context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
    pango_context_set_language(context_, pango_language_get_default());
}

void HtmlTextLayout::SetFonts(const PangoFontDescription* proportional, const PangoFontDescription* monospace)
{
    // Layouts made with the old fonts must not be found again.
    Clear();
    if (proportional_)
        pango_font_description_free(proportional_);
    if (monospace_)
        pango_font_description_free(monospace_);
    // The descriptions are copied, so the caller keeps its own; a null one is replaced by a
    // default font. Both members are therefore set after this call, which LaidOut relies on when
    // it reads the monospace family and size.
    proportional_ =
        proportional ? pango_font_description_copy(proportional) : pango_font_description_from_string("Sans 10");
    monospace_ =
        monospace ? pango_font_description_copy(monospace) : pango_font_description_from_string("Monospace 10");
    measured_ = false;
}

// Takes over the font options (hinting, antialiasing) of the surface drawn on, since they can
// change glyph widths. Answers true when they differ from those the context had: kept layouts and
// measurements are then dropped, and the caller must lay the page out again.
bool HtmlTextLayout::SetSurface(cairo_t* cr)
{
    EnsureContext();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), options);
    cairo_font_options_t* own = cairo_font_options_create();
    cairo_get_font_options(cr, own);
    // Options set on the drawing context itself win over those of its surface.
    cairo_font_options_merge(options, own);
    cairo_font_options_destroy(own);
    const cairo_font_options_t* current = pango_cairo_context_get_font_options(context_);
    // A context that has no options yet counts as changed, so the first call normally answers
    // true.
    const bool same = current && cairo_font_options_equal(current, options);
    if (!same)
        pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    if (same)
        return false;
    Clear();
    measured_ = false;
    return true;
}

// Finds one line height that suits every font variant, and for each monospace variant the width of
// a character in whole pixels, or 0 when counting would not be exact. Fixed reads those widths, so
// this has to run before any paragraph is tested.
void HtmlTextLayout::Measure()
{
    if (measured_)
        return;
    measured_ = true;
    EnsureContext();
    if (!proportional_)
        SetFonts(nullptr, nullptr);
    PangoLayout* probe = pango_layout_new(context_);
    int height = 0;
    // The bits of variant choose the font: 1 bold, 2 italic, 4 monospace. Variant 5 is bold
    // monospace, and its width goes to monoWidth_[1].
    for (int variant = 0; variant < 8; ++variant) {
        const bool bold = (variant & 1) != 0;
        const bool italic = (variant & 2) != 0;
        const bool mono = (variant & 4) != 0;
        PangoFontDescription* font = pango_font_description_copy(mono ? monospace_ : proportional_);
        if (bold)
            pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        if (italic)
            pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
        pango_layout_set_font_description(probe, font);
        pango_font_description_free(font);
        int width = 0;
        int h = 0;
        pango_layout_set_text(probe, "Ag|", -1);
        pango_layout_get_pixel_size(probe, &width, &h);
        height = std::max(height, h);
        if (!mono)
            continue;
        // Fixed pitch in whole pixels: every character takes the same, so a line of them is
        // measured by counting.
        int narrow = 0;
        int wide = 0;
        pango_layout_set_text(probe, "iiiiiiiiii", -1);
        pango_layout_get_size(probe, &narrow, &h);
        pango_layout_set_text(probe, "MMMMMMMMMM", -1);
        pango_layout_get_size(probe, &wide, &h);
        // Ten characters show a fraction that one might hide. A width of 81920 units for both
        // strings is 8 pixels each; 80000 is no multiple of 10240, so the variant gets 0 and its
        // text is left to Pango.
        monoWidth_[variant & 3] =
            narrow == wide && narrow > 0 && narrow % (10 * PANGO_SCALE) == 0 ? narrow / (10 * PANGO_SCALE) : 0;
    }
    g_object_unref(probe);
    // One pixel more than the tallest variant, and never 0 even if nothing could be measured.
    lineHeight_ = std::max(1, height + 1);
}

// Frees every kept layout. The line pointers inside a Laid belong to its layout, so no Laid
// reference or PangoLayoutLine obtained earlier may be used after this.
void HtmlTextLayout::Clear()
{
    for (auto& [paragraph, laid] : laid_)
        g_object_unref(laid.layout);
    laid_.clear();
    recent_.clear();
    laidCharacters_ = 0;
}

void HtmlTextLayout::Layout(const htmlreader::Page& page, int wrapWidth)
{
    // The keys of kept layouts are paragraph numbers and text offsets of the old page, so they
    // would match the wrong text once the lists below are rebuilt.
    Clear();
    page_ = &page;
    wrapWidth_ = std::max(1, wrapWidth);
    paragraphs_.clear();
    lines_.clear();
    width_ = 0;
    const std::wstring& text = page.text;
    // Fonts are loaded when the first page with text comes, not at start-up.
    if (!text.empty())
        Measure();
    // Each newline ends a paragraph and belongs to none. An empty text still gives one empty line,
    // and "a\n" gives two paragraphs, [0,1) and [2,2), so there is a line to stand on after the
    // last newline.
    for (std::size_t at = 0;;) {
        const std::size_t newline = text.find(L'\n', at);
        const std::size_t end = newline == std::wstring::npos ? text.size() : newline;
        const std::size_t number = paragraphs_.size();
        paragraphs_.push_back({at, end});
        int charWidth = 0;
        if (at == end) {
            // No layout is made for an empty paragraph; LineLayout answers null for its line.
            lines_.push_back({at, end, number, 0});
        } else if (Fixed(paragraphs_.back(), charWidth)) {
            CountLines(number, charWidth);
        } else {
            // Not yet marked as counted, so this lays out the whole paragraph, and Pango's lines
            // in it become the display lines. The index k lets LineLayout find the same Pango line
            // later.
            const Laid& laid = LaidOut(Line{at, end, number, 0});
            for (std::size_t k = 0; k < laid.lines.size(); ++k) {
                PangoLayoutLine* line = laid.lines[k];
                // Pango gives byte positions within the paragraph; they become character offsets
                // into the page.
                lines_.push_back({at + CharOf(laid, line->start_index),
                                  at + CharOf(laid, line->start_index + line->length), number, k});
                PangoRectangle logical;
                pango_layout_line_get_pixel_extents(line, nullptr, &logical);
                width_ = std::max(width_, logical.x + logical.width);
            }
        }
        if (newline == std::wstring::npos)
            break;
        at = newline + 1;
    }
}

// Breaks a paragraph that Fixed accepted, so charWidth is above 0 and every character takes
// exactly that much. No Pango layout is made here, only when a line is drawn or asked for a
// position.
void HtmlTextLayout::CountLines(std::size_t number, int charWidth)
{
    Paragraph& paragraph = paragraphs_[number];
    const std::size_t begin = paragraph.begin;
    const std::size_t end = paragraph.end;
    const auto width = [charWidth](std::size_t count) {
        // Capped at half of INT_MAX, so a huge unwrapped line neither overflows the int nor leaves
        // later additions without room.
        return static_cast<int>(std::min<std::size_t>(INT_MAX / 2, count * static_cast<std::size_t>(charWidth)));
    };
    // At least one character, or the loop below would not advance: a wrap width of 100 and
    // characters of 8 pixels give 12, a wrap width of 5 gives 1.
    const std::size_t perLine = static_cast<std::size_t>(std::max(1, wrapWidth_ / charWidth));
    // A paragraph that stays on one line is not marked as counted, and is later laid out whole
    // under its paragraph number.
    if (!page_->Wraps(begin) || end - begin <= perLine) {
        lines_.push_back({begin, end, number, 0});
        width_ = std::max(width_, width(end - begin));
        return;
    }
    // Breaks after the last blank that fits, else inside the word (long words break too); blanks
    // at a break stay on the line they end.
    paragraph.counted = true;
    const std::wstring& text = page_->text;
    width_ = std::max(width_, width(perLine));
    for (std::size_t start = begin, index = 0; start < end; ++index) {
        std::size_t next = end;
        // With 5 to a line, "aaa bbb ccc" starts at 5, steps back to 4 after the blank, and gives
        // [0,4), [4,8) and [8,11). "abcdefg" has no blank to step back to, so it is cut at 5.
        if (end - start > perLine) {
            next = start + perLine;
            while (next > start && text[next - 1] != L' ')
                --next;
            if (next == start)
                next = start + perLine;
            while (next < end && text[next] == L' ')
                ++next;
        }
        lines_.push_back({start, next, number, index});
        start = next;
    }
}

// Tells whether a paragraph can be broken by counting: all its runs must be monospace with the
// same whole-pixel width, and all its characters printable ASCII, since others may come from
// another font. Expects a paragraph that is not empty. charWidth is meaningful only when the
// answer is true.
bool HtmlTextLayout::Fixed(const Paragraph& paragraph, int& charWidth) const
{
    charWidth = 0;
    const htmlreader::Page& page = *page_;
    if (page.runs.empty())
        return false;
    for (std::size_t r = page.RunAt(paragraph.begin); r < page.runs.size() && page.runs[r].begin < paragraph.end; ++r) {
        const TextStyle& style = page.styles[static_cast<std::size_t>(page.runs[r].style)];
        // The index matches the lower two bits of variant in Measure: 1 for bold, 2 for italic.
        // Regular and bold may mix as long as their widths are equal.
        const int width = style.monospace ? monoWidth_[(style.bold ? 1 : 0) | (style.italic ? 2 : 0)] : 0;
        if (width == 0 || (charWidth != 0 && width != charWidth))
            return false;
        charWidth = width;
    }
    for (std::size_t i = paragraph.begin; i < paragraph.end; ++i)
        if (!PrintableAscii(page.text[i]))
            return false;
    return charWidth != 0;
}

// Finds or makes the layout that holds a display line. The result can be freed by a later call
// that needs room, or by Clear, so it must be used before another line is asked for.
HtmlTextLayout::Laid& HtmlTextLayout::LaidOut(const Line& shown)
{
    const Paragraph& paragraph = paragraphs_[shown.paragraph];
    // A counted line is its own stretch; otherwise the whole paragraph is.
    const std::size_t key = paragraph.counted ? (shown.begin | ~(~std::size_t(0) >> 1)) : shown.paragraph;
    const auto found = laid_.find(key);
    if (found != laid_.end()) {
        // Moves the entry to the front as just used; splice keeps the stored iterator valid.
        recent_.splice(recent_.begin(), recent_, found->second.use);
        return found->second;
    }
    // Makes sure that the context and both fonts exist before they are used below.
    Measure();
    const htmlreader::Page& page = *page_;
    const std::size_t first = paragraph.counted ? shown.begin : paragraph.begin;
    const std::size_t last = paragraph.counted ? shown.end : paragraph.end;
    const std::size_t count = last - first;
    const wchar_t* chars = page.text.data() + first;

    Laid laid;
    laid.begin = first;
    laid.characters = count;
    std::string utf8;
    utf8.reserve(count);
    // In plain ASCII a character's number is also its byte number, so bytes stays empty, which
    // ByteOf and CharOf take as that sign. A zero character goes the other way, through
    // AppendUtf8.
    const bool ascii =
        std::all_of(chars, chars + count, [](wchar_t c) { return c > 0 && static_cast<std::uint32_t>(c) < 0x80; });
    if (ascii) {
        for (std::size_t k = 0; k < count; ++k)
            utf8 += static_cast<char>(chars[k]);
    } else {
        // Holds the byte at which each character starts, plus the total at the end: an "a", an e
        // with an acute accent and a "b" give 0, 1, 3, 4.
        laid.bytes.reserve(count + 1);
        for (std::size_t k = 0; k < count; ++k) {
            laid.bytes.push_back(static_cast<int>(utf8.size()));
            // What is no character shows as U+FFFD, as Pango would show it, but without moving
            // the offsets of what follows.
            htmlreader::AppendUtf8(utf8, static_cast<std::uint32_t>(chars[k]));
        }
        laid.bytes.push_back(static_cast<int>(utf8.size()));
    }

    PangoLayout* layout = pango_layout_new(context_);
    // The proportional font is the base; monospace, bold and italic stretches change it through
    // attributes.
    pango_layout_set_font_description(layout, proportional_);
    // The page's direction, not that of the line's first letter; other line separators than
    // '\n' are characters of the line.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    // A counted line is already broken and must stay one Pango line, so it gets no width.
    if (!paragraph.counted && page.Wraps(paragraph.begin)) {
        pango_layout_set_width(layout, wrapWidth_ * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));

    PangoAttrList* attributes = pango_attr_list_new();
    const auto add = [&](PangoAttribute* attribute, int begin, int end) {
        attribute->start_index = static_cast<guint>(begin);
        attribute->end_index = static_cast<guint>(end);
        // The list takes over the attribute, so it is not freed here.
        pango_attr_list_insert(attributes, attribute);
    };
    const char* monoFamily = pango_font_description_get_family(monospace_);
    const int monoSize = pango_font_description_get_size(monospace_);
    const bool monoAbsolute = pango_font_description_get_size_is_absolute(monospace_) != FALSE;
    // Only what changes the font, one attribute for each stretch of the same font: every
    // boundary starts a new item.
    const auto addFont = [&](unsigned font, std::size_t from, std::size_t to) {
        const int begin = ByteOf(laid, from);
        const int end = ByteOf(laid, to);
        if (begin >= end)
            return;
        if ((font & 1) != 0) {
            if (monoFamily)
                add(pango_attr_family_new(monoFamily), begin, end);
            if (monoSize > 0)
                add(monoAbsolute ? pango_attr_size_new_absolute(monoSize) : pango_attr_size_new(monoSize), begin, end);
        }
        if ((font & 2) != 0)
            add(pango_attr_weight_new(PANGO_WEIGHT_BOLD), begin, end);
        if ((font & 4) != 0)
            add(pango_attr_style_new(PANGO_STYLE_ITALIC), begin, end);
    };
    // Starts as plain proportional text, for which addFont adds nothing. Runs that differ only in
    // colour or underline are joined: plain [0,5), bold [5,9) and red bold [9,12) give one bold
    // attribute over [5,12).
    unsigned font = 0;
    std::size_t fontBegin = 0;
    for (std::size_t r = page.runs.empty() ? 0 : page.RunAt(first); r < page.runs.size() && page.runs[r].begin < last;
         ++r) {
        const TextStyle& style = page.styles[static_cast<std::size_t>(page.runs[r].style)];
        const unsigned next = (style.monospace ? 1u : 0u) | (style.bold ? 2u : 0u) | (style.italic ? 4u : 0u);
        // The first run may begin before this stretch; positions here count from its start.
        const std::size_t from = std::max(page.runs[r].begin, first) - first;
        if (next != font) {
            addFont(font, fontBegin, from);
            font = next;
            fontBegin = from;
        }
    }
    addFont(font, fontBegin, count);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    laid.layout = layout;
    // Asking for the lines makes Pango do the layout, so text, width and attributes have to be set
    // by now. The lines stay the layout's own and are not released one by one.
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
        laid.lines.push_back(static_cast<PangoLayoutLine*>(line->data));
    // laidOut_ is a running total that eviction and Clear leave alone; laidCharacters_ counts only
    // what is kept now.
    laidOut_ += count;
    laidCharacters_ += count;
    recent_.push_front(key);
    laid.use = recent_.begin();
    Laid& kept = laid_.emplace(key, std::move(laid)).first->second;
    // The least recently used go, never the one just made.
    while (laidCharacters_ > KeptCharacters && recent_.size() > 1) {
        const auto oldest = laid_.find(recent_.back());
        recent_.pop_back();
        laidCharacters_ -= oldest->second.characters;
        g_object_unref(oldest->second.layout);
        laid_.erase(oldest);
    }
    return kept;
}

// Byte position of a character counted from the start of the stretch. With a byte table, a number
// past the end gives the total length.
int HtmlTextLayout::ByteOf(const Laid& laid, std::size_t character)
{
    return laid.bytes.empty() ? static_cast<int>(character) : laid.bytes[std::min(character, laid.bytes.size() - 1)];
}

// The reverse of ByteOf: the last character that starts at or before byte. With starts 0, 1, 3, 4,
// byte 2 lies inside character 1 and gives 1.
std::size_t HtmlTextLayout::CharOf(const Laid& laid, int byte)
{
    if (laid.bytes.empty())
        return static_cast<std::size_t>(std::max(0, byte));
    const auto after = std::upper_bound(laid.bytes.begin(), laid.bytes.end(), byte);
    return after == laid.bytes.begin() ? 0 : static_cast<std::size_t>(after - laid.bytes.begin() - 1);
}

std::size_t HtmlTextLayout::LineOf(std::size_t offset) const
{
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                        [](std::size_t o, const Line& line) { return o < line.begin; });
    return after == lines_.begin() ? 0 : static_cast<std::size_t>(after - lines_.begin() - 1);
}

// Answers null for a line number out of range and for an empty paragraph, so callers have to
// handle null. On success laid is set too; it is needed to turn offsets into bytes and back.
PangoLayoutLine* HtmlTextLayout::LineLayout(std::size_t line, Laid*& laid)
{
    laid = nullptr;
    if (line >= lines_.size())
        return nullptr;
    const Line& shown = lines_[line];
    const Paragraph& paragraph = paragraphs_[shown.paragraph];
    if (paragraph.begin == paragraph.end)
        return nullptr;
    laid = &LaidOut(shown);
    // A counted line has a layout to itself, so its Pango line is the first one whatever its index
    // in the paragraph.
    const std::size_t index = paragraph.counted ? 0 : shown.index;
    return index < laid->lines.size() ? laid->lines[index] : nullptr;
}

// Left edge of a character in pixels from the start of its line. An offset outside the line is
// moved to its nearer end, and an empty line gives 0.
int HtmlTextLayout::XOf(std::size_t line, std::size_t offset)
{
    Laid* laid = nullptr;
    PangoLayoutLine* layoutLine = LineLayout(line, laid);
    if (!layoutLine)
        return 0;
    const Line& shown = lines_[line];
    offset = std::clamp(offset, shown.begin, shown.end);
    int x = 0;
    pango_layout_line_index_to_x(layoutLine, ByteOf(*laid, offset - laid->begin), FALSE, &x);
    return PANGO_PIXELS(x);
}

// The place between characters nearest to x, as a caret or selection end needs it. In an ASCII
// line that begins at 20 with characters of 8 pixels, x = 13 is in the right half of the second
// character: index 1 and trailing 1 give 22.
std::size_t HtmlTextLayout::OffsetAt(std::size_t line, int x)
{
    Laid* laid = nullptr;
    PangoLayoutLine* layoutLine = LineLayout(line, laid);
    if (!layoutLine)
        return line < lines_.size() ? lines_[line].begin : 0;
    const Line& shown = lines_[line];
    int index = 0;
    int trailing = 0;
    pango_layout_line_x_to_index(layoutLine, x * PANGO_SCALE, &index, &trailing);
    const std::size_t offset = laid->begin + CharOf(*laid, index) + static_cast<std::size_t>(std::max(0, trailing));
    // In a wrapped paragraph the clamp keeps the answer on the line asked for.
    return std::clamp(offset, shown.begin, shown.end);
}

// The character that lies under x, in whichever half it is hit: for the line in OffsetAt's
// example, x = 13 gives 21. Unlike OffsetAt it does not settle for the nearest one, but answers
// npos left or right of the text and on an empty line.
std::size_t HtmlTextLayout::CharAt(std::size_t line, int x)
{
    Laid* laid = nullptr;
    PangoLayoutLine* layoutLine = LineLayout(line, laid);
    if (!layoutLine || x < 0)
        return std::string::npos;
    const Line& shown = lines_[line];
    int index = 0;
    int trailing = 0;
    if (!pango_layout_line_x_to_index(layoutLine, x * PANGO_SCALE, &index, &trailing))
        return std::string::npos;
    const std::size_t offset = laid->begin + CharOf(*laid, index);
    return offset >= shown.begin && offset < shown.end ? offset : std::string::npos;
}

// Draws one line with its top left corner at x, y. Run backgrounds come first, the selection over
// them, and the glyphs last, so neither fill covers text. Clip limits are in the same coordinates
// as x and only save work; nothing is clipped here.
void HtmlTextLayout::DrawLine(cairo_t* cr, std::size_t line, double x, double y, double clipLeft, double clipRight,
                              const Paint& paint)
{
    if (line >= lines_.size())
        return;
    const Line& shown = lines_[line];
    const htmlreader::Page& page = *page_;
    Laid* laid = nullptr;
    PangoLayoutLine* layoutLine = LineLayout(line, laid);
    // Stays 0 for an empty line, whose selected line end is then marked right at x.
    int lineWidth = 0;
    if (layoutLine) {
        PangoRectangle logical;
        pango_layout_line_get_extents(layoutLine, nullptr, &logical);
        lineWidth = logical.x + logical.width;
        const std::size_t base = laid->begin;
        const int lineBegin = layoutLine->start_index;
        const int lineEnd = layoutLine->start_index + layoutLine->length;
        const auto byteOf = [&](std::size_t offset) {
            // The layout may hold the whole paragraph, so the bytes are limited to this line; a
            // run or selection that goes on over several lines is filled here only for its part.
            return std::clamp(ByteOf(*laid, std::clamp(offset, shown.begin, shown.end) - base), lineBegin, lineEnd);
        };
        // A logical stretch of the line filled the line's height, in as many pieces as it shows.
        const auto fill = [&](std::size_t from, std::size_t to, std::uint32_t colour) {
            const int begin = byteOf(from);
            const int end = byteOf(to);
            if (begin >= end)
                return;
            int* ranges = nullptr;
            int count = 0;
            // Text of mixed direction can show one logical stretch in several pieces; ranges holds
            // a left and right end for each, and is ours to free.
            pango_layout_line_get_x_ranges(layoutLine, begin, end, &ranges, &count);
            SetColour(cr, colour);
            for (int i = 0; i < count; ++i) {
                const int left = PANGO_PIXELS(ranges[2 * i]);
                const int right = PANGO_PIXELS(ranges[2 * i + 1]);
                cairo_rectangle(cr, x + left, y, right - left, lineHeight_);
            }
            cairo_fill(cr);
            g_free(ranges);
        };
        if (!page.runs.empty()) {
            for (std::size_t r = page.RunAt(shown.begin); r < page.runs.size() && page.runs[r].begin < shown.end; ++r) {
                const std::uint32_t background = page.styles[static_cast<std::size_t>(page.runs[r].style)].background;
                if (background != NoColour)
                    fill(page.runs[r].begin, r + 1 < page.runs.size() ? page.runs[r + 1].begin : page.text.size(),
                         background);
            }
        }
        // An empty selection inside the line passes this test too, but fill then draws nothing.
        const bool selection = paint.selectionBegin < shown.end && paint.selectionEnd > shown.begin;
        if (selection)
            fill(paint.selectionBegin, paint.selectionEnd, paint.highlight);

        // The text sits in the middle of the line's height, as one font's text would.
        const int top = PANGO_PIXELS_FLOOR(logical.y);
        const int bottom = PANGO_PIXELS_CEIL(logical.y + logical.height);
        // logical.y is negative, the distance from baseline up to the top. With a line height of
        // 20, a top of -13 and a bottom of 3, the text is 16 high, gets 2 pixels above it, and its
        // baseline is at y + 15.
        const double baseline = y + (lineHeight_ - (bottom - top)) / 2 - Pixels(logical.y);
        // Glyphs a little outside may still reach in (italics, marks).
        const int left = static_cast<int>((clipLeft - x - lineHeight_) * PANGO_SCALE);
        const int right = static_cast<int>((clipRight - x + lineHeight_) * PANGO_SCALE);
        // The page's style of each glyph's character gives its colour and underline.
        std::size_t runBegin = std::string::npos;
        std::size_t runEnd = 0;
        int runStyle = 0;
        // Remembers the run of the last glyph, so RunAt is asked only when an offset leaves it. A
        // page without runs uses style 0, which must then exist in styles.
        const auto styleAt = [&](std::size_t offset) {
            if (page.runs.empty())
                return 0;
            if (runBegin == std::string::npos || offset < runBegin || offset >= runEnd) {
                const std::size_t r = page.RunAt(offset);
                runBegin = page.runs[r].begin;
                runEnd = r + 1 < page.runs.size() ? page.runs[r + 1].begin : page.text.size();
                runStyle = page.runs[r].style;
            }
            return runStyle;
        };
        int pen = 0;
        // Pango lists the runs of a line from left to right as shown, so adding up glyph widths
        // gives each glyph's place, even where the text runs right to left.
        for (GSList* node = layoutLine->runs; node; node = node->next) {
            auto* run = static_cast<PangoGlyphItem*>(node->data);
            PangoGlyphString* glyphs = run->glyphs;
            const PangoItem* item = run->item;
            // Consecutive glyphs in view with the same style and selected state are drawn
            // together; -1 stands for selected.
            int first = -1;
            int firstX = 0;
            int firstKey = 0;
            int firstStyle = 0;
            int at = pen;
            // Draws the glyphs from first up to end, without end. The underline's width is taken
            // from at, so flush has to be called before at moves past the glyph that ends the
            // stretch.
            const auto flush = [&](int end) {
                if (first < 0)
                    return;
                const TextStyle& style = page.styles[static_cast<std::size_t>(firstStyle)];
                const std::uint32_t colour = firstKey < 0               ? paint.highlightText
                                             : style.colour != NoColour ? style.colour
                                                                        : paint.text;
                // Borrows the arrays of the full glyph string, and is valid only for the call
                // below.
                PangoGlyphString part;
                part.num_glyphs = end - first;
                part.glyphs = glyphs->glyphs + first;
                part.log_clusters = glyphs->log_clusters + first;
                part.space = part.num_glyphs;
                SetColour(cr, colour);
                cairo_move_to(cr, x + Pixels(firstX), baseline);
                pango_cairo_show_glyph_string(cr, item->analysis.font, &part);
                if (style.underline) {
                    PangoFontMetrics* metrics = pango_font_get_metrics(item->analysis.font, item->analysis.language);
                    const int position = pango_font_metrics_get_underline_position(metrics);
                    const int thickness = pango_font_metrics_get_underline_thickness(metrics);
                    pango_font_metrics_unref(metrics);
                    // Pango counts the underline position upwards from the baseline: -1536 units
                    // put its top 1.5 pixels below.
                    cairo_rectangle(cr, x + Pixels(firstX), baseline - Pixels(position), Pixels(at - firstX),
                                    Pixels(thickness));
                    cairo_fill(cr);
                }
                first = -1;
            };
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                const int width = glyphs->glyphs[g].geometry.width;
                const bool visible = at + width >= left && at <= right;
                int key = 0;
                int style = 0;
                if (visible) {
                    // The cluster is a byte position within the item, and the item's offset one
                    // within the layout's text; together they lead to the character in the page.
                    const std::size_t offset = base + CharOf(*laid, item->offset + glyphs->log_clusters[g]);
                    style = styleAt(offset);
                    key = offset >= paint.selectionBegin && offset < paint.selectionEnd ? -1 : style;
                }
                if (first >= 0 && (!visible || key != firstKey))
                    flush(g);
                if (visible && first < 0) {
                    first = g;
                    firstX = at;
                    firstKey = key;
                    firstStyle = style;
                }
                at += width;
            }
            // Each Pango run has its own font, so a stretch cannot go on into the next one.
            flush(glyphs->num_glyphs);
            pen = at;
            if (pen > right)
                break;
        }
    }
    // A selected line end shows as a narrow mark, as a browser shows a selected line break.
    if (shown.end < page.text.size() && page.text[shown.end] == L'\n' && shown.end >= paint.selectionBegin &&
        shown.end < paint.selectionEnd) {
        // Only a real newline gets the mark; at a wrap the character at shown.end is the next
        // line's first.
        SetColour(cr, paint.highlight);
        cairo_rectangle(cr, x + PANGO_PIXELS(lineWidth), y, 4, lineHeight_);
        cairo_fill(cr);
    }
}
