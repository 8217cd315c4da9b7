// Function_Misc: event, alarm, date, variable and debug built-ins.
#include "Files/Function/Function_Misc.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Gif.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/IO/IO_Platform.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

#define MISC_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

namespace
{
// User events 0 to 15 are the "other" event's subtypes 10 to 25.
constexpr int32_t USER_EVENT_FIRST_SUBTYPE = 10;
// The first global-scope built-in variable; every built-in registered before it is
// instance-scope.
const char* const FIRST_GLOBAL_BUILTIN = "argument_relative";

bool IsInstanceScopeBuiltin(int32_t slot)
{
    int32_t firstGlobal = Variable_BuiltIn_Find(FIRST_GLOBAL_BUILTIN);
    if (firstGlobal < 0) firstGlobal = BuiltinVariableCount;
    return slot >= 0 && slot < firstGlobal;
}

// The slot a name has on the target: its built-in slot, else 100000 + its variable number
// there (added when new and asked to), else -1.
int32_t SlotOfName(TBObjectBase* target, const char* name, bool add)
{
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    int32_t n = add ? Code_Variable_SlotForTarget(target, name) : Code_Variable_FindSlot(target, name);
    return n >= 0 ? VARIABLE_SLOT_GAME_BASE + n : -1;
}

void SetResultReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// A result that nothing filled reads as undefined.
void UnsetToUndefined(ScriptValue* result)
{
    if (result->Is(ValueKind::Unset)) ScriptValue_SetUndefined(result);
}

// The game variable n of the object when it holds one (its slot array's element or its map's
// cell), else null; nothing is made, not even an empty map.
ScriptValue* HeldVariable(TBObjectBase* object, int32_t n)
{
    if (object->slots && static_cast<uint32_t>(n) < static_cast<uint32_t>(object->slotCount))
        return &object->slots[n];
    VariableMap::Entry* entry = object->varMap ? object->varMap->FindEntry(n) : nullptr;
    return entry ? entry->value : nullptr;
}

// Reads the object's variable at the slot as a whole value, as Variable_GetValue does, except
// that a game variable the object does not hold reads as unset without being added to it: asking
// about a variable by name gives the object no variable of its own (which its names and their
// count would then list).
bool ReadWholeValue(TBObjectBase* object, int32_t slot, ScriptValue* out)
{
    if (slot < VARIABLE_SLOT_GAME_BASE) return Variable_GetValue(object, slot, ARRAY_INDEX_NONE, out);
    ScriptValue_SetKind(out, ValueKind::Unset);
    ScriptValue* held = object ? HeldVariable(object, slot - VARIABLE_SLOT_GAME_BASE) : nullptr;
    return held ? ScriptValue_GetElement(out, held, ARRAY_INDEX_NONE) : object != nullptr;
}

// Whether the object holds a set value at the slot, read as a whole value.
bool HoldsSetValue(TBObjectBase* object, int32_t slot)
{
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    bool read = ReadWholeValue(object, slot, &value);
    bool set = read && !value.Is(ValueKind::Unset);
    ScriptValue_Release(&value);
    return set;
}

// The acting instance, or null when the code runs on a script object (a method of one, its
// valueOf run by a conversion): a script object has no alarms and no object's events.
CInstance* ActingInstance(CInstance* self) { return Instance_IsInstance(self) ? self : nullptr; }

// Ids from 0 up name instances; self, other, all and object indices find nothing here.
CInstance* InstanceOfId(int32_t id)
{
    return id >= 0 ? Instance_FindByID(id) : nullptr;
}

// The object whose own variables the name built-ins list: the global object for -5.
TBObjectBase* NamesOwner(int32_t id)
{
    return id == TARGET_GLOBAL ? GlobalObject : InstanceOfId(id);
}
} // namespace

// ---- Events -----------------------------------------------------------------------------------

void Event_PerformInherited(CInstance* self, CInstance* other)
{
    // Outside an object's event (a script, room code, a timeline) there is no owner to climb from.
    CObjectPN* owner = Object_FindByIndex(CurrentEventObject);
    if (!owner) return;
    PerformEventObj(self, other, owner->parentIndex, CurrentEventType, CurrentEventSubtype);
}

MISC_BUILTIN(event_inherited)
{
    (void)result, (void)argc, (void)args;
    CObjectPN* owner = Object_FindByIndex(CurrentEventObject);
    if (!owner || !Object_FindByIndex(owner->parentIndex)) return;
    PerformEventObj(self, other, owner->parentIndex, CurrentEventType, CurrentEventSubtype);
}

MISC_BUILTIN(event_perform)
{
    (void)result;
    if (!Function_ArgsPassed(argc, 2)) return;
    int32_t type = Arg_GetInt32(args, 0);
    int32_t subtype = Arg_GetInt32(args, 1);
    PerformEventInst(ActingInstance(self), other, type, subtype);
}

MISC_BUILTIN(event_perform_object)
{
    (void)result;
    if (!Function_ArgsPassed(argc, 3)) return;
    int32_t object = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t subtype = Arg_GetInt32(args, 2);
    PerformEventObj(self, other, object, type, subtype);
}

MISC_BUILTIN(event_user)
{
    (void)result;
    if (!Function_ArgsPassed(argc, 1)) return;
    // Wrapping addition: a huge number names no event instead of overflowing.
    uint32_t n = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    PerformEventInst(ActingInstance(self), other, EVENT_OTHER,
                     static_cast<int32_t>(n + USER_EVENT_FIRST_SUBTYPE));
}

// ---- Global variables by name -----------------------------------------------------------------

MISC_BUILTIN(variable_global_exists)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 1)) return;
    const char* name = Arg_GetString(args, 0);
    SetResultReal(result, 0.0);
    if (!GlobalObject) return;
    int32_t slot = SlotOfName(GlobalObject, name, false);
    if (slot >= 0 && HoldsSetValue(GlobalObject, slot)) result->real = 1.0;
}

MISC_BUILTIN(variable_global_get)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 1)) return;
    const char* name = Arg_GetString(args, 0);
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Unset);
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0)
    {
        int32_t slot = GlobalObject ? SlotOfName(GlobalObject, name, false) : -1;
        if (slot >= 0) Variable_Global_Get(slot, ARRAY_INDEX_NONE, result);
    }
    else if (!IsInstanceScopeBuiltin(builtin))
    {
        Variable_GetValue(GlobalObject, builtin, ARRAY_INDEX_NONE, result);
    }
    UnsetToUndefined(result);
}

MISC_BUILTIN(variable_global_set)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 2)) return;
    const char* name = Arg_GetString(args, 0);
    if (!GlobalObject) return;
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0)
    {
        int32_t slot = SlotOfName(GlobalObject, name, true);
        if (slot >= 0) Variable_Global_Set(slot, ARRAY_INDEX_NONE, &args[1]);
    }
    else if (!IsInstanceScopeBuiltin(builtin))
    {
        Variable_SetValue(GlobalObject, builtin, ARRAY_INDEX_NONE, &args[1]);
    }
}

// ---- Instance variables by name ---------------------------------------------------------------

MISC_BUILTIN(variable_instance_exists)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 2)) return;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    SetResultReal(result, 0.0);
    CInstance* instance = InstanceOfId(id);
    if (!instance || (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE)) return;
    int32_t slot = SlotOfName(instance, name, false);
    if (slot >= 0 && HoldsSetValue(instance, slot)) result->real = 1.0;
}

MISC_BUILTIN(variable_instance_get)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 2)) return;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::Unset);
    if (CInstance* instance = InstanceOfId(id))
    {
        int32_t slot = SlotOfName(instance, name, false);
        if (slot >= 0) ReadWholeValue(instance, slot, result);
    }
    UnsetToUndefined(result);
}

MISC_BUILTIN(variable_instance_set)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 3)) return;
    int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    CInstance* instance = InstanceOfId(id);
    if (!instance) return;
    int32_t slot = SlotOfName(instance, name, true);
    if (slot >= 0) Variable_SetValue(instance, slot, ARRAY_INDEX_NONE, &args[2]);
}

MISC_BUILTIN(variable_instance_get_names)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 1)) return;
    int32_t id = Arg_GetInt32(args, 0);
    int32_t scope = id == TARGET_GLOBAL ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE;
    TBObjectBase* object = NamesOwner(id);
    ScriptValue_Release(result);
    result->i64 = 0;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Array);
    result->arr = ValueArray_Create(result);
    if (!object || !object->varMap || !result->arr) return;
    const VariableMap& map = *object->varMap;
    int32_t next = 0;
    for (int32_t i = 0; i < map.capacity; ++i)
    {
        const VariableMap::Entry& entry = map.entries[i];
        if (entry.hash == 0) continue;
        ScriptValue name;
        ScriptValue_MakeString(&name,
                               Code_Variable_GetName(nullptr, scope, VARIABLE_SLOT_GAME_BASE + entry.key));
        ValueArray_SetElement(result, &name, next++);
        ScriptValue_Release(&name);
    }
}

MISC_BUILTIN(variable_instance_names_count)
{
    (void)self, (void)other;
    if (!Function_ArgsPassed(argc, 1)) return;
    TBObjectBase* object = NamesOwner(Arg_GetInt32(args, 0));
    SetResultReal(result, object && object->varMap ? object->MapCount() : -1);
}

// ---- Alarms ------------------------------------------------------------------------------------

MISC_BUILTIN(alarm_get)
{
    (void)other;
    if (!Function_ArgsPassed(argc, 1)) return;
    int32_t index = Arg_GetInt32(args, 0);
    CInstance* instance = ActingInstance(self);
    bool inside = instance && index >= 0 && index < INSTANCE_ALARM_COUNT;
    SetResultReal(result, inside ? instance->alarm[index] : -1);
}

MISC_BUILTIN(alarm_set)
{
    (void)result, (void)other;
    if (!Function_ArgsPassed(argc, 2)) return;
    int32_t index = Arg_GetInt32(args, 0);
    int32_t value = Arg_GetInt32(args, 1);
    CInstance* instance = ActingInstance(self);
    if (instance && index >= 0 && index < INSTANCE_ALARM_COUNT) instance->alarm[index] = value;
}

// ---- Debug output and commands -----------------------------------------------------------------

namespace
{
constexpr size_t DEBUG_PIECE = 1023;

void PrintResourceCounts()
{
    const struct
    {
        const char* format;
        int32_t count;
    } lines[] = {
        {"DS Lists: %d\n", DsList_CountLive()},
        {"DS Maps: %d\n", DsMap_CountLive()},
        {"DS Queues: %d\n", DsQueue_CountLive()},
        {"DS Grids: %d\n", DsGrid_CountLive()},
        {"DS Priority: %d\n", DsPriority_CountLive()},
        {"DS Stacks: %d\n", DsStack_CountLive()},
        {"MP Grids: %d\n", MPGrid_Count()},
        {"Instances: %d\n", RoomInstanceList.count},
        {"Sprites: %d\n", Sprite_Count()},
        {"Surfaces: %d\n", Surface_Count()},
        {"Paths: %d\n", Path_Count()},
        {"Buffers: %d\n", Buffer_CountLive()},
        {"Fonts: %d\n", Font_Count()},
        {"Rooms: %d\n", Room_Count()},
        {"Timelines: %d\n", TimeLine_Count()},
        {"Audio Emitters: %d\n", Audio_CountEmitters()},
        {"Particle Systems: %d\n", ParticleSystem_Count()},
        {"Particle Types: %d\n", ParticleType_Count()},
        {"Particle Emitters: %d\n", ParticleEmitter_Count()},
    };
    DebugConsole->Printf("Resource Counts\n");
    for (const auto& line : lines)
        DebugConsole->Printf(line.format, line.count);
}

// The debug commands in the order they are tried; a command matches when the first
// `length` characters of the text equal its first `length` characters.
struct DebugCommand
{
    const char* name;
    size_t length;
    void (*apply)();
};
const DebugCommand DEBUG_COMMANDS[] = {
    {"DumpMemory", 6, [] { MemoryManager::DumpTotal(); }},
    {"VMTraceOn", 9, [] { VM_TraceOn = true; }},
    {"VMTraceOff", 10, [] { VM_TraceOn = false; }},
    {"VMBadRefsIgnore", 15, [] { VM_IgnoreBadRefs = true; }},
    {"VMBadRefsCrash", 14, [] { VM_IgnoreBadRefs = false; }},
    {"MultithreadGCOn", 15, [] { GC_MultithreadOn = true; }},
    {"MultithreadGCOff", 15, [] { GC_MultithreadOn = false; }},
    {"OutputDebugOn", 13, [] { Console_SetDebuggerOutput(true); }},
    {"OutputDebugOff", 14, [] { Console_SetDebuggerOutput(false); }},
    {"BreakOnError", 12, [] { ErrorDialogBreakOnError = true; }},
    {"ResourceCounts", 14, PrintResourceCounts},
};
} // namespace

void ShowDebugMessage(const ScriptValue* value)
{
    const char* text = "";
    char* block = nullptr;
    if (value->kind == static_cast<uint32_t>(ValueKind::String))
    {
        if (value->str && value->str->text) text = value->str->text;
    }
    else
    {
        block = ScriptValue_ToText(value);
        if (block) text = block;
    }
    size_t length = std::strlen(text);
    const char* rest = text;
    if (length > 1024)
    {
        size_t pieces = (length - 1) / DEBUG_PIECE;
        for (size_t i = 0; i < pieces; ++i, rest += DEBUG_PIECE)
            ReleaseConsole->Printf("%.*s", static_cast<int>(DEBUG_PIECE), rest);
    }
    ReleaseConsole->Printf("%s\n", rest);
    if (Debug_GameTakesOutput()) Debug_QueueOutput(1, text);
    MemoryManager::Free(block);
}

MISC_BUILTIN(show_debug_message)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    ShowDebugMessage(&args[0]);
}

MISC_BUILTIN(show_debug_overlay)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    if (Arg_GetBool(args, 0))
        CommandLine.debugOverlayFlags |= 2;
    else
        CommandLine.debugOverlayFlags &= ~2;
}

MISC_BUILTIN(debug_event)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    const char* command = Arg_GetString(args, 0);
    if (!command) command = "";
    MemoryManager::LogEvent("%s", command);
    for (const DebugCommand& c : DEBUG_COMMANDS)
        if (std::strncmp(command, c.name, c.length) == 0)
        {
            c.apply();
            break;
        }
    if (Debug_GameTakesOutput()) Debug_QueueOutput(1, command);
}

// The running code as an array: the innermost frame first, "name:line" for frames with a
// line (counted from 1), the bare name for a built-in's frame, then a real 0. Compiled and
// interpreted frames alike. The frame the interpreter opened for this very call is not part
// of the running code and is left out.
MISC_BUILTIN(debug_get_callstack)
{
    (void)self, (void)other, (void)argc, (void)args;
    ScriptValue_Release(result);
    result->i64 = 0;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Array);
    result->arr = ValueArray_Create(result);
    if (!result->arr) return;
    const ScriptStackFrame* own = ScriptStackHead ? *ScriptStackHead : nullptr;
    const bool ownFrame = own && own->line < 0 && CurrentBuiltin && own->name == CurrentBuiltin->name;
    std::vector<std::string> entries = Debug_CallStackEntries();
    if (ownFrame && !entries.empty()) entries.erase(entries.begin());
    int32_t n = 0;
    for (const std::string& entry : entries)
    {
        ScriptValue text;
        ScriptValue_MakeString(&text, entry.c_str());
        ValueArray_SetElement(result, &text, n++);
        ScriptValue_Release(&text);
    }
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0.0);
    ValueArray_SetElement(result, &zero, n);
}

// ---- Game speed ----------------------------------------------------------------------------------

MISC_BUILTIN(game_set_speed)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    (void)result, (void)self, (void)other, (void)argc;
    double value = Arg_GetReal(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    if (value < 0)
    {
        Error_Report("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (value == 0)
        Timing_SetFPS(0.0);
    else if (type == 0)
        Timing_SetFPS(value);
    else if (type == 1)
        Timing_SetFPS(1000000.0 / value);
}

MISC_BUILTIN(game_get_speed)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)self, (void)other, (void)argc;
    int32_t type = Arg_GetInt32(args, 0);
    double speed = 0.0;
    if (GameSpeed.framesPerSecond > 0) speed = type == 0 ? Timing_GetFPS() : 1000000.0 / Timing_GetFPS();
    SetResultReal(result, speed);
}

// ---- Extension options ----------------------------------------------------------------------------

MISC_BUILTIN(extension_get_string)
{
    (void)self, (void)other;
    ScriptValue_Release(result);
    ScriptValue_SetKind(result, ValueKind::String);
    result->str = nullptr;
    if (argc != 2)
    {
        Error_ReportAction("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = Arg_GetString(args, 0);
    const char* option = Arg_GetString(args, 1);
    if (!extension || !RunnerOptionsIni || !RunnerOptionsIni->FindSection(extension))
    {
        Error_ReportAction(
            "extension_get_string() - Extension not found, extension name not listed with options", false);
        return;
    }
    if (!option || !RunnerOptionsIni->FindKey(extension, option))
    {
        Error_ReportAction(
            "extension_get_string() - Option name not found, option name not listed with options", false);
        return;
    }
    ScriptValue_MakeString(result, RunnerOptionsIni->ReadString(extension, option, "<none>"));
}

// ---- External library calls -----------------------------------------------------------------------

namespace
{
constexpr int32_t EXTERNAL_CALL_BLOCK = DLL_MAX_ARGUMENTS + 1;

void DefineResult(ScriptValue* result, int32_t id)
{
    if (id == -1) Error_ReportAction("Error defining an external function.", false);
    SetResultReal(result, id);
}

// external_define0 .. external_define4: the N argument types follow the name, then the
// result type; each type 1 is a text. The values are read in order, so the first unreadable
// one is the one reported.
void DefineMixed(ScriptValue* result, const ScriptValue* args, int32_t n)
{
    const char* library = Arg_GetString(args, 0);
    const char* function = Arg_GetString(args, 1);
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < n; ++i)
        kinds[i] = Arg_GetInt32(args, 2 + i) == 1 ? DLL_KIND_TEXT : DLL_KIND_REAL;
    int32_t text = Arg_GetInt32(args, 2 + n) == 1;
    DefineResult(result, DLL_Define(library, function, 0, n, kinds, text));
}

// external_define5 .. external_define8: N reals, the result type after the name.
void DefineReals(ScriptValue* result, const ScriptValue* args, int32_t n)
{
    const char* library = Arg_GetString(args, 0);
    const char* function = Arg_GetString(args, 1);
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    int32_t text = Arg_GetInt32(args, 2) == 1;
    DefineResult(result, DLL_Define(library, function, 0, n, kinds, text));
}
} // namespace

MISC_BUILTIN(external_define)
{
    (void)self, (void)other;
    SetResultReal(result, -1);
    if (argc < 5 || static_cast<int64_t>(argc) != static_cast<int64_t>(Arg_GetInt32(args, 4)) + 5)
    {
        Error_ReportAction("Wrong number of arguments to external_define()", false);
        return;
    }
    int32_t n = argc - 5;
    if (n > DLL_MAX_ARGUMENTS)
    {
        Error_ReportAction("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t type = Arg_GetInt32(args, 5 + i);
        if (n > DLL_MAX_MIXED_ARGUMENTS && type != 0)
        {
            Error_ReportAction("DLL functions with more than 4 arguments cannot have string arguments",
                               false);
            return;
        }
        kinds[i] = type == 1 ? DLL_KIND_TEXT : DLL_KIND_REAL;
    }
    int32_t text = Arg_GetInt32(args, 3) == 1;
    const char* library = Arg_GetString(args, 0);
    const char* function = Arg_GetString(args, 1);
    int32_t callType = Arg_GetInt32(args, 2);
    DefineResult(result, DLL_Define(library, function, callType, n, kinds, text));
}

// READS: the values the built-in reads (the name, the function, the types given).
#define EXTERNAL_DEFINE(n, how, reads)                                                                       \
    MISC_BUILTIN(external_define##n)                                                                         \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, reads)) return;                                                       \
        (void)self, (void)other, (void)argc;                                                                 \
        how(result, args, n);                                                                                \
    }
EXTERNAL_DEFINE(0, DefineMixed, 3)
EXTERNAL_DEFINE(1, DefineMixed, 4)
EXTERNAL_DEFINE(2, DefineMixed, 5)
EXTERNAL_DEFINE(3, DefineMixed, 6)
EXTERNAL_DEFINE(4, DefineMixed, 7)
EXTERNAL_DEFINE(5, DefineReals, 3)
EXTERNAL_DEFINE(6, DefineReals, 3)
EXTERNAL_DEFINE(7, DefineReals, 3)
EXTERNAL_DEFINE(8, DefineReals, 3)
#undef EXTERNAL_DEFINE

MISC_BUILTIN(external_call)
{
    (void)self, (void)other;
    int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (id < 0)
    {
        SetResultReal(result, -1);
        return;
    }
    // The block holds 17 values; a longer call is refused before anything is copied.
    if (argc - 1 > EXTERNAL_CALL_BLOCK)
    {
        Error_Report("external_call() - too many arguments", false);
        SetResultReal(result, 0);
        return;
    }
    ScriptValue block[EXTERNAL_CALL_BLOCK] = {};
    for (int32_t i = 1; i < argc; ++i)
        block[i - 1] = args[i];
    ScriptValue called;
    ScriptValue_SetReal(&called, 0.0);
    DLL_Call(id, argc - 1, block, &called);
    ScriptValue_Release(result);
    *result = called; // the new string, if any, moves into the result
}

// external_call0 .. external_call8: the id and N values, N handed on whatever the call passed
// (a function value's call with more values passes the first N).
#define EXTERNAL_CALL(n)                                                                                     \
    MISC_BUILTIN(external_call##n)                                                                           \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, n + 1)) return;                                                       \
        (void)self, (void)other, (void)argc;                                                                 \
        DLL_Call(Arg_GetInt32(args, 0), n, args + 1, result);                                                \
    }
EXTERNAL_CALL(0)
EXTERNAL_CALL(1)
EXTERNAL_CALL(2)
EXTERNAL_CALL(3)
EXTERNAL_CALL(4)
EXTERNAL_CALL(5)
EXTERNAL_CALL(6)
EXTERNAL_CALL(7)
EXTERNAL_CALL(8)
#undef EXTERNAL_CALL

MISC_BUILTIN(external_free)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result, (void)self, (void)other, (void)argc;
    const char* library = Arg_GetString(args, 0);
    if (library) DLL_Free(library);
}

// ---- GIF recording --------------------------------------------------------------------------------

// The GIF recording built-ins live in Function_Gif; they exist with version-2 data only.

// ---- File-search name lists ----------------------------------------------------------------------

void FileFind_AddName(FileFindList* list, const char* name)
{
    if (!list || !name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strcmp(list->names[i], name) == 0) return;
    void* grown = MemoryManager::Realloc(list->names, sizeof(char*) * static_cast<size_t>(list->count + 1), MM_HERE);
    if (!grown) return;
    list->names = static_cast<char**>(grown);
    size_t length = std::strlen(name);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, MM_HERE, false));
    std::memcpy(copy, name, length + 1);
    list->names[list->count++] = copy;
}

void FileFind_Clear(FileFindList* list)
{
    for (int32_t i = 0; i < list->count; ++i)
        MemoryManager::Free(list->names[i]);
    MemoryManager::Free(list->names);
    list->names = nullptr;
    list->count = 0;
}

// ---- Registration -----------------------------------------------------------------------------

void Function_Misc_RegisterEvents()
{
    static const BuiltinRow rows[] = {
        {"event_inherited", F_event_inherited, 0},
        {"event_perform", F_event_perform, 2},
        {"event_user", F_event_user, 1},
        {"event_perform_object", F_event_perform_object, 3},
    };
    Function_AddRows(rows);
}

void Function_Misc_RegisterVariables()
{
    static const BuiltinRow rows[] = {
        {"variable_global_exists", F_variable_global_exists, 1},
        {"variable_global_get", F_variable_global_get, 1},
        {"variable_global_set", F_variable_global_set, 2},
        {"variable_instance_exists", F_variable_instance_exists, 2},
        {"variable_instance_get", F_variable_instance_get, 2},
        {"variable_instance_set", F_variable_instance_set, 3},
        {"variable_instance_get_names", F_variable_instance_get_names, 1},
        {"variable_instance_names_count", F_variable_instance_names_count, 1},
    };
    Function_AddRows(rows);
}

void Function_Misc_Register()
{
    Function_Misc_RegisterEvents();
    if (!CommandLine.noExternalCalls)
    {
        static const BuiltinRow external[] = {
            BUILTIN_ROW(external_define, -1), BUILTIN_ROW(external_call, -1),   BUILTIN_ROW(external_free, 1),
            BUILTIN_ROW(external_define0, 3), BUILTIN_ROW(external_call0, 1),   BUILTIN_ROW(external_define1, 4),
            BUILTIN_ROW(external_call1, 2),   BUILTIN_ROW(external_define2, 5), BUILTIN_ROW(external_call2, 3),
            BUILTIN_ROW(external_define3, 6), BUILTIN_ROW(external_call3, 4),   BUILTIN_ROW(external_define4, 7),
            BUILTIN_ROW(external_call4, 5),   BUILTIN_ROW(external_define5, 3), BUILTIN_ROW(external_call5, 6),
            BUILTIN_ROW(external_define6, 3), BUILTIN_ROW(external_call6, 7),   BUILTIN_ROW(external_define7, 3),
            BUILTIN_ROW(external_call7, 8),   BUILTIN_ROW(external_define8, 3), BUILTIN_ROW(external_call8, 9),
        };
        Function_AddRows(external);
    }
    static const BuiltinRow debug[] = {
        BUILTIN_ROW(window_handle, 0),       BUILTIN_ROW(window_device, 0),
        BUILTIN_ROW(show_debug_message, 1),  BUILTIN_ROW(show_debug_overlay, 1),
        BUILTIN_ROW(debug_event, 1),         BUILTIN_ROW(debug_get_callstack, 0),
        BUILTIN_ROW(set_program_priority, 1), BUILTIN_ROW(set_application_title, 1),
    };
    Function_AddRows(debug);
    if (Runner.version2Data)
    {
        static const BuiltinRow gif[] = {
            {"gif_add_surface", F_gif_add_surface, 3},
            {"gif_save", F_gif_save, 2},
            {"gif_save_buffer", F_gif_save_buffer, 1},
            {"gif_open", F_gif_open, -1},
        };
        Function_AddRows(gif);
    }
    static const BuiltinRow alarms[] = {BUILTIN_ROW(alarm_set, 2), BUILTIN_ROW(alarm_get, 1)};
    Function_AddRows(alarms);
    Function_Misc_RegisterVariables();
    static const BuiltinRow clipboard[] = {
        BUILTIN_ROW(clipboard_has_text, 0),
        BUILTIN_ROW(clipboard_set_text, 1),
        BUILTIN_ROW(clipboard_get_text, 0),
    };
    Function_AddRows(clipboard);
    Function_Misc_RegisterDates();
    static const BuiltinRow speed[] = {
        BUILTIN_ROW(game_set_speed, 2),
        BUILTIN_ROW(game_get_speed, 1),
        BUILTIN_ROW(extension_get_string, 2),
    };
    Function_AddRows(speed);
}
