#include "app/RunTimeMenus.h"

#include "core/Formatting.h"

#include <climits>
#include <cstdint>

std::vector<MenuItemSpec> NamedSourceMenuItems(const NamedSources& named)
{
    std::vector<MenuItemSpec> items;
    if (named.empty()) {
        items.push_back({ID_NAMED_SOURCE_FIRST, "None"});
        return items;
    }
    int id = ID_NAMED_SOURCE_FIRST;
    const std::string* previousType = nullptr;
    for (const auto& [typeName, extension] : named) {
        const bool separator = previousType && *previousType != typeName;
        items.push_back({id++, extension + " " + typeName, separator});
        previousType = &typeName;
    }
    return items;
}

std::map<unsigned, std::string> NamedSourceMap(const NamedSources& named)
{
    std::map<unsigned, std::string> map;
    unsigned id = ID_NAMED_SOURCE_FIRST;
    for (const auto& [typeName, extension] : named)
        map[id++] = typeName + "." + extension;
    return map;
}

std::string FindTypeMenuLabel(std::string_view typeName, int count)
{
    std::string label(typeName);
    if (count == INT_MIN)
        return label;
    label += " - ";
    if (count < 0)
        label += Thousands(static_cast<std::uint64_t>(-static_cast<std::int64_t>(count))) + "?";
    else
        label += Thousands(static_cast<std::uint64_t>(count));
    return label;
}

std::vector<MenuItemSpec> FilterSetMenuItems(const std::vector<std::vector<std::string>>& groupLabels)
{
    std::vector<MenuItemSpec> items;
    items.push_back({ID_FILTER_NONE, "&None\tCtrl+0"});
    int id = ID_FILTER_FIRST;
    for (const std::vector<std::string>& group : groupLabels) {
        // A separator after "None", and before every further group.
        bool separator = true;
        for (const std::string& label : group) {
            items.push_back({id++, label, separator});
            separator = false;
        }
    }
    return items;
}
