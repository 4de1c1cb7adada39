#include "app/CommandImages.h"

#include "app/FrameIds.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <memory>

namespace {

enum class Shape { Tile, Folder, Page, Copy, Refresh, Clock, Sync, Funnel, Palette, Range, Flag, Arrow, Type, Info };

struct Look {
    int command;
    Shape shape;
    unsigned colour; // 0xRRGGBB
    // Arrow: 0 left, 1 right, 2 up, 3 down; Range: 0 begin, 1 end, 2 clear; Type: first..last.
    int variant;
};

constexpr Look Looks[] = {
    {ID_FILE_OPEN, Shape::Folder, 0xE8B830, 0},
    {ID_FILE_OPEN_SOURCE, Shape::Page, 0x3070C0, 0},
    {ID_EDIT_COPY, Shape::Copy, 0x606060, 0},
    {ID_VIEW_REFRESH, Shape::Refresh, 0x20A040, 0},
    {ID_VIEW_AUTO_REFRESH, Shape::Clock, 0x20A040, 0},
    {ID_VIEW_SYNCHRONIZE, Shape::Sync, 0x8040C0, 0},
    {ID_FILTER_SETTINGS, Shape::Funnel, 0x808080, 0},
    {ID_FILTER_TOGGLE, Shape::Funnel, 0x2870DC, 0},
    {ID_FILTER_NONE, Shape::Funnel, 0xFFFFFF, 0},
    {ID_COLOR_TOGGLE, Shape::Palette, 0xD04040, 0},
    {ID_COLOR_REGEX, Shape::Palette, 0x4040D0, 1},
    {ID_RANGE_SETTINGS, Shape::Range, 0x3070C0, 3},
    {ID_RANGE_SET_BEGIN, Shape::Range, 0x20A040, 0},
    {ID_RANGE_SET_END, Shape::Range, 0xD04040, 1},
    {ID_RANGE_CLEAR_ALL, Shape::Range, 0x808080, 2},
    {ID_TYPE_FIRST, Shape::Type, 0x3070C0, 0},
    {ID_TYPE_PREVIOUS, Shape::Arrow, 0x3070C0, 2},
    {ID_TYPE_DROPDOWN, Shape::Type, 0x808080, 4},
    {ID_TYPE_NEXT, Shape::Arrow, 0x3070C0, 3},
    {ID_TYPE_LAST, Shape::Type, 0x3070C0, 1},
    {ID_GOTO_BACKWARD, Shape::Arrow, 0x20A040, 0},
    {ID_GOTO_FORWARD, Shape::Arrow, 0x20A040, 1},
    {ID_BOOKMARK_SETTINGS, Shape::Flag, 0x3070C0, 0},
    {ID_BOOKMARK_TOGGLE, Shape::Flag, 0xD04040, 0},
    {ID_BOOKMARK_PREVIOUS, Shape::Flag, 0xE8B830, 2},
    {ID_BOOKMARK_NEXT, Shape::Flag, 0xE8B830, 3},
    {ID_BOOKMARK_CLEAR_ALL, Shape::Flag, 0x808080, 0},
    {ID_CONTEXT_PREV_SIBLING, Shape::Arrow, 0x8040C0, 2},
    {ID_CONTEXT_NEXT_SIBLING, Shape::Arrow, 0x8040C0, 3},
    {ID_CONTEXT_PARENT, Shape::Arrow, 0xC06020, 0},
    {ID_CONTEXT_CHILD, Shape::Arrow, 0xC06020, 1},
    {ID_CONTEXT_PREV_PARENT, Shape::Arrow, 0x208080, 2},
    {ID_CONTEXT_NEXT_PARENT, Shape::Arrow, 0x208080, 3},
    {ID_APP_ABOUT, Shape::Info, 0x3C78DC, 0},
    {ID_FILE_PROPERTIES, Shape::Page, 0x808080, 1},
};

wxColour Rgb(unsigned rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

template <typename F>
wxBitmap Draw(int size, F&& draw)
{
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.SetAlpha(x, y, 0);
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        if (size != 16)
            gc->Scale(size / 16.0, size / 16.0);
        draw(*gc);
    }
    gc.reset();
    return wxBitmap(image);
}

void Polygon(wxGraphicsContext& gc, std::initializer_list<wxPoint2DDouble> points)
{
    wxGraphicsPath path = gc.CreatePath();
    bool first = true;
    for (const wxPoint2DDouble& p : points) {
        if (first)
            path.MoveToPoint(p);
        else
            path.AddLineToPoint(p);
        first = false;
    }
    path.CloseSubpath();
    gc.DrawPath(path);
}

void DrawArrow(wxGraphicsContext& gc, int direction)
{
    switch (direction) {
    case 0:
        Polygon(gc, {{1.5, 8}, {8, 2}, {8, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {8, 10.5}, {8, 14}});
        break;
    case 1:
        Polygon(gc, {{14.5, 8}, {8, 2}, {8, 5.5}, {1.5, 5.5}, {1.5, 10.5}, {8, 10.5}, {8, 14}});
        break;
    case 2:
        Polygon(gc, {{8, 1.5}, {14, 8}, {10.5, 8}, {10.5, 14.5}, {5.5, 14.5}, {5.5, 8}, {2, 8}});
        break;
    default:
        Polygon(gc, {{8, 14.5}, {14, 8}, {10.5, 8}, {10.5, 1.5}, {5.5, 1.5}, {5.5, 8}, {2, 8}});
        break;
    }
}

void DrawLook(wxGraphicsContext& gc, const Look& look)
{
    const wxColour fill = Rgb(look.colour);
    const wxColour outline(60, 60, 60);
    gc.SetPen(wxPen(outline, 1));
    gc.SetBrush(wxBrush(fill));
    switch (look.shape) {
    case Shape::Folder:
        Polygon(gc, {{0.5, 3.5}, {5.5, 3.5}, {7, 5}, {14.5, 5}, {14.5, 13.5}, {0.5, 13.5}});
        break;
    case Shape::Page:
        gc.SetBrush(*wxWHITE_BRUSH);
        Polygon(gc, {{2.5, 0.5}, {10, 0.5}, {13.5, 4}, {13.5, 15.5}, {2.5, 15.5}});
        gc.SetPen(wxPen(fill, 1));
        for (double y = 5.5; y < 14; y += 2.5)
            gc.StrokeLine(4.5, y, look.variant ? 9.5 : 11.5, y);
        break;
    case Shape::Copy:
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(0.5, 0.5, 9, 11);
        gc.DrawRectangle(5.5, 4.5, 9, 11);
        break;
    case Shape::Refresh:
    case Shape::Sync: {
        gc.SetPen(wxPen(fill, 2));
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxGraphicsPath arc = gc.CreatePath();
        arc.AddArc(8, 8, 5.5, 0.3, 5.3, true);
        gc.StrokePath(arc);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(fill));
        Polygon(gc, {{15, 1}, {15, 7}, {9, 7}});
        if (look.shape == Shape::Sync)
            Polygon(gc, {{1, 15}, {1, 9}, {7, 9}});
        break;
    }
    case Shape::Clock:
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawEllipse(1, 1, 14, 14);
        gc.SetPen(wxPen(fill, 2));
        gc.StrokeLine(8, 8, 8, 3.5);
        gc.StrokeLine(8, 8, 11.5, 9.5);
        break;
    case Shape::Funnel:
        Polygon(gc, {{1.5, 2.5}, {14.5, 2.5}, {9.5, 8.5}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8.5}});
        break;
    case Shape::Palette:
        gc.SetBrush(wxBrush(wxColour(240, 220, 180)));
        gc.DrawEllipse(0.5, 1.5, 15, 13);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(fill));
        gc.DrawEllipse(3, 4, 3.5, 3.5);
        gc.SetBrush(wxBrush(Rgb(look.variant ? 0xD04040 : 0x4040D0)));
        gc.DrawEllipse(8, 3.5, 3.5, 3.5);
        gc.SetBrush(wxBrush(Rgb(0x20A040)));
        gc.DrawEllipse(9.5, 8.5, 3.5, 3.5);
        break;
    case Shape::Range:
        gc.SetPen(wxPen(outline, 1));
        gc.StrokeLine(1, 8, 15, 8);
        gc.SetPen(*wxTRANSPARENT_PEN);
        if (look.variant == 0 || look.variant == 3)
            gc.DrawRectangle(2, 3, 3, 10);
        if (look.variant == 1 || look.variant == 3)
            gc.DrawRectangle(11, 3, 3, 10);
        if (look.variant == 2) {
            gc.SetPen(wxPen(Rgb(0xD04040), 2));
            gc.StrokeLine(3, 3, 13, 13);
            gc.StrokeLine(13, 3, 3, 13);
        }
        break;
    case Shape::Flag:
        gc.StrokeLine(3, 1, 3, 15);
        Polygon(gc, {{3.5, 1.5}, {13.5, 4.5}, {3.5, 8.5}});
        if (look.variant >= 2) {
            gc.SetBrush(wxBrush(Rgb(0x3070C0)));
            gc.SetPen(*wxTRANSPARENT_PEN);
            if (look.variant == 2)
                Polygon(gc, {{11, 9}, {15, 15}, {7, 15}});
            else
                Polygon(gc, {{11, 15}, {15, 9}, {7, 9}});
        }
        break;
    case Shape::Arrow:
        DrawArrow(gc, look.variant);
        break;
    case Shape::Type:
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(2.5, 2.5, 11, 11);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(wxBrush(fill));
        if (look.variant == 0)
            gc.DrawRectangle(4, 4, 8, 3);
        else if (look.variant == 1)
            gc.DrawRectangle(4, 9, 8, 3);
        else
            gc.DrawEllipse(5, 5, 6, 6);
        break;
    case Shape::Info:
        gc.DrawEllipse(0.5, 0.5, 15, 15);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawEllipse(6.5, 3, 3, 3);
        gc.DrawRectangle(6.5, 7, 3, 6);
        break;
    case Shape::Tile:
        gc.DrawRoundedRectangle(1.5, 1.5, 13, 13, 3);
        break;
    }
}

} // namespace

wxBitmap CommandImage(int command)
{
    for (const Look& look : Looks) {
        if (look.command == command)
            return Draw(16, [&](wxGraphicsContext& gc) { DrawLook(gc, look); });
    }
    // A tile whose colour follows the command, so neighbouring buttons differ.
    const unsigned hue = static_cast<unsigned>(command) * 2654435761u;
    const Look tile{command, Shape::Tile, 0x404040u | (hue & 0xBFBFBFu), 0};
    return Draw(16, [&](wxGraphicsContext& gc) { DrawLook(gc, tile); });
}

wxIcon CommandIcon(int command)
{
    wxIcon icon;
    icon.CopyFromBitmap(CommandImage(command));
    return icon;
}

wxIcon ProgramIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(Draw(32, [](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(wxColour(30, 60, 120), 1));
        gc.SetBrush(wxBrush(wxColour(250, 250, 250)));
        gc.DrawRoundedRectangle(1.5, 0.5, 13, 15, 2);
        const unsigned rows[] = {0x3070C0, 0xD04040, 0x3070C0, 0x20A040, 0x3070C0};
        gc.SetPen(*wxTRANSPARENT_PEN);
        for (int i = 0; i < 5; ++i) {
            gc.SetBrush(wxBrush(Rgb(rows[i])));
            gc.DrawRectangle(3.5, 2.5 + 2.5 * i, 9 - (i % 2) * 3, 1.5);
        }
    }));
    return icon;
}

wxBitmap NoSourceImage()
{
    return Draw(16, [](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(wxColour(120, 120, 120), 1));
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawRectangle(2.5, 1.5, 11, 13);
        gc.SetPen(wxPen(wxColour(170, 170, 170), 1));
        for (double y = 4.5; y < 13; y += 2.5)
            gc.StrokeLine(4.5, y, 11.5, y);
    });
}
