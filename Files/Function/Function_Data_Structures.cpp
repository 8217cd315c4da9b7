// Function_Data_Structures: the ds_list and ds_map built-ins, their registration, and the
// engine-side builders of lists and maps.
#include "Files/Function/Function_Data_Structures.h"

#include <cstdarg>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

// The functions have external names rather than static ones, and the engine-side builders at the
// end of the file call some of them directly with arguments they make up.
#define DS_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Casting a parameter to void has no effect at run time, so this may stand before code that does
// use args. result is not covered, so built-ins that return nothing cast it themselves.
#define DS_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
// DsList_FromIndex makes the report for a bad id itself, so callers just return on null.
// DsList_Get is the silent lookup, and its callers have to report.
CDS_List* LookupList(const ScriptValue* args, int n)
{
    return DsList_FromIndex(Arg_GetInt32(args, n));
}

// Whether converting the argument runs a script: a script object's valueOf or toString. That
// script may destroy the list or map the built-in found before, which is then found again by
// its id once the argument is converted.
inline bool RunsScript(const ScriptValue* argument)
{
    // Numbers and strings are converted without running any script, so a pointer found earlier
    // stays good for them and the second lookup is skipped.
    return argument->Is(ValueKind::Object);
}

// The integer argument n of a built-in on the list of that id, and the list after its
// conversion (null after the report when the conversion's script destroyed it).
inline CDS_List* ListAfterIndexArg(CDS_List* list, int32_t id, const ScriptValue* args, int n, int32_t* value)
{
    *value = Arg_GetInt32(args, n);
    // *value is written in either case, but it is of use only when the returned list is not null.
    return RunsScript(&args[n]) ? DsList_FromIndex(id) : list;
}

// The list the id argument names and the index argument 1, converted in that order (the id
// also into *id when asked); null after the report when the id names no list or the index's
// conversion ran a script that destroyed it.
inline CDS_List* ListAndIndexArgs(const ScriptValue* args, int32_t* pos, int32_t* id = nullptr)
{
    const int32_t listId = Arg_GetInt32(args, 0);
    if (id) *id = listId;
    CDS_List* list = DsList_FromIndex(listId);
    // With a bad id the index argument is not converted at all and *pos keeps the caller's value.
    if (!list) return nullptr;
    return ListAfterIndexArg(list, listId, args, 1, pos);
}

// Map built-ins hold the DsMutex; the lookup reports a bad id.
CDS_Map* LookupMap(const ScriptValue* args, int n)
{
    // The pointer may be used only while the caller's guard is alive, so the guard has to be
    // declared before this call.
    CDS_Map* map = DsMap_Get(Arg_GetInt32(args, n));
    if (!map) Ds_ReportMissing();
    return map;
}

// Takes over text and frees it, so the caller must not use it afterwards. The string has to be
// made before the free because it is made from that buffer. A null text gives an empty string.
void SetResultText(ScriptValue* result, char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
    MemoryManager::Free(text);
}

// value must not point at result itself, since result is released before the copy is made.
void SetResultCopy(ScriptValue* result, const ScriptValue* value)
{
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, value);
}

// Used wherever a stored item or key goes back to a script. Its kind may carry DS_MARK_LIST or
// DS_MARK_MAP, so it goes through Ds_CopyUnmarked and not through the plain copy above.
void SetResultUnmarked(ScriptValue* result, const ScriptValue* value)
{
    ScriptValue_Release(result);
    Ds_CopyUnmarked(result, value);
}

void SetResultReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}
} // namespace

// ---- Shared -------------------------------------------------------------------------------

DS_BUILTIN(ds_set_precision)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    DsSetPrecision(Arg_GetReal(args, 0));
}

DS_BUILTIN(ds_exists)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    // Held until the function returns, so the conversions below run under it too. A script
    // object's valueOf may itself call a map built-in, so the guard has to allow nesting on one
    // thread.
    DsMutexGuard guard;
    SetResultReal(result, 1.0);
    int32_t id = Arg_GetInt32(args, 0);
    int32_t kind = Arg_GetInt32(args, 1);
    const DsTable* table = DsTable_ForKind(kind);
    // A kind without a table and an id without a container both give 0. Writing the real field
    // alone is enough because the result was made a real just above.
    if (!table || !DsTable_Get(table, id)) result->real = 0.0;
}

// ---- Lists --------------------------------------------------------------------------------

DS_BUILTIN(ds_list_create)
{
    DS_UNUSED;
    int32_t id = DsList_NewIndex();
    // A negative index means that no slot could be had; the result is then left as it came in.
    if (id < 0) return;
    // DsList_NewIndex only picks the slot. The table owns the list from here on, until the slot is
    // destroyed.
    DsTable_ForKind(DS_TYPE_LIST)->slots[id] = new CDS_List();
    SetResultReal(result, id);
}

DS_BUILTIN(ds_list_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    int32_t id = Arg_GetInt32(args, 0);
    // Only the range is tested: with used at 3, ids 0 to 2 go on to DsList_DestroySlot, including
    // one whose slot is already empty.
    if (id < 0 || id >= DsTable_ForKind(DS_TYPE_LIST)->used)
    {
        Ds_ReportMissing();
        return;
    }
    DsList_DestroySlot(id);
}

DS_BUILTIN(ds_list_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_List* list = LookupList(args, 0)) list->Clear();
}

DS_BUILTIN(ds_list_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    CDS_List* list = DsList_FromIndex(id);
    if (!list) return;
    // The source is looked up after its own conversion and so needs no second lookup. The
    // destination was found before it and may have been destroyed by it.
    CDS_List* source = LookupList(args, 1);
    if (!source) return;
    // The assignment inside the condition replaces the old pointer, so Assign works on the list
    // that exists now.
    if (RunsScript(&args[1]) && !(list = DsList_FromIndex(id))) return;
    list->Assign(source);
}

DS_BUILTIN(ds_list_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    CDS_List* list = LookupList(args, 0);
    // A missing list counts as size 0 after its report, whereas ds_list_empty leaves the result
    // alone in that case.
    SetResultReal(result, list ? list->Size() : 0);
}

DS_BUILTIN(ds_list_empty)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    if (CDS_List* list = LookupList(args, 0)) SetResultReal(result, list->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(ds_list_add)
{
    DS_UNUSED;
    (void)result;
    // Without any argument there is no id to convert: the call reports the missing list.
    int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    // With fewer than two arguments there is nothing to add, and the call takes the same path as a
    // bad id. The silent lookup is used so that only one report is made.
    CDS_List* list = argc >= 2 ? DsList_Get(id) : nullptr;
    if (!list)
    {
        Ds_ReportMissing();
        return;
    }
    // Values go in by argument order, one Add each: a call with a list and 5, 6, 7 leaves 5, 6, 7
    // as its last three items.
    for (int i = 1; i < argc; ++i)
        list->Add(&args[i]);
}

DS_BUILTIN(ds_list_insert)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    int32_t pos = 0;
    // The value is handed over as it is, not converted, so strings and arrays keep their kind.
    // Whether the position fits the list is left to Insert.
    if (CDS_List* list = ListAndIndexArgs(args, &pos)) list->Insert(pos, &args[2]);
}

DS_BUILTIN(ds_list_replace)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    int32_t pos = 0;
    if (CDS_List* list = ListAndIndexArgs(args, &pos)) list->Replace(pos, &args[2]);
}

DS_BUILTIN(ds_list_delete)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    int32_t pos = 0;
    if (CDS_List* list = ListAndIndexArgs(args, &pos)) list->Delete(pos);
}

DS_BUILTIN(ds_list_find_index)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    if (CDS_List* list = LookupList(args, 0)) SetResultReal(result, list->FindIndex(&args[1]));
}

DS_BUILTIN(ds_list_find_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    const int32_t id = Arg_GetInt32(args, 0);
    CDS_List* list = DsList_FromIndex(id);
    if (!list) return;
    int32_t pos = 0;
    if (!(list = ListAfterIndexArg(list, id, args, 1, &pos))) return;
    // The two failures differ for the caller: a bad list returned above with the result untouched,
    // while a position without an item releases it here.
    ScriptValue* item = list->GetItem(pos);
    if (item)
        SetResultUnmarked(result, item);
    else
        ScriptValue_Release(result);
}

namespace
{
void MarkItem(ScriptValue* result, ScriptValue* args, uint32_t mark)
{
    // -1 stays as the answer when either the list or the item is not found; otherwise the item's
    // value replaces it.
    SetResultReal(result, -1.0);
    int32_t pos = 0;
    CDS_List* list = ListAndIndexArgs(args, &pos);
    if (!list) return;
    ScriptValue* item = list->GetItem(pos);
    if (!item) return;
    // The mark is added to the stored item's kind and leaves the other bits in place, so the item
    // still holds the id it held before.
    item->kind |= mark;
    // Copied after marking but without the mark, so the script gets the plain value back.
    SetResultUnmarked(result, item);
}
} // namespace

DS_BUILTIN(ds_list_mark_as_list)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    MarkItem(result, args, DS_MARK_LIST);
}

DS_BUILTIN(ds_list_mark_as_map)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    MarkItem(result, args, DS_MARK_MAP);
}

DS_BUILTIN(ds_list_sort)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_List* list = LookupList(args, 0)) list->Sort(Arg_GetBool(args, 1));
}

DS_BUILTIN(ds_list_shuffle)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    if (CDS_List* list = LookupList(args, 0)) list->Shuffle();
}

DS_BUILTIN(ds_list_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    CDS_List* list = LookupList(args, 0);
    if (!list) return;
    // The buffer comes from WriteToString and passes to SetResultText, which frees it.
    char* text = nullptr;
    list->WriteToString(&text);
    SetResultText(result, text);
}

DS_BUILTIN(ds_list_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    // All arguments are converted before the list is looked up, so a script run by a conversion
    // cannot leave a stale pointer and no second lookup is needed.
    int32_t id = Arg_GetInt32(args, 0);
    const char* text = Arg_GetString(args, 1);
    // The old format needs exactly three arguments with the last above 0: 1 selects it, while 0 or
    // -1 does not.
    bool legacy = argc == 3 && Arg_GetInt32(args, 2) > 0;
    CDS_List* list = DsList_FromIndex(id);
    // The lookup comes first, so a bad id is reported even when there is no text.
    if (!list || !text) return;
    list->ReadFromString(text, legacy);
}

DS_BUILTIN(ds_list_set)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    int32_t id = 0, pos = 0;
    // The id is asked for as well, because the message about a negative index names the list.
    CDS_List* list = ListAndIndexArgs(args, &pos, &id);
    if (!list) return;
    if (pos < 0)
    {
        // A negative index goes to the console only and raises no runtime error; the list is
        // unchanged.
        DebugConsole->Printf("LIST %d index is negative (%d)\n", id, pos);
        return;
    }
    list->Set(pos, &args[2], nullptr);
}

DS_BUILTIN(ds_list_set_pre)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    int32_t pos = 0;
    CDS_List* list = ListAndIndexArgs(args, &pos);
    if (!list) return;
    // The value is stored first and then copied to the result, so a list that is not found leaves
    // the result untouched.
    list->Set(pos, &args[2], nullptr);
    SetResultCopy(result, &args[2]);
}

DS_BUILTIN(ds_list_set_post)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    int32_t pos = 0;
    CDS_List* list = ListAndIndexArgs(args, &pos);
    if (!list) return;
    // Of the three list setters only this one hands its result to Set, which fills it in; the
    // others pass null there.
    list->Set(pos, &args[2], result);
}

// ---- Maps ---------------------------------------------------------------------------------

DS_BUILTIN(ds_map_create)
{
    DS_UNUSED;
    DsMutexGuard guard;
    // The bucket count is read before an index is picked. A script run by the conversion could
    // create a map of its own, which must not happen between choosing the slot and filling it. Any
    // argument count other than 1 gives the default.
    int32_t buckets = argc == 1 ? Arg_GetInt32(args, 0) : CDS_Map::DEFAULT_BUCKETS;
    int32_t id = DsMap_NewIndex();
    if (id < 0) return;
    DsTable_ForKind(DS_TYPE_MAP)->slots[id] = new CDS_Map(buckets);
    SetResultReal(result, id);
}

DS_BUILTIN(ds_map_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    int32_t id = Arg_GetInt32(args, 0);
    // As with lists, only the range is tested here.
    if (id < 0 || id >= DsTable_ForKind(DS_TYPE_MAP)->used)
    {
        Ds_ReportMissing();
        return;
    }
    DsMap_DestroySlot(id);
}

DS_BUILTIN(ds_map_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) map->Clear();
}

DS_BUILTIN(ds_map_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    // The id is kept because the destination may have to be found again after argument 1 is
    // converted.
    const int32_t id = Arg_GetInt32(args, 0);
    CDS_Map* map = DsMap_Get(id);
    if (!map)
    {
        Ds_ReportMissing();
        return;
    }
    CDS_Map* source = LookupMap(args, 1);
    if (!source) return;
    // DsMap_Get is silent, so a destination destroyed by the conversion is reported here.
    if (RunsScript(&args[1]) && !(map = DsMap_Get(id)))
    {
        Ds_ReportMissing();
        return;
    }
    map->Assign(source);
}

DS_BUILTIN(ds_map_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    // A bad id leaves the result untouched, unlike ds_list_size, which answers 0.
    if (CDS_Map* map = LookupMap(args, 0)) SetResultReal(result, map->Size());
}

DS_BUILTIN(ds_map_empty)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) SetResultReal(result, map->Empty() ? 1.0 : 0.0);
}

DS_BUILTIN(ds_map_exists)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) SetResultReal(result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

DS_BUILTIN(ds_map_add)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    // 0 stands for a bad map as well as for an Add that returns false. The real field can be
    // written alone afterwards because the result is a real already.
    SetResultReal(result, 0.0);
    if (CDS_Map* map = LookupMap(args, 0)) result->real = map->Add(&args[1], &args[2]) ? 1.0 : 0.0;
}

namespace
{
// Shared by ds_map_add_list and ds_map_add_map. The value has to be the id of a container that
// exists now, and it is stored with a mark in its kind that says whether the id is a list's or a
// map's.
void AddNested(ScriptValue* result, ScriptValue* args, int kind)
{
    DsMutexGuard guard;
    SetResultReal(result, 0.0);
    CDS_Map* map = LookupMap(args, 0);
    if (!map) return;
    const ScriptValue& given = args[2];
    const bool list = kind == DS_TYPE_LIST;
    bool valid = false;
    ScriptValue stored;
    // Only a value whose kind is exactly 0 is accepted; a string such as "3" is refused and not
    // converted. Because of that no script can run here, and map stays good without a second
    // lookup.
    if (given.kind == 0)
    {
        int32_t id = ScriptValue::ToInt32(&given);
        valid = list ? DsList_Get(id) != nullptr : DsMap_Get(id) != nullptr;
        // The mark goes on a copy, so the script's own argument stays a plain number.
        stored = given;
        stored.flags = 0;
        stored.kind = list ? DS_MARK_LIST : DS_MARK_MAP;
    }
    if (!valid)
    {
        Error_ReportAction(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return;
    }
    result->real = map->Add(&args[1], &stored) ? 1.0 : 0.0;
}

// Differs from AddNested in converting the value with Arg_GetInt32, so other kinds than a plain
// number are let through and a script may run. That is why the map's id is kept and the map is
// looked up a second time.
void ReplaceNested(ScriptValue* result, ScriptValue* args, int kind)
{
    DsMutexGuard guard;
    SetResultReal(result, 0.0);
    int32_t mapId = Arg_GetInt32(args, 0);
    CDS_Map* map = DsMap_Get(mapId);
    if (!map)
    {
        Ds_ReportMissing();
        return;
    }
    const bool list = kind == DS_TYPE_LIST;
    int32_t id = Arg_GetInt32(args, 2);
    if (RunsScript(&args[2]) && !(map = DsMap_Get(mapId)))
    {
        Ds_ReportMissing();
        return;
    }
    // List ids and map ids belong to separate tables, so the ids are compared for maps only:
    // putting list 4 into map 4 is allowed, putting map 4 into map 4 is not.
    if (!list && id == mapId)
    {
        Error_ReportAction("Unable to use same map for replace", false);
        return;
    }
    // The check comes after the conversion, so a container destroyed by the conversion's script is
    // refused.
    bool valid = list ? DsList_Get(id) != nullptr : DsMap_Get(id) != nullptr;
    if (!valid)
    {
        Error_ReportAction(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return;
    }
    ScriptValue stored = args[2];
    // The top four bits of the kind are cleared before the new mark goes in, so a mark already
    // held in those bits does not remain beside it.
    stored.kind = (stored.kind & 0x0fffffffu) | (list ? DS_MARK_LIST : DS_MARK_MAP);
    result->real = map->Replace(&args[1], &stored) ? 1.0 : 0.0;
}
} // namespace

DS_BUILTIN(ds_map_add_list)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    AddNested(result, args, DS_TYPE_LIST);
}

DS_BUILTIN(ds_map_add_map)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    AddNested(result, args, DS_TYPE_MAP);
}

DS_BUILTIN(ds_map_replace)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    SetResultReal(result, 0.0);
    // The answer is 1 or 0 as Replace returns it; a bad map id leaves the 0 set above.
    if (CDS_Map* map = LookupMap(args, 0)) result->real = map->Replace(&args[1], &args[2]) ? 1.0 : 0.0;
}

DS_BUILTIN(ds_map_replace_list)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    ReplaceNested(result, args, DS_TYPE_LIST);
}

DS_BUILTIN(ds_map_replace_map)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    ReplaceNested(result, args, DS_TYPE_MAP);
}

DS_BUILTIN(ds_map_set)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    // The null says that the caller has no use for what Set could hand back.
    if (CDS_Map* map = LookupMap(args, 0)) map->Set(&args[1], &args[2], nullptr);
}

DS_BUILTIN(ds_map_set_pre)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    // Copied before the lookup, so the result is the given value even when the map does not exist.
    // The list form copies only after it has found its list.
    SetResultCopy(result, &args[2]);
    if (CDS_Map* map = LookupMap(args, 0)) map->Set(&args[1], &args[2], nullptr);
}

DS_BUILTIN(ds_map_set_post)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    // The result goes to Set itself, so with a bad map id nothing writes to it.
    if (CDS_Map* map = LookupMap(args, 0)) map->Set(&args[1], &args[2], result);
}

DS_BUILTIN(ds_map_delete)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) map->Delete(&args[1]);
}

DS_BUILTIN(ds_map_find_value)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    CDS_Map* map = LookupMap(args, 0);
    if (!map) return;
    // The entry belongs to the map, so its value is copied out while the guard is still held.
    if (CDS_MapEntry* entry = map->Find(&args[1]))
        SetResultUnmarked(result, &entry->value);
    else
        ScriptValue_Release(result);
}

namespace
{
// Common end of the four built-ins that walk a map: they return the entry's key, not its value. No
// entry, as in an empty map, releases the result, which is different from the untouched result of
// a bad map id.
void SetKeyResult(ScriptValue* result, const CDS_MapEntry* entry)
{
    if (entry)
        SetResultUnmarked(result, &entry->key);
    else
        ScriptValue_Release(result);
}
} // namespace

DS_BUILTIN(ds_map_find_previous)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) SetKeyResult(result, map->FindPrevious(&args[1]));
}

DS_BUILTIN(ds_map_find_next)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    // Given the key from ds_map_find_first and then each key it returned itself, this walks the
    // map one entry at a time.
    if (CDS_Map* map = LookupMap(args, 0)) SetKeyResult(result, map->FindNext(&args[1]));
}

DS_BUILTIN(ds_map_find_first)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) SetKeyResult(result, map->FindFirst());
}

DS_BUILTIN(ds_map_find_last)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    if (CDS_Map* map = LookupMap(args, 0)) SetKeyResult(result, map->FindLast());
}

DS_BUILTIN(ds_map_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    DsMutexGuard guard;
    CDS_Map* map = LookupMap(args, 0);
    if (!map) return;
    char* text = nullptr;
    map->WriteToString(&text);
    // The result is made under the guard; the text buffer is freed inside the call.
    SetResultText(result, text);
}

DS_BUILTIN(ds_map_read)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    (void)result;
    DsMutexGuard guard;
    // The id, the text and the optional third argument are converted before the lookup, so the map
    // found below cannot have been destroyed by one of them.
    int32_t id = Arg_GetInt32(args, 0);
    const char* text = Arg_GetString(args, 1);
    // The value is dropped, but the conversion still takes place, so a script object passed here
    // has its script run.
    if (argc == 3) (void)Arg_GetInt32(args, 2);
    CDS_Map* map = DsMap_Get(id);
    if (!map)
    {
        Ds_ReportMissing();
        return;
    }
    map->ReadFromString(text);
}

// ---- Registration -------------------------------------------------------------------------

void Function_Data_Structures_Register()
{
#define ROW BUILTIN_ROW
    // The number is the argument count, and -1 marks the built-ins with an open count, such as
    // ds_list_add. Some entries read an optional argument beyond their number: ds_map_create is
    // listed with 0 yet takes a bucket count, and ds_list_read is listed with 2 yet looks at a
    // third.
    static const BuiltinRow rows[] = {
        ROW(ds_set_precision, 1), ROW(ds_exists, 2),
        // Stacks
        ROW(ds_stack_create, 0), ROW(ds_stack_destroy, 1), ROW(ds_stack_clear, 1), ROW(ds_stack_copy, 2),
        ROW(ds_stack_size, 1), ROW(ds_stack_empty, 1), ROW(ds_stack_push, -1), ROW(ds_stack_pop, 1),
        ROW(ds_stack_top, 1), ROW(ds_stack_write, 1), ROW(ds_stack_read, 2),
        // Queues
        ROW(ds_queue_create, 0), ROW(ds_queue_destroy, 1), ROW(ds_queue_clear, 1), ROW(ds_queue_copy, 2),
        ROW(ds_queue_size, 1), ROW(ds_queue_empty, 1), ROW(ds_queue_enqueue, -1), ROW(ds_queue_dequeue, 1),
        ROW(ds_queue_head, 1), ROW(ds_queue_tail, 1), ROW(ds_queue_write, 1), ROW(ds_queue_read, 2),
        // Lists
        ROW(ds_list_create, 0), ROW(ds_list_destroy, 1), ROW(ds_list_clear, 1), ROW(ds_list_copy, 2),
        ROW(ds_list_size, 1), ROW(ds_list_empty, 1), ROW(ds_list_add, -1), ROW(ds_list_insert, 3),
        ROW(ds_list_replace, 3), ROW(ds_list_delete, 2), ROW(ds_list_find_index, 2), ROW(ds_list_find_value, 2),
        ROW(ds_list_mark_as_list, 2), ROW(ds_list_mark_as_map, 2), ROW(ds_list_sort, 2), ROW(ds_list_shuffle, 1),
        ROW(ds_list_write, 1), ROW(ds_list_read, 2), ROW(ds_list_set, 3), ROW(ds_list_set_post, 3),
        ROW(ds_list_set_pre, 3),
        // Maps
        ROW(ds_map_create, 0), ROW(ds_map_destroy, 1), ROW(ds_map_clear, 1), ROW(ds_map_copy, 2),
        ROW(ds_map_size, 1), ROW(ds_map_empty, 1), ROW(ds_map_add, 3), ROW(ds_map_set, 3), ROW(ds_map_set_pre, 3),
        ROW(ds_map_set_post, 3), ROW(ds_map_add_list, 3), ROW(ds_map_add_map, 3), ROW(ds_map_replace, 3),
        ROW(ds_map_replace_list, 3), ROW(ds_map_replace_map, 3), ROW(ds_map_delete, 2), ROW(ds_map_exists, 2),
        ROW(ds_map_find_value, 2), ROW(ds_map_find_previous, 2), ROW(ds_map_find_next, 2),
        ROW(ds_map_find_first, 1), ROW(ds_map_find_last, 1), ROW(ds_map_write, 1), ROW(ds_map_read, 2),
        ROW(ds_map_secure_save, 2), ROW(ds_map_secure_load, 1), ROW(ds_map_secure_load_buffer, 1),
        ROW(ds_map_secure_save_buffer, 2),
        // Priority queues
        ROW(ds_priority_create, 0), ROW(ds_priority_destroy, 1), ROW(ds_priority_clear, 1),
        ROW(ds_priority_copy, 2), ROW(ds_priority_size, 1), ROW(ds_priority_empty, 1), ROW(ds_priority_add, 3),
        ROW(ds_priority_change_priority, 3), ROW(ds_priority_find_priority, 2), ROW(ds_priority_delete_value, 2),
        ROW(ds_priority_delete_min, 1), ROW(ds_priority_find_min, 1), ROW(ds_priority_delete_max, 1),
        ROW(ds_priority_find_max, 1), ROW(ds_priority_write, 1), ROW(ds_priority_read, 2),
        // Grids (ds_grid_set and ds_grid_get in their checked forms)
        ROW(ds_grid_create, 2), ROW(ds_grid_destroy, 1), ROW(ds_grid_copy, 2), ROW(ds_grid_resize, 3),
        ROW(ds_grid_width, 1), ROW(ds_grid_height, 1), ROW(ds_grid_clear, 2), ROW(ds_grid_set, 4),
        ROW(ds_grid_set_pre, 4), ROW(ds_grid_set_post, 4), ROW(ds_grid_add, 4), ROW(ds_grid_multiply, 4),
        ROW(ds_grid_set_region, 6), ROW(ds_grid_add_region, 6), ROW(ds_grid_multiply_region, 6),
        ROW(ds_grid_set_disk, 5), ROW(ds_grid_add_disk, 5), ROW(ds_grid_multiply_disk, 5),
        ROW(ds_grid_set_grid_region, 8), ROW(ds_grid_add_grid_region, 8), ROW(ds_grid_multiply_grid_region, 8),
        ROW(ds_grid_get, 3), ROW(ds_grid_get_sum, 5), ROW(ds_grid_get_max, 5), ROW(ds_grid_get_min, 5),
        ROW(ds_grid_get_mean, 5), ROW(ds_grid_get_disk_sum, 4), ROW(ds_grid_get_disk_max, 4),
        ROW(ds_grid_get_disk_min, 4), ROW(ds_grid_get_disk_mean, 4), ROW(ds_grid_value_exists, 6),
        ROW(ds_grid_value_x, 6), ROW(ds_grid_value_y, 6), ROW(ds_grid_value_disk_exists, 5),
        ROW(ds_grid_value_disk_x, 5), ROW(ds_grid_value_disk_y, 5), ROW(ds_grid_shuffle, 1), ROW(ds_grid_write, 1),
        ROW(ds_grid_read, 2), ROW(ds_grid_sort, 3),
    };
#undef ROW
    Function_AddRows(rows);
}

// ---- Engine-side creators and builders ----------------------------------------------------

int32_t DsList_Create()
{
    // The same steps as ds_list_create, but the id is returned, and a negative one tells the
    // caller that no list was made.
    int32_t id = DsList_NewIndex();
    if (id >= 0) DsTable_ForKind(DS_TYPE_LIST)->slots[id] = new CDS_List();
    return id;
}

int32_t DsMap_Create()
{
    // Covers both picking the index and filling the slot, so no other thread holding the mutex can
    // take the same slot in between.
    DsMutexGuard guard;
    int32_t id = DsMap_NewIndex();
    if (id >= 0) DsTable_ForKind(DS_TYPE_MAP)->slots[id] = new CDS_Map();
    return id;
}

// Each entry takes three arguments in the order key, real, text, so a count of 2 reads six.
// Variadic arguments are not converted to the type read: the number must be a double (5.0, not 5)
// and an absent text must be a null of pointer type.
int32_t DsMap_CreateFromPairs(int count, ...)
{
    // Filled before the guard is taken: nobody else can reach the map until it is put into a slot.
    auto* map = new CDS_Map();
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i)
    {
        const char* key = va_arg(list, const char*);
        double real = va_arg(list, double);
        const char* text = va_arg(list, const char*);
        map->AddTextKey(key, real, text);
    }
    va_end(list);
    DsMutexGuard guard;
    int32_t id = DsMap_NewIndex();
    if (id < 0)
    {
        // No slot has taken the map over, so it has to be deleted here.
        delete map;
        return -1;
    }
    DsTable_ForKind(DS_TYPE_MAP)->slots[id] = map;
    return id;
}

namespace
{
// A built-in called on the container of that id alone, its result let go.
void CallIdBuiltin(BuiltinFunction function, int32_t id)
{
    // Sets up what a script call would: the id as a real and an undefined result. There is no self
    // or other, so the built-in must not use them.
    ScriptValue arg, result;
    ScriptValue_SetReal(&arg, id);
    ScriptValue_SetUndefined(&result);
    function(&result, nullptr, nullptr, 1, &arg);
    ScriptValue_Release(&result);
}
} // namespace

void DsMap_DestroyIndex(int32_t id)
{
    // Goes through the built-in, so the lock, the range check and the report for a bad id apply to
    // engine callers too.
    CallIdBuiltin(F_ds_map_destroy, id);
}

bool DsMap_AddKeyReal(int32_t id, const char* key, double value)
{
    if (!key) return false;
    CDS_Map* map = DsMap_FromIndex(id);
    if (!map) return false;
    // A null text makes this a number entry, as it does in DsMap_AddKeyNumber.
    return map->AddTextKey(key, value, nullptr);
}

bool DsMap_AddKeyString(int32_t id, const char* key, const char* text)
{
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(id);
    // A null text is turned into an empty string because null is what the number forms pass. A
    // missing map gives false without a report.
    return map && map->AddTextKey(key, 0.0, text ? text : "");
}

bool DsMap_AddKeyNumber(int32_t id, const char* key, double value)
{
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(id);
    return map && map->AddTextKey(key, value, nullptr);
}

void DsList_AddInt64(int32_t id, int64_t value)
{
    CDS_List* list = DsList_FromIndex(id);
    if (!list) return;
    ScriptValue v;
    // Kept as a 64-bit integer because a real is exact only up to 2^53: 9007199254740993 would
    // become 9007199254740992.
    ScriptValue_SetInt64(&v, value);
    list->Add(&v);
}

void DsList_AddMap(int32_t id, int32_t map)
{
    CDS_List* list = DsList_FromIndex(id);
    if (!list) return;
    ScriptValue v;
    ScriptValue_SetReal(&v, map);
    list->Add(&v);
    ScriptValue args[2], result;
    ScriptValue_SetReal(&args[0], id);
    // Add puts the item at the end, so its position is the size less one: a list of 4 items grows
    // to 5 and position 4 is marked.
    ScriptValue_SetReal(&args[1], list->Size() - 1);
    ScriptValue_SetUndefined(&result);
    // The built-in finds the list again by id and sets the map mark on the stored item. It returns
    // a copy of the value, which is released below.
    F_ds_list_mark_as_map(&result, nullptr, nullptr, 2, args);
    ScriptValue_Release(&result);
}

void DsList_ClearIndex(int32_t id)
{
    if (CDS_List* list = DsList_FromIndex(id)) list->Clear();
}

namespace
{
// Calls a map built-in with the arguments map id, key and value. The value stays the caller's:
// only the key string and the result made here are released. Whether the entry was added is lost
// with the result.
void CallMapBuiltin(BuiltinFunction function, int32_t map, const char* key, const ScriptValue* value)
{
    ScriptValue args[3], result;
    ScriptValue_SetReal(&args[0], map);
    // A null key becomes the empty key, whereas DsMap_AddKeyReal refuses one.
    ScriptValue_MakeString(&args[1], key ? key : "");
    args[2] = *value;
    ScriptValue_SetUndefined(&result);
    function(&result, nullptr, nullptr, 3, args);
    ScriptValue_Release(&args[1]);
    ScriptValue_Release(&result);
}
} // namespace

void DsMap_AddReal(int32_t map, const char* key, double value)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    CallMapBuiltin(F_ds_map_add, map, key, &v);
}

void DsMap_AddInt(int32_t map, const char* key, int value)
{
    // Every int fits a double exactly, so nothing is lost by storing it as a real.
    DsMap_AddReal(map, key, value);
}

void DsMap_AddInt64(int32_t map, const char* key, int64_t value)
{
    ScriptValue v;
    // Stored as an integer for the same reason as in DsList_AddInt64.
    ScriptValue_SetInt64(&v, value);
    CallMapBuiltin(F_ds_map_add, map, key, &v);
}

void DsMap_AddText(int32_t map, const char* key, const char* text)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, text ? text : "");
    CallMapBuiltin(F_ds_map_add, map, key, &v);
    // CallMapBuiltin leaves the value alone, so the string made here has to be released here,
    // after the call.
    ScriptValue_Release(&v);
}

void DsMap_AddList(int32_t map, const char* key, int32_t list)
{
    ScriptValue v;
    // The id goes in as a plain real because AddNested refuses other kinds; the list must already
    // exist.
    ScriptValue_SetReal(&v, list);
    CallMapBuiltin(F_ds_map_add_list, map, key, &v);
}

void DsMap_ClearIndex(int32_t map)
{
    CallIdBuiltin(F_ds_map_clear, map);
}
