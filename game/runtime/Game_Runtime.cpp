// The glue of the game's compiled functions over the engine's operations.
#include "game/runtime/Game_Runtime.h"

#include <cstdlib>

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

int game_detail::Compare(const GameValue& a, const GameValue& b)
{
    return ScriptValue_Compare(&a.v, &b.v, MathEpsilon, 1);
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

GameValue Game_VarOf(int32_t target, GameVariable var, int32_t index)
{
    GameValue out;
    Variable_GetChecked(target, VARIABLE_SLOT_GAME_BASE + var, index, &out.v);
    return out;
}

GameValue Game_FirstVarOr(int32_t target, GameVariable var, const GameValue& fallback)
{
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

GameValue Game_Builtin(CInstance* self, GameBuiltinVariable var, int32_t index)
{
    GameValue out;
    Variable_GetValue(self, BuiltinSlot(var), index, &out.v);
    return out;
}

void Game_SetBuiltin(CInstance* self, GameBuiltinVariable var, const GameValue& value, int32_t index)
{
    Variable_SetValue(self, BuiltinSlot(var), index, &value.v);
}

GameValue Game_BuiltinOf(int32_t target, GameBuiltinVariable var, int32_t index)
{
    GameValue out;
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

GameValue Game_Element(const GameValue& array, int32_t index)
{
    GameValue out;
    ArrayIndexErrorState.pending = false;
    if (!ScriptValue_GetElement(&out.v, const_cast<ScriptValue*>(&array.v), index) && ArrayIndexErrorState.pending)
    {
        const ArrayIndexError& e = ArrayIndexErrorState;
        VM_RuntimeError("Array index [%d,%d] out of range [%d,%d]", e.row, e.column, e.rowCount, e.rowLength);
        ArrayIndexErrorState.pending = false;
    }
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
