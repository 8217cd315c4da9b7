// TestStandardObjects: a game-data load with the object runtime switched on (header flag bit
// 15), so that the loader builds the standard objects, with helpers that read them off the
// global object and call their functions the way the runtime calls them (JS_Call).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"

constexpr uint32_t STANDARD_OBJECTS_FLAG = 0x8000;

// Test built-ins for script callbacks: t_arg0 .. t_arg2 give a copy of the running call's
// argument (undefined past the count), t_nan the runtime's NaN, t_setlength (value, array)
// puts "length" on the array as a callback that shortens it would.
namespace teststandard
{
inline void Argument(ScriptValue* r, int n)
{
    if (n < VM_ArgumentCount && VM_Arguments)
        ScriptValue::CopyConstruct(r, &VM_Arguments[n]);
    else
        ScriptValue_SetUndefined(r);
}
inline void F_t_arg0(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Argument(r, 0); }
inline void F_t_arg1(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Argument(r, 1); }
inline void F_t_arg2(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Argument(r, 2); }
inline void F_t_nan(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_SetReal(r, JS_NaN()); }
inline void F_t_setlength(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc >= 2 && args[1].Is(ValueKind::Object)) JS_Put(args[1].obj, &args[0], "length", false);
}
inline void Register()
{
    const struct
    {
        const char* name;
        BuiltinFunction function;
    } rows[] = {{"t_arg0", F_t_arg0}, {"t_arg1", F_t_arg1}, {"t_arg2", F_t_arg2}, {"t_nan", F_t_nan},
                {"t_setlength", F_t_setlength}};
    for (const auto& row : rows)
    {
        int32_t id = -1;
        if (!Function_Find(row.name, &id)) Function_Add(row.name, row.function, -1, false);
    }
}
} // namespace teststandard

class StandardObjectsTest : public ::testing::Test
{
  protected:
    // Loads the source (assembled bytecode; may be empty) with the object runtime on.
    void Load(const std::string& source = "")
    {
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        teststandard::Register();
        GameDataDescription d;
        d.general.flags |= STANDARD_OBJECTS_FLAG;
        bytecode = std::make_unique<TestBytecode>(source, d);
        ASSERT_TRUE(bytecode->loaded) << bytecode->error;
        ASSERT_NE(GlobalObject, nullptr);
        ASSERT_NE(JS_ObjectPrototype, nullptr);
    }
    void SetUp() override { Load(); }
    void TearDown() override
    {
        for (ScriptValue& v : m_owned)
            ScriptValue_Release(&v);
        m_owned.clear();
        bytecode.reset();
        TestScriptObjects_FreeAll();
    }

    // A property read without getters (unset when absent).
    static ScriptValue Get(const ScriptValue& object, const char* name)
    {
        ScriptValue out;
        ScriptValue_InitUnset(&out);
        if (object.Is(ValueKind::Object) && object.obj) JS_GetProperty(object.obj, &out, name);
        return out;
    }
    static ScriptValue Global(const char* name)
    {
        ScriptValue out;
        JS_GetProperty(GlobalObject, &out, name);
        return out;
    }
    // Global(a).b
    static ScriptValue Member(const char* a, const char* b) { return Get(Global(a), b); }

    // Calls a function value on this with the arguments; the result is kept for release.
    ScriptValue Call(const ScriptValue& function, TBObjectBase* self, std::vector<ScriptValue> args = {})
    {
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        lastCode = JS_CallValue(self, &result, &function, static_cast<int>(args.size()),
                                args.empty() ? nullptr : args.data());
        m_owned.push_back(result);
        return result;
    }
    ScriptValue CallOn(const ScriptValue& self, const char* method, std::vector<ScriptValue> args = {})
    {
        return Call(Get(self, method), self.obj, std::move(args));
    }
    // "@@new@@" of the constructor with the arguments.
    ScriptValue New(const ScriptValue& constructor, std::vector<ScriptValue> args = {})
    {
        std::vector<ScriptValue> all{constructor};
        all.insert(all.end(), args.begin(), args.end());
        int32_t id = -1;
        Function_Find("@@new@@", &id);
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : all)
            pointers.push_back(&v);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(all.size()), id, pointers.data());
        m_owned.push_back(result);
        return result;
    }

    // The function value of a script of the loaded source ("@@script_ref@@").
    ScriptValue ScriptFunction(const char* name)
    {
        int32_t id = -1;
        Function_Find("@@script_ref@@", &id);
        ScriptValue index = Real(100000 + Script_Find(name));
        ScriptValue* args[] = {&index};
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, 1, id, args);
        return result;
    }

    static ScriptValue Real(double d)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        return v;
    }
    ScriptValue Text(const char* text)
    {
        ScriptValue v;
        ScriptValue_MakeString(&v, text);
        m_owned.push_back(v);
        return v;
    }
    static ScriptValue Undefined()
    {
        ScriptValue v;
        ScriptValue_SetUndefined(&v);
        return v;
    }
    static ScriptValue Null()
    {
        ScriptValue v;
        ScriptValue_SetKind(&v, ValueKind::Null);
        return v;
    }
    static ScriptValue Bool(bool b)
    {
        ScriptValue v;
        ScriptValue_SetBool(&v, b);
        return v;
    }
    static ScriptValue ObjectValue(TBObjectBase* o)
    {
        ScriptValue v;
        v.obj = o;
        v.flags = 0;
        v.kind = static_cast<uint32_t>(ValueKind::Object);
        return v;
    }
    // A new Array of the values.
    ScriptValue ArrayOf(std::vector<ScriptValue> values)
    {
        ScriptValue a;
        JS_NewArrayOf(&a, static_cast<int>(values.size()), values.data());
        return a;
    }
    static std::string TextOf(const ScriptValue& v)
    {
        const char* t = ScriptValue_GetStringText(&v);
        return v.Is(ValueKind::String) && t ? t : "<not a string>";
    }
    // The message of the pending exception ("" when none), and the exception cleared.
    static std::string TakeException()
    {
        std::string text;
        if (JS_Exception.thrown && JS_Exception.current.Is(ValueKind::Object))
        {
            ScriptValue message, name;
            JS_GetProperty(JS_Exception.current.obj, &name, "name");
            JS_GetProperty(JS_Exception.current.obj, &message, "message");
            text = TextOf(name) + ": " + TextOf(message);
        }
        else if (JS_Exception.thrown)
            text = "<not an error>";
        JS_ResetExceptionState();
        return text;
    }
    // An element of an Array (unset for a hole).
    static ScriptValue Element(const ScriptValue& array, int index)
    {
        ScriptValue out, key;
        ScriptValue_SetReal(&key, index);
        ScriptValue_InitUnset(&out);
        JS_GetIndexed(&array, &key, &out);
        return out;
    }
    static double LengthOf(const ScriptValue& array)
    {
        ScriptValue length;
        JS_GetPropertyValue(array.obj, &length, "length");
        return length.real;
    }

    // Unhandled exceptions of calls made from here are reported, not fatal.
    RuntimeErrorTrap trap;
    std::unique_ptr<TestBytecode> bytecode;
    int lastCode = 0;

  private:
    std::vector<ScriptValue> m_owned;
};
