/*
 * Loads one shared library by its full path from the program folder and looks up its exports. Load
 * starts by releasing the earlier library and clearing the path and error, then records the reason
 * for a failure through Fail; GetSymbol needs a loaded library. The object owns the handle, so
 * addresses it handed out must not be used after Free, another Load, a move assignment to it or
 * its destruction.
 */
#include "platform/DynamicLibrary.h"

#include "platform/ProgramPath.h"

#include <dlfcn.h>
#include <utility>

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), errorCode_(other.errorCode_),
      errorText_(std::move(other.errorText_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        Free();
        // The source is left with a null handle, so its destructor does not close the library that
        // moved.
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        errorCode_ = other.errorCode_;
        errorText_ = std::move(other.errorText_);
    }
    return *this;
}

void DynamicLibrary::Fail(DWORD code, const char* text)
{
    errorCode_ = code;
    errorText_ = text ? text : "";
}

bool DynamicLibrary::Load(std::string_view fileName)
{
    Free();
    path_.clear();
    errorCode_ = 0;
    errorText_.clear();
    if (fileName.empty() || fileName.find('/') != std::string_view::npos || fileName == "." || fileName == "..") {
        Fail(ErrorModuleNotFound, "Not a file name in the program folder");
        return false;
    }
    const std::string folder = GetProgramFolder();
    if (folder.empty()) {
        Fail(ErrorModuleNotFound, "The program folder is unknown");
        return false;
    }
    path_ = folder + (folder.back() == '/' ? "" : "/") + std::string(fileName);
    // The path is absolute, so the loader searches nothing.
    dlerror();
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        Fail(ErrorModuleNotFound, dlerror());
        return false;
    }
    return true;
}

void* DynamicLibrary::GetSymbol(const char* name)
{
    if (!handle_) {
        Fail(ErrorProcNotFound, "No library is loaded");
        return nullptr;
    }
    // Clears any older message, so that a null from dlerror below means the export exists with a
    // null address.
    dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) {
        const char* text = dlerror();
        Fail(ErrorProcNotFound, text ? text : "The export has a null address");
    }
    return address;
}

void DynamicLibrary::Free()
{
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}
