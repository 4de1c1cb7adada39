#pragma once
// The plug-in object of the library Ferrowick: type 0 the RarIvi files, type 1 the vendor's
// binary trace logs. It keeps no state; every answer is fixed. No exception leaves a slot.

#include "core/VarnexPlugin.h"

class VarnexPluginFwk : public VarnexPlugin {
public:
    int GetTypeCount() override { return 2; }
    int GetTypeKind(int t) override { return TypeKindFile; }
    // The content cannot tell: the extension decides.
    int Probe(int t, const char* path) override { return 0; }
    const char* GetTypePluralName(int t) override { return GetTypeName(t); }
    const char* GetTypeName(int t) override;
    const char* GetTypeExtension(int t) override;
    LogSource* CreateSource(int t) override;
    void DestroySource(LogSource* source) override;
};
