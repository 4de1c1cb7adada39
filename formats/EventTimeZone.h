#pragma once
// The "Time Zone Adjustment" of the event log sources: the shown time of a record is its UTC
// time minus an offset in minutes, chosen as the local zone's bias, none (UTC) or a user offset
// in hours. Both event log sources hold one and offer it as their two options.
//
// The entries read the offset without the source's lock, so the state is atomic.

#include <atomic>
#include <string>

class EventTimeZone {
public:
    enum Mode { LocalTime = 0, Utc = 1, UserOffset = 2 };

    int GetMode() const { return mode_.load(); }
    int GetOffsetMinutes() const { return offsetMinutes_.load(); }
    int GetUserOffsetHours() const { return userOffsetHours_.load(); }

    // 0: "User Offset from UTC" (free text); 1: "Time Zone Adjustment" (three choices).
    const char* GetOptionName(int i) const;
    std::string GetOptionValue(int i) const;
    void SetOptionValue(int i, const char* value);
    int GetOptionChoiceCount(int i) const;
    std::string GetOptionChoice(int i, int k) const;

    // The local zone's bias now in whole hours with its sign turned round: "-5" five hours
    // behind UTC, "+1" one hour ahead, "-0" for UTC itself.
    static std::string LocalOffsetText();
    // An offset in minutes as whole hours with the sign turned round ("-5" for 300).
    static std::string InvertedHoursText(int offsetMinutes);

private:
    std::atomic<int> mode_{LocalTime};
    std::atomic<int> offsetMinutes_{0};
    std::atomic<int> userOffsetHours_{0};
};
