// TestCode: a compiled-code table of test functions that record their calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CCode;
class CEvent;
class CInstance;
struct ScriptValue;

// What one call of a test function saw.
struct RecordedCall
{
    int32_t function; // the table entry
    CInstance* self;
    CInstance* other;
    int32_t eventType; // the current-event globals during the call
    int32_t eventSubtype;
    int32_t eventObject;
    int32_t argc;         // scripts: the argument count (events: -1)
    double firstArgument; // scripts: the first argument as a real (0 without one)
};

// While alive, the compiled-code table holds TestCode::EVENTS event functions (entries
// 0 .. EVENTS - 1, named "test_event_<n>") followed by TestCode::SCRIPTS script functions
// (named "test_script_<n>"). Every call is recorded; an action may be added per entry.
// Script functions return their argument count as a real in the result.
class TestCode
{
  public:
    static constexpr int32_t EVENTS = 48;
    static constexpr int32_t SCRIPTS = 16;

    TestCode();
    ~TestCode();
    TestCode(const TestCode&) = delete;
    TestCode& operator=(const TestCode&) = delete;

    static int32_t Script(int32_t n) { return EVENTS + n; } // the entry of script function n

    const std::vector<RecordedCall>& Calls() const;
    std::vector<int32_t> Functions() const; // the entries called, in order
    void ClearCalls();
    // Runs after the call is recorded.
    void SetAction(int32_t entry, std::function<void(CInstance* self, CInstance* other)> action);

    // A new code body for the entry, and a handler owned by object owner.
    static CCode* NewCode(int32_t entry);
    static CEvent* NewEvent(int32_t entry, int32_t owner);
};
