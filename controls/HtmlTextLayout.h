#pragma once
// The lines of a page read by core/htmlreader, laid out and drawn by Pango, the toolkit's own
// text engine. Each line of the text (up to a '\n') is one Pango layout whose fonts (family,
// size, bold, italic) are attributes, so Pango orders right-to-left text by the bidirectional
// algorithm (in a page that runs left to right, as a page without a direction does), picks
// fallback fonts and wraps a block that wraps. Colours, underlines and backgrounds change no
// layout: they are drawn from the page's styles over the layout's glyphs (Pango would split its
// runs by such attributes at a cost that grows with the square of their number, and a long
// source line has thousands). Offsets are logical (into the page's text); a logical range may
// show as several pieces.
//
// Layouts are made when a line is measured or drawn and kept, the most recently used first, up
// to a budget of characters; Layout() drops them all (a new page, width or font). A line of
// fixed-pitch ASCII is measured by counting and laid out only when it is drawn, and drawing
// takes only the glyphs inside the area asked for, so a very long line costs its layout once
// and then only what is in view. A wrapped line of fixed-pitch ASCII is broken by counting too
// (after the last blank that fits) and each of its lines laid out only when drawn.

#include "core/htmlreader/HtmlReader.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

class HtmlTextLayout {
public:
    // A line as shown: a stretch of one line of the text (several when it wraps).
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t paragraph = 0;
        std::size_t index = 0;
    };
    // How a line is drawn: colours as 0xRRGGBB and the selected stretch of the text.
    struct Paint {
        std::uint32_t text = 0;
        std::uint32_t highlight = 0;
        std::uint32_t highlightText = 0;
        std::size_t selectionBegin = 0;
        std::size_t selectionEnd = 0;
    };

    HtmlTextLayout();
    ~HtmlTextLayout();
    HtmlTextLayout(const HtmlTextLayout&) = delete;
    HtmlTextLayout& operator=(const HtmlTextLayout&) = delete;

    // The page's two fonts; the next Layout() uses them.
    void SetFonts(const PangoFontDescription* proportional, const PangoFontDescription* monospace);
    // Takes the font settings of a drawing surface (antialiasing, hinting); true when they
    // differ from those laid out with, which are then dropped: the caller lays out again.
    bool SetSurface(cairo_t* cr);
    // Lays the page out; wrapping blocks wrap within wrapWidth pixels. The page stays the
    // caller's and must not change until the next call.
    void Layout(const htmlreader::Page& page, int wrapWidth);

    const std::vector<Line>& Lines() const { return lines_; }
    int LineHeight() const { return lineHeight_; }
    // The widest line, in pixels.
    int Width() const { return width_; }
    // The line holding the offset (a boundary between two lines belongs to the second).
    std::size_t LineOf(std::size_t offset) const;
    // Pixels from a line's left edge to where the character at offset begins (its leading
    // edge; the line's end for its end).
    int XOf(std::size_t line, std::size_t offset);
    // The character boundary nearest to x on the line, and the character under x (npos when
    // none).
    std::size_t OffsetAt(std::size_t line, int x);
    std::size_t CharAt(std::size_t line, int x);
    // Draws the line with its left edge at x and its top at y (the cairo context's units),
    // only what lies between clipLeft and clipRight: backgrounds, the selection, the text.
    void DrawLine(cairo_t* cr, std::size_t line, double x, double y, double clipLeft, double clipRight,
                  const Paint& paint);

    // How many characters have been laid out since this object was made (a measure of work).
    std::size_t LaidOutCharacters() const { return laidOut_; }

    // Makes a colour 0xRRGGBB the cairo context's source.
    static void SetColour(cairo_t* cr, std::uint32_t rgb);

private:
    struct Paragraph {
        std::size_t begin = 0;
        std::size_t end = 0;
        // Wrapped by counting (fixed-pitch ASCII): each of its lines is laid out on its own.
        bool counted = false;
    };
    // A laid out stretch of the text: a paragraph, or one line of a counted one.
    struct Laid {
        std::size_t begin = 0;
        PangoLayout* layout = nullptr;
        std::vector<PangoLayoutLine*> lines;
        // The UTF-8 offset of each character and of the end; empty when every character is one
        // byte.
        std::vector<int> bytes;
        std::size_t characters = 0;
        std::list<std::size_t>::iterator use;
    };

    void EnsureContext();
    void Measure();
    void Clear();
    bool Fixed(const Paragraph& paragraph, int& charWidth) const;
    Laid& LaidOut(const Line& line);
    void CountLines(std::size_t number, int charWidth);
    PangoLayoutLine* LineLayout(std::size_t line, Laid*& laid);
    static int ByteOf(const Laid& laid, std::size_t character);
    static std::size_t CharOf(const Laid& laid, int byte);

    PangoContext* context_ = nullptr;
    PangoFontDescription* proportional_ = nullptr;
    PangoFontDescription* monospace_ = nullptr;
    bool measured_ = false;
    int lineHeight_ = 16;
    // Width in pixels of a fixed-pitch character: regular, bold, italic, bold italic; 0 when the
    // monospaced font is not exactly fixed-pitch in whole pixels.
    int monoWidth_[4] = {0, 0, 0, 0};

    const htmlreader::Page* page_ = nullptr;
    int wrapWidth_ = 0;
    std::vector<Paragraph> paragraphs_;
    std::vector<Line> lines_;
    int width_ = 0;

    // By paragraph number, or for a line of a counted paragraph by its offset with the top bit set.
    std::unordered_map<std::size_t, Laid> laid_;
    // Their keys, the most recently used first.
    std::list<std::size_t> recent_;
    std::size_t laidCharacters_ = 0;
    std::size_t laidOut_ = 0;
};
