// The glue that the game's compiled functions are written over: owned values with the
// engine's operators, variables by slot (on self, the globals, another instance or an
// object), built-in variables and built-in calls through the bound tables, `with`,
// `event_inherited`, arrays, instances and sounds, and the frame each function pushes for
// error reports.
//
// Rules for writing a game function:
// - Frames: every compiled function opens with `GameFrame frame;` and pushes no other frame
//   (helpers it calls push none). The frame takes the function's own name from the compiler,
//   so it cannot differ from it. Its line is 0, except in room creation code, whose statements
//   each record their own line number (frame.Line).
// - A PreCreate that only runs the parent's handler is GAME_PRECREATE_INHERITED(object).
// - References: `Game_Var` and `Game_Global` give a reference to the variable's own cell. It
//   stays valid while that instance (or the global object) lives: across writes to other
//   variables, variables added later, and calls. It must not be kept past anything that may
//   free the instance (its destruction, a room change, a game restart) nor beyond the function.
//   Values read through a target (`Game_VarOf`, `Game_FirstVarOr`) are copies.
// - Another object's variable: `Game_VarOf` where the variable is read plainly (no instance is
//   the engine's runtime error, as the game itself raises it); `Game_FirstVarOr` where what a
//   missing instance, or a variable it has not set yet, gives is stated.
// - Instances are made with `Game_Make` and sounds played with `Game_Sound`.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Game.h"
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

    // The engine's conversions (a wrong kind raises its runtime error); a real is read in line.
    double Real() const { return v.Kind() == ValueKind::Real ? v.real : ScriptValue::ToReal(&v); }
    int32_t Int() const { return ScriptValue::ToInt32(&v); }
    bool Bool() const { return v.Kind() == ValueKind::Real ? v.real > 0.5 : ScriptValue::ToBool(&v); }
    explicit operator bool() const { return Bool(); }
    // The text of a string value, null for other kinds.
    const char* Text() const { return ScriptValue_GetStringText(&v); }
    ValueKind Kind() const { return v.Kind(); }
    // Whether the value is of one of the engine's number kinds (real, 32- or 64-bit integer,
    // bool); NaN counts, texts, arrays and unset values do not.
    bool IsNumber() const
    {
        const ValueKind kind = Kind();
        return kind == ValueKind::Real || kind == ValueKind::Int32 || kind == ValueKind::Int64 ||
               kind == ValueKind::Bool;
    }

    ScriptValue v;
};
static_assert(sizeof(GameValue) == sizeof(ScriptValue), "a GameValue is its script value");

// The engine's arithmetic (numbers, and + joining texts).
// Two reals are worked in line, with the result the engine gives (the left value's kind and
// flags, the new number); every other pair, and negation, goes through the engine's operators.
namespace game_detail
{
inline bool BothReals(const GameValue& a, const GameValue& b)
{
    return a.Kind() == ValueKind::Real && b.Kind() == ValueKind::Real;
}
inline GameValue WithReal(const GameValue& like, double d)
{
    GameValue r;
    r.v = like.v;
    r.v.real = d;
    return r;
}
GameValue Add(const GameValue& a, const GameValue& b);
GameValue Sub(const GameValue& a, const GameValue& b);
GameValue Mul(const GameValue& a, const GameValue& b);
GameValue Div(const GameValue& a, const GameValue& b);
GameValue Negate(const GameValue& a);
void AddTo(GameValue& a, const GameValue& b);
void SubFrom(GameValue& a, const GameValue& b);
int Compare(const GameValue& a, const GameValue& b);
bool Equal(const GameValue& a, const GameValue& b);
// The engine's comparison of two reals: within the epsilon they are equal, two infinities of
// one sign too; NaN compares as 1.
inline int CompareReals(double a, double b)
{
    double d = a - b;
    if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0.0;
    if (MathEpsilon >= std::fabs(d)) return 0;
    return d < 0 ? -1 : 1;
}
} // namespace game_detail

inline GameValue operator+(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::WithReal(a, a.v.real + b.v.real)
                                        : game_detail::Add(a, b);
}
inline GameValue operator-(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::WithReal(a, a.v.real - b.v.real)
                                        : game_detail::Sub(a, b);
}
inline GameValue operator*(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::WithReal(a, a.v.real * b.v.real)
                                        : game_detail::Mul(a, b);
}
inline GameValue operator/(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::WithReal(a, a.v.real / b.v.real)
                                        : game_detail::Div(a, b);
}
// Negation always through the engine: a compiled `x * -1.0` may flip a NaN's sign, the engine's does not.
inline GameValue operator-(const GameValue& a)
{
    return game_detail::Negate(a);
}
inline GameValue& operator+=(GameValue& a, const GameValue& b)
{
    if (game_detail::BothReals(a, b))
        a.v.real = a.v.real + b.v.real;
    else
        game_detail::AddTo(a, b);
    return a;
}
inline GameValue& operator-=(GameValue& a, const GameValue& b)
{
    if (game_detail::BothReals(a, b))
        a.v.real = a.v.real - b.v.real;
    else
        game_detail::SubFrom(a, b);
    return a;
}

// The engine's comparison: numbers within the math epsilon (1e-5) are equal, texts compare
// byte by byte, a text against a number is read as the number it spells. -1, 0 or 1; a text
// that spells no number gives 1 whichever side it is on, without an error.
inline int Game_Compare(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::CompareReals(a.v.real, b.v.real)
                                        : game_detail::Compare(a, b);
}
// Equality by the same rules: a text that spells no number is unequal to every number (a slot
// entry "#" tested against 0 is simply not 0).
inline bool Game_Equal(const GameValue& a, const GameValue& b)
{
    return game_detail::BothReals(a, b) ? game_detail::CompareReals(a.v.real, b.v.real) == 0
                                        : game_detail::Equal(a, b);
}
inline bool operator==(const GameValue& a, const GameValue& b) { return Game_Equal(a, b); }
inline bool operator!=(const GameValue& a, const GameValue& b) { return !Game_Equal(a, b); }
inline bool operator<(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) < 0; }
inline bool operator<=(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) <= 0; }
inline bool operator>(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) > 0; }
inline bool operator>=(const GameValue& a, const GameValue& b) { return Game_Compare(a, b) >= 0; }

// ---- Frames ---------------------------------------------------------------------------------

// The frame every compiled function pushes on entry and pops on exit; error reports print
// the chain with each frame's line. The name is the calling function's own: the compiler
// fills it in (`GameFrame frame;`), the same way __func__ names it. The line is 0 unless the
// function is room creation code, which records each statement's line.
class GameFrame
{
  public:
    explicit GameFrame(int32_t line = 0, const char* name = __builtin_FUNCTION())
        : m_scope(name, line)
    {
    }
    void Line(int32_t line) { m_scope.frame.line = line; }

  private:
    ScriptStackScope m_scope;
};

// ---- Variables ------------------------------------------------------------------------------

// A game variable of self (or of any script object), read and written in place (for how long
// the reference holds, see the rules at the top).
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
// The variable of the first live instance the target names, or `fallback` when there is no
// such instance or the instance has not set the variable yet. For reads where what a missing
// object gives is stated: a gate that stays open without its owner, a set-up not run yet.
GameValue Game_FirstVarOr(int32_t target, GameVariable var, const GameValue& fallback);
inline GameValue Game_FirstVarOr(GameObject object, GameVariable var, const GameValue& fallback)
{
    return Game_FirstVarOr(Game_Object(object), var, fallback);
}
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
// Self's position.
inline GameValue Game_X(CInstance* self)
{
    return Game_Builtin(self, BV_x);
}
inline GameValue Game_Y(CInstance* self)
{
    return Game_Builtin(self, BV_y);
}

// ---- Arrays ---------------------------------------------------------------------------------

// The packed index of row, column.
inline int32_t Game_Index(int32_t row, int32_t column)
{
    return row * ARRAY_ROW_STRIDE + column;
}
// An element of an array value (a missing one, or a value that is no array, is the read's
// runtime error; the read then gives the real 0, or the value itself when it is no array).
GameValue Game_Element(const GameValue& array, int32_t index);
// An element of an array value read in place, without a copy, for a loop that only looks at
// the elements: null when the value holds no array or has no such element.
inline const GameValue* Game_ElementIn(const GameValue& array, int32_t index)
{
    if (array.Kind() != ValueKind::Array || !array.v.arr) return nullptr;
    const ValueArray* values = array.v.arr;
    const int32_t row = ArrayIndex_Row(index), column = ArrayIndex_Column(index);
    if (row < 0 || row >= values->rowCount || column < 0 || column >= values->rows[row].length)
        return nullptr;
    return &GameValue::Of(&values->rows[row].values[column]);
}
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

// A PreCreate that only runs the parent object's handler.
#define GAME_PRECREATE_INHERITED(object)                                                                     \
    void psl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other)                                \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        Game_Inherited(self, other);                                                                         \
    }

// ---- Instances and sounds -------------------------------------------------------------------

// Whether the target a value names has a live instance (the game's instance_exists). A real
// is answered by the engine's own test, as the built-in answers it; any other kind goes
// through the built-in, whose conversion reports what it cannot read.
bool Game_ExistsTargetCall(CInstance* self, CInstance* other, const GameValue& target); // the built-in's call
inline bool Game_ExistsTarget(CInstance* self, CInstance* other, const GameValue& target)
{
    if (target.Kind() == ValueKind::Real)
        return Instance_ExistsDirect(self, other, Arg_GetInt32(&target.v, 0));
    return Game_ExistsTargetCall(self, other, target);
}
// Whether the object has a live instance (the game's instance_exists, answered by the same
// engine test without the call).
inline bool Game_Exists(CInstance* self, CInstance* other, GameObject object)
{
    return Instance_ExistsDirect(self, other, Game_Object(object));
}

// A new instance of the object at (x, y) and depth, its create event run (instance_create_depth):
// its id, or noone when nothing was made. Games that carry the object model get a new instance
// as an object value, others as its id: both give the id here.
int32_t Game_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                  const GameValue& depth, GameObject object);

// The priority the game plays its sounds at.
constexpr int GAME_SOUND_PRIORITY = 10;
// Plays the sound once (not looped) at the game's usual priority.
inline void Game_Sound(CInstance* self, CInstance* other, int sound)
{
    Game_Call(self, other, FN_audio_play_sound, sound, GAME_SOUND_PRIORITY, false);
}
