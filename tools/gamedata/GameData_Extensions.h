// Extension packages of a game-data description ("EXTN").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A function that game code calls by name; argument types 1 text, 2 real.
struct GDExtensionFunction
{
    std::string name;
    int32_t id = 0;
    int32_t callConvention = 12; // 12 the C convention
    int32_t resultType = 2;      // 1 text, 2 real
    std::string externalName;    // the name the library exports
    std::vector<int32_t> argumentTypes;
};

// A library file of a package, relative to the game folder.
struct GDExtensionFile
{
    std::string fileName;
    std::string finaliseName;
    std::string initialiseName;
    int32_t kind = 1;
    std::vector<GDExtensionFunction> functions;
};

struct GDExtension
{
    bool present = true; // false: offset 0 in the package list
    std::string name;
    std::string secondText, thirdText;
    std::vector<GDExtensionFile> files;
};
