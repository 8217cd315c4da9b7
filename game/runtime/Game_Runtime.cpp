// The glue of the game's compiled functions over the engine's operations.
#include "game/runtime/Game_Runtime.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/Code_VariableNames.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "game/runtime/Game_Direct.h"

GameValue game_detail::Add(const GameValue& a, const GameValue& b)
{
    GameValue r;
    ScriptValue_Add_ValueValue(&r.v, &a.v, &b.v);
    return r;
}

GameValue game_detail::Sub(const GameValue& a, const GameValue& b)
{
    GameValue r;
    ScriptValue_Sub_ValueValue(&r.v, &a.v, &b.v);
    return r;
}

GameValue game_detail::Mul(const GameValue& a, const GameValue& b)
{
    GameValue r;
    ScriptValue_Mul_ValueValue(&r.v, &a.v, &b.v);
    return r;
}

GameValue game_detail::Div(const GameValue& a, const GameValue& b)
{
    GameValue r;
    ScriptValue_Div_ValueValue(&r.v, &a.v, &b.v);
    return r;
}

GameValue game_detail::Negate(const GameValue& a)
{
    GameValue r;
    ScriptValue_Mul_ValueReal(&r.v, &a.v, -1.0);
    return r;
}

void game_detail::AddTo(GameValue& a, const GameValue& b)
{
    ScriptValue::AddAssign(&a.v, &b.v);
}

void game_detail::SubFrom(GameValue& a, const GameValue& b)
{
    ScriptValue::SubAssign(&a.v, &b.v);
}

// Compiled comparisons never report: a text that spells no number compares as 1 on either side.
int game_detail::Compare(const GameValue& a, const GameValue& b)
{
    return ScriptValue_Compare(&a.v, &b.v, MathEpsilon, 0);
}

bool game_detail::Equal(const GameValue& a, const GameValue& b)
{
    return ScriptValue_Compare(&a.v, &b.v, MathEpsilon, 0) == 0;
}

int32_t Game_Target(const GameValue& value)
{
    if (value.Kind() == ValueKind::Object)
    {
        if (!value.v.obj) return TARGET_NOONE; // an instance that could not be made
        if (value.v.obj->objectKind == OBJECT_KIND_INSTANCE) return static_cast<const CInstance*>(value.v.obj)->id;
    }
    return value.Int();
}

namespace
{
// The first live instance a read through an object index finds (children included), taken
// from the object's list the way the engine's target read takes it while no instance waits
// to be activated or deactivated. Null leaves the read to the engine: not an object index,
// a wait (the read then also visits the waiting instances), or no live instance in the list.
CInstance* FirstListedLive(int32_t target)
{
    if (target < 0 || target >= INSTANCE_ID_FIRST) return nullptr;
    if (PendingActivationArrays.deactivations.count != 0 || PendingActivationArrays.activations.count != 0)
        return nullptr;
    const CObjectPN* record = Object_FindByIndex(target);
    for (auto* node = record ? record->instancesWithDescendants.first : nullptr; node; node = node->next)
        if (node->item && node->item->IsLive()) return node->item;
    return nullptr;
}

// The cell a whole-value read of the game variable reads on that instance (made when absent,
// as the read makes it), with an array it holds taking the cell as its owner when it has
// none, as the read's element access does.
ScriptValue* ReadCell(CInstance* instance, GameVariable var)
{
    ScriptValue* cell = instance->GetVarRef(var);
    if (cell->Is(ValueKind::Array) && cell->arr) cell->arr->owner.SetIfNone(cell);
    return cell;
}
} // namespace

// A whole variable of an object's first listed instance is copied from its cell directly: the
// engine's checked read of it finds the same instance and cell and raises nothing (only an
// element read can fail once the instance is found).
GameValue Game_VarOf(int32_t target, GameVariable var, int32_t index)
{
    GameValue out;
    if (index == ARRAY_INDEX_NONE)
    {
        if (CInstance* first = FirstListedLive(target))
        {
            ArrayIndexErrorState.pending = false;
            ScriptValue::Assign(&out.v, ReadCell(first, var));
            return out;
        }
    }
    Variable_GetChecked(target, VARIABLE_SLOT_GAME_BASE + var, index, &out.v);
    return out;
}

const GameValue* Game_FirstVarIn(int32_t target, GameVariable var)
{
    CInstance* first = FirstListedLive(target);
    return first ? &GameValue::Of(ReadCell(first, var)) : nullptr;
}

GameValue Game_FirstVarOr(int32_t target, GameVariable var, const GameValue& fallback)
{
    if (const GameValue* cell = Game_FirstVarIn(target, var))
        return cell->Kind() == ValueKind::Unset ? fallback : *cell;
    // The same instance Game_VarOf reads (children of an object included); a target without
    // one is no error here, so the engine's not-found mark is left as it was.
    const bool notFound = VariableNotFound;
    GameValue out;
    const bool found =
        Variable_GetFromTarget(target, VARIABLE_SLOT_GAME_BASE + var, ARRAY_INDEX_NONE, &out.v);
    VariableNotFound = notFound;
    if (!found || out.Kind() == ValueKind::Unset) return fallback;
    return out;
}

void Game_SetVarOn(int32_t target, GameVariable var, const GameValue& value, int32_t index)
{
    Variable_SetInstanceVarOnTarget(target, var, index, &value.v);
}

namespace
{
// The slot the load bound for a built-in variable (-1 before: reads and writes then do nothing).
int32_t BuiltinSlot(GameBuiltinVariable var)
{
    return Game_VariableNameEntries[static_cast<int32_t>(GAME_VARIABLE_COUNT) + static_cast<int32_t>(var)].id;
}
} // namespace

// A bound built-in slot's getter or setter is called directly, with what the engine's slot
// access would hand it (self as the instance it is); any other slot goes through that access.
GameValue Game_Builtin(CInstance* self, GameBuiltinVariable var, int32_t index)
{
    GameValue out;
    const int32_t slot = BuiltinSlot(var);
    if (self && self->objectKind == OBJECT_KIND_INSTANCE && slot >= 0 && slot < BuiltinVariableCount &&
        BuiltinVariables[slot].getter)
    {
        ScriptValue_SetKind(&out.v, ValueKind::Unset);
        BuiltinVariables[slot].getter(self, index, &out.v);
        return out;
    }
    Variable_GetValue(self, slot, index, &out.v);
    return out;
}

void Game_SetBuiltin(CInstance* self, GameBuiltinVariable var, const GameValue& value, int32_t index)
{
    const int32_t slot = BuiltinSlot(var);
    if (self && self->objectKind == OBJECT_KIND_INSTANCE && slot >= 0 && slot < BuiltinVariableCount)
    {
        const BuiltinVariableEntry& entry = BuiltinVariables[slot];
        if (entry.canSet && entry.setter) entry.setter(self, index, &value.v);
        return;
    }
    Variable_SetValue(self, slot, index, &value.v);
}

// The same shortcut as Game_VarOf's: the object's first listed instance is asked directly. A
// getter that gives nothing (an unbound slot) leaves the read to the engine's checked read,
// which asks again and reports it.
GameValue Game_BuiltinOf(int32_t target, GameBuiltinVariable var, int32_t index)
{
    GameValue out;
    if (index == ARRAY_INDEX_NONE)
    {
        if (CInstance* first = FirstListedLive(target))
        {
            ArrayIndexErrorState.pending = false;
            if (Variable_GetValue(first, BuiltinSlot(var), index, &out.v)) return out;
            ScriptValue_Release(&out.v);
            ScriptValue_SetUndefined(&out.v);
        }
    }
    Variable_GetChecked(target, BuiltinSlot(var), index, &out.v);
    return out;
}

void Game_SetBuiltinOn(int32_t target, GameBuiltinVariable var, const GameValue& value, int32_t index)
{
    // The instances a `with` over the target visits: every live one, each once.
    CInstance** instances = nullptr;
    int32_t count = 0;
    VM_CollectWithInstances(target, nullptr, nullptr, &instances, &count);
    for (int32_t i = 0; i < count; ++i)
        Variable_SetValue(instances[i], BuiltinSlot(var), index, &value.v);
    std::free(instances);
}

// Compiled code reads an element through the read reference, which reports a value that is
// no array and an index outside the array with its own messages.
GameValue Game_Element(const GameValue& array, int32_t index)
{
    GameValue out;
    if (const ScriptValue* element = ScriptValue::ElementRef(const_cast<ScriptValue*>(&array.v), index))
        ScriptValue::CopyConstruct(&out.v, element);
    return out;
}

void Game_SetElement(GameValue& variable, int32_t index, const GameValue& value)
{
    ScriptValue_SetElement(&variable.v, &value.v, index);
}

const GameValue& Game_Arg(int argc, ScriptValue** args, int i)
{
    static const GameValue undefined;
    return i >= 0 && i < argc && args && args[i] ? GameValue::Of(args[i]) : undefined;
}

ScriptValue* Game_Return(ScriptValue* result, const GameValue& value)
{
    ScriptValue::Assign(result, &value.v);
    return result;
}

bool Game_ExistsTargetCall(CInstance* self, CInstance* other, const GameValue& target)
{
    return Game_Call(self, other, FN_instance_exists, target).Bool();
}

int32_t Game_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& depth, GameObject object)
{
    const GameValue made = Game_Call(self, other, FN_instance_create_depth, x, y, depth, Game_Object(object));
    if (made.Kind() != ValueKind::Object && made < 0) return TARGET_NOONE; // -1: nothing made
    return Game_Target(made);
}

namespace
{
// The row a bound call slot runs when it runs the engine's own function; null when the slot
// is unbound or its row runs another function.
BuiltinFunctionEntry* OwnRow(GameBuiltin builtin, BuiltinFunction function)
{
    const int32_t index = Game_BuiltinSlots[builtin].index;
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(BuiltinFunctionCount)) return nullptr;
    BuiltinFunctionEntry* row = &BuiltinFunctions[index];
    return row->function == function ? row : nullptr;
}
} // namespace

namespace
{
// The slot a name has on an instance, as the built-in finds it: a built-in variable's slot,
// else 100000 + the variable number the name has, else -1. The last answers are kept by
// variable while the name tables stand unchanged.
struct KeptNameSlot
{
    GameVariable var = static_cast<GameVariable>(-1);
    uint64_t nameChanges = 0;
    int32_t slot = -1;
};
KeptNameSlot s_keptNameSlots[8];

int32_t InstanceSlotOfName(CInstance* instance, GameVariable var)
{
    KeptNameSlot& kept = s_keptNameSlots[static_cast<uint32_t>(var) % 8];
    if (kept.var == var && kept.nameChanges == Variable_NameChanges) return kept.slot;
    const char* name = Game_VariableNameEntries[var].name;
    int32_t slot = Variable_BuiltIn_Find(name);
    if (slot < 0)
    {
        const int32_t number = Code_Variable_FindSlot(instance, name);
        slot = number >= 0 ? VARIABLE_SLOT_GAME_BASE + number : -1;
    }
    kept.var = var;
    kept.nameChanges = Variable_NameChanges;
    kept.slot = slot;
    return slot;
}
} // namespace

// The built-in's steps for an instance's own id and a name: the instance by id (live), the
// name's slot, and a whole read of that slot that gives a set value.
bool Game_OwnVarExists(CInstance* self, CInstance* other, GameVariable var)
{
    if (!self || !OwnRow(FN_variable_instance_exists, F_variable_instance_exists))
        return Game_Call(self, other, FN_variable_instance_exists, Game_Builtin(self, BV_id),
                         Game_VariableNameEntries[var].name)
            .Bool();
    CInstance* instance = self->id >= 0 ? Instance_FindByID(self->id) : nullptr;
    if (!instance || (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE)) return false;
    const int32_t slot = InstanceSlotOfName(instance, var);
    if (slot < 0) return false;
    GameValue value;
    return Variable_GetValue(instance, slot, ARRAY_INDEX_NONE, &value.v) && value.Kind() != ValueKind::Unset;
}

namespace
{
// A value the built-in's number and flag conversions read without a possible error.
bool PlainNumber(const GameValue& value)
{
    return value.Kind() == ValueKind::Real || value.Kind() == ValueKind::Bool;
}
} // namespace

GameValue Game_CollisionCircle(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                               const GameValue& r, const GameValue& target, const GameValue& precise,
                               const GameValue& notme)
{
    BuiltinFunctionEntry* row = OwnRow(FN_collision_circle, F_collision_circle);
    if (!row || !PlainNumber(x) || !PlainNumber(y) || !PlainNumber(r) || !PlainNumber(target) ||
        !PlainNumber(precise) || !PlainNumber(notme))
        return Game_Call(self, other, FN_collision_circle, x, y, r, target, precise, notme);
    // The row is the running built-in while it works, as during the call.
    BuiltinFunctionEntry* saved = CurrentBuiltin;
    CurrentBuiltin = row;
    const float cx = Arg_GetFloat(&x.v, 0), cy = Arg_GetFloat(&y.v, 0), radius = Arg_GetFloat(&r.v, 0);
    const CInstance* found = Collision_Ellipse(self, cx - radius, cy - radius, cx + radius, cy + radius,
                                               Arg_GetInt32(&target.v, 0), Arg_GetBool(&precise.v, 0),
                                               Arg_GetBool(&notme.v, 0), nullptr);
    CurrentBuiltin = saved;
    return found ? GameValue(static_cast<double>(found->id)) : GameValue(TARGET_NOONE);
}

namespace
{
// The last values found to name only objects whose instance lists (children included) were
// empty, and the count of instance-list changes then. While that count stands and no
// instance waits to be activated or deactivated, each such list is still empty, so the same
// values name no live instance: the scan of the solid objects, asked the same list
// thousands of times a step, is answered without visiting the objects.
struct EmptyObjectsSeen
{
    std::vector<ScriptValue> values;
    uint64_t listChanges = 0;
    bool valid = false;
};
EmptyObjectsSeen s_emptyObjects;

bool NoActivationWaits()
{
    return PendingActivationArrays.deactivations.count == 0 && PendingActivationArrays.activations.count == 0;
}

// Whether the value names an object index (a real, as the instance test converts it) whose
// list of instances, children included, is empty (an index with no object counts).
bool NamesObjectWithoutInstances(const ScriptValue& value)
{
    if (value.Kind() != ValueKind::Real) return false;
    const int32_t target = Arg_GetInt32(&value, 0);
    if (target < 0 || target >= INSTANCE_ID_FIRST) return false;
    const CObjectPN* record = Object_FindByIndex(target);
    return !record || !record->instancesWithDescendants.first;
}
} // namespace

int32_t Game_FirstPresent(CInstance* self, CInstance* other, const ScriptValue* values, int32_t count)
{
    EmptyObjectsSeen& seen = s_emptyObjects;
    if (count <= 0) return 0;
    if (seen.valid && seen.listChanges == CObjectPN::instanceListChanges && NoActivationWaits() &&
        seen.values.size() == static_cast<size_t>(count) &&
        std::memcmp(seen.values.data(), values, sizeof(ScriptValue) * static_cast<size_t>(count)) == 0)
        return count;
    int32_t first = 0;
    while (first < count && !Game_ExistsTarget(self, other, GameValue::Of(&values[first])))
        ++first;
    if (first < count || !NoActivationWaits()) return first;
    for (int32_t i = 0; i < count; ++i)
        if (!NamesObjectWithoutInstances(values[i])) return first;
    seen.values.assign(values, values + count);
    seen.listChanges = CObjectPN::instanceListChanges;
    seen.valid = true;
    return first;
}
