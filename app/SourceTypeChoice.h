#pragma once
// The choice of a source type for a file, made on the plug-in registry: the Open dialog's
// filter entry decides at once; else a single type whose extension (or whole name) fits;
// else the candidates decide: the caller's type name, the only one whose probe does not refuse
// the file, the one whose probe claims it, or the user's choice. The error boxes are shown
// here; the user's choice is asked through the function given.

#include <functional>
#include <map>
#include <optional>
#include <string>

// Asks the user to choose among the candidates (type name to candidate number, -1 for a
// refused type); answers the chosen number, or -1 for Cancel.
using ChooseSourceType = std::function<int(const std::map<std::string, int>& candidates)>;

// Makes the registry's current source an unopened source of the type chosen for path; false
// when the open must end (no type, the choice cancelled, an error shown).
bool CreateSourceForFile(const std::string& path, int typeIndex, const std::string& typeName,
                         const ChooseSourceType& choose);

// The candidate number the rules pick without asking: the caller's type name when it is a
// candidate (even a refused one, whose -1 then finds no type), else the only candidate that is
// not refused, else the one claimed at once; nothing when the user must choose.
std::optional<int> PickCandidate(const std::map<std::string, int>& candidates, int claimed,
                                 const std::string& typeName);

// The Open dialog's filter entry (2 for the first file type) of the first file type with this
// exact name and extension, empty names included; 0 when there is none.
int OpenFilterEntryOfType(const std::string& typeName, const std::string& extension);

// The registry's type name of its current source (the plug-in's name, which may differ from
// the source's own); "" when no source is current.
std::string CurrentPluginTypeName();
