#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// A plug-in library loaded from the program's own folder (never from the current folder or
// the loader's search path), bound with every symbol resolved at load time and kept local.
//
// The loader gives a message but no number. Failures carry the codes the original platform
// reported for the same cases, so that reports read alike:
//   ErrorModuleNotFound (0x7e) for a library that does not load (or no program folder),
//   ErrorProcNotFound   (0x7f) for a missing export.
class DynamicLibrary {
public:
    static constexpr DWORD ErrorModuleNotFound = 0x7e;
    static constexpr DWORD ErrorProcNotFound = 0x7f;

    DynamicLibrary() = default;
    ~DynamicLibrary() { Free(); }
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads fileName (a bare name, no folder) from the program's folder; frees any library
    // held before. False with the error code and text set when it fails.
    bool Load(std::string_view fileName);
    // The address of an export, or null with the error code and text set.
    void* GetSymbol(const char* name);
    void Free();
    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& GetPath() const { return path_; }

    DWORD GetErrorCode() const { return errorCode_; }
    // The loader's own message for the last failure.
    const std::string& GetErrorText() const { return errorText_; }

private:
    void Fail(DWORD code, const char* text);

    void* handle_ = nullptr;
    std::string path_;
    DWORD errorCode_ = 0;
    std::string errorText_;
};
