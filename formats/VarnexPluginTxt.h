#pragma once
// The built-in plug-in of the text-based formats. It lists five types: "Text File" (txt),
// "Comma Separated Values File" (csv), "Tab Separated Values File" (tsv), "Text Log" (log) and
// "Extended Log Format File" (log, claimed by its content). A sixth type, the regular-expression
// parsed log, is answered by every operation but not listed; its source comes from the hook
// installed at start-up (BuiltinPlugins.h).

#include "core/VarnexPlugin.h"

class VarnexPluginTxt : public VarnexPlugin {
public:
    ~VarnexPluginTxt() override {}

    int GetTypeCount() override { return 5; }
    int GetTypeKind(int t) override;
    // Type 4 reads the file's directive block; the others cannot tell (0).
    int Probe(int t, const char* path) override;
    const char* GetTypePluralName(int t) override;
    const char* GetTypeName(int t) override;
    const char* GetTypeExtension(int t) override;
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override;
};

// The W3C probe: 1 when the file's directives name at least four fields, 0 when they name
// fewer (or the file has none), -1 when the directive block cannot be read to its end (an
// empty file, or one of directives only). 0 when the file cannot be opened.
int ProbeW3CExtendedLog(const char* path);
