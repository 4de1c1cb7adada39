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

#include <algorithm>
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

    // What a step does to the piece of work the bar shows: nothing (a move, a look); a filter
    // applied, whose run goes on from where the bar stands; a filter switched off, which leaves
    // a build going on its bar; or new work (a refresh, a range, a bookmark that leaves the
    // rows), whose bar and rows may start over.
    enum class Work { None, Filter, FilterOff, Restart };
    void StepCame(Work work) { step_ = std::max(step_, work); }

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
    Work step_ = Work::None;
    int moments_ = 0;
};

} // namespace viewsequence
