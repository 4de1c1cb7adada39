#pragma once
// Option texts that both vendor sources share: the time-zone choices, the source directories
// and the answer of the growth test.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendor {

// The bias (minutes) in whole hours, cut toward zero, with its sign turned round: "-5" for 300,
// "+1" for -60, "-0" for 0 and 30.
std::string BiasHours(std::int32_t bias);

// Choice 0 "Local (UTC h)" with the system's bias now, 1 "Log Origin (UTC h)" with the log's,
// any other "Coordinated Universal Time (UTC)"; h is the bias in whole hours with its sign
// turned round ("-0" for a bias of 0).
std::string TimeZoneChoiceText(int choice, std::int32_t logBias);

// Applies a "Time zone adjustment" text: one beginning with "Local" or "Log Origin", or the
// exact UTC choice; any other text changes nothing.
void ApplyTimeZone(std::string_view text, std::int32_t logBias, std::atomic<std::int32_t>& bias, std::int32_t& choice);

// The directories of a "Source directories" text, split at ";" and at "," with blanks around
// it, each non-empty one ending in a backslash; and the list joined by ";".
std::vector<std::string> SplitSourceDirectories(const std::string& text);
std::string JoinSourceDirectories(const std::vector<std::string>& directories);

// CheckFileChange of the vendor sources: -1 for a size that did not change or shrank, 1 for
// growth beyond the threshold, else 0.
int GrowthAnswer(std::uint64_t oldSize, std::uint64_t newSize, std::uint64_t threshold);

} // namespace vendor
