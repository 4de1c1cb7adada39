#pragma once
// A list of equally sized images cut from one bitmap, with a mask colour, from which a source
// hands out icons.

#include "core/BitmapResources.h"
#include "platform/Icon.h"

class ImageList {
public:
    static constexpr COLORREF kMaskColor = RGB(0xFF, 0x00, 0xFF);

    // Cuts the bitmap resource into images of size x size pixels; empty when there is none.
    ImageList(int bitmapResource, int size = 16);
    // Cuts a bitmap drawn by the caller (plug-ins draw their own strips).
    explicit ImageList(Bitmap bitmap, int size = 16);

    int GetImageCount() const { return count_; }
    // A new icon of image i (the caller destroys it), masked pixels transparent; null outside
    // the list. Drawn "normal" or "transparent" alike: the list has no background colour.
    Icon* GetIcon(int i) const;

private:
    Bitmap bitmap_;
    int size_;
    int count_ = 0;
};
