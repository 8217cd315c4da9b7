// Code bodies: binding to compiled functions, the code table, running a body and the constant kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestCode.h"

namespace
{
// Each test gets its own TestCode, which records the functions that bodies run. gtest calls
// TearDown before it destroys the fixture's members, so the code table is emptied while that
// TestCode still exists. The base list of bodies is not reset here, so tests that touch it compare
// against the count they started with.
class CodeBodies : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Ids are handed out by position, so entries left by one test would shift the ids that the
        // table test expects to start at 0.
        Code_ClearEntries();
        CommandLine.oldExec = false;
    }
    TestCode code;
};

CInstance* Fake(int n)
{
    // Fake(1) is address 0x1000 and Fake(2) is 0x2000. No instance lives there: the tests pass
    // these pointers through and compare them, so a body that read its self or other would fault.
    return reinterpret_cast<CInstance*>(static_cast<uintptr_t>(0x1000 * n));
}
} // namespace

TEST_F(CodeBodies, TheFlagChoosesTheKindAndBothRunTheSameWay)
{
    CCode plain(3, 0);
    CCode scriptBody(3, 1);
    EXPECT_EQ(plain.kind, CODE_KIND_CODE);
    EXPECT_EQ(scriptBody.kind, CODE_KIND_SCRIPT);
    EXPECT_STREQ(plain.name, "test_event_3");
    EXPECT_EQ(plain.status, 1);

    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    EXPECT_TRUE(Code_Execute(Fake(1), Fake(2), &plain, &result, 0));
    EXPECT_TRUE(Code_Execute(Fake(1), Fake(2), &scriptBody, &result, 0));
    // Function 3 appears twice because the flag changes the kind and not the index that is bound.
    // Call 1 below is therefore the script-kind run.
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(code.Calls()[1].self, Fake(1));
    EXPECT_EQ(code.Calls()[1].other, Fake(2));
}

TEST_F(CodeBodies, AScriptEntryWritesItsResult)
{
    CCode body(TestCode::Script(2), 1);
    ScriptValue result;
    // Starting from a string means that the Real found afterwards can only have come from the
    // body.
    ScriptValue_MakeString(&result, "replaced");
    Code_Execute(nullptr, nullptr, &body, &result, 0);
    ASSERT_TRUE(result.Is(ValueKind::Real));
    EXPECT_EQ(result.real, 0); // no arguments
}

TEST_F(CodeBodies, AConstantBodyReplacesTheResultWithItsValue)
{
    ScriptValue text;
    ScriptValue_MakeString(&text, "constant text");
    CCode constant(&text);
    EXPECT_EQ(constant.kind, CODE_KIND_CONSTANT);
    // One reference belongs to text and one to the constant body. Running the body adds a third
    // for result, and the old string that result held is replaced.
    EXPECT_EQ(text.str->refCount.load(), 2);

    ScriptValue result;
    ScriptValue_MakeString(&result, "old result");
    Code_Execute(nullptr, nullptr, &constant, &result, 0);
    EXPECT_STREQ(ScriptValue_GetStringText(&result), "constant text");
    EXPECT_EQ(text.str->refCount.load(), 3); // shared, not copied
    ScriptValue_Release(&result);
    ScriptValue_Release(&text);
}

TEST_F(CodeBodies, OldExecRunsNothing)
{
    CommandLine.oldExec = true;
    CCode body(0, 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    // Set beforehand so that finding it still true shows that the early exit comes before the step
    // that clears it. The call reports success although no function ran.
    RuntimeErrorPending = true;
    EXPECT_TRUE(Code_ExecuteReportError(nullptr, nullptr, &body, &result, 0));
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_TRUE(RuntimeErrorPending);
}

TEST_F(CodeBodies, RunningABodyClearsThePendingError)
{
    CCode body(0, 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    RuntimeErrorPending = true;
    EXPECT_TRUE(Code_ExecuteOrErrorText(nullptr, nullptr, &body, &result, 0));
    EXPECT_FALSE(RuntimeErrorPending);
    EXPECT_TRUE(result.Is(ValueKind::Undefined));
}

TEST_F(CodeBodies, IndicesOutsideTheTableGiveBodiesThatRunNothing)
{
    // One index below the table, the first one past its end, and one far beyond it. Such a body
    // binds to nothing, yet running it counts as success.
    for (int32_t index : {-1, TestCode::EVENTS + TestCode::SCRIPTS, 1 << 30})
    {
        CCode body(index, 0);
        EXPECT_EQ(body.compiled, nullptr);
        EXPECT_EQ(body.name, nullptr);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        EXPECT_TRUE(Code_Execute(nullptr, nullptr, &body, &result, 0));
    }
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(CodeBodies, TheListHoldsIndexedBodiesUntilTheyGo)
{
    int32_t before = CodeListCount;
    auto* a = new CCode(1, 0);
    auto* b = new CCode(2, 0);
    auto* unindexed = new CCode(-1, 0);
    EXPECT_EQ(CodeListCount, before + 2);
    // New bodies go in at the head, so b comes before a. The body with index -1 is never linked,
    // which is why three creations raise the count by two.
    EXPECT_EQ(CodeListHead, b);
    EXPECT_EQ(b->next, a);
    delete a; // from the middle of the list
    EXPECT_EQ(CodeListCount, before + 1);
    EXPECT_EQ(CodeListHead, b);
    // This holds only if the list was empty when the test began; otherwise b would now link to an
    // older body.
    EXPECT_EQ(b->next, nullptr);
    delete unindexed;
    EXPECT_EQ(CodeListCount, before + 1);
    b->unlisted = true;
    // Only the address is kept for the comparison after the delete. The body itself must not be
    // read through it then.
    CCode* head = CodeListHead;
    delete b; // an unlisted body leaves the list alone
    EXPECT_EQ(CodeListCount, before + 1);
    EXPECT_EQ(CodeListHead, head);
    // Clearing the head outright is enough because b was the last body in the list. The count has
    // to go back with it, since the unlisted delete lowered neither.
    CodeListHead = nullptr; // the stale entry must not be walked by later deletes
    CodeListCount = before;
}

// Walks the list from its head: every link back names the body before it, and the count
// matches. Returns the bodies in list order.
static std::vector<CCode*> WalkCodeList()
{
    std::vector<CCode*> seen;
    CCode* previous = nullptr;
    for (CCode* body = CodeListHead; body; body = body->next)
    {
        EXPECT_EQ(body->prev, previous);
        seen.push_back(body);
        previous = body;
        // A broken link could loop forever. The walk gives up at 1001 bodies, and the count check
        // below then reports the mismatch.
        if (seen.size() > 1000) break; // a cycle
    }
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a vector.
    EXPECT_EQ(static_cast<int32_t>(seen.size()), CodeListCount);
    return seen;
}

TEST_F(CodeBodies, ReleasingBodiesInAnyOrderKeepsTheListWhole)
{
    constexpr int N = 12;
    // Orders of release by creation number: oldest first (as the game's release runs),
    // newest first, alternating ends, and a scrambled one.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6},
        {5, 2, 9, 0, 11, 7, 3, 8, 1, 10, 6, 4},
    };
    const int32_t before = CodeListCount;
    for (const auto& order : orders)
    {
        std::vector<CCode*> bodies;
        for (int i = 0; i < N; ++i)
            bodies.push_back(new CCode(i % TestCode::EVENTS, 0));
        std::vector<CCode*> listed = WalkCodeList();
        ASSERT_EQ(static_cast<int32_t>(listed.size()), before + N);
        // With 12 bodies, listed[0] must be bodies[11] and listed[11] must be bodies[0].
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(listed[i], bodies[N - 1 - i]); // newest at the head
        // Deleted bodies stay in the vector as dangling pointers, and these flags keep them out of
        // the expected list.
        std::vector<bool> gone(N, false);
        for (int k : order)
        {
            delete bodies[k];
            gone[k] = true;
            listed = WalkCodeList();
            std::vector<CCode*> expected;
            for (int i = N - 1; i >= 0; --i)
                if (!gone[i]) expected.push_back(bodies[i]);
            // Bodies older than this test sit at the tail and are cut off before comparing. A list
            // that is too short is not padded, so a lost body still fails.
            listed.resize(std::min(listed.size(), expected.size()));
            EXPECT_EQ(listed, expected);
        }
        EXPECT_EQ(CodeListCount, before);
    }
}

TEST_F(CodeBodies, TheCodeTableGivesIdsInOrderAndNullForMissingCode)
{
    std::vector<int32_t> ids;
    // Odd positions get index -1, which has no code but still uses up an id: position 3 gets id 3
    // and a null entry, while position 10 binds function 10.
    for (int32_t i = 0; i < 100; ++i)
        ids.push_back(Code_AddEntry(i % 2 ? -1 : i % TestCode::EVENTS, 0));
    for (int32_t i = 0; i < 100; ++i)
    {
        EXPECT_EQ(ids[i], i);
        CCode* entry = Code_GetEntry(i);
        if (i % 2)
            EXPECT_EQ(entry, nullptr);
        else
            ASSERT_NE(entry, nullptr);
    }
    EXPECT_EQ(Code_GetEntry(100), nullptr);
    EXPECT_EQ(Code_GetEntry(-1), nullptr);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Code_Execute(nullptr, nullptr, Code_GetEntry(10), &result, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{10}));
}

TEST(TextTrimmed, StripsControlCharactersAndSpacesAtBothEnds)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {{"  name \t\r\n", "name"},
                 {"\x01\x1f inner  space \x20", "inner  space"},
                 {" \t ", ""},
                 {"", ""},
                 {nullptr, ""},
                 {"x", "x"}};
    // The same slot takes each result in turn, so one Free at the end is enough. Null and blank
    // inputs must still leave an allocated empty text, never a null slot.
    char* slot = nullptr;
    for (const Case& c : cases)
    {
        Text_SetTrimmed(&slot, c.in);
        ASSERT_NE(slot, nullptr);
        EXPECT_STREQ(slot, c.out);
    }
    MemoryManager::Free(slot);
}
