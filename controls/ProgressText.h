#pragma once
// The line of the progress dialog: percentage and number of entries; the status bar's bar of
// work that goes on in pieces.

#include <cstdint>
#include <string>

// (position - minimum) * 100 / (maximum - minimum), integer division, without overflow for any
// 32-bit values; an empty range (maximum equal to minimum) is 0 percent.
std::int64_t ProgressPercent(int position, int minimum, int maximum);

// "45 % of 1,234,567 entries processed."
std::string FormatProgressText(int position, int minimum, int maximum);

// One bar for work that goes on in pieces, as a filter's run applied during an index build, or
// the build going on after the run: while it shows it never goes back. The first piece shows its
// own percent; a piece that joins the bar where it stands fills the rest of it with the rest of
// its own progress, counted from its first report.
class JoinedProgress {
public:
    // A bar that was not shown starts at 0 with this piece.
    void Restart() { *this = JoinedProgress(); }
    // Another piece goes on from where the bar stands.
    void Join()
    {
        base_ = value_;
        from_ = -1;
    }
    // The current piece's own progress in percent; answers the bar's value.
    int Report(int percent);

private:
    int value_ = 0;
    // The bar's value when the piece joined, and the piece's percent then (-1 until it reports).
    int base_ = 0;
    int from_ = 0;
};
