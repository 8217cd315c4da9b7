// Standin_Functions: reading the game's list of compiled functions.
#include "tools/gamedata/Standin_Functions.h"

#include <charconv>
#include <fstream>
#include <set>

namespace
{
// The position is the event type that Standin_EventType returns, so "Step" is 3. A name put in
// anywhere but at the end would shift the numbers of those after it.
const char* const EVENT_NAMES[] = {"Create",   "Destroy", "Alarm",      "Step",    "Collision",
                                   "Keyboard", "Mouse",   "Other",      "Draw",    "KeyPress",
                                   "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};

std::string Trim(const std::string& text)
{
    // The carriage return counts as blank, so a list with CR LF ends reads the same as one with
    // LF. Text of blanks alone gives "".
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsIdentifier(const std::string& text)
{
    // The empty test guards the look at the first character and also refuses a missing argument,
    // which arrives here as "".
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool ParseNumber(const std::string& text, int32_t* value)
{
    // The whole text must be used up: "12a" stops at the "a" and is refused, as are "+3", "-1" and
    // a number too large for int32_t. *value may have changed even when the result is false, so
    // callers must go by the result.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && *value >= 0;
}
} // namespace

int32_t Standin_EventType(const std::string& name)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(EVENT_NAMES)); ++i)
        if (name == EVENT_NAMES[i]) return i;
    return -1;
}

bool Standin_ParseFunctionLine(const std::string& raw, bool* isEntry, StandinFunction* f, std::string* reason)
{
    *isEntry = false;
    const std::string line = Trim(raw);
    // Only a comment at the start of the line is skipped. One after a call is part of the line,
    // which then no longer ends in ")" and is refused.
    if (line.empty() || line.rfind("//", 0) == 0) return true;
    const size_t open = line.find('(');
    // Both tests are needed for the substr lengths below: with a "(" found and a ")" last, size -
    // open - 2 cannot go below zero. "f()" gives 3 - 1 - 2 = 0, an empty inner text.
    if (open == std::string::npos || line.back() != ')')
    {
        *reason = "not a GAME_EVENT, GAME_SCRIPT or GAME_ROOMCC line";
        return false;
    }
    const std::string macro = line.substr(0, open);
    std::vector<std::string> args;
    const std::string inner = line.substr(open + 1, line.size() - open - 2);
    size_t start = 0;
    for (;;)
    {
        // Adds at least one argument, so "()" gives a single empty one, and a comma at the end
        // adds another empty one. The count and identifier checks below depend on that.
        const size_t comma = inner.find(',', start);
        args.push_back(Trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *f = StandinFunction();
    if (macro == "GAME_EVENT")
    {
        if (args.size() != 3 || !IsIdentifier(args[0]))
        {
            *reason = "GAME_EVENT takes (object, Event, subtype)";
            return false;
        }
        f->kind = StandinFunction::Kind::Event;
        // For "GAME_EVENT(oDoor, Step, 2)" this gives type 3, subtype 2 and the name
        // "psl_Object_oDoor_Step_2".
        f->eventType = Standin_EventType(args[1]);
        if (f->eventType < 0)
        {
            *reason = "unknown event kind " + args[1];
            return false;
        }
        if (!ParseNumber(args[2], &f->subtype))
        {
            *reason = "subtype \"" + args[2] + "\" is not a whole number";
            return false;
        }
        f->target = args[0];
        f->name = "psl_Object_" + args[0] + "_" + args[1] + "_" + args[2];
    }
    else if (macro == "GAME_SCRIPT")
    {
        if (args.size() != 1 || !IsIdentifier(args[0]))
        {
            *reason = "GAME_SCRIPT takes (name)";
            return false;
        }
        f->kind = StandinFunction::Kind::Script;
        f->target = args[0];
        f->name = "psl_Script_" + args[0];
    }
    else if (macro == "GAME_ROOMCC")
    {
        // The order matters: the count is tested first, so args[1] is read only when it exists.
        if (args.size() != 2 || !IsIdentifier(args[0]) || !ParseNumber(args[1], &f->number))
        {
            *reason = "GAME_ROOMCC takes (room, number)";
            return false;
        }
        f->kind = StandinFunction::Kind::RoomCode;
        f->target = args[0];
        f->name = "psl_RoomCC_" + args[0] + "_" + args[1] + "_Create";
    }
    else
    {
        *reason = "unknown macro " + macro;
        return false;
    }
    *isEntry = true;
    return true;
}

bool Standin_ReadFunctions(const std::string& path, std::vector<StandinFunction>* functions, std::string* error)
{
    functions->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::set<std::string> names;
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line))
    {
        ++number;
        bool isEntry = false;
        StandinFunction f;
        std::string reason;
        if (!Standin_ParseFunctionLine(line, &isEntry, &f, &reason))
        {
            if (error) *error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
        if (!isEntry) continue;
        // Set after parsing, because the parser resets the whole struct.
        f.line = number;
        // The full name is compared, so a script and an object may share a target name: their
        // prefixes differ. The name is copied into the set before f is moved from below.
        if (!names.insert(f.name).second)
        {
            if (error) *error = path + ":" + std::to_string(number) + ": " + f.name + " is listed twice";
            return false;
        }
        functions->push_back(std::move(f));
    }
    return true;
}
