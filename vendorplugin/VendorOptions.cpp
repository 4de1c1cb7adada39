/*
 * Converts between option texts and the values behind them: time-zone choices, directory lists and
 * the growth answer. ApplyTimeZone reads back the texts that TimeZoneChoiceText writes, so the
 * wording of the two must stay in step.
 */
#include "vendorplugin/VendorOptions.h"

#include "platform/Time.h"

#include <boost/regex.hpp>

namespace vendor {

namespace {

constexpr char kUtcChoice[] = "Coordinated Universal Time (UTC)";

} // namespace

std::string BiasHours(std::int32_t bias)
{
    // A bias is what must be added to local time to reach UTC, the reverse of the usual offset,
    // hence the turned sign: -330 gives -5 and is shown as "+5".
    const std::string hours = std::to_string(bias / 60);
    return hours[0] == '-' ? "+" + hours.substr(1) : "-" + hours;
}

std::string TimeZoneChoiceText(int choice, std::int32_t logBias)
{
    switch (choice) {
    case 0:
        return "Local (UTC " + BiasHours(GetCurrentTimeZoneBias()) + ")";
    case 1:
        return "Log Origin (UTC " + BiasHours(logBias) + ")";
    default:
        return kUtcChoice;
    }
}

void ApplyTimeZone(std::string_view text, std::int32_t logBias, std::atomic<std::int32_t>& bias, std::int32_t& choice)
{
    // A prefix is enough because the hours in the text vary with the bias.
    if (text.starts_with("Local")) {
        bias.store(GetCurrentTimeZoneBias());
        choice = 0;
    } else if (text.starts_with("Log Origin")) {
        bias.store(logBias);
        choice = 1;
    } else if (text == kUtcChoice) {
        bias.store(0);
        choice = 2;
    }
}

std::vector<std::string> SplitSourceDirectories(const std::string& text)
{
    static const boost::regex separator(";|\\s*,\\s*");
    std::vector<std::string> directories;
    // The -1 asks for the pieces between the separators, not the separators themselves.
    boost::sregex_token_iterator it(text.begin(), text.end(), separator, -1), end;
    for (; it != end; ++it) {
        std::string directory = *it;
        // Directories as the logs' own paths name them: each ends in a backslash.
        if (!directory.empty() && directory.back() != '\\')
            directory += '\\';
        // An empty piece, as in the middle of "a;;b", stays in the list without a backslash.
        directories.push_back(std::move(directory));
    }
    return directories;
}

std::string JoinSourceDirectories(const std::vector<std::string>& directories)
{
    std::string text;
    for (const std::string& directory : directories)
        text += (text.empty() ? "" : ";") + directory;
    return text;
}

int GrowthAnswer(std::uint64_t oldSize, std::uint64_t newSize, std::uint64_t threshold)
{
    // This test must come first, since the unsigned difference below would wrap for a shrunken
    // file. With a threshold of 50, growth from 100 to 150 answers 0 and to 151 answers 1.
    if (newSize <= oldSize)
        return -1;
    return newSize - oldSize > threshold ? 1 : 0;
}

} // namespace vendor
