// Function_Activation: the instance activation built-ins and the two cached instance lists
// they choose from.
//
// Deactivating or activating an instance queues it in the pending activation arrays and
// flips its flag at once; the instance keeps its place in the room's lists until the room
// applies the arrays after the pass. Meanwhile the caches report it on its new side, so a
// second call in the same pass sees the first call's effect.
#include "Files/Function/Function_Activation.h"

#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"

#define ACTIVATION_BUILTIN_DEF(name)                                                                         \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
// The caches, each with the running room it was built for (a room switch rebuilds them).
InstanceArray s_active;
InstanceArray s_deactivated;
const CRoom* s_activeRoom = nullptr;
const CRoom* s_deactivatedRoom = nullptr;

// The region of the last region call; right and bottom are left + width and top + height.
struct Region
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool inside = false;
};
Region s_region;

// The lists of instance_deactivate_region_special while it runs (null: no list).
const ValueArray* s_keepList = nullptr;
const ValueArray* s_alwaysList = nullptr;

bool Marked(const CInstance* instance)
{
    return (instance->instFlags & INSTANCE_FLAG_MARKED) != 0;
}
bool Deactivated(const CInstance* instance)
{
    return (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) != 0;
}
bool ActivationsPending()
{
    return PendingActivationArrays.deactivations.count > 0 || PendingActivationArrays.activations.count > 0;
}

void Deactivate(CInstance* instance)
{
    PendingActivationArrays.deactivations.Add(instance);
    instance->SetDeactivated(true);
}
void Activate(CInstance* instance)
{
    PendingActivationArrays.activations.Add(instance);
    instance->SetDeactivated(false);
}

// Whether the instance's box lies wholly outside the region (touching counts as inside).
bool BoxOutside(CInstance* instance)
{
    instance->RefreshBoundingBox();
    return s_region.bottom < static_cast<float>(instance->bbox_top) ||
           s_region.top > static_cast<float>(instance->bbox_bottom) ||
           s_region.right < static_cast<float>(instance->bbox_left) ||
           s_region.left > static_cast<float>(instance->bbox_right);
}
bool PointOutside(const CInstance* instance)
{
    return instance->y > s_region.bottom || s_region.top > instance->y || instance->x > s_region.right ||
           instance->x < s_region.left;
}
// The region calls act on instances meeting the region (inside) or wholly outside it.
bool Acts(bool outside)
{
    return outside != s_region.inside;
}

// An element of the list's first row, read as a real, names the instance's object, the
// instance itself or an ancestor of its object.
bool RegionList_Contains(const ValueArray* list, const CInstance* instance)
{
    if (!list || list->rowCount < 1 || !list->rows) return false;
    const ArrayRow& row = list->rows[0];
    for (int32_t i = 0; i < row.length; ++i)
    {
        double v = ScriptValue::ToReal(&row.values[i]);
        if (v == static_cast<double>(instance->object_index) || v == static_cast<double>(instance->id)) return true;
        if (!(v >= 0.0 && v < 2147483648.0)) continue;
        const CObjectPN* object = Object_FindByIndex(static_cast<int32_t>(v));
        const CObjectPN* own = instance->ObjectRecord();
        if (object && own && own->HasAncestor(object->objectIndex)) return true;
    }
    return false;
}

void Region_Deactivate(CInstance* instance)
{
    if (Acts(BoxOutside(instance))) Deactivate(instance);
}

void Region_DeactivateSpecial(CInstance* instance)
{
    if (RegionList_Contains(s_alwaysList, instance))
        Deactivate(instance);
    else if (RegionList_Contains(s_keepList, instance))
        return;
    else if (Acts(BoxOutside(instance)))
        Deactivate(instance);
}

void Region_Activate(CInstance* instance)
{
    bool hasShape = Sprite_Exists(instance->sprite_index) || Sprite_Exists(instance->mask_index);
    if (Acts(hasShape ? BoxOutside(instance) : PointOutside(instance))) Activate(instance);
}

void StoreRegion(ScriptValue* args)
{
    s_region.left = Arg_GetFloat(args, 0);
    s_region.top = Arg_GetFloat(args, 1);
    s_region.right = s_region.left + Arg_GetFloat(args, 2);
    s_region.bottom = s_region.top + Arg_GetFloat(args, 3);
    s_region.inside = Arg_GetBool(args, 4);
}

// The not-me step of the region calls: the calling instance, deactivated by the walk,
// comes back.
void KeepCaller(CInstance* self, bool notMe)
{
    if (Instance_IsInstance(self) && notMe && !Marked(self) && Deactivated(self)) Activate(self);
}

// The first row of an array argument, kept for the call; null for any other value.
const ValueArray* ListArg(const ScriptValue* args, int n)
{
    return args[n].Is(ValueKind::Array) ? args[n].arr : nullptr;
}
} // namespace

// ---- The caches ---------------------------------------------------------------------------------

const InstanceArray& Instances_ForEachActive(void (*callback)(CInstance* instance))
{
    if (!callback && !InstanceListChanged && s_activeRoom == CurrentRoom) return s_active;
    s_active.Clear();
    InstanceListChanged = false;
    s_activeRoom = CurrentRoom;
    auto walk = [callback](const InstanceList& list)
    {
        CInstance* next = nullptr;
        for (CInstance* instance = list.first; instance; instance = next)
        {
            next = instance->listNext;
            if (!instance->IsLive()) continue;
            if (callback)
                callback(instance);
            else
                s_active.Add(instance);
        }
    };
    walk(RoomInstanceList);
    // The deactivated list holds the instances activated earlier in this pass.
    if (ActivationsPending()) walk(RoomDeactivatedList);
    // A walk with a callback leaves the cache empty: it is rebuilt at its next use.
    if (callback) InstanceListChanged = true;
    return s_active;
}

const InstanceArray& Instances_ForEachDeactivated(void (*callback)(CInstance* instance))
{
    if (!callback && !InstanceCountChanged && s_deactivatedRoom == CurrentRoom) return s_deactivated;
    s_deactivated.Clear();
    InstanceCountChanged = false;
    s_deactivatedRoom = CurrentRoom;
    auto walk = [callback](const InstanceList& list)
    {
        CInstance* next = nullptr;
        for (CInstance* instance = list.first; instance; instance = next)
        {
            next = instance->listNext;
            if (!Deactivated(instance) || Marked(instance)) continue;
            if (callback) callback(instance);
            s_deactivated.Add(instance);
        }
    };
    // The active list holds the instances deactivated earlier in this pass.
    if (ActivationsPending()) walk(RoomInstanceList);
    walk(RoomDeactivatedList);
    return s_deactivated;
}

void Activation_Reset()
{
    s_active.Free();
    s_deactivated.Free();
    s_activeRoom = s_deactivatedRoom = nullptr;
    s_region = Region{};
    s_keepList = s_alwaysList = nullptr;
}

// ---- Deactivation -------------------------------------------------------------------------------

ACTIVATION_BUILTIN_DEF(instance_deactivate_all)
{
    if (!Function_ArgCountIs("instance_deactivate_all", 1, argc)) return;
    bool notMe = Arg_GetBool(args, 0);
    const InstanceArray& active = Instances_ForEachActive(nullptr);
    // Deactivating raises the active-list flag but does not touch this array.
    for (int32_t i = 0; i < active.count; ++i)
    {
        CInstance* instance = active.elements[i];
        if (!Marked(instance) && !Deactivated(instance)) Deactivate(instance);
    }
    if (Instance_IsInstance(self) && notMe && !Marked(self)) Activate(self);
}

ACTIVATION_BUILTIN_DEF(instance_deactivate_object)
{
    if (!Function_ArgCountIs("instance_deactivate_object", 1, argc)) return;
    int32_t target = Arg_GetInt32(args, 0);
    // Collected first and queued after the walk, which itself visits the queued arrays.
    InstanceArray collected;
    WithIterator it;
    for (it.Begin(target, self, other, false); it.Current(); it.Advance())
    {
        CInstance* instance = it.Current();
        if (Marked(instance) || Deactivated(instance)) continue;
        instance->SetDeactivated(true);
        collected.Add(instance);
    }
    for (int32_t i = 0; i < collected.count; ++i)
        PendingActivationArrays.deactivations.Add(collected.elements[i]);
    collected.Free();
}

ACTIVATION_BUILTIN_DEF(instance_deactivate_region)
{
    if (!Function_ArgCountIs("instance_deactivate_region", 6, argc)) return;
    StoreRegion(args);
    bool notMe = Arg_GetBool(args, 5);
    Instances_ForEachActive(Region_Deactivate);
    KeepCaller(self, notMe);
}

ACTIVATION_BUILTIN_DEF(instance_deactivate_region_special)
{
    if (!Function_ArgCountIs("instance_deactivate_region_special", 8, argc)) return;
    StoreRegion(args);
    bool notMe = Arg_GetBool(args, 5);
    // The lists stay as given for the walk: nothing in it runs game code.
    s_keepList = ListArg(args, 6);
    s_alwaysList = ListArg(args, 7);
    Instances_ForEachActive(Region_DeactivateSpecial);
    s_keepList = s_alwaysList = nullptr;
    KeepCaller(self, notMe);
}

// ---- Activation ---------------------------------------------------------------------------------

ACTIVATION_BUILTIN_DEF(instance_activate_all)
{
    if (!Function_ArgCountIs("instance_activate_all", 0, argc)) return;
    const InstanceArray& deactivated = Instances_ForEachDeactivated(nullptr);
    for (int32_t i = 0; i < deactivated.count; ++i)
    {
        CInstance* instance = deactivated.elements[i];
        if (Deactivated(instance) && !Marked(instance)) Activate(instance);
    }
}

ACTIVATION_BUILTIN_DEF(instance_activate_object)
{
    if (!Function_ArgCountIs("instance_activate_object", 1, argc)) return;
    int32_t target = Arg_GetInt32(args, 0);
    if (target == TARGET_SELF || target == TARGET_OTHER)
    {
        CInstance* instance = target == TARGET_SELF ? self : other;
        if (Instance_IsInstance(instance) && !Marked(instance)) Activate(instance);
        return;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* instance = Instance_FindByID(target);
        if (instance && !Marked(instance) && Deactivated(instance)) Activate(instance);
        return;
    }
    const InstanceArray& deactivated = Instances_ForEachDeactivated(nullptr);
    for (int32_t i = 0; i < deactivated.count; ++i)
    {
        CInstance* instance = deactivated.elements[i];
        if (!Deactivated(instance) || Marked(instance)) continue;
        if (target == TARGET_ALL || instance->object_index == target)
        {
            Activate(instance);
            continue;
        }
        const CObjectPN* own = instance->ObjectRecord();
        if (own && own->HasAncestor(target)) Activate(instance);
    }
}

ACTIVATION_BUILTIN_DEF(instance_activate_region)
{
    if (!Function_ArgCountIs("instance_activate_region", 5, argc)) return;
    StoreRegion(args);
    Instances_ForEachDeactivated(Region_Activate);
}
