#include "core/ImageList.h"

#include <utility>

ImageList::ImageList(int bitmapResource, int size) : size_(size)
{
    if (LoadBitmapResource(bitmapResource, bitmap_) && bitmap_.height >= size && size > 0)
        count_ = bitmap_.width / size;
}

ImageList::ImageList(Bitmap bitmap, int size) : bitmap_(std::move(bitmap)), size_(size)
{
    if (bitmap_.height >= size && size > 0 &&
        bitmap_.pixels.size() >= static_cast<std::size_t>(bitmap_.width) * bitmap_.height)
        count_ = bitmap_.width / size;
}

Icon* ImageList::GetIcon(int i) const
{
    if (i < 0 || i >= count_)
        return nullptr;
    auto* icon = new Icon(size_, size_);
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            const COLORREF c = bitmap_.pixels[static_cast<std::size_t>(y) * bitmap_.width + i * size_ + x];
            icon->At(x, y) = c == kMaskColor ? 0u
                                             : 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                                                   (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    return icon;
}
