// TestCode: a compiled-code table of test functions that record their calls.
#include "tests/support/TestCode.h"

#include <cstdio>
#include <string>
#include <utility>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"

namespace
{
constexpr int32_t TOTAL = TestCode::EVENTS + TestCode::SCRIPTS;

std::vector<RecordedCall> s_testCodeCalls;
std::function<void(CInstance*, CInstance*)> s_actions[TOTAL];
// The extra last entry stays all null, and the count given to CompiledCode_SetTable leaves it out.
CompiledCodeEntry s_testCodeTable[TOTAL + 1];
// These strings own the text that the table's name pointers refer to, so they must not change
// while the table is installed.
std::string s_names[TOTAL];

void Record(int32_t entry, CInstance* self, CInstance* other, int argc, ScriptValue** args)
{
    double first = 0.0;
    if (argc > 0 && args && args[0]) first = ScriptValue::ToReal(args[0]);
    // The call is recorded before its action runs, so calls made by the action come later in the
    // list, and the event globals are copied before the action can change them.
    s_testCodeCalls.push_back(RecordedCall{entry, self, other, CurrentEventType, CurrentEventSubtype,
                                   CurrentEventObject, argc, first});
    if (s_actions[entry]) s_actions[entry](self, other);
}

// A table entry is a bare function pointer and cannot carry its own number, so each entry gets its
// own instantiation with N built in.
template <int32_t N> void EventFunction(CInstance* self, CInstance* other)
{
    Record(N, self, other, -1, nullptr);
}

// N counts from 0 within the scripts, so script 2 is recorded as entry 48 + 2 = 50.
template <int32_t N>
ScriptValue* ScriptFunction(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                            ScriptValue** args)
{
    Record(TestCode::EVENTS + N, self, other, argc, args);
    if (result)
    {
        // The old value is released first, because SetReal is about to replace it.
        ScriptValue_Release(result);
        ScriptValue_SetReal(result, argc);
    }
    return result;
}

template <int32_t... N> void FillEvents(std::integer_sequence<int32_t, N...>)
{
    ((s_testCodeTable[N].event = &EventFunction<N>), ...);
}

template <int32_t... N> void FillScripts(std::integer_sequence<int32_t, N...>)
{
    ((s_testCodeTable[TestCode::EVENTS + N].script = &ScriptFunction<N>), ...);
}
} // namespace

TestCode::TestCode()
{
    s_testCodeCalls.clear();
    // The bound is inclusive to reach the spare entry. This must come before the fills, whose
    // pointers it would otherwise wipe.
    for (int32_t i = 0; i <= TOTAL; ++i)
        s_testCodeTable[i] = CompiledCodeEntry{nullptr, nullptr, nullptr};
    FillEvents(std::make_integer_sequence<int32_t, EVENTS>());
    FillScripts(std::make_integer_sequence<int32_t, SCRIPTS>());
    for (int32_t i = 0; i < TOTAL; ++i)
    {
        // Entry 47 is "test_event_47" and entry 48 is "test_script_0".
        s_names[i] =
            i < EVENTS ? "test_event_" + std::to_string(i) : "test_script_" + std::to_string(i - EVENTS);
        s_testCodeTable[i].name = s_names[i].c_str();
        s_actions[i] = nullptr;
    }
    CompiledCode_SetTable(s_testCodeTable, TOTAL);
}

TestCode::~TestCode()
{
    CompiledCode_SetTable(nullptr, 0);
    // Actions may capture a test's locals, so they are dropped here rather than kept until the
    // next TestCode.
    for (auto& action : s_actions)
        action = nullptr;
    s_testCodeCalls.clear();
}

const std::vector<RecordedCall>& TestCode::Calls() const
{
    return s_testCodeCalls;
}

std::vector<int32_t> TestCode::Functions() const
{
    std::vector<int32_t> out;
    for (const RecordedCall& call : s_testCodeCalls)
        out.push_back(call.function);
    return out;
}

void TestCode::ClearCalls()
{
    s_testCodeCalls.clear();
}

void TestCode::SetAction(int32_t entry, std::function<void(CInstance*, CInstance*)> action)
{
    // Entries outside 0 to 63 are ignored without a report.
    if (entry >= 0 && entry < TOTAL) s_actions[entry] = std::move(action);
}

CCode* TestCode::NewCode(int32_t entry)
{
    // Nothing here keeps the pointer, so the caller must pass the body on or delete it.
    return new CCode(entry, 0);
}

CEvent* TestCode::NewEvent(int32_t entry, int32_t owner)
{
    return new CEvent(NewCode(entry), owner);
}
