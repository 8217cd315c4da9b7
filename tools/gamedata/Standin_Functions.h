// Standin_Functions: the game's list of compiled functions, read as text. Each line of the
// list is one macro call:
//   GAME_EVENT(object, Event, subtype)  -> psl_Object_<object>_<Event>_<subtype>
//   GAME_SCRIPT(name)                   -> psl_Script_<name>
//   GAME_ROOMCC(room, n)                -> psl_RoomCC_<room>_<n>_Create
// Line i (not counting blank and "//" comment lines) is code index i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StandinFunction
{
    enum class Kind
    {
        Event,
        Script,
        RoomCode,
    };
    Kind kind = Kind::Event;
    std::string name;   // the full function name
    std::string target; // the object, script or room name
    int32_t eventType = 0, subtype = 0; // events
    int32_t number = 0;                 // room codes
    int32_t line = 0;
};

// The event type of an event name ("Create" 0 ... "PreCreate" 14), -1 for an unknown name.
int32_t Standin_EventType(const std::string& name);
// Parses one line of the list. True with *isEntry false for a blank or comment line; false
// with the reason for anything else that is not one of the three forms.
bool Standin_ParseFunctionLine(const std::string& line, bool* isEntry, StandinFunction* function, std::string* reason);
// Reads the whole list. False with "file:line: reason" at the first bad line or for a name
// listed twice.
bool Standin_ReadFunctions(const std::string& path, std::vector<StandinFunction>* functions, std::string* error);
