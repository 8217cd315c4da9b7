// Options and language table of a game-data description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A named option constant: its name and value text.
struct GDOptionConstant
{
    std::string name;
    std::string value;
};

// The "OPTN" chunk. Option bit n is option n; the older layout writes options 0 to 23 as
// words of their own (see README.md) and has no marker, layout version or bits 24 and up.
struct GDOptions
{
    bool olderLayout = false;
    int32_t marker = INT32_MIN;                 // first word of the current layout: bit 31 set
    uint32_t layoutVersion = 2;                 // the runner reads version 2 only
    uint64_t flags = (1ull << 4) | (1ull << 9); // show the cursor, Alt+Enter
    int32_t storedValue = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t colourDepthCode = 0, resolutionCode = 0, frequencyCode = 0;
    int32_t storedWord1 = 0, storedWord2 = 0;
    uint64_t unread = 0; // the current layout's 8 bytes at 44
    uint32_t storedOffset = 0;
    uint32_t storedFlag = 255;
    std::vector<GDOptionConstant> constants;
};

// One language of the "LANG" chunk: its name, region and one string per entry (missing
// strings are written empty).
struct GDLanguageRecord
{
    std::string name;
    std::string region;
    std::vector<std::string> strings;
};

// The "LANG" chunk.
struct GDLanguage
{
    uint32_t header = 0; // the first word (not read by the runner)
    std::vector<std::string> entries;
    std::vector<GDLanguageRecord> languages;
};
