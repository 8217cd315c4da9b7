// GameData_Json: a small JSON reader and the reading of a game-data description from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamedata/GameData_Writer.h"

struct JsonValue
{
    enum Kind
    {
        NUL,
        BOOL,
        NUMBER,
        STRING,
        ARRAY,
        OBJECT
    } kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text; // strings; numbers keep their source text too
    std::vector<JsonValue> items;
    std::vector<std::string> keys; // object members: keys[i] names values[i]
    std::vector<JsonValue> values;

    const JsonValue* Find(const std::string& key) const;
};

// Parses UTF-8 JSON text; false with a message ("line N: ...") on malformed text.
bool Json_Parse(const std::string& text, JsonValue* out, std::string* error);

// Reads a description (see tools/gamedata/README.md); false with a message naming the path
// of the first bad member.
bool GameData_ReadDescription(const JsonValue& root, GameDataDescription* out, std::string* error);
