#include "formats/EventRecordView.h"

#include <algorithm>
#include <cstring>

EventRecordView::EventRecordView(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kEventRecordFixedSize)
        return;
    std::memcpy(&fixed_, bytes.data(), kEventRecordFixedSize);
    std::size_t size = bytes.size();
    if (fixed_.Length >= kEventRecordFixedSize)
        size = std::min<std::size_t>(size, fixed_.Length);
    bytes_ = bytes.first(size);
    valid_ = true;
}

std::u16string EventRecordView::TextAt(std::size_t offset, std::size_t& next) const
{
    std::u16string text;
    std::size_t pos = offset;
    while (pos < bytes_.size() && bytes_.size() - pos >= 2) {
        const char16_t c = static_cast<char16_t>(bytes_[pos] | (bytes_[pos + 1] << 8));
        pos += 2;
        if (c == 0) {
            next = pos;
            return text;
        }
        text += c;
    }
    next = bytes_.size();
    return text;
}

std::u16string EventRecordView::SourceName() const
{
    if (!valid_)
        return {};
    std::size_t next = 0;
    return TextAt(kEventRecordFixedSize, next);
}

std::u16string EventRecordView::ComputerName() const
{
    if (!valid_)
        return {};
    std::size_t next = 0;
    TextAt(kEventRecordFixedSize, next);
    return TextAt(next, next);
}

std::vector<std::u16string> EventRecordView::Strings(std::size_t max) const
{
    std::vector<std::u16string> strings;
    if (!valid_)
        return strings;
    const std::size_t count = std::min<std::size_t>(fixed_.NumStrings, max);
    std::size_t pos = fixed_.StringOffset;
    for (std::size_t i = 0; i < count && pos < bytes_.size(); ++i)
        strings.push_back(TextAt(pos, pos));
    return strings;
}

std::optional<std::span<const std::uint8_t>> EventRecordView::Part(DWORD offset, DWORD length) const
{
    if (length == 0)
        return std::span<const std::uint8_t>();
    if (!valid_ || offset > bytes_.size() || length > bytes_.size() - offset)
        return std::nullopt;
    return bytes_.subspan(offset, length);
}

std::optional<std::span<const std::uint8_t>> EventRecordView::UserSid() const
{
    return Part(fixed_.UserSidOffset, fixed_.UserSidLength);
}

std::optional<std::span<const std::uint8_t>> EventRecordView::Data() const
{
    return Part(fixed_.DataOffset, fixed_.DataLength);
}
