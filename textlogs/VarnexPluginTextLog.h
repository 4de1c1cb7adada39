#pragma once
// The built-in plug-in that offers one source type per text-log profile: each profile of the
// profile folder is a file type named by its logSourceName and matched by its extension, and
// opening such a file makes a FieldLog over a copy of the profile. The profiles are read once,
// when the plug-in is made (on the UI thread: a file that fails shows its own box).

#include "core/VarnexPlugin.h"
#include "textlogs/TextLogProfile.h"

#include <vector>

class VarnexPluginTextLog : public VarnexPlugin {
public:
    VarnexPluginTextLog() { LoadProfiles(); }
    // For tests and callers that bring their own list.
    explicit VarnexPluginTextLog(std::vector<TextLogProfile> profiles) : profiles_(std::move(profiles)) {}
    ~VarnexPluginTextLog() override {}

    int GetTypeCount() override { return static_cast<int>(profiles_.size()); }
    int GetTypeKind(int t) override { return TypeKindFile; }
    int Probe(int t, const char* path) override { return 0; }
    const char* GetTypePluralName(int t) override { return "Text Log Profiles"; }
    const char* GetTypeName(int t) override;
    const char* GetTypeExtension(int t) override;
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override;

    // Appends the profiles of every profile file (files in name order).
    void LoadProfiles() { LoadTextLogProfiles(profiles_); }

private:
    const TextLogProfile* Profile(int t) const;

    std::vector<TextLogProfile> profiles_;
};

// Joins the text-log plug-in and the regular-expression parsed log to the built-in plug-ins;
// the program calls it at start-up, before RegisterBuiltinPlugins.
void RegisterTextLogPlugins();
