#include "formats/EventTimeZone.h"

#include "platform/Time.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLocalPrefix = "Local(UTC ";
constexpr const char* kUtcChoice = "Coordinated Universal Time(UTC)";
constexpr const char* kUserChoice = "User Offset from UTC";
// Hours whose minutes still fit an int.
constexpr long kMaxHours = INT_MAX / 60;

} // namespace

std::string EventTimeZone::InvertedHoursText(int offsetMinutes)
{
    const std::string hours = std::to_string(offsetMinutes / 60);
    return hours[0] == '-' ? "+" + hours.substr(1) : "-" + hours;
}

std::string EventTimeZone::LocalOffsetText()
{
    return InvertedHoursText(GetCurrentTimeZoneBias());
}

const char* EventTimeZone::GetOptionName(int i) const
{
    switch (i) {
    case 0:
        return kUserChoice;
    case 1:
        return "Time Zone Adjustment";
    default:
        return "Invalid Option";
    }
}

std::string EventTimeZone::GetOptionValue(int i) const
{
    switch (i) {
    case 0:
        return std::to_string(GetUserOffsetHours());
    case 1:
        return GetOptionChoice(1, GetMode());
    default:
        return "Invalid Option";
    }
}

int EventTimeZone::GetOptionChoiceCount(int i) const
{
    return i == 1 ? 3 : 0;
}

std::string EventTimeZone::GetOptionChoice(int i, int k) const
{
    if (i != 1)
        return {};
    switch (k) {
    case LocalTime:
        return kLocalPrefix + LocalOffsetText() + ")";
    case Utc:
        return kUtcChoice;
    case UserOffset:
        return kUserChoice;
    default:
        return {};
    }
}

void EventTimeZone::SetOptionValue(int i, const char* value)
{
    if (!value)
        return;
    if (i == 0) {
        const long hours = std::strtol(value, nullptr, 10);
        userOffsetHours_.store(static_cast<int>(std::clamp(hours, -kMaxHours, kMaxHours)));
    } else if (i == 1) {
        if (std::strncmp(value, "Local", 5) == 0) {
            mode_.store(LocalTime);
            offsetMinutes_.store(GetCurrentTimeZoneBias());
        } else if (std::strcmp(value, kUserChoice) == 0) {
            mode_.store(UserOffset);
            offsetMinutes_.store(GetUserOffsetHours() * 60);
        } else if (std::strcmp(value, kUtcChoice) == 0) {
            mode_.store(Utc);
            offsetMinutes_.store(0);
        }
    }
}
