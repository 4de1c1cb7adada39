#pragma once
// The built-in plug-ins of event logs and binary files, appended after the text plug-in in
// this order: live event logs and newer event log files (VarnexPluginWEL), legacy event log
// files (VarnexPluginEvtLog) and any file as binary records (VarnexPluginBinary). They hold no
// data; every answer comes from the type index.

#include "core/VarnexPlugin.h"

// Type 0 is the "evtx" file type (a file opened as a backup log); type t >= 1 is the named
// source of entry t - 1 of the event log name list, opened as "Windows Event Log.<name>".
class VarnexPluginWEL : public VarnexPlugin {
public:
    ~VarnexPluginWEL() override {}

    int GetTypeCount() override;
    int GetTypeKind(int t) override;
    int Probe(int t, const char* path) override { return 0; }
    const char* GetTypePluralName(int t) override { return "Windows Event Logs"; }
    const char* GetTypeName(int t) override { return "Windows Event Log"; }
    // "" for an entry beyond the list.
    const char* GetTypeExtension(int t) override;
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override { delete source; }
};

// One type, whatever the type argument: "Windows Legacy Event Log" (evt).
class VarnexPluginEvtLog : public VarnexPlugin {
public:
    ~VarnexPluginEvtLog() override {}

    int GetTypeCount() override { return 1; }
    int GetTypeKind(int t) override { return TypeKindFile; }
    int Probe(int t, const char* path) override { return 0; }
    const char* GetTypePluralName(int t) override { return "Windows Legacy Event Logs"; }
    const char* GetTypeName(int t) override { return "Windows Legacy Event Log"; }
    const char* GetTypeExtension(int t) override { return "evt"; }
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override { delete source; }
};

// One type, whatever the type argument: "Binary File" (bin).
class VarnexPluginBinary : public VarnexPlugin {
public:
    ~VarnexPluginBinary() override {}

    int GetTypeCount() override { return 1; }
    int GetTypeKind(int t) override { return TypeKindFile; }
    int Probe(int t, const char* path) override { return 0; }
    const char* GetTypePluralName(int t) override { return "Binary Files"; }
    const char* GetTypeName(int t) override { return "Binary File"; }
    const char* GetTypeExtension(int t) override { return "bin"; }
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override { delete source; }
};
