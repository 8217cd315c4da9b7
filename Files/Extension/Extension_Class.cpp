// Extension_Class: the extension packages, their library files, functions and constants.
#include "Files/Extension/Extension_Class.h"

#include <cstdio>
#include <random>

CExtensionFunction::CExtensionFunction()
{
    for (int32_t& type : argumentTypes)
        type = EXTENSION_TYPE_REAL;
}

CExtensionPackage::CExtensionPackage()
{
    // A name of its own until the data names the package; it never draws from the game's
    // random numbers.
    static std::minstd_rand numbers;
    char text[16];
    std::snprintf(text, sizeof text, "temp%d", static_cast<int>(numbers() % 999));
    name = text;
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* functionName) const
{
    if (!functionName) return nullptr;
    for (const auto& file : files)
        for (const auto& function : file->functions)
            if (function->name == functionName) return function.get();
    return nullptr;
}
