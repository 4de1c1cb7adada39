/*
 * Gathers plug-ins from libraries and from registered factories into one list and uses it to
 * choose the log source the program works on. The list is filled once, in the constructor, and its
 * order does not change afterwards. Methods that number types walk it in that same order, so a
 * number taken from GetOpenFilter or ListCandidateTypes leads back to the same type in
 * SelectSourceType or SelectSourceForFile. Both selecting methods drop the current source before
 * MakeCurrent asks a plug-in for a new one.
 */
#include "core/PluginMgr.h"

#include "core/MessageBox.h"
#include "core/NullLogSource.h"
#include "platform/AsciiText.h"
#include "platform/ProgramPath.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

PluginMgr* PluginMgr::instance_ = nullptr;

namespace {

// A local static is built on first use, so the list exists however early in start-up
// SetBuiltinPlugins is called.
std::vector<PluginMgr::BuiltinPluginFactory>& BuiltinFactories()
{
    static std::vector<PluginMgr::BuiltinPluginFactory> factories;
    return factories;
}

// Whether name ends with a dot and the extension, without regard to case.
bool HasExtension(std::string_view name, std::string_view extension)
{
    // The extra 1 is for the dot, and the test keeps the subtraction below from wrapping. For
    // "a.LOG" and "log" the dot is expected at 5 - 3 - 1 = 1, and "LOG" is compared with "log".
    if (name.size() < extension.size() + 1)
        return false;
    const size_t dot = name.size() - extension.size() - 1;
    return name[dot] == '.' && EqualsNoCaseAscii(name.substr(dot + 1), extension);
}

// Texts from a plug-in are copied at once; a null text reads as empty.
std::string Copy(const char* text)
{
    return text ? text : "";
}

// The "*.vxp" files of the program's folder, in name order.
std::vector<std::string> FindPluginFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (!HasExtension(name, "vxp"))
            continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file counts as a plug-in, while a
        // folder named like one does not.
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order. Sorting keeps the plug-in indexes, and with them the filter
    // entries and match numbers, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The cast is unchecked: Fn must be the exact signature of the export. A missing symbol shows up
// as a null pointer, which LoadLibraries tests.
template <class Fn>
Fn BindExport(DynamicLibrary& library, const char* name)
{
    return reinterpret_cast<Fn>(library.GetSymbol(name));
}

} // namespace

void PluginMgr::SetBuiltinPlugins(std::vector<BuiltinPluginFactory> factories)
{
    BuiltinFactories() = std::move(factories);
}

PluginMgr& PluginMgr::Instance()
{
    if (!instance_)
        instance_ = new PluginMgr;
    return *instance_;
}

void PluginMgr::DeleteInstance()
{
    // instance_ is already null while the destructor runs, and a second call deletes null, which
    // does nothing.
    delete std::exchange(instance_, nullptr);
}

PluginMgr::PluginMgr() : currentSource_(&NullLogSource::Instance())
{
    LoadLibraries();
    LoadBuiltins();
}

PluginMgr::~PluginMgr()
{
    // The source goes first, because the plug-in that made it must still exist to destroy it.
    DestroyCurrentSource();
    for (size_t i = 0; i < plugins_.size(); ++i) {
        if (PluginModule* module = modules_[i].get()) {
            // The library's own export destroys the plug-in, and only then does the reset free the
            // library; the other way round, destroy would point into unloaded code.
            module->destroy(plugins_[i]);
            modules_[i].reset();
        } else {
            delete plugins_[i];
        }
    }
    plugins_.clear();
    modules_.clear();
}

void PluginMgr::LoadLibraries()
{
    // Without a program folder no library loads: never the current folder, never the
    // loader's search path.
    const std::string folder = GetProgramFolder();
    if (folder.empty())
        return;
    for (const std::string& name : FindPluginFiles(folder)) {
        auto module = std::make_unique<PluginModule>();
        bool accepted = module->library.Load(name);
        if (accepted) {
            module->create = BindExport<CreateVarnexPluginFn>(module->library, "CreateVarnexPlugin");
            if (module->create)
                module->destroy = BindExport<DestroyVarnexPluginFn>(module->library, "DestroyVarnexPlugin");
            // The second export is looked up only after the first was found, so the error shown
            // below belongs to the first step that failed.
            accepted = module->create && module->destroy;
        }
        if (!accepted) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(module->library.GetErrorCode()));
            ShowMessageBox("Error loading plugin: " + name + "\n " + code + ", " + module->library.GetErrorText(),
                           MB_ICONERROR);
            // Leaving the iteration destroys module and so frees the library; the remaining files
            // are still tried.
            continue;
        }
        VarnexPlugin* plugin = module->create();
        // A library may decline by returning null; it is then freed without a message.
        if (!plugin)
            continue;
        plugins_.push_back(plugin);
        modules_.push_back(std::move(module));
    }
}

void PluginMgr::LoadBuiltins()
{
    for (const BuiltinPluginFactory& factory : BuiltinFactories()) {
        if (!factory)
            continue;
        // The registry takes over ownership here. The null module keeps both vectors the same
        // length and tells the destructor to use plain delete.
        if (std::unique_ptr<VarnexPlugin> plugin = factory()) {
            plugins_.push_back(plugin.release());
            modules_.push_back(nullptr);
        }
    }
}

// Hands the source back to the plug-in that created it and falls back to the null source, which no
// plug-in gets to destroy. Calling it again is harmless, since the indexes are then -1.
void PluginMgr::DestroyCurrentSource()
{
    if (currentSource_ != &NullLogSource::Instance() && currentPlugin_ >= 0 &&
        currentPlugin_ < static_cast<int>(plugins_.size()))
        plugins_[currentPlugin_]->DestroySource(currentSource_);
    currentSource_ = &NullLogSource::Instance();
    currentPlugin_ = currentType_ = currentKind_ = -1;
}

// Expects DestroyCurrentSource to have run, as the old pointer is simply overwritten. If the
// plug-in makes no source, the members stay as they were: the null source and -1.
bool PluginMgr::MakeCurrent(int plugin, int type, int kind)
{
    LogSource* source = plugins_[plugin]->CreateSource(type);
    if (!source)
        return false;
    currentSource_ = source;
    currentPlugin_ = plugin;
    currentType_ = type;
    currentKind_ = kind;
    return true;
}

bool PluginMgr::SelectSourceType(int filterIndex)
{
    // Entry 1 covers all types and so names none; the current source is kept in this case.
    if (filterIndex < 2)
        return false;
    DestroyCurrentSource();
    int count = 0;
    for (int p = 0; p < static_cast<int>(plugins_.size()); ++p) {
        VarnexPlugin* plugin = plugins_[p];
        const int types = plugin->GetTypeCount();
        for (int t = 0; t < types; ++t) {
            const int kind = plugin->GetTypeKind(t);
            // Only file kinds are counted, as in GetOpenFilter. With filterIndex 3 the second file
            // type is taken, when count reaches 3 - 1 = 2.
            if (IsFileKind(kind) && ++count == filterIndex - 1)
                return MakeCurrent(p, t, kind);
        }
    }
    return false;
}

int PluginMgr::SelectSourceForFile(std::string_view name, int choice)
{
    DestroyCurrentSource();
    // Choice 0 only drops the current source.
    if (choice == 0)
        return 0;
    int matches = 0;
    int onlyPlugin = -1;
    int onlyType = -1;
    int onlyKind = -1;
    for (int p = 0; p < static_cast<int>(plugins_.size()); ++p) {
        VarnexPlugin* plugin = plugins_[p];
        const int types = plugin->GetTypeCount();
        for (int t = 0; t < types; ++t) {
            const int kind = plugin->GetTypeKind(t);
            const std::string extension = Copy(plugin->GetTypeExtension(t));
            bool match = false;
            // An empty name matches every file type, whereas a named source must match as a whole:
            // type "Abc" with extension "x" fits only "Abc.x", in either letter case.
            if (IsFileKind(kind))
                match = name.empty() || HasExtension(name, extension);
            else if (kind == TypeKindNamed)
                match = EqualsNoCaseAscii(name, Copy(plugin->GetTypeName(t)) + "." + extension);
            if (!match)
                continue;
            ++matches;
            if (choice >= 1 && matches == choice)
                return MakeCurrent(p, t, kind) ? 1 : 0;
            // Only the first match is remembered, which is enough because it is used only if the
            // total stays at 1. With three matches and a negative choice, 3 is returned and the
            // null source stays current.
            if (matches == 1) {
                onlyPlugin = p;
                onlyType = t;
                onlyKind = kind;
            }
        }
    }
    // A choice beyond the matches makes nothing.
    if (choice >= 1)
        return 0;
    if (matches == 1)
        return MakeCurrent(onlyPlugin, onlyType, onlyKind) ? 1 : 0;
    return matches;
}

void PluginMgr::ListCandidateTypes(std::string_view path, std::map<std::string, int>& candidates, int& chosen)
{
    // The probe gets the path as the caller gave it; only the extension test ignores case.
    const std::string givenPath(path);
    // Numbers start at 0 here but at 1 in SelectSourceForFile, so candidate 0 is made current with
    // choice 1.
    int counter = -1;
    for (VarnexPlugin* plugin : plugins_) {
        const int types = plugin->GetTypeCount();
        for (int t = 0; t < types; ++t) {
            const int kind = plugin->GetTypeKind(t);
            const std::string typeName = Copy(plugin->GetTypeName(t));
            const std::string extension = Copy(plugin->GetTypeExtension(t));
            if (IsFileKind(kind) && path.empty()) {
                candidates[typeName] = ++counter;
            } else if (IsFileKind(kind) && HasExtension(path, extension)) {
                const int answer = plugin->Probe(t, givenPath.c_str());
                if (answer == -1) {
                    // A refused type still uses up a number, as SelectSourceForFile counts it.
                    candidates[typeName] = -1;
                    ++counter;
                } else if (answer == 1) {
                    // A type that claims the file ends the search, so later types are neither
                    // probed nor listed. Without such a claim chosen is left alone; the caller
                    // must set it beforehand.
                    candidates[typeName] = ++counter;
                    chosen = counter;
                    return;
                } else {
                    candidates[typeName] = ++counter;
                }
            } else if (kind == TypeKindNamed && EqualsNoCaseAscii(path, typeName + "." + extension)) {
                candidates[typeName] = ++counter;
            }
        }
    }
}

std::multimap<std::string, std::string> PluginMgr::GetNamedSources()
{
    std::multimap<std::string, std::string> named;
    for (VarnexPlugin* plugin : plugins_) {
        const int types = plugin->GetTypeCount();
        for (int t = 0; t < types; ++t)
            if (plugin->GetTypeKind(t) == TypeKindNamed)
                named.emplace(Copy(plugin->GetTypeName(t)), Copy(plugin->GetTypeExtension(t)));
    }
    return named;
}

// Builds "name(*.ext)|*.ext|" for each file type, behind the entry for all of them. The set lists
// a shared extension once in that first entry, but each type keeps an entry of its own, because
// SelectSourceType counts types and not extensions.
const std::string& PluginMgr::GetOpenFilter()
{
    std::string types;
    std::set<std::string> extensions;
    for (VarnexPlugin* plugin : plugins_) {
        const int count = plugin->GetTypeCount();
        for (int t = 0; t < count; ++t) {
            if (!IsFileKind(plugin->GetTypeKind(t)))
                continue;
            const std::string name = Copy(plugin->GetTypeName(t));
            const std::string extension = Copy(plugin->GetTypeExtension(t));
            types += name + "(*." + extension + ")|*." + extension + "|";
            extensions.insert(extension);
        }
    }
    // Together with the bar after the last entry, this forms the double bar that ends the filter.
    types += "|";
    std::string all;
    for (const std::string& extension : extensions) {
        if (!all.empty())
            all += ';';
        all += "*." + extension;
    }
    filter_ = "All Supported Files(" + all + ")|" + all + "|" + types;
    return filter_;
}
