/*
 * Paints a bitmap in code, computes a WAVE sound sample by sample, and lists the runs of a
 * bitmap's pixels that differ from the mask colour. The bitmap starts out wholly in the mask
 * colour, and the panel, painted first, decides its shape: Fill and Line skip pixels still holding
 * that colour. Letters go from DrawLetter through Polyline to Line, which blends each pixel by how
 * far the stroke covers it. OpaqueRuns compares with the same constant, so it finds the shape the
 * panel left.
 */
#include "core/SplashResources.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr COLORREF kMask = RGB(0xFF, 0x00, 0xFF);
constexpr int kCornerRadius = 18;

struct Point {
    double x;
    double y;
};

// Alpha 0 keeps under and 1 gives over; values beyond are clamped, so each rounded channel stays
// within 0 to 255.
COLORREF Blend(COLORREF under, COLORREF over, double alpha)
{
    auto mix = [alpha](int a, int b) {
        return static_cast<BYTE>(std::lround(a + (b - a) * std::clamp(alpha, 0.0, 1.0)));
    };
    return RGB(mix(GetRValue(under), GetRValue(over)), mix(GetGValue(under), GetGValue(over)),
               mix(GetBValue(under), GetBValue(over)));
}

class Painter {
public:
    explicit Painter(Bitmap& b) : b_(b) {}

    COLORREF& At(int x, int y) { return b_.pixels[static_cast<std::size_t>(y) * b_.width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < b_.width && y < b_.height; }

    // Whether (x, y) lies on the rounded panel.
    bool OnPanel(int x, int y) const
    {
        const int r = kCornerRadius;
        // Moves the point to the nearest corner centre. Away from the corners at most one offset
        // is non-zero and it never exceeds r, so the test passes. With radius 18, pixel (5, 5)
        // gives 169 + 169 = 338 > 324 and is outside; (6, 6) gives 288 and is inside.
        const int cx = x < r ? r : x >= b_.width - r ? b_.width - r - 1 : x;
        const int cy = y < r ? r : y >= b_.height - r ? b_.height - r - 1 : y;
        const int dx = x - cx;
        const int dy = y - cy;
        return dx * dx + dy * dy <= r * r;
    }

    // Mixes colour into the panel's pixels of the rectangle (never into the transparent corners).
    void Fill(int x0, int y0, int w, int h, COLORREF c, double alpha = 1.0)
    {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, b_.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, b_.width); ++x)
                if (At(x, y) != kMask)
                    At(x, y) = Blend(At(x, y), c, alpha);
    }

    // A stroke of the given width with smoothed edges.
    void Line(Point a, Point b, double width, COLORREF c)
    {
        const double half = width / 2;
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1));
        const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1));
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1));
        const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1));
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (!Inside(x, y) || At(x, y) == kMask)
                    continue;
                const double px = x + 0.5 - a.x;
                const double py = y + 0.5 - a.y;
                // Position of the nearest point on the segment, 0 at a and 1 at b. Clamping rounds
                // the ends, which also closes the joints in Polyline. A segment of zero length
                // would divide by zero, so it takes 0 and becomes a dot.
                const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
                const double ex = px - t * dx;
                const double ey = py - t * dy;
                // Distance is taken from the pixel's centre. For width 9, coverage is full up to 4
                // pixels from the line and falls to nothing at 5.
                const double coverage = half + 0.5 - std::sqrt(ex * ex + ey * ey);
                if (coverage > 0)
                    At(x, y) = Blend(At(x, y), c, std::min(coverage, 1.0));
            }
        }
    }

    void Polyline(std::initializer_list<Point> points, Point origin, double w, double h, double width, COLORREF c)
    {
        const Point* previous = nullptr;
        for (const Point& p : points) {
            if (previous)
                Line({origin.x + previous->x * w, origin.y + previous->y * h}, {origin.x + p.x * w, origin.y + p.y * h},
                     width, c);
            previous = &p;
        }
    }

private:
    Bitmap& b_;
};

// Block capitals of the product's name, each a few strokes in a unit box.
void DrawLetter(Painter& p, char letter, Point origin, double w, double h, double width, COLORREF c)
{
    // Unit coordinates start at the top left, with y growing downwards. A letter without a case
    // draws nothing, yet the caller still advances past its place.
    switch (letter) {
    case 'V':
        p.Polyline({{0, 0}, {0.5, 1}, {1, 0}}, origin, w, h, width, c);
        break;
    case 'A':
        p.Polyline({{0, 1}, {0.5, 0}, {1, 1}}, origin, w, h, width, c);
        p.Polyline({{0.22, 0.62}, {0.78, 0.62}}, origin, w, h, width, c);
        break;
    case 'R':
        p.Polyline({{0, 1}, {0, 0}, {0.68, 0}, {0.92, 0.12}, {0.92, 0.38}, {0.68, 0.5}, {0, 0.5}}, origin, w, h, width,
                   c);
        p.Polyline({{0.5, 0.5}, {1, 1}}, origin, w, h, width, c);
        break;
    case 'N':
        p.Polyline({{0, 1}, {0, 0}, {1, 1}, {1, 0}}, origin, w, h, width, c);
        break;
    case 'E':
        p.Polyline({{1, 0}, {0, 0}, {0, 1}, {1, 1}}, origin, w, h, width, c);
        p.Polyline({{0, 0.5}, {0.8, 0.5}}, origin, w, h, width, c);
        break;
    case 'X':
        p.Polyline({{0, 0}, {1, 1}}, origin, w, h, width, c);
        p.Polyline({{1, 0}, {0, 1}}, origin, w, h, width, c);
        break;
    default:
        break;
    }
}

void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    // The lowest byte goes first; size must not exceed 4, since shifting a 32-bit value by 32 or
    // more is undefined.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendTag(std::vector<std::uint8_t>& bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

Bitmap MakeSplashBitmap()
{
    Bitmap b;
    b.width = kSplashWidth;
    b.height = kSplashHeight;
    b.pixels.assign(static_cast<std::size_t>(b.width) * b.height, kMask);
    Painter p(b);

    // The panel: a vertical gradient from deep blue to near black.
    for (int y = 0; y < b.height; ++y) {
        const COLORREF row = Blend(RGB(0x1C, 0x3D, 0x6E), RGB(0x0C, 0x14, 0x24), static_cast<double>(y) / b.height);
        for (int x = 0; x < b.width; ++x)
            if (p.OnPanel(x, y))
                p.At(x, y) = row;
    }

    // A stylised log list in the lower half: rows with a type marker and text bars.
    const COLORREF markers[] = {RGB(0x4C, 0xAF, 0x50), RGB(0x42, 0xA5, 0xF5), RGB(0xFF, 0xB3, 0x00),
                                RGB(0x42, 0xA5, 0xF5), RGB(0xE5, 0x39, 0x35), RGB(0x42, 0xA5, 0xF5)};
    const int listTop = 128;
    const int rowHeight = 18;
    for (int i = 0; i < 6; ++i) {
        const int y = listTop + i * rowHeight;
        // Painted before the marker and bars so that they stay on top of the band.
        if (i == 3)
            p.Fill(24, y - 3, b.width - 48, rowHeight, RGB(0x5E, 0x92, 0xD6), 0.35); // the selected row
        p.Fill(32, y + 2, 8, 8, markers[i]);
        p.Fill(50, y + 4, 64, 4, RGB(0x9F, 0xB8, 0xD8), 0.8);
        // Varies the bar lengths without a table: rows 0 to 5 give 110, 163, 216, 269, 152 and
        // 205. The longest ends at 128 + 269 = 397, inside the width of 420.
        const int textWidth = 110 + (i * 53) % 170;
        p.Fill(128, y + 4, textWidth, 4, RGB(0xD8, 0xE2, 0xF0), 0.7);
    }
    // A thin accent line under the name.
    p.Fill(40, 104, b.width - 80, 2, RGB(0x5E, 0x92, 0xD6));

    // The product's name.
    const std::string name = "VARNEX";
    const double letterWidth = 42;
    const double letterHeight = 52;
    const double gap = 16;
    // Six letters give 6 * 42 + 5 * 16 = 332, so x starts at (420 - 332) / 2 = 44. The name must
    // not be empty, since size() - 1 is unsigned.
    const double total = name.size() * letterWidth + (name.size() - 1) * gap;
    double x = (b.width - total) / 2;
    for (char letter : name) {
        // The shadow lies 2 right and 4 down and must be drawn first, or it would cover the
        // letter.
        DrawLetter(p, letter, {x + 2, 38}, letterWidth, letterHeight, 9, RGB(0x05, 0x0A, 0x14)); // shadow
        DrawLetter(p, letter, {x, 34}, letterWidth, letterHeight, 9, RGB(0xF4, 0xF7, 0xFB));
        x += letterWidth + gap;
    }
    return b;
}

std::vector<std::uint8_t> MakeSplashSound()
{
    constexpr std::uint32_t rate = 22050;
    constexpr double seconds = 0.7;
    // Cut to a whole number once; the header sizes and the sample loop both use this count, so
    // they agree.
    const std::uint32_t samples = static_cast<std::uint32_t>(rate * seconds);
    // Two notes (E5, then A5 a little later), each struck and fading.
    struct Note {
        double frequency;
        double start;
    };
    const Note notes[] = {{659.25, 0.0}, {880.0, 0.14}};
    constexpr double pi = 3.14159265358979323846;

    std::vector<std::uint8_t> bytes;
    const std::uint32_t dataBytes = samples * 2;
    AppendTag(bytes, "RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's head, then the samples.
    AppendLittleEndian(bytes, 36 + dataBytes, 4);
    AppendTag(bytes, "WAVE");
    AppendTag(bytes, "fmt ");
    AppendLittleEndian(bytes, 16, 4);
    AppendLittleEndian(bytes, 1, 2); // PCM
    AppendLittleEndian(bytes, 1, 2); // mono
    AppendLittleEndian(bytes, rate, 4);
    AppendLittleEndian(bytes, rate * 2, 4);
    AppendLittleEndian(bytes, 2, 2);
    AppendLittleEndian(bytes, 16, 2);
    AppendTag(bytes, "data");
    AppendLittleEndian(bytes, dataBytes, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        for (const Note& note : notes) {
            // Each note has its own clock, so its sine starts at zero phase; the second stays
            // silent until 0.14 s.
            const double local = t - note.start;
            if (local < 0)
                continue;
            const double attack = std::min(local / 0.004, 1.0);
            const double envelope = attack * std::exp(-local * 6.0);
            value += envelope *
                     (std::sin(2 * pi * note.frequency * local) + 0.3 * std::sin(2 * pi * 2 * note.frequency * local));
        }
        // The end fades to silence, so the sound stops without a click.
        const double tail = std::min(static_cast<double>(samples - 1 - i) / rate / 0.05, 1.0);
        // Two notes, each with a 0.3 overtone, reach at most 2.6, and 2.6 * 0.35 = 0.91, so the
        // clamp acts only if the mix is made louder.
        const double sample = std::clamp(value * tail * 0.35, -1.0, 1.0) * 32767;
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample))), 2);
    }
    return bytes;
}

std::vector<OpaqueRun> OpaqueRuns(const Bitmap& bitmap)
{
    std::vector<OpaqueRun> runs;
    for (int y = 0; y < bitmap.height; ++y) {
        const COLORREF* row = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
        int x = 0;
        while (x < bitmap.width) {
            while (x < bitmap.width && row[x] == kMask)
                ++x;
            // A row that ends in the mask colour stops here; otherwise an empty run would be
            // recorded.
            if (x == bitmap.width)
                break;
            const int left = x;
            while (x < bitmap.width && row[x] != kMask)
                ++x;
            // x is one past the run's last pixel. The splash's top row gives {0, 18, 402}: outside
            // those columns the corners hold the mask colour.
            runs.push_back({y, left, x});
        }
    }
    return runs;
}
