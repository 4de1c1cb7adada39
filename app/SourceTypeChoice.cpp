/*
 * Settles the source type of a file by narrowing: first the dialog's filter entry, then the
 * registry's match on the name, then a pick among listed candidates, which may end in a question
 * to the user. The outcome is not returned but left as the current selection of the shared plug-in
 * registry, which CurrentPluginTypeName reads back. OpenFilterEntryOfType goes the other way, from
 * a type's name and extension to a filter entry.
 */
#include "app/SourceTypeChoice.h"

#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/VarnexPlugin.h"

std::optional<int> PickCandidate(const std::map<std::string, int>& candidates, int claimed, const std::string& typeName)
{
    if (!typeName.empty()) {
        const auto named = candidates.find(typeName);
        if (named != candidates.end())
            return named->second;
    }
    // Candidates numbered -1, 3 and -1 leave one unrefused, so 3 is returned; with -1, 3 and 4 the
    // count is 2 and the claimed number decides.
    int unrefused = -1;
    int unrefusedCount = 0;
    for (const auto& [name, number] : candidates) {
        if (number != -1) {
            unrefused = number;
            ++unrefusedCount;
        }
    }
    if (unrefusedCount == 1)
        return unrefused;
    if (claimed != -1)
        return claimed;
    return std::nullopt;
}

bool CreateSourceForFile(const std::string& path, int typeIndex, const std::string& typeName,
                         const ChooseSourceType& choose)
{
    PluginMgr& registry = PluginMgr::Instance();
    if (registry.SelectSourceType(typeIndex))
        return true;
    // No type fits the name: every file type becomes a candidate (an empty name lists them all).
    std::string name = path;
    const int matches = registry.SelectSourceForFile(name, -1);
    if (matches == 1)
        return true;
    // Only zero matches clear the name; with several it is kept for the listing. The error boxes
    // use path, which stays whole.
    if (matches == 0)
        name.clear();

    std::map<std::string, int> candidates;
    int claimed = -1;
    registry.ListCandidateTypes(name, candidates, claimed);
    if (candidates.empty()) {
        ShowMessageBox("Error:  No file type match found for " + path + "\n", MB_OK | MB_ICONERROR);
        return false;
    }
    int number;
    // Only the user's answer is tested for -1, which ends the open without a box. A -1 picked by
    // type name goes on to the registry.
    if (const std::optional<int> picked = PickCandidate(candidates, claimed, typeName)) {
        number = *picked;
    } else {
        number = choose ? choose(candidates) : -1;
        if (number == -1)
            return false;
    }
    // Candidate numbers are passed one higher: 0 goes as 1, and a refused type's -1 goes as 0. The
    // name must be the one the candidates were listed with.
    const int result = registry.SelectSourceForFile(name, number + 1);
    if (result == 1)
        return true;
    ShowMessageBox("Error:  " + std::to_string(result) + " matches remaining for " + path + "\n", MB_OK | MB_ICONERROR);
    return false;
}

std::string CurrentPluginTypeName()
{
    PluginMgr& registry = PluginMgr::Instance();
    const int plugin = registry.GetCurrentPluginIndex();
    const int type = registry.GetCurrentTypeIndex();
    const auto& plugins = registry.GetPlugins();
    if (plugin < 0 || type < 0 || plugin >= static_cast<int>(plugins.size()))
        return {};
    const char* typeName = plugins[static_cast<std::size_t>(plugin)]->GetTypeName(type);
    return typeName ? typeName : "";
}

int OpenFilterEntryOfType(const std::string& typeName, const std::string& extension)
{
    // Counted as PluginMgr::SelectSourceType counts: the file types in the registry's order,
    // after the entry of all supported files.
    int entry = 1;
    for (VarnexPlugin* plugin : PluginMgr::Instance().GetPlugins()) {
        const int types = plugin->GetTypeCount();
        for (int t = 0; t < types; ++t) {
            // Other kinds take no entry: a plug-in with a file type, another kind and a file type,
            // met first, fills entries 2 and 3.
            if (!IsFileKind(plugin->GetTypeKind(t)))
                continue;
            ++entry;
            const char* name = plugin->GetTypeName(t);
            const char* ext = plugin->GetTypeExtension(t);
            if (typeName == (name ? name : "") && extension == (ext ? ext : ""))
                return entry;
        }
    }
    return 0;
}
