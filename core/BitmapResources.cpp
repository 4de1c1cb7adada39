/*
 * Draws the program's image strips pixel by pixel into a Bitmap, picked by resource number.
 * LoadBitmapResource hands the caller's Bitmap to one drawing function, which first calls Init to
 * give it a size and a mask-coloured background, then paints through a Canvas, image i starting at
 * x = i * 16. Init must come before the painting, since Canvas::Set clips and indexes by the size
 * it stored. Nothing is kept between calls: the digit and glyph tables are constant, and each load
 * draws the strip anew.
 */
#include "core/BitmapResources.h"

#include <string>

namespace {

// Init fills the whole strip with this colour, so a pixel left undrawn stays transparent; a
// drawing colour equal to it would make a hole.
constexpr COLORREF kMask = RGB(0xFF, 0x00, 0xFF);

// Digits of a 3x5 pixel font, one row per string, '#' set.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

struct Canvas {
    Bitmap& b;
    void Set(int x, int y, COLORREF c)
    {
        // Drops points outside the strip, but not those outside one 16-pixel image: a shape too
        // wide for its image would paint into the next one.
        if (x >= 0 && y >= 0 && x < b.width && y < b.height)
            b.pixels[static_cast<std::size_t>(y) * b.width + x] = c;
    }
    void Fill(int x0, int y0, int w, int h, COLORREF c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Set(x, y, c);
    }
    void Frame(int x0, int y0, int w, int h, COLORREF c)
    {
        Fill(x0, y0, w, 1, c);
        Fill(x0, y0 + h - 1, w, 1, c);
        Fill(x0, y0, 1, h, c);
        Fill(x0 + w - 1, y0, 1, h, c);
    }
    // Centres the decimal digits of n on column cx, with y0 as their top row. n must not be
    // negative: a minus sign has no entry in kDigits.
    void Number(int cx, int y0, int n, COLORREF c)
    {
        const std::string text = std::to_string(n);
        // Three columns a digit and one blank between digits, none after the last: "33" is 7 wide
        // and with cx = 8 covers x 5 to 11, "7" is 3 wide and covers 7 to 9.
        const int width = static_cast<int>(text.size()) * 4 - 1;
        int x0 = cx - width / 2;
        for (char ch : text) {
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (kDigits[ch - '0'][row][col] == '#')
                        Set(x0 + col, y0 + row, c);
            x0 += 4;
        }
    }
};

void Init(Bitmap& b, int width, int height)
{
    b.width = width;
    b.height = height;
    // Replaces whatever the Bitmap held, so a used one can be loaded again.
    b.pixels.assign(static_cast<std::size_t>(width) * height, kMask);
}

// A small tab with the column's number; the second look is filled dark with light digits.
void DrawColumnImages(Bitmap& b)
{
    Init(b, 66 * 16, 16);
    Canvas c{b};
    for (int i = 0; i < 66; ++i) {
        // Image 32 is the light tab numbered 33, image 33 the dark tab numbered 1, as i % 33
        // starts over.
        const bool second = i >= 33;
        const int x = i * 16;
        const COLORREF face = second ? RGB(0x1F, 0x4E, 0x8C) : RGB(0xF4, 0xF6, 0xFA);
        const COLORREF ink = second ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x1F, 0x4E, 0x8C);
        c.Fill(x + 1, 3, 14, 11, face);
        c.Frame(x + 1, 3, 14, 11, RGB(0x5A, 0x6E, 0x8C));
        c.Number(x + 8, 6, i % 33 + 1, ink);
    }
}

// A sheet with lines of text.
void DrawLineTypeImages(Bitmap& b)
{
    Init(b, 16, 16);
    Canvas c{b};
    c.Fill(2, 1, 12, 14, RGB(0xFF, 0xFF, 0xFF));
    c.Frame(2, 1, 12, 14, RGB(0x70, 0x70, 0x70));
    // Lines at rows 4, 6, 8 and 10; the last is 5 pixels long instead of 8, like the end of a
    // paragraph.
    for (int y = 4; y <= 11; y += 2)
        c.Fill(4, y, y == 10 ? 5 : 8, 1, RGB(0x40, 0x40, 0x90));
}

// A tab with a small sign for each event log column; the second look is filled dark.
void DrawEventLogColumnImages(Bitmap& b)
{
    Init(b, 18 * 16, 16);
    Canvas c{b};
    for (int i = 0; i < 18; ++i) {
        const bool second = i >= 9;
        const int x = i * 16;
        const COLORREF face = second ? RGB(0x1F, 0x4E, 0x8C) : RGB(0xF4, 0xF6, 0xFA);
        const COLORREF ink = second ? RGB(0xFF, 0xFF, 0xFF) : RGB(0x1F, 0x4E, 0x8C);
        c.Fill(x + 1, 3, 14, 11, face);
        c.Frame(x + 1, 3, 14, 11, RGB(0x5A, 0x6E, 0x8C));
        // The sign is the column's number: images 0 to 8 show 1 to 9, and images 9 to 17 show them
        // again.
        c.Number(x + 8, 6, i % 9 + 1, ink);
    }
}

// A round badge per entry type in the type's colour, with a mark.
void DrawEventLogTypeImages(Bitmap& b)
{
    Init(b, 8 * 16, 16);
    Canvas c{b};
    const COLORREF colours[8] = {RGB(0x2E, 0x9E, 0x3E), RGB(0xD0, 0x21, 0x21), RGB(0xE8, 0xB0, 0x10),
                                 RGB(0x25, 0x6C, 0xD0), RGB(0x3C, 0x8C, 0x5A), RGB(0x9C, 0x2A, 0x2A),
                                 RGB(0x80, 0x80, 0x80), RGB(0xA0, 0xA0, 0xA0)};
    for (int i = 0; i < 8; ++i) {
        const int x0 = i * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Doubled coordinates put the centre between pixels 7 and 8 without fractions, so
                // the disc of radius 7 is symmetric: row 0 stays empty (15 * 15 > 14 * 14), row 1
                // fills x 5 to 10.
                const int dx = 2 * x - 15, dy = 2 * y - 15;
                if (dx * dx + dy * dy <= 14 * 14)
                    c.Set(x0 + x, y, colours[i]);
            }
        c.Number(x0 + 8, 5, i + 1, RGB(0xFF, 0xFF, 0xFF));
    }
}

// One pictogram per kind of W3C field, 8x8 pixels, '#' set.
const char* const kFieldGlyphs[17][8] = {
    {"########", "#......#", "#.####.#", "#......#", "#.###..#", "#......#", "#####..#", "....#..."}, // comment
    {"#.#..#.#", "########", "#......#", "#.#.#.##", "#......#", "#.#.#.##", "#......#", "########"}, // date
    {"..####..", ".#....#.", "#...#..#", "#...#..#", "#...##.#", "#......#", ".#....#.", "..####.."}, // time
    {"########", "#......#", "#.##...#", "########", "#......#", "#.##...#", "########", "..#..#.."}, // server
    {"....#...", "....##..", "#######.", "########", "#######.", "....##..", "....#...", "........"}, // method
    {"..####..", ".#.##.#.", "#..##..#", "########", "#..##..#", ".#.##.#.", "..####..", "........"}, // uri
    {"########", "#......#", "#......#", "#......#", "########", "...##...", ".######.", "........"}, // client
    {"..###...", ".#####..", ".#####..", "..###...", "........", ".#####..", "#######.", "#######."}, // user
    {"........", "......##", "......##", "...##.##", "...##.##", "##.##.##", "##.##.##", "########"}, // bytes
    {"########", "#.#.#..#", "########", "#......#", "#......#", "#......#", "#......#", "########"}, // agent
    {"..#..#..", "..#..#..", ".######.", ".######.", ".######.", "..####..", "...##...", "...##..."}, // port
    {"###.....", "#..#####", "#......#", "#......#", "#......#", "#......#", "#......#", "########"}, // stem
    {"..####..", ".#....#.", "#.#..#.#", "#......#", "#..#...#", "#....#.#", ".#....#.", "..####.."}, // cookie
    {"########", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#.##.#.", "########"}, // time taken
    {"........", ".......#", "......##", "#....##.", "##..##..", ".####...", "..##....", "........"}, // status
    {"...#....", "..##....", ".#######", "########", ".#######", "..##....", "...#....", "........"}, // referrer
    {"...##...", "..####..", ".######.", "########", "########", ".######.", "..####..", "...##..."}, // other
};

// A rounded tile in a colour of its own with the field's pictogram; the second look is dark
// with light ink.
void DrawW3CFieldImages(Bitmap& b)
{
    // Indexed by the same k as kFieldGlyphs, so both tables must keep the same order.
    const COLORREF tiles[17] = {
        RGB(0x8C, 0x8C, 0x8C), RGB(0x2E, 0x7D, 0x32), RGB(0x1E, 0x88, 0xE5), RGB(0x6D, 0x4C, 0x41),
        RGB(0xEF, 0x6C, 0x00), RGB(0x39, 0x49, 0xAB), RGB(0x00, 0x83, 0x8F), RGB(0x8E, 0x24, 0xAA),
        RGB(0x55, 0x8B, 0x2F), RGB(0x45, 0x5A, 0x64), RGB(0x79, 0x55, 0x48), RGB(0xF9, 0xA8, 0x25),
        RGB(0xA1, 0x88, 0x7F), RGB(0xD8, 0x1B, 0x60), RGB(0x43, 0xA0, 0x47), RGB(0x5E, 0x35, 0xB1),
        RGB(0x78, 0x90, 0x9C),
    };
    Init(b, 34 * 16, 16);
    Canvas c{b};
    for (int i = 0; i < 34; ++i) {
        const bool second = i >= 17;
        const int k = i % 17;
        const int x = i * 16;
        const COLORREF face = second ? RGB(0x1F, 0x2A, 0x38) : RGB(0xFF, 0xFF, 0xFF);
        // Two overlapping fills, 12 by 14 and 14 by 12, leave the four corner pixels to the mask,
        // which rounds the tile.
        c.Fill(x + 2, 1, 12, 14, face);
        c.Fill(x + 1, 2, 14, 12, face);
        c.Frame(x + 1, 2, 14, 12, tiles[k]);
        const COLORREF ink = second ? RGB(0xFF, 0xFF, 0xFF) : tiles[k];
        // The glyph lands on x + 4 to x + 11 and rows 4 to 11, inside the frame; its '.' pixels
        // keep the face colour.
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (kFieldGlyphs[k][row][col] == '#')
                    c.Set(x + 4 + col, 4 + row, ink);
    }
}

} // namespace

bool LoadBitmapResource(int id, Bitmap& bitmap)
{
    switch (id) {
    case IDB_COLUMN_IMAGES:
        DrawColumnImages(bitmap);
        return true;
    case IDB_LINE_TYPE_IMAGES:
        DrawLineTypeImages(bitmap);
        return true;
    case IDB_EVENTLOG_COLUMN_IMAGES:
        DrawEventLogColumnImages(bitmap);
        return true;
    case IDB_EVENTLOG_TYPE_IMAGES:
        DrawEventLogTypeImages(bitmap);
        return true;
    case IDB_W3C_FIELD_IMAGES:
        DrawW3CFieldImages(bitmap);
        return true;
    // An unknown number leaves the bitmap as it was, since only the drawing functions touch it.
    default:
        return false;
    }
}
