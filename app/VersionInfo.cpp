/*
 * Holds the program's version texts in a table fixed at compile time and builds the idle window
 * title from them. The title function without arguments looks up the product version and special
 * build and passes them to the one that does the joining.
 */
#include "app/VersionInfo.h"

#include "app/VersionResource.h"

namespace {

struct VersionValue {
    std::string_view name;
    std::string_view value;
};

constexpr VersionValue VersionValues[] = {
    {"ProductVersion", VARNEX_PRODUCT_VERSION},
    {"FileVersion", VARNEX_FILE_VERSION},
    {"ProductName", "Varnex"},
    {"CompanyName", "Brackwell"},
    {"LegalCopyright", "Copyright (C) 2026 Brackwell. All rights reserved."},
    {"Comments", "Varnex shows, filters and analyses large trace and event logs."},
    {"SpecialBuild", VARNEX_SPECIAL_BUILD},
};

} // namespace

// Names must match exactly, case included. An unknown name gives the same empty text as an entry
// whose value is empty.
std::string ReadVersionString(std::string_view name)
{
    for (const VersionValue& value : VersionValues) {
        if (value.name == name)
            return std::string(value.value);
    }
    return {};
}

std::string DottedVersion(std::string_view productVersion)
{
    std::string out;
    for (std::size_t i = 0; i < productVersion.size(); ++i) {
        if (productVersion.substr(i, 2) == ", ") {
            out += '.';
            ++i;
        } else {
            out += productVersion[i];
        }
    }
    return out;
}

std::string MakeIdleTitle(std::string_view productVersion, std::string_view specialBuild)
{
    std::string title(AppTitle);
    title += ' ';
    title += DottedVersion(productVersion);
    // The space is added only with a build text, so the title never ends in a blank for lack of
    // one.
    if (!specialBuild.empty()) {
        title += ' ';
        title += specialBuild;
    }
    return title;
}

std::string MakeIdleTitle()
{
    return MakeIdleTitle(ReadVersionString("ProductVersion"), ReadVersionString("SpecialBuild"));
}
