// Test fixture: calls built-ins by name through the built-in table, as compiled code does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

namespace testbuiltins
{
// Calls the named built-in by its index for self (also other) with the arguments, as the call
// by index does; the arguments stay the caller's. The result starts undefined.
inline ScriptValue CallBuiltinFor(CInstance* self, const char* name, std::vector<ScriptValue>& args)
{
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& a : args)
        pointers.push_back(&a);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
    return result;
}

// CallBuiltinFor with the arguments released after the call (the built-in got copies without a
// reference, so arrays and objects made for the call go with it). The result starts undefined.
inline ScriptValue CallBuiltinReleasingArgs(CInstance* self, const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = CallBuiltinFor(self, name, args);
    for (ScriptValue& a : args)
        ScriptValue_Release(&a);
    return result;
}

// Calls the named built-in's row with the values in a block of exactly their number, as a caller
// that hands over its own argument array does (a function value's call): a read past the last
// value is out of the block. The values stay the caller's; the result starts undefined.
inline ScriptValue CallRowWithOwnBlock(CInstance* self, const char* name,
                                       const std::vector<ScriptValue>& args)
{
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    if (id < 0 || id >= BuiltinFunctionCount) return result;
    std::unique_ptr<ScriptValue[]> block(new ScriptValue[args.size()]);
    for (size_t i = 0; i < args.size(); ++i)
        block[i] = args[i];
    BuiltinFunctionEntry* saved = CurrentBuiltin;
    CurrentBuiltin = &BuiltinFunctions[id];
    BuiltinFunctions[id].function(&result, self, self, static_cast<int>(args.size()), block.get());
    CurrentBuiltin = saved;
    return result;
}

// Calls the named built-in's row with fewer values than it reads (ARGS, in a block of their own):
// success when the call leaves the result undefined and the trap's report since the call names
// "NAME() - wrong number of arguments".
inline ::testing::AssertionResult ShortCallIsReported(RuntimeErrorTrap& trap, CInstance* self,
                                                      const std::string& name,
                                                      const std::vector<ScriptValue>& args)
{
    trap.Next();
    ScriptValue result = CallRowWithOwnBlock(self, name.c_str(), args);
    const bool undefined = result.Is(ValueKind::Undefined);
    ScriptValue_Release(&result);
    if (!undefined) return ::testing::AssertionFailure() << name << " wrote a result";
    if (trap.LastReport().find(name + "() - wrong number of arguments") == std::string::npos)
        return ::testing::AssertionFailure() << name << " made no count report: " << trap.LastReport();
    return ::testing::AssertionSuccess();
}

// ShortCallIsReported for each built-in named in NAMES (separated by spaces), each called with
// one value fewer than its row's registered count, every value a copy of VALUE (which stays the
// caller's).
inline ::testing::AssertionResult ShortCallsAreReported(RuntimeErrorTrap& trap, CInstance* self,
                                                        const std::string& names, const ScriptValue& value)
{
    std::istringstream list(names);
    std::string failures;
    for (std::string name; list >> name;)
    {
        int32_t id = -1;
        if (!Function_Find(name.c_str(), &id) || id < 0 || id >= BuiltinFunctionCount)
        {
            failures += name + " is not a built-in; ";
            continue;
        }
        const int32_t count = BuiltinFunctions[id].argumentCount;
        if (count <= 0)
        {
            failures += name + " takes no fixed count; ";
            continue;
        }
        ::testing::AssertionResult reported = ShortCallIsReported(
            trap, self, name, std::vector<ScriptValue>(static_cast<size_t>(count - 1), value));
        if (!reported) failures += std::string(reported.message()) + "; ";
    }
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failures;
}

// A built-in's name and the count of values its row registers (-1: any number).
struct RegisteredCount
{
    const char* name;
    int32_t count;
};

// Expects each of `rows` registered with its count, each in a later row than the one before.
inline void ExpectRegisteredInOrder(const std::vector<RegisteredCount>& rows)
{
    int32_t previous = -1;
    for (const RegisteredCount& row : rows)
    {
        int32_t id = -1;
        if (!Function_Find(row.name, &id))
        {
            ADD_FAILURE() << row.name << " is not a built-in";
            continue;
        }
        EXPECT_GT(id, previous) << row.name;
        previous = id;
        BuiltinFunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = -99;
        Function_GetEntry(id, &entry, &function, &count);
        EXPECT_EQ(count, row.count) << row.name;
    }
}

// The rows from the built-in named `first` to the one named `last`, both counted (-1, and a
// failure, when either is not registered).
inline int32_t RowsFromTo(const char* first, const char* last)
{
    int32_t from = -1, to = -1;
    if (!Function_Find(first, &from) || !Function_Find(last, &to))
    {
        ADD_FAILURE() << first << " or " << last << " is not a built-in";
        return -1;
    }
    return to - from + 1;
}

// Calls the named built-in by its index with the arguments, as the call by index does (the
// built-in gets copies without a reference). String arguments are released afterwards;
// arrays and objects stay the test's. The result starts undefined.
inline ScriptValue CallBuiltin(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = CallBuiltinFor(nullptr, name, args);
    for (ScriptValue& a : args)
        if (a.Is(ValueKind::String)) ScriptValue_Release(&a);
    return result;
}

// The result's real (released); NaN when the result is not a number kind.
inline double CallReal(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue r = CallBuiltin(name, std::move(args));
    double d = (r.Is(ValueKind::Real) || r.Is(ValueKind::Bool)) ? r.real : std::nan("");
    ScriptValue_Release(&r);
    return d;
}

// The result's text (released); "<kind N>" when the result is not a string.
inline std::string CallText(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue r = CallBuiltin(name, std::move(args));
    std::string text = r.Is(ValueKind::String) ? std::string(ScriptValue_GetStringText(&r) ? ScriptValue_GetStringText(&r) : "")
                                               : "<kind " + std::to_string(r.kind) + ">";
    ScriptValue_Release(&r);
    return text;
}

// An array nested LEVELS deep around INNERMOST (one element in each), made as a script's loop
// of a = array_create(1, a) makes it. The result is the caller's to release; INNERMOST stays
// the caller's.
inline ScriptValue NestedArray(int levels, const ScriptValue& innermost)
{
    ScriptValue nested, one;
    ScriptValue::CopyConstruct(&nested, &innermost);
    ScriptValue_SetReal(&one, 1.0);
    for (int i = 0; i < levels; ++i)
    {
        ScriptValue outer = CallBuiltin("array_create", {one, nested});
        ScriptValue_Release(&nested);
        nested = outer;
    }
    return nested;
}
// A value a built-in converts: a string (text not null) or a number.
struct ConvertibleValue
{
    const char* text;
    double number;
};

// A row of an argument-order table: the built-in, values that convert, and the first position
// checked (the one after a text that any value may not stand in for).
struct ArgumentOrderCase
{
    const char* name;
    std::vector<ConvertibleValue> good;
    int first;
};

// The values as numbers a built-in converts.
inline std::vector<ConvertibleValue> Numbers(std::initializer_list<double> values)
{
    std::vector<ConvertibleValue> good;
    for (double v : values)
        good.push_back({nullptr, v});
    return good;
}

// Calls `name` (for `self`, also other) with `values`, which are released after the call, and
// succeeds when the call's first error dialog names argument `position` + 1 ("<name> argument K
// incorrect type"): of the values that do not convert, that one is read first.
inline ::testing::AssertionResult FirstErrorNamesArgument(RuntimeErrorTrap& trap, const char* name,
                                                          std::vector<ScriptValue> values, int position,
                                                          CInstance* self = nullptr)
{
    trap.Next();
    const size_t before = trap.dialog.Shown().size();
    ScriptValue r = CallBuiltinReleasingArgs(self, name, std::move(values));
    ScriptValue_Release(&r);
    const std::vector<std::string>& shown = trap.dialog.Shown();
    if (shown.size() <= before) return ::testing::AssertionFailure() << name << " showed no error";
    const std::string expected = std::string(name) + " argument " + std::to_string(position + 1) + " incorrect type";
    if (shown[before].find(expected) == std::string::npos)
        return ::testing::AssertionFailure() << name << " showed \"" << shown[before] << "\", not \"" << expected << "\"";
    return ::testing::AssertionSuccess();
}

// For each position from `first` on, calls `name` (for `self`, also other) with `good`'s values,
// those from that position on replaced by a text that is no number, and expects the call's first
// error dialog to name that position's argument ("<name> argument K incorrect type"): the
// built-in reads its values in argument order. Each call gets new strings, since they are
// released after it. The positions in `anyValue` take any value (a text is drawn as it is):
// they keep their good value. With `unreadable` another kind than a string, the values replaced
// are of that kind instead, for built-ins that also take texts in some positions.
inline void ExpectValuesReadInArgumentOrder(RuntimeErrorTrap& trap, const char* name,
                                            const std::vector<ConvertibleValue>& good, int first,
                                            const std::vector<int>& anyValue = {}, CInstance* self = nullptr,
                                            ValueKind unreadable = ValueKind::String)
{
    auto takesAny = [&](size_t i)
    { return std::find(anyValue.begin(), anyValue.end(), static_cast<int>(i)) != anyValue.end(); };
    auto replaced = [unreadable]
    { return unreadable == ValueKind::String ? testvalues::Str("north") : testvalues::Kind(unreadable); };
    for (int from = first; from < static_cast<int>(good.size()); ++from)
    {
        if (takesAny(static_cast<size_t>(from))) continue;
        SCOPED_TRACE(std::string(name) + " " + std::to_string(from));
        std::vector<ScriptValue> values;
        for (size_t i = 0; i < good.size(); ++i)
            values.push_back(i >= static_cast<size_t>(from) && !takesAny(i) ? replaced()
                             : good[i].text                                 ? testvalues::Str(good[i].text)
                                                                            : testvalues::Real(good[i].number));
        EXPECT_TRUE(FirstErrorNamesArgument(trap, name, std::move(values), from, self));
    }
}

// ExpectValuesReadInArgumentOrder from position 0 for each built-in named in NAMES (separated by
// spaces), each given as many copies of NUMBER as its row's registered count.
inline void ExpectNumbersReadInArgumentOrder(RuntimeErrorTrap& trap, const std::string& names,
                                             double number = 1, CInstance* self = nullptr)
{
    std::istringstream list(names);
    for (std::string name; list >> name;)
    {
        int32_t id = -1;
        if (!Function_Find(name.c_str(), &id) || id < 0 || id >= BuiltinFunctionCount)
        {
            ADD_FAILURE() << name << " is not a built-in";
            continue;
        }
        const int32_t count = BuiltinFunctions[id].argumentCount;
        if (count <= 0)
        {
            ADD_FAILURE() << name << " takes no fixed count";
            continue;
        }
        ExpectValuesReadInArgumentOrder(trap, name.c_str(),
                                        std::vector<ConvertibleValue>(static_cast<size_t>(count), {nullptr, number}),
                                        0, {}, self);
    }
}
} // namespace testbuiltins
