// The glue that the game's compiled functions are written over: owned values with the
// engine's operators, variables by slot (on self, the globals, another instance or an
// object), built-in variables and built-in calls through the bound tables, `with`,
// `event_inherited`, arrays, and the frame each function pushes for error reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Support/Support_Error.h"
#include "game/Game_Table.h"

// ---- Values ---------------------------------------------------------------------------------

// A script value that game code owns: copies share strings and arrays by reference count,
// the destructor releases. A variable's slot can be used in place as one (GameValue::Of).
class GameValue
{
  public:
    GameValue() { ScriptValue_SetUndefined(&v); }
    GameValue(double d) { ScriptValue_SetReal(&v, d); }
    GameValue(int i) { ScriptValue_SetReal(&v, i); }
    GameValue(bool b) { ScriptValue_SetBool(&v, b); }
    GameValue(const char* text) { ScriptValue_MakeString(&v, text); }
    GameValue(const GameValue& other) { ScriptValue::CopyConstruct(&v, &other.v); }
    GameValue& operator=(const GameValue& other)
    {
        ScriptValue::Assign(&v, &other.v);
        return *this;
    }
    ~GameValue() { ScriptValue_Release(&v); }

    // A value that lives elsewhere (a variable's slot, an argument), used in place.
    static GameValue& Of(ScriptValue* value) { return *reinterpret_cast<GameValue*>(value); }
    static const GameValue& Of(const ScriptValue* value) { return *reinterpret_cast<const GameValue*>(value); }

    // The engine's conversions (a wrong kind raises its runtime error).
    double Real() const { return ScriptValue::ToReal(&v); }
    int32_t Int() const { return ScriptValue::ToInt32(&v); }
    bool Bool() const { return ScriptValue::ToBool(&v); }
    explicit operator bool() const { return Bool(); }
    // The text of a string value, null for other kinds.
    const char* Text() const { return ScriptValue_GetStringText(&v); }
    ValueKind Kind() const { return v.Kind(); }

    ScriptValue v;
};
static_assert(sizeof(GameValue) == sizeof(ScriptValue), "a GameValue is its script value");

// The engine's arithmetic (numbers, and + joining texts).
GameValue operator+(const GameValue& a, const GameValue& b);
GameValue operator-(const GameValue& a, const GameValue& b);
GameValue operator*(const GameValue& a, const GameValue& b);
GameValue operator/(const GameValue& a, const GameValue& b);
GameValue operator-(const GameValue& a);
GameValue& operator+=(GameValue& a, const GameValue& b);
GameValue& operator-=(GameValue& a, const GameValue& b);

// The engine's comparison: numbers within the math epsilon (1e-5) are equal, texts compare
// byte by byte. -1, 0 or 1.
int Game_Compare(const GameValue& a, const GameValue& b);
inline bool operator==(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) == 0; }
inline bool operator!=(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) != 0; }
inline bool operator<(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) < 0; }
inline bool operator<=(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) <= 0; }
inline bool operator>(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) > 0; }
inline bool operator>=(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) >= 0; }

// ---- Frames ---------------------------------------------------------------------------------

// The frame every compiled function pushes on entry and pops on exit; error reports print
// the chain with each frame's line (0 where no line is known).
class GameFrame
{
  public:
    explicit GameFrame(const char* name, int32_t line = 0)
        : m_scope(name, line)
    {
    }
    void Line(int32_t line) { m_scope.frame.line = line; }

  private:
    ScriptStackScope m_scope;
};

// ---- Variables ------------------------------------------------------------------------------

// A game variable of self (or of any script object), read and written in place.
inline GameValue& Game_Var(TBObjectBase* self, GameVariable var)
{
    return GameValue::Of(self->GetVarRef(var));
}
// A global variable, in place.
inline GameValue& Game_Global(GameVariable var)
{
    return Game_Var(GlobalObject, var);
}

// The index the loaded game data gives an object: the target of object reads and writes.
inline int32_t Game_Object(GameObject object)
{
    return Game_ObjectIndex[object];
}

// The target a value names: an instance held as a value of its own (as instance_create_depth
// gives one when the game data asks for script objects) names its id, an empty one noone; any
// other value is converted as a number (an instance id, an object index or `all`).
int32_t Game_Target(const GameValue& value);

// A game variable through a target (an instance id, an object index or `all`; self and
// other are reached with Game_Var): the first live instance's value; no such instance is a
// runtime error.
GameValue Game_VarOf(int32_t target, GameVariable var, int32_t index = ARRAY_INDEX_NONE);
// Sets it on the instance, or on every live instance of the object (children included);
// nothing happens when there is none.
void Game_SetVarOn(int32_t target, GameVariable var, const GameValue& value, int32_t index = ARRAY_INDEX_NONE);

// A built-in variable through its bound slot, on self or through a target (the same rules).
GameValue Game_Builtin(CInstance* self, GameBuiltinVariable var, int32_t index = ARRAY_INDEX_NONE);
void Game_SetBuiltin(CInstance* self, GameBuiltinVariable var, const GameValue& value,
                     int32_t index = ARRAY_INDEX_NONE);
GameValue Game_BuiltinOf(int32_t target, GameBuiltinVariable var, int32_t index = ARRAY_INDEX_NONE);
void Game_SetBuiltinOn(int32_t target, GameBuiltinVariable var, const GameValue& value,
                       int32_t index = ARRAY_INDEX_NONE);

// ---- Arrays ---------------------------------------------------------------------------------

// The packed index of row, column.
inline int32_t Game_Index(int32_t row, int32_t column)
{
    return row * ARRAY_ROW_STRIDE + column;
}
// An element of an array value (a missing one is a runtime error and reads undefined).
GameValue Game_Element(const GameValue& array, int32_t index);
// Writes an element of the array a variable holds (copied first when shared; a variable
// that is not an array becomes one).
void Game_SetElement(GameValue& variable, int32_t index, const GameValue& value);

// ---- Calls ----------------------------------------------------------------------------------

namespace game_detail
{
template <size_t N> struct Arguments
{
    std::array<GameValue, N> values;
    std::array<ScriptValue*, N + 1> pointers{};
    template <typename... A>
    explicit Arguments(const A&... args)
        : values{GameValue(args)...}
    {
        for (size_t i = 0; i < N; ++i)
            pointers[i] = &values[i].v;
    }
};
} // namespace game_detail

// A built-in through its call slot (an unbound slot is the call's runtime error).
template <typename... A> GameValue Game_Call(CInstance* self, CInstance* other, GameBuiltin builtin, const A&... args)
{
    game_detail::Arguments<sizeof...(A)> arguments(args...);
    GameValue result;
    VM_CallBuiltin(self, other, &result.v, static_cast<int>(sizeof...(A)), Game_BuiltinSlots[builtin].index,
                   arguments.pointers.data());
    return result;
}

// An array literal.
template <typename... A> GameValue Game_Array(CInstance* self, CInstance* other, const A&... elements)
{
    return Game_Call(self, other, FN_NewPSLArray, elements...);
}

// A game script, called directly as compiled code calls it.
using GameScript = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args);
template <typename... A> GameValue Game_Script(GameScript script, CInstance* self, CInstance* other, const A&... args)
{
    game_detail::Arguments<sizeof...(A)> arguments(args...);
    GameValue result;
    script(self, other, &result.v, static_cast<int>(sizeof...(A)), arguments.pointers.data());
    return result;
}

// Argument i of a script (undefined past the count).
const GameValue& Game_Arg(int argc, ScriptValue** args, int i);
// Stores a script's result and gives the result pointer back.
ScriptValue* Game_Return(ScriptValue* result, const GameValue& value);

// ---- with and event_inherited ----------------------------------------------------------------

// Runs body once for every instance the target names (self and other as `with` sets them:
// the visited instance is self, the caller other); both are restored afterwards.
template <typename Body> void Game_With(CInstance*& self, CInstance*& other, int32_t target, Body body)
{
    VMWithState state;
    if (VM_WithBegin(&state, &self, &other, target) > 0)
    {
        do
            body();
        while (VM_WithNext(&state, &self));
    }
    VM_WithEnd(&state, &self, &other);
}

// The parent object's handler of the running event, on self.
inline void Game_Inherited(CInstance* self, CInstance* other)
{
    Event_PerformInherited(self, other);
}
