// Extension_Class: the extension packages, their library files, functions and constants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;

constexpr int32_t EXTENSION_MAX_ARGUMENT_TYPES = 16;
constexpr int32_t EXTENSION_TYPE_TEXT = 1;
constexpr int32_t EXTENSION_TYPE_REAL = 2;
constexpr int32_t EXTENSION_CALL_CDECL = 12; // any other convention code: the standard one

// Resizing one of these arrays deletes the entries beyond the new count and makes empty ones
// up to it.
template <typename T> void ExtensionArray_Resize(std::vector<std::unique_ptr<T>>& array, size_t count)
{
    array.resize(count);
    for (auto& entry : array)
        if (!entry) entry = std::make_unique<T>();
}

class CExtensionConstant
{
  public:
    virtual ~CExtensionConstant() = default;
    std::string name;
    std::string value;
};

class CExtensionFunction
{
  public:
    CExtensionFunction();
    virtual ~CExtensionFunction() = default;
    std::string name;         // the name game code calls it by
    std::string externalName; // the name the library exports
    int32_t callConvention = 0;
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentTypes[EXTENSION_MAX_ARGUMENT_TYPES];
    int32_t resultType = EXTENSION_TYPE_REAL;
    CExtensionPackage* package = nullptr;
};

class CExtensionFile
{
  public:
    virtual ~CExtensionFile() = default;
    std::string fileName; // relative to the game folder
    int32_t kind = 0;
    std::string initialiseName;
    std::string finaliseName;
    std::vector<std::unique_ptr<CExtensionFunction>> functions;
    std::vector<std::unique_ptr<CExtensionConstant>> constants;
};

class CExtensionPackage
{
  public:
    CExtensionPackage(); // named "temp<n>" with a random n below 999 until the data names it
    virtual ~CExtensionPackage() = default;
    std::string name;
    std::string secondText;
    std::string thirdText;
    std::vector<std::unique_ptr<CExtensionFile>> files;

    // Files in order, functions in order: the first function with exactly that name.
    CExtensionFunction* FindFunction(const char* functionName) const;
};
