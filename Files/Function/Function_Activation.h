// Function_Activation: the instance activation built-ins of the game family. They flip the
// deactivated flag of instances chosen by target, by region or all at once and queue each
// flipped instance in the pending activation arrays, which the room applies after the pass
// (UpdateActiveLists). Function_Game_Register registers them in the family's order.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"

struct ScriptValue;

// The instances that count as active (live and in the running room's active list, plus the
// ones activated earlier in this pass) and as deactivated (deactivated and not marked, on
// either list while activations are pending). Without a callback a cache is returned
// unchanged while its list flag (InstanceListChanged, InstanceCountChanged) is clear;
// otherwise it is rebuilt and the flag cleared. With a callback the active walk hands each
// instance to it instead of the cache; the deactivated walk does both.
const InstanceArray& Instances_ForEachActive(void (*callback)(CInstance* instance));
const InstanceArray& Instances_ForEachDeactivated(void (*callback)(CInstance* instance));
// Empties both caches (a reset of the rooms): they hold no instance afterwards.
void Activation_Reset();

#define ACTIVATION_BUILTIN(name)                                                                             \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
ACTIVATION_BUILTIN(instance_deactivate_all);
ACTIVATION_BUILTIN(instance_deactivate_object);
ACTIVATION_BUILTIN(instance_deactivate_region);
ACTIVATION_BUILTIN(instance_deactivate_region_special);
ACTIVATION_BUILTIN(instance_activate_all);
ACTIVATION_BUILTIN(instance_activate_object);
ACTIVATION_BUILTIN(instance_activate_region);
#undef ACTIVATION_BUILTIN
