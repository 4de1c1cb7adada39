#pragma once
// A text pasted or dropped into Go To Time's box, read the way logs and the system write times:
// a time of day alone ("13:14", "13:14:15.123", "1:14:15 PM"), or a date and a time of day
// ("2024-05-02 13:14:15.123", "2024/05/02T13:14:15Z", the system's short date or the date as the
// dialog's Date field shows it, followed by a time). Digits alone keep being typed into the box
// place by place.

#include <string>
#include <string_view>

// The system's ways of writing a date and the 12-hour clock's markers.
struct PastedTimeFormats {
    std::string shortDate; // strftime picture: %d %e %m %y %Y %D %F and literal characters
    std::string morning;   // such as "AM"; the English markers are always known too
    std::string afternoon;
    // The picture of the Date field (its own locale's, not always the system's); its year is
    // read with two or four digits. The system's short date, as the program writes dates, is
    // tried first.
    std::string dateField = {};
};

// The system's formats (LC_TIME of the environment).
PastedTimeFormats SystemPastedTimeFormats();

struct PastedTime {
    enum class Kind {
        Typed,       // digits (and the box's own separators): typed place by place
        TimeOfDay,   // sets the box
        DateAndTime, // sets the date and the box
        Refused,     // anything else: nothing changes
    };
    Kind kind = Kind::Refused;
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0; // 0 to 23
    int minute = 0;
    int second = 0;
    int milliseconds = 0; // further digits of the fraction are cut off
};

// The year of two digits as strptime reads them: 69 to 99 are the twentieth century, 00 to 68
// the twenty-first.
int YearOfTwoDigits(int twoDigits);

// Blanks around the text are ignored. A time with an offset other than "Z" is refused: the
// entries' own times carry none.
PastedTime ReadPastedTime(std::string_view text, const PastedTimeFormats& formats);
