// Function_Data_Structures: the ds_list and ds_map built-ins, their registration, and the
// engine-side builders of lists and maps.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Registers ds_set_precision, ds_exists and every list and map built-in.
void Function_Data_Structures_Register();

#define DS_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
DS_BUILTIN(ds_set_precision);
DS_BUILTIN(ds_exists);
DS_BUILTIN(ds_list_create);
DS_BUILTIN(ds_list_destroy);
DS_BUILTIN(ds_list_clear);
DS_BUILTIN(ds_list_copy);
DS_BUILTIN(ds_list_size);
DS_BUILTIN(ds_list_empty);
DS_BUILTIN(ds_list_add);
DS_BUILTIN(ds_list_insert);
DS_BUILTIN(ds_list_replace);
DS_BUILTIN(ds_list_delete);
DS_BUILTIN(ds_list_find_index);
DS_BUILTIN(ds_list_find_value);
DS_BUILTIN(ds_list_mark_as_list);
DS_BUILTIN(ds_list_mark_as_map);
DS_BUILTIN(ds_list_sort);
DS_BUILTIN(ds_list_shuffle);
DS_BUILTIN(ds_list_write);
DS_BUILTIN(ds_list_read);
DS_BUILTIN(ds_list_set);
DS_BUILTIN(ds_list_set_post);
DS_BUILTIN(ds_list_set_pre);
DS_BUILTIN(ds_map_create);
DS_BUILTIN(ds_map_destroy);
DS_BUILTIN(ds_map_clear);
DS_BUILTIN(ds_map_copy);
DS_BUILTIN(ds_map_size);
DS_BUILTIN(ds_map_empty);
DS_BUILTIN(ds_map_add);
DS_BUILTIN(ds_map_set);
DS_BUILTIN(ds_map_set_pre);
DS_BUILTIN(ds_map_set_post);
DS_BUILTIN(ds_map_add_list);
DS_BUILTIN(ds_map_add_map);
DS_BUILTIN(ds_map_replace);
DS_BUILTIN(ds_map_replace_list);
DS_BUILTIN(ds_map_replace_map);
DS_BUILTIN(ds_map_delete);
DS_BUILTIN(ds_map_exists);
DS_BUILTIN(ds_map_find_value);
DS_BUILTIN(ds_map_find_previous);
DS_BUILTIN(ds_map_find_next);
DS_BUILTIN(ds_map_find_first);
DS_BUILTIN(ds_map_find_last);
DS_BUILTIN(ds_map_write);
DS_BUILTIN(ds_map_read);
#undef DS_BUILTIN

// Creators for engine code.
int32_t DsList_Create();
int32_t DsMap_Create();
// A new 256-bucket map from count triples {const char* key, double real, const char* text}.
int32_t DsMap_CreateFromPairs(int count, ...);
void DsMap_DestroyIndex(int32_t id);
bool DsMap_AddKeyReal(int32_t id, const char* key, double value);
bool DsMap_AddKeyString(int32_t id, const char* key, const char* text);
bool DsMap_AddKeyNumber(int32_t id, const char* key, double value);

// List operations for engine code (invalid ids are reported).
void DsList_AddInt64(int32_t list, int64_t value);
void DsList_AddMap(int32_t list, int32_t map);
void DsList_ClearIndex(int32_t list);

// Map builders: they call the map built-ins, with their messages and their lock.
void DsMap_AddReal(int32_t map, const char* key, double value);
void DsMap_AddInt(int32_t map, const char* key, int value);
void DsMap_AddInt64(int32_t map, const char* key, int64_t value);
void DsMap_AddText(int32_t map, const char* key, const char* text);
void DsMap_AddList(int32_t map, const char* key, int32_t list);
void DsMap_ClearIndex(int32_t map);
