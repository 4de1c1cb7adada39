#include "controls/ControlImages.h"

#include "platform/Icon.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <memory>

namespace {

// A 16 x 16 transparent bitmap drawn by a function on a graphics context.
template <typename F>
wxBitmap Draw16(F&& draw)
{
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.SetAlpha(x, y, 0);
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        draw(*gc);
    }
    gc.reset();
    return wxBitmap(image);
}

} // namespace

wxBitmap FilterStateImage(int index)
{
    const bool filled = index != 0;
    return Draw16([filled](wxGraphicsContext& gc) {
        wxGraphicsPath funnel = gc.CreatePath();
        funnel.MoveToPoint(1.5, 2.5);
        funnel.AddLineToPoint(14.5, 2.5);
        funnel.AddLineToPoint(9.5, 8.5);
        funnel.AddLineToPoint(9.5, 14.5);
        funnel.AddLineToPoint(6.5, 12.5);
        funnel.AddLineToPoint(6.5, 8.5);
        funnel.CloseSubpath();
        gc.SetPen(wxPen(wxColour(64, 64, 64), 1));
        gc.SetBrush(filled ? wxBrush(wxColour(40, 110, 220)) : wxBrush(wxColour(255, 255, 255)));
        gc.DrawPath(funnel);
    });
}

wxBitmap AboutImage()
{
    return Draw16([](wxGraphicsContext& gc) {
        gc.SetPen(wxPen(wxColour(20, 70, 160), 1));
        gc.SetBrush(wxBrush(wxColour(60, 120, 220)));
        gc.DrawEllipse(0.5, 0.5, 15, 15);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawEllipse(6.5, 3, 3, 3);
        gc.DrawRectangle(6.5, 7, 3, 6);
    });
}

wxIcon AboutIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(AboutImage());
    return icon;
}

wxBitmap IconToBitmap(const Icon* icon, int size)
{
    wxImage image(size, size);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * size + x;
            std::uint32_t pixel = 0;
            // Larger or smaller icons are sampled to the size.
            if (icon && icon->width > 0 && icon->height > 0 &&
                icon->pixels.size() >= static_cast<std::size_t>(icon->width) * icon->height)
                pixel = icon->At(x * icon->width / size, y * icon->height / size);
            rgb[3 * at] = static_cast<unsigned char>(pixel >> 16);
            rgb[3 * at + 1] = static_cast<unsigned char>(pixel >> 8);
            rgb[3 * at + 2] = static_cast<unsigned char>(pixel);
            alpha[at] = static_cast<unsigned char>(pixel >> 24);
        }
    }
    return wxBitmap(image);
}
