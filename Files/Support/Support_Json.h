// Support_Json: conversion between values and data structures and JSON text over json-c,
// with our own writer of the classic spaced text form.
#pragma once

#include <cstdint>
#include <string>

struct ScriptValue;
struct json_object;
class CDS_List;
class CDS_Map;

// New json-c objects (the caller puts them), or null for what writes as null. Maps and lists
// reached again through their own members write the repeated member as null.
json_object* JSON_FromValue(const ScriptValue* value); // takes the DsMutex
json_object* JSON_FromMap(const CDS_Map* map);
json_object* JSON_FromList(const CDS_List* list);
json_object* JSON_FromArray(const ScriptValue* array);

// The id of a new map (or list) filled from a json-c object (array), nested objects and
// arrays becoming marked maps and lists that it owns. -1 when the object is not one.
int32_t JSON_ToNewMap(json_object* object); // takes the DsMutex
int32_t JSON_ToNewList(json_object* object, const char* member);
// Scalars: null and no object undefined, booleans 1 or 0, numbers reals, strings strings;
// objects and arrays leave the value as it is.
void JSON_ScalarToValue(json_object* object, ScriptValue* out);

// The classic spaced text of a json-c object ("null" for none).
std::string JSON_ToText(json_object* object);
// Appends the text JSON_ToText gives for JSON_FromValue (value) to *out, written straight from
// the value without building the json-c objects (the room of *out kept, so that a caller
// writing many texts into one buffer grows it once). Takes the DsMutex.
void JSON_AppendValueText(std::string* out, const ScriptValue* value);
// Appends what comes before a member or element of that text form: " " before the first,
// ", " before each after it.
inline void JSON_AppendSeparator(std::string* out, bool first)
{
    if (first)
        out->push_back(' ');
    else
        out->append(", ", 2);
}
// Appends the text in double quotes with the escapes of that text form.
void JSON_AppendQuoted(std::string* out, const char* text, size_t length);
// Parses text; null when it is not JSON. *tooDeep tells a nesting beyond the parser's depth.
json_object* JSON_Parse(const char* text, bool* tooDeep);

// json_encode: the text of the map, empty when the id names none.
std::string JSON_EncodeMap(int32_t mapId);
// json_decode's reader of an object in plain JSON, straight into maps and lists: the id of the
// new map in *id, the same map as json-c's objects give, or false (nothing made) for a text
// it leaves to json-c. Takes the DsMutex.
bool JSON_ReadPlainObject(const char* text, int32_t* id);
// json_decode: the id of a new map read from the text (wrapped under "default" when it is not
// an object), or -1.
int32_t JSON_DecodeText(const char* text);

// Secure maps: *text (freed first, memory-manager block) becomes the map's JSON text when the
// id names a map; otherwise it is left.
void JSON_MapToText(int32_t mapId, char** text);
// Parses the text: -1 when it does not parse. A map id of 0 or more gets the members added
// (result -1); a negative id makes a new map and returns its id.
int32_t JSON_TextToMap(const char* text, int32_t mapId);
