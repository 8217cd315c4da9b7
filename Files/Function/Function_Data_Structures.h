// Function_Data_Structures: the ds_list and ds_map built-ins, their registration, and the
// engine-side builders of lists and maps.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Registers ds_set_precision, ds_exists and every built-in of stacks, queues, lists, maps,
// secure maps, priority queues and grids, in that order.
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
DS_BUILTIN(ds_stack_create);
DS_BUILTIN(ds_stack_destroy);
DS_BUILTIN(ds_stack_clear);
DS_BUILTIN(ds_stack_copy);
DS_BUILTIN(ds_stack_size);
DS_BUILTIN(ds_stack_empty);
DS_BUILTIN(ds_stack_push);
DS_BUILTIN(ds_stack_pop);
DS_BUILTIN(ds_stack_top);
DS_BUILTIN(ds_stack_write);
DS_BUILTIN(ds_stack_read);
DS_BUILTIN(ds_queue_create);
DS_BUILTIN(ds_queue_destroy);
DS_BUILTIN(ds_queue_clear);
DS_BUILTIN(ds_queue_copy);
DS_BUILTIN(ds_queue_size);
DS_BUILTIN(ds_queue_empty);
DS_BUILTIN(ds_queue_enqueue);
DS_BUILTIN(ds_queue_dequeue);
DS_BUILTIN(ds_queue_head);
DS_BUILTIN(ds_queue_tail);
DS_BUILTIN(ds_queue_write);
DS_BUILTIN(ds_queue_read);
DS_BUILTIN(ds_priority_create);
DS_BUILTIN(ds_priority_destroy);
DS_BUILTIN(ds_priority_clear);
DS_BUILTIN(ds_priority_copy);
DS_BUILTIN(ds_priority_size);
DS_BUILTIN(ds_priority_empty);
DS_BUILTIN(ds_priority_add);
DS_BUILTIN(ds_priority_change_priority);
DS_BUILTIN(ds_priority_find_priority);
DS_BUILTIN(ds_priority_delete_value);
DS_BUILTIN(ds_priority_delete_min);
DS_BUILTIN(ds_priority_find_min);
DS_BUILTIN(ds_priority_delete_max);
DS_BUILTIN(ds_priority_find_max);
DS_BUILTIN(ds_priority_write);
DS_BUILTIN(ds_priority_read);
DS_BUILTIN(ds_grid_create);
DS_BUILTIN(ds_grid_destroy);
DS_BUILTIN(ds_grid_copy);
DS_BUILTIN(ds_grid_resize);
DS_BUILTIN(ds_grid_width);
DS_BUILTIN(ds_grid_height);
DS_BUILTIN(ds_grid_clear);
DS_BUILTIN(ds_grid_set);
DS_BUILTIN(ds_grid_set_pre);
DS_BUILTIN(ds_grid_set_post);
DS_BUILTIN(ds_grid_add);
DS_BUILTIN(ds_grid_multiply);
DS_BUILTIN(ds_grid_set_region);
DS_BUILTIN(ds_grid_add_region);
DS_BUILTIN(ds_grid_multiply_region);
DS_BUILTIN(ds_grid_set_disk);
DS_BUILTIN(ds_grid_add_disk);
DS_BUILTIN(ds_grid_multiply_disk);
DS_BUILTIN(ds_grid_set_grid_region);
DS_BUILTIN(ds_grid_add_grid_region);
DS_BUILTIN(ds_grid_multiply_grid_region);
DS_BUILTIN(ds_grid_get);
DS_BUILTIN(ds_grid_get_sum);
DS_BUILTIN(ds_grid_get_max);
DS_BUILTIN(ds_grid_get_min);
DS_BUILTIN(ds_grid_get_mean);
DS_BUILTIN(ds_grid_get_disk_sum);
DS_BUILTIN(ds_grid_get_disk_max);
DS_BUILTIN(ds_grid_get_disk_min);
DS_BUILTIN(ds_grid_get_disk_mean);
DS_BUILTIN(ds_grid_value_exists);
DS_BUILTIN(ds_grid_value_x);
DS_BUILTIN(ds_grid_value_y);
DS_BUILTIN(ds_grid_value_disk_exists);
DS_BUILTIN(ds_grid_value_disk_x);
DS_BUILTIN(ds_grid_value_disk_y);
DS_BUILTIN(ds_grid_shuffle);
DS_BUILTIN(ds_grid_write);
DS_BUILTIN(ds_grid_read);
DS_BUILTIN(ds_grid_sort);
DS_BUILTIN(ds_grid_get_unchecked);
DS_BUILTIN(ds_grid_set_unchecked);
DS_BUILTIN(ds_map_secure_save);
DS_BUILTIN(ds_map_secure_load);
DS_BUILTIN(ds_map_secure_load_buffer);
DS_BUILTIN(ds_map_secure_save_buffer);
#undef DS_BUILTIN

// Installs the checked (true) or the unchecked (false) forms of ds_grid_set and ds_grid_get.
void DsGrid_SelectAccessors(bool checked);

// Creators for engine code.
int32_t DsList_Create();
// A new grid of that size, or -1 when the size is refused (DsGrid_SizeAllowed).
int32_t DsGrid_Create(int32_t width, int32_t height);
int32_t DsStack_Create();
// The queue built-ins for engine code: a negative id does nothing (size 0).
void DsQueue_Dequeue(int32_t id, ScriptValue* out);
int32_t DsQueue_Size(int32_t id);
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
