#pragma once
// A group of source types. Both the program and its plug-in libraries compile this
// declaration: the order of the virtual operations is the calling contract across the
// plug-in boundary and must not change.

#include "core/LogSource.h"

// Kinds of source types.
enum SourceTypeKind : int {
    // A file type matched by extension.
    TypeKindFile = 0,
    // A named source that is not a file, matched by "type name.extension".
    TypeKindNamed = 1,
    // A file type that first needs a regular-expression profile.
    TypeKindFileWithProfile = 3,
};

// The kinds whose sources read a file at their path.
inline bool IsFileKind(int kind)
{
    return kind == TypeKindFile || kind == TypeKindFileWithProfile;
}

class VarnexPlugin {
public:
    // A library's plug-in is destroyed only by its DestroyVarnexPlugin.
    virtual ~VarnexPlugin() {}

    virtual int GetTypeCount() = 0;
    virtual int GetTypeKind(int t) = 0;
    // 1 = the file is this type, 0 = cannot tell, -1 = it is not.
    virtual int Probe(int t, const char* path) = 0;
    virtual const char* GetTypePluralName(int t) = 0;
    virtual const char* GetTypeName(int t) = 0;
    // Without the dot; for a named source, the source's name.
    virtual const char* GetTypeExtension(int t) = 0;
    // A new, unopened source; null for an unknown type.
    virtual LogSource* CreateSource(int t) = 0;
    virtual void DestroySource(LogSource* source) = 0;
};

// The two exports of a plug-in library, looked up by these plain names.
extern "C" {
using CreateVarnexPluginFn = VarnexPlugin* (*)();
using DestroyVarnexPluginFn = void (*)(VarnexPlugin*);
}

#define VARNEX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
