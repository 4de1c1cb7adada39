#include "platform/DynamicLibrary.h"
#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

TEST(DynamicLibrary, LoadsOnlyFromTheProgramFolder)
{
    DynamicLibrary library;
    // The loader's search path would find this one; the program's folder has no such file.
    EXPECT_FALSE(library.Load("libc.so.6"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetErrorCode(), DynamicLibrary::ErrorModuleNotFound);
    EXPECT_EQ(library.GetPath(), GetProgramFolder() + "/libc.so.6");
    EXPECT_NE(library.GetErrorText().find(GetProgramFolder() + "/libc.so.6"), std::string::npos);

    // Names that would reach out of the folder are refused before the loader sees them.
    for (const char* name : {"", "/lib/x86_64-linux-gnu/libc.so.6", "../libc.so.6", "sub/x.vxp", ".", ".."}) {
        EXPECT_FALSE(library.Load(name)) << name;
        EXPECT_EQ(library.GetErrorCode(), DynamicLibrary::ErrorModuleNotFound) << name;
    }
    EXPECT_EQ(library.GetSymbol("malloc"), nullptr);
    EXPECT_EQ(library.GetErrorCode(), DynamicLibrary::ErrorProcNotFound);
}

TEST(ProgramPath, IsTheRunningExecutable)
{
    const std::string path = GetProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_platform");
    EXPECT_EQ(GetProgramFolder(), path.substr(0, path.rfind('/')));
}
