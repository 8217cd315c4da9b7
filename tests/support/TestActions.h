// Test fixture: the action built-ins called by name through the built-in table with an acting
// instance, as the code of an object's event list calls them.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Action.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"

namespace testactions
{
// Calls the named action for self (also other) with the arguments, which it releases; the
// result is the caller's to release.
inline ScriptValue Act(const char* name, CInstance* self, std::vector<ScriptValue> args)
{
    return testbuiltins::CallBuiltinReleasingArgs(self, name, std::move(args));
}

// The answer of a question action: 1 or 0, or -1 when the result is not a real.
inline int Answer(const char* name, CInstance* self, std::vector<ScriptValue> args)
{
    ScriptValue r = Act(name, self, std::move(args));
    const int answer = r.Is(ValueKind::Real) ? static_cast<int>(r.real) : -1;
    ScriptValue_Release(&r);
    return answer;
}

// Reals in one list.
inline std::vector<ScriptValue> Reals(std::initializer_list<double> values)
{
    std::vector<ScriptValue> out;
    for (double v : values)
        out.push_back(testvalues::Real(v));
    return out;
}

// The action table registered alone while alive; the table and the particle slots are
// emptied again at the end.
class ActionTable
{
  public:
    ActionTable()
    {
        Function_Clear();
        Function_Action_Register();
    }
    ~ActionTable()
    {
        Function_Clear();
        ArgumentRelative = 0;
        Function_Action_Register();
        Function_Clear();
    }
    ActionTable(const ActionTable&) = delete;
    ActionTable& operator=(const ActionTable&) = delete;
};
} // namespace testactions
