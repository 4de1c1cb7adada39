#pragma once
// What holds at every moment, whatever the steps and the threads: looked at after every round
// of events while a build or a filter's run goes on, and at each settled point (ViewSequence
// runs it). It needs no model, only the program and what the test knows of the file:
// - the rows lie within the range and the entries indexed;
// - each row shows its entry's text in the bytes the program read, none blank (unless the log
//   was written again in place since it was read);
// - the selection and the focus lie on rows;
// - the title, the Toggle Filter check and the status bar's filter name the filter that is on;
// - within one piece of work the progress bar and the rows' count never go back;
// - the keyboard stays in the control the user put it in, unless a command of theirs moved it.

#include "ViewModel.h"

#include <optional>
#include <string>
#include <vector>

class FrameMain;
class wxWindow;

namespace viewsequence {

class MomentWatch {
public:
    // What the test knows beside the program.
    struct Known {
        // The entries of the log's bytes the program's rows are read from, in every version it
        // may have read since (the last entry of each may be read only in part); empty: not
        // known (written again in place since it was read).
        std::vector<const std::vector<std::string>*> readable;
        // The control the user put the keyboard in; null: not followed.
        wxWindow* keyboard = nullptr;
    };

    // A step came: what it does may start a new piece of work (startsWork), whose bar and rows
    // start over; a step that starts none (a move, a bookmark, a look) continues the piece.
    void StepCame(bool startsWork) { stepStartsWork_ = stepStartsWork_ || startsWork; }

    // Looks at the program now; each broken rule in words.
    std::vector<viewmodel::Divergence> Look(FrameMain& frame, const Known& known);

    int Moments() const { return moments_; }
    void ResetMoments() { moments_ = 0; }

private:
    struct Seen {
        bool barShown = false;
        long bar = 0;
        long rows = 0;
        bool filtered = false;
        unsigned runId = 0;
        unsigned rangeBegin = 0;
        unsigned rangeEnd = 0;
        bool indexing = false;
    };
    std::optional<Seen> last_;
    bool stepStartsWork_ = false;
    int moments_ = 0;
};

} // namespace viewsequence
