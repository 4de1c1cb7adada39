/*
 * Maps the type numbers 0 and 1 to fixed display names, file extensions and newly allocated log
 * sources; any other number gets an empty string or null.
 */
#include "vendorplugin/VarnexPluginFwk.h"

#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"

const char* VarnexPluginFwk::GetTypeName(int t)
{
    switch (t) {
    case 0:
        return "RarIvi Log File";
    case 1:
        return "QORV Log File";
    default:
        return "";
    }
}

const char* VarnexPluginFwk::GetTypeExtension(int t)
{
    switch (t) {
    case 0:
        return "RarIvi";
    case 1:
        return "qorvLog";
    default:
        return "";
    }
}

LogSource* VarnexPluginFwk::CreateSource(int t)
{
    // A failed allocation or a throwing constructor is swallowed and falls through to the null
    // return, so the caller must check the result.
    try {
        if (t == 0)
            return new RarIvi();
        if (t == 1)
            return new QORVLog();
    } catch (...) {
    }
    return nullptr;
}

void VarnexPluginFwk::DestroySource(LogSource* source)
{
    try {
        delete source;
    } catch (...) {
    }
}
