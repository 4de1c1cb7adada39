#pragma once
// The one process-wide registry of source types. On first use it loads every plug-in
// library ("*.vxp") in the program's folder and then appends the built-in plug-ins that the
// program registered; it owns the one current source. UI thread only.

#include "core/LogSource.h"
#include "core/VarnexPlugin.h"
#include "platform/DynamicLibrary.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One file type offered for association with the program: its extension (as the plug-in
// gives it), its type's name, and whether the desktop already opens it with the program.
struct FileAssociation {
    std::string extension;
    std::string typeName;
    bool associated = false;
};
// Keyed by extension, in byte order.
using FileAssociationMap = std::map<std::string, FileAssociation>;

// Registers one extension with the program under the description; failures are silent.
void RegisterFileType(std::string_view extension, std::string_view description);

// One loaded plug-in library with its two exports; destroying it frees the library.
struct PluginModule {
    DynamicLibrary library;
    CreateVarnexPluginFn create = nullptr;
    DestroyVarnexPluginFn destroy = nullptr;
};

class PluginMgr {
public:
    // Makes one built-in plug-in; the registry deletes it when it unloads.
    using BuiltinPluginFactory = std::function<std::unique_ptr<VarnexPlugin>()>;

    // The built-in plug-ins, in the order the registry appends them after the libraries.
    // Installed by the program at start-up, before the first Instance.
    static void SetBuiltinPlugins(std::vector<BuiltinPluginFactory> factories);

    static PluginMgr& Instance();
    // Destroys the registry (the current source, the plug-ins, the libraries); the next
    // Instance loads everything again.
    static void DeleteInstance();

    // Never null: the null source while none is current.
    LogSource* GetCurrentSource() const { return currentSource_; }
    // 0, 1, 3, or -1 for none.
    int GetCurrentTypeKind() const { return currentKind_; }
    int GetCurrentPluginIndex() const { return currentPlugin_; }
    int GetCurrentTypeIndex() const { return currentType_; }
    // Indexed by plug-in index: the libraries' plug-ins first, then the built-in ones.
    const std::vector<VarnexPlugin*>& GetPlugins() const { return plugins_; }

    // Makes the type of entry filterIndex (1-based; 1 is "All Supported Files") of the
    // Open dialog's filter current.
    bool SelectSourceType(int filterIndex);
    // Makes a type that matches name current: choice n > 0 takes match n; choice < 0 takes
    // the only match. Answers 1 when a source was made, else the number of matches (0 when
    // choice is larger than the number of matches or the plug-in made no source).
    int SelectSourceForFile(std::string_view name, int choice);
    // The types that fit path, each with its candidate number (-1 when its probe refused
    // the file), keyed by type name; chosen is set to the number of a type whose probe
    // claimed the file.
    void ListCandidateTypes(std::string_view path, std::map<std::string, int>& candidates, int& chosen);
    // Type name to extension of every named source (kind 1), ordered by name.
    std::multimap<std::string, std::string> GetNamedSources();
    // The Open dialog's filter; valid until the next call or until the registry goes.
    const std::string& GetOpenFilter();

    // File associations and numbered series (PluginMgrFiles.cpp).

    // Every type of kind 0 or 3, by extension; a later type with the same extension wins.
    // Only reads: a missing association means "not associated".
    void GetFileAssociations(FileAssociationMap& associations);
    // Registers each chosen type, tells the desktop, and stores the choice as
    // "File Type Associations" under "Settings".
    void AssociateFileTypes(const std::vector<FileAssociation>& chosen);
    // Whether start-up should offer the association dialog.
    bool HasNewFileTypes();
    // The extensions of all kind-0 types, sorted, each once, joined by ";".
    std::string GetExtensionList();
    // The next file of the current file's numbered series (mask: a regular expression whose
    // first group matches the number), or "" when there is none.
    std::string FindNextFileInSeries(const std::string& mask);

    PluginMgr(const PluginMgr&) = delete;
    PluginMgr& operator=(const PluginMgr&) = delete;

private:
    PluginMgr();
    ~PluginMgr();

    void LoadLibraries();
    void LoadBuiltins();
    void DestroyCurrentSource();
    bool MakeCurrent(int plugin, int type, int kind);

    LogSource* currentSource_;
    int currentPlugin_ = -1;
    int currentType_ = -1;
    int currentKind_ = -1;
    std::vector<VarnexPlugin*> plugins_;
    // Parallel to plugins_; null for a built-in plug-in.
    std::vector<std::unique_ptr<PluginModule>> modules_;
    std::string filter_;

    static PluginMgr* instance_;
};
