#pragma once
// Runs a random sequence of steps (ViewModel.h) against the whole program: a fresh user, the
// frame started by the program's own application object, the log opened as a text log. Each
// step happens to the file or is done as a user does it (keys and clicks, menu commands, the
// Filter Settings pane's calls), at its moment; at each settled point what the program shows
// is read through its public getters and compared with the model.

#include "ViewModel.h"

#include <ostream>
#include <string>
#include <vector>

namespace viewsequence {

struct Found {
    // The steps done when it was seen (0: only the open).
    int steps = 0;
    viewmodel::Divergence divergence;
};

struct Outcome {
    int stepsRun = 0;
    // Moments looked at by the rules of every moment, settled points aside.
    int moments = 0;
    std::vector<Found> found;
    // The steps in words, each with what was seen after it.
    std::string words;
};

// Runs the open and the first `steps` steps of the sequence.
Outcome RunSequence(const viewmodel::Sequence& sequence, int steps);

// A divergence in words: seed, steps done, what differed.
std::string Describe(std::uint64_t seed, const Found& found);

} // namespace viewsequence
