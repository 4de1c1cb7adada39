#pragma once
// The tools benchmark's second half: numeric statistics, column subtotals and the histogram
// over the same source, measured against the reference of the first half.

class TxtLog;

// referenceSeconds: the loader with a reading consumer over every entry.
void RunStatsAndHistogramBenches(TxtLog& source, double referenceSeconds);
