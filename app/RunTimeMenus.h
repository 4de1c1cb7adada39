#pragma once
// What the frame's run-time menus hold, worked out without windows: the named sources, the
// filter sets and the entry types. The frame turns each item into a menu entry in place of
// the menu's placeholder.

#include "app/FrameIds.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// How many files the recent-file list keeps.
constexpr int kRecentFileCount = 16;

struct MenuItemSpec {
    int id = 0;
    std::string text;
    bool separatorBefore = false;
    // The toolbars' user image shown with the item; -1 for none.
    int image = -1;
    // A ticked check item (the toolkit draws no image beside a check).
    bool checked = false;

    bool operator==(const MenuItemSpec&) const = default;
};

// Type name to extension of every named source, ordered by type name (the registry's answer).
using NamedSources = std::multimap<std::string, std::string>;

// One item per named source ("extension type"), a separator before each new type name; one
// item "None" when there is none.
std::vector<MenuItemSpec> NamedSourceMenuItems(const NamedSources& named);
// The name each named-source command opens: type name, ".", extension.
std::map<unsigned, std::string> NamedSourceMap(const NamedSources& named);

// The entry-type menu's text: the type's name, then " - " and the count with thousands
// separators, a negative count as its magnitude followed by "?"; a count that is not
// available (the lowest integer) leaves the bare name.
std::string FindTypeMenuLabel(std::string_view typeName, int count);

// The filter sets: "&None\tCtrl+0", then, when any group exists, each group's filters with a
// separator before each group; commands count up from ID_FILTER_FIRST across the groups.
std::vector<MenuItemSpec> FilterSetMenuItems(const std::vector<std::vector<std::string>>& groupLabels);
