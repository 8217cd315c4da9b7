// The ds_stack, ds_queue and ds_priority built-ins through the built-in table, with the
// containers' growth, compaction and tie rules, their text forms and the registration order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;

namespace
{
const char* const SEQUENCES_MISSING = "Data structure with index does not exist.";

class DsSequenceBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Function_Data_Structures_Register(); }
    void TearDown() override
    {
        DS_FreeAll();
        Function_Clear();
        DsSetPrecision(0.00000001);
    }
    bool Missing() const { return trap.LastReport().find(SEQUENCES_MISSING) != std::string::npos; }

    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(DsSequenceBuiltins, RegistrationHoldsTheWholeFamilyInItsOrder)
{
    // Neighbours across the families' joins, in order, with their counts.
    testbuiltins::ExpectRegisteredInOrder({
        {"ds_set_precision", 1}, {"ds_exists", 2},        {"ds_stack_create", 0},  {"ds_stack_push", -1},
        {"ds_stack_read", 2},    {"ds_queue_create", 0},  {"ds_queue_enqueue", -1}, {"ds_queue_read", 2},
        {"ds_list_create", 0},   {"ds_list_set_pre", 3},  {"ds_map_create", 0},    {"ds_map_read", 2},
        {"ds_map_secure_save", 2}, {"ds_map_secure_load", 1}, {"ds_map_secure_load_buffer", 1},
        {"ds_map_secure_save_buffer", 2}, {"ds_priority_create", 0}, {"ds_priority_read", 2},
        {"ds_grid_create", 2},   {"ds_grid_set_grid_region", 8}, {"ds_grid_get", 3}, {"ds_grid_read", 2},
        {"ds_grid_sort", 3},
    });
    EXPECT_EQ(testbuiltins::RowsFromTo("ds_set_precision", "ds_grid_sort"), 130);
}

TEST_F(DsSequenceBuiltins, QueueCompactsOnlyPastSlotSixteenAndHalfTheTail)
{
    struct Case
    {
        int enqueued;
        bool compacts;
    };
    for (const Case& c : {Case{20, true}, Case{100, false}})
    {
        const double q = CallReal("ds_queue_create", {});
        for (int i = 1; i <= c.enqueued; ++i)
            CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
        for (int i = 1; i <= 17; ++i)
            EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), i);
        CDS_Queue* queue = DsQueue_Get(static_cast<int32_t>(q));
        EXPECT_EQ(queue->HeadIndex(), c.compacts ? 0 : 17) << c.enqueued;
        EXPECT_EQ(queue->TailIndex(), c.compacts ? 3 : c.enqueued) << c.enqueued;
        EXPECT_EQ(CallReal("ds_queue_head", {Real(q)}), 18.0);
        EXPECT_EQ(CallReal("ds_queue_tail", {Real(q)}), c.enqueued);
        EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), c.enqueued - 17);
        CallBuiltin("ds_queue_destroy", {Real(q)});
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSequenceBuiltins, QueueSlotsLeftBehindLetGoOfTheirTextsWhenOverwrittenOrDestroyed)
{
    ScriptValue held = Str("kept");
    auto copy = [&]
    {
        ScriptValue c = held;
        SharedString_AddRef(c.str);
        return c; // the call releases it
    };
    const double q = CallReal("ds_queue_create", {});
    for (int i = 0; i < 20; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(q), copy()});
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(CallText("ds_queue_dequeue", {Real(q)}), "kept");
    // Compacted to slots 0-2, texts left behind above them: values of every plain kind are
    // written over those and come back as they went in.
    const std::vector<ScriptValue> plain = {Real(1.5), Int64(int64_t{1} << 40), Bool(true), Undefined()};
    for (int i = 0; i < 40; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(q), plain[i % 4]});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CallText("ds_queue_dequeue", {Real(q)}), "kept");
    for (int i = 0; i < 40; ++i)
    {
        ScriptValue r = CallBuiltin("ds_queue_dequeue", {Real(q)});
        EXPECT_EQ(r.kind, plain[i % 4].kind) << i;
        EXPECT_EQ(r.i64, plain[i % 4].i64) << i;
        ScriptValue_Release(&r);
    }
    CallBuiltin("ds_queue_destroy", {Real(q)});
    EXPECT_EQ(held.str->refCount.load(), 1);
    ScriptValue_Release(&held);
    EXPECT_FALSE(trap.Reported());
}

// Numbers enqueued by the built-in over slots that hold texts let go of them, whichever way
// the texts came to lie above the tail: left behind by the removals, copied in with another
// queue, or stored by the engine's slot access into a queue of numbers.
// A new reference to the text `held` holds, for a call to take over.
static ScriptValue ReferenceTo(const ScriptValue& held)
{
    ScriptValue c = held;
    SharedString_AddRef(c.str);
    return c;
}

// Dequeues n values from queue q and lets go of them.
static void DequeueAndRelease(double q, int n)
{
    for (int i = 0; i < n; ++i)
    {
        ScriptValue r = CallBuiltin("ds_queue_dequeue", {Real(q)});
        ScriptValue_Release(&r);
    }
}

TEST_F(DsSequenceBuiltins, NumbersEnqueuedOverTextsLetGoOfThemHoweverTheTextsCameIn)
{
    // Each fills queue q so that references to `held` lie in slots above its tail.
    struct Case
    {
        const char* how;
        void (*fill)(double q, const ScriptValue& held);
    };
    const Case cases[] = {
        {"left behind by the removals",
         [](double q, const ScriptValue& held)
         {
             for (int i = 0; i < 20; ++i)
                 CallBuiltin("ds_queue_enqueue", {Real(q), ReferenceTo(held)});
             DequeueAndRelease(q, 20);
         }},
        {"the queue's first texts, taken with room to spare, left behind",
         [](double q, const ScriptValue& held)
         {
             // Slots 0 to 29 numbers, 30 and 31 texts: no growth since the first text.
             for (int i = 0; i < 28; ++i)
                 CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
             CallBuiltin("ds_queue_enqueue", {Real(q), ReferenceTo(held)});
             CallBuiltin("ds_queue_enqueue", {Real(q), ReferenceTo(held)});
             ASSERT_EQ(DsQueue_Get(static_cast<int32_t>(q))->Capacity(), 32);
             DequeueAndRelease(q, 32);
         }},
        {"copied in with another queue",
         [](double q, const ScriptValue& held)
         {
             const double source = CallReal("ds_queue_create", {});
             for (int i = 0; i < 20; ++i)
                 CallBuiltin("ds_queue_enqueue", {Real(source), ReferenceTo(held)});
             DequeueAndRelease(source, 20);
             CallBuiltin("ds_queue_copy", {Real(q), Real(source)});
             CallBuiltin("ds_queue_destroy", {Real(source)});
         }},
        {"stored by the engine's slot access",
         [](double q, const ScriptValue& held)
         {
             CDS_Queue* queue = DsQueue_Get(static_cast<int32_t>(q));
             for (int32_t i = queue->TailIndex(); i < queue->Capacity(); ++i)
                 *queue->Slot(i) = ReferenceTo(held);
         }},
    };
    ScriptValue held = Str("over");
    for (const Case& c : cases)
    {
        // A queue of numbers first, with room above its tail.
        const double q = CallReal("ds_queue_create", {});
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(-1)});
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(-2)});
        c.fill(q, held);
        ASSERT_GT(held.str->refCount.load(), 2) << c.how;
        // Emptied, so that the numbers go over every slot behind the tail.
        DequeueAndRelease(q, static_cast<int>(CallReal("ds_queue_size", {Real(q)})));
        for (int i = 0; i < 60; ++i)
            CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
        for (int i = 0; i < 60; ++i)
            EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), i) << c.how;
        // A text a number went over without letting go of it would stay referenced.
        CallBuiltin("ds_queue_clear", {Real(q)});
        EXPECT_EQ(held.str->refCount.load(), 1) << c.how;
        CallBuiltin("ds_queue_destroy", {Real(q)});
    }
    ScriptValue_Release(&held);
    EXPECT_FALSE(trap.Reported());
}

// A queue that only ever held numbers takes a text by a copy of another queue: destroying
// it (or clearing and refilling it with numbers first) still lets go of the text.
TEST_F(DsSequenceBuiltins, QueuesThatTookTextsByCopyLetGoOfThemWhenDestroyed)
{
    ScriptValue held = Str("copied");
    for (bool refilled : {false, true})
    {
        const double source = CallReal("ds_queue_create", {}), target = CallReal("ds_queue_create", {});
        CallBuiltin("ds_queue_enqueue", {Real(target), Real(1), Real(2)});
        ScriptValue extra = held;
        SharedString_AddRef(extra.str);
        CallBuiltin("ds_queue_enqueue", {Real(source), Real(3), extra});
        CallBuiltin("ds_queue_copy", {Real(target), Real(source)});
        CallBuiltin("ds_queue_destroy", {Real(source)});
        EXPECT_EQ(held.str->refCount.load(), 2) << refilled;
        if (refilled)
        {
            EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(target)}), 3.0);
            EXPECT_EQ(CallText("ds_queue_dequeue", {Real(target)}), "copied");
            for (int i = 0; i < 40; ++i)
                CallBuiltin("ds_queue_enqueue", {Real(target), Real(i)});
            for (int i = 0; i < 30; ++i)
                EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(target)}), i);
        }
        CallBuiltin("ds_queue_destroy", {Real(target)});
        EXPECT_EQ(held.str->refCount.load(), 1) << refilled;
    }
    ScriptValue_Release(&held);
    EXPECT_FALSE(trap.Reported());
}

// Leaves freed blocks of the sizes a growing queue asks for, every byte set, for the queue's
// blocks to be made from.
static void SequencesDirtyTheHeap()
{
    for (size_t bytes = 256; bytes <= 65536; bytes *= 2)
    {
        void* block = MemoryManager::Alloc(bytes, MM_HERE, false);
        std::memset(block, 0xA5, bytes);
        MemoryManager::Free(block);
    }
}

// A queue's slots that no value was ever stored in, up to its capacity, read as real 0 (as
// undefined after a clear) in its text, its copies and the engine's slot access, whatever the
// heap held where its block grew, with texts among the values or not.
TEST_F(DsSequenceBuiltins, QueueSlotsNeverWrittenReadAsRealZeroWhateverTheHeapHeld)
{
    struct Case
    {
        int numbers;
        int dequeued; // then as many numbers again
        bool textFirst, textLast, clearedFirst;
    };
    const Case cases[] = {
        {20, 0, false, false, false},  {100, 0, false, false, false}, {1000, 0, false, false, false},
        {100, 0, true, false, false},  {100, 0, false, true, false},  {100, 60, false, false, false},
        {100, 60, true, false, false}, {20, 0, false, false, true},
    };
    for (const Case& c : cases)
    {
        SequencesDirtyTheHeap();
        const double q = CallReal("ds_queue_create", {});
        CDS_Queue* queue = DsQueue_Get(static_cast<int32_t>(q));
        if (c.clearedFirst)
        {
            for (int i = 0; i < 300; ++i)
                CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
            CallBuiltin("ds_queue_clear", {Real(q)});
        }
        int32_t highest = 0;
        auto enqueue = [&](const ScriptValue& v)
        {
            CallBuiltin("ds_queue_enqueue", {Real(q), v});
            highest = std::max(highest, queue->TailIndex());
        };
        if (c.textFirst) enqueue(Str("first"));
        for (int i = 0; i < c.numbers; ++i)
            enqueue(Real(i));
        for (int i = 0; i < c.dequeued; ++i)
            CallBuiltin("ds_queue_dequeue", {Real(q)});
        for (int i = 0; i < c.dequeued; ++i)
            enqueue(Real(i + 0.5));
        if (c.textLast) enqueue(Str("last"));

        const std::string text = CallText("ds_queue_write", {Real(q)});
        const int32_t unwritten = queue->Capacity() - highest;
        ASSERT_GT(unwritten, 0) << c.numbers;
        const std::string one = c.clearedFirst ? "05000000" : "00000000" "0000000000000000";
        std::string expected;
        for (int32_t i = 0; i < unwritten; ++i)
            expected += one;
        ASSERT_GE(text.size(), expected.size());
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << c.numbers << " " << c.textFirst;

        // Copies into a new queue and into one with a larger block holding a text.
        const double fresh = CallReal("ds_queue_create", {}), larger = CallReal("ds_queue_create", {});
        for (int i = 0; i < 3000; ++i)
            CallBuiltin("ds_queue_enqueue", {Real(larger), i == 0 ? Str("larger") : Real(i)});
        for (const double target : {fresh, larger})
        {
            CallBuiltin("ds_queue_copy", {Real(target), Real(q)});
            EXPECT_EQ(CallText("ds_queue_write", {Real(target)}), text) << c.numbers;
        }
        ScriptValue* slot = queue->Slot(queue->Capacity() - 1);
        EXPECT_EQ(slot->kind, static_cast<uint32_t>(c.clearedFirst ? ValueKind::Undefined : ValueKind::Real));
        EXPECT_EQ(slot->i64, 0);
        EXPECT_EQ(CallText("ds_queue_write", {Real(q)}), text);
        DS_FreeAll();
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSequenceBuiltins, QueuesAndStacksTakeSeveralValuesAndAnswerUndefinedWhenEmpty)
{
    const double q = CallReal("ds_queue_create", {});
    const double s = CallReal("ds_stack_create", {});
    EXPECT_EQ(q, 0.0);
    EXPECT_EQ(s, 0.0); // the kinds' ids are independent
    CallBuiltin("ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)});
    CallBuiltin("ds_stack_push", {Real(s), Real(1), Real(2), Real(3)});
    for (double expected : {1.0, 2.0, 3.0})
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), expected);
    EXPECT_EQ(CallReal("ds_stack_pop", {Real(s)}), 3.0);
    EXPECT_EQ(CallReal("ds_stack_top", {Real(s)}), 2.0);
    CallBuiltin("ds_stack_push", {Real(s), Str("four")});
    EXPECT_EQ(CallText("ds_stack_top", {Real(s)}), "four");
    EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), 3.0);
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_TRUE(CallBuiltin(name, {Real(q)}).Is(ValueKind::Undefined)) << name;
    EXPECT_EQ(CallReal("ds_queue_empty", {Real(q)}), 1.0);
    CallBuiltin("ds_stack_clear", {Real(s)});
    EXPECT_TRUE(CallBuiltin("ds_stack_pop", {Real(s)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(CallBuiltin("ds_stack_top", {Real(s)}).Is(ValueKind::Undefined));
    EXPECT_FALSE(trap.Reported());

    // Only the id: silent for a queue, the missing structure for a stack.
    CallBuiltin("ds_queue_enqueue", {Real(q)});
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("ds_stack_push", {Real(s)});
    EXPECT_TRUE(Missing());
    trap.Next();
    CallBuiltin("ds_queue_destroy", {Real(q)});
    CallBuiltin("ds_queue_destroy", {Real(q)});
    EXPECT_TRUE(Missing());
    trap.Next();
    CallBuiltin("ds_stack_copy", {Real(s), Real(4)});
    EXPECT_TRUE(Missing());
}

// The adds that take any number of values, called with none (a function value called without
// arguments hands over only its own empty block): each reports the missing structure and reads
// nothing past the values it was given.
TEST_F(DsSequenceBuiltins, VariadicAddsWithoutAnyArgumentReportTheMissingStructure)
{
    for (const char* name : {"ds_list_add", "ds_queue_enqueue", "ds_stack_push"})
    {
        trap.Next();
        testbuiltins::CallRowWithOwnBlock(nullptr, name, {});
        EXPECT_TRUE(Missing()) << name;
    }
}

TEST_F(DsSequenceBuiltins, QueueIdsConvertAsIntegerArgumentsDo)
{
    // Ids truncate toward zero; a real outside the 32-bit range takes the integer conversion's
    // low 32 bits (2^32 names queue 0), and a number in text names its queue too. The value
    // enqueued under each id comes out of queue 0; an id that names no queue reports it.
    ASSERT_EQ(CallReal("ds_queue_create", {}), 0.0);
    struct Case
    {
        double id;
        const char* text; // the id as this text instead, when set
        bool names;
    };
    const Case cases[] = {
        {0.0, nullptr, true}, {0.75, nullptr, true}, {-0.5, nullptr, true},  {4294967296.0, nullptr, true},
        {0.0, "0", true},     {1.0, nullptr, false}, {-1.0, nullptr, false}, {2147483648.0, nullptr, false}};
    double next = 1;
    for (const Case& c : cases)
    {
        // A new value for each call: the call takes its arguments over.
        auto id = [&c] { return c.text ? Str(c.text) : Real(c.id); };
        trap.Next();
        CallBuiltin("ds_queue_enqueue", {id(), Real(next)});
        EXPECT_EQ(Missing(), !c.names) << next;
        if (!c.names) continue;
        EXPECT_EQ(CallReal("ds_queue_dequeue", {id()}), next) << next;
        EXPECT_EQ(CallReal("ds_queue_size", {Real(0)}), 0.0) << next;
        ++next;
    }
    // Several values under a fractional id go in, in order.
    CallBuiltin("ds_queue_enqueue", {Real(0.5), Real(7), Real(8)});
    EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(0)}), 7.0);
    EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(0)}), 8.0);
}

// A run of calls on one queue reaches it again without the table; whatever ends that queue
// (its destruction, the end of all structures) or names another one must not reach it so.
TEST_F(DsSequenceBuiltins, RunsOfCallsOnOneQueueNeverReachAQueueThatIsGone)
{
    struct Case
    {
        const char* name;
        void (*end)(double id); // ends the queue at id after a run of calls on it
    };
    const Case cases[] = {
        {"destroyed", [](double id) { CallBuiltin("ds_queue_destroy", {Real(id)}); }},
        {"all structures freed", [](double) { DS_FreeAll(); }},
    };
    for (const Case& c : cases)
    {
        const double q = CallReal("ds_queue_create", {});
        ASSERT_EQ(q, 0.0) << c.name;
        for (int i = 1; i <= 40; ++i)
            CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), 1.0) << c.name;
        c.end(q);
        EXPECT_FALSE(trap.Reported()) << c.name;

        // The id names nothing now: both calls report it, the dequeue answers undefined.
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(99)});
        EXPECT_TRUE(Missing()) << c.name;
        trap.Next();
        EXPECT_TRUE(CallBuiltin("ds_queue_dequeue", {Real(q)}).Is(ValueKind::Undefined)) << c.name;
        EXPECT_TRUE(Missing()) << c.name;
        trap.Next();

        // A new queue at the same id starts empty and takes what it is given.
        ASSERT_EQ(CallReal("ds_queue_create", {}), q) << c.name;
        EXPECT_TRUE(CallBuiltin("ds_queue_dequeue", {Real(q)}).Is(ValueKind::Undefined)) << c.name;
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(7)});
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(8)});
        EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 2.0) << c.name;
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), 7.0) << c.name;
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(q)}), 8.0) << c.name;
        EXPECT_FALSE(trap.Reported()) << c.name;
        CallBuiltin("ds_queue_destroy", {Real(q)});
    }

    // With no queue left, a NaN id of any bits names none (and nothing keeps its values).
    for (uint64_t bits : {0x7ff8000000000000ull, 0x7ff8deadbeef0000ull, 0xfff8deadbeef0000ull})
    {
        ScriptValue id = Real(0);
        std::memcpy(&id.real, &bits, sizeof bits);
        trap.Next();
        CallBuiltin("ds_queue_enqueue", {id, Real(5)});
        EXPECT_TRUE(Missing()) << std::hex << bits;
        trap.Next();
        EXPECT_TRUE(CallBuiltin("ds_queue_dequeue", {id}).Is(ValueKind::Undefined)) << std::hex << bits;
        EXPECT_TRUE(Missing()) << std::hex << bits;
    }
}

TEST_F(DsSequenceBuiltins, CallsThatSwitchQueuesOrIdFormsReachTheQueueTheIdNames)
{
    const double a = CallReal("ds_queue_create", {}), b = CallReal("ds_queue_create", {});
    ASSERT_EQ(a, 0.0);
    ASSERT_EQ(b, 1.0);
    // Each call names its queue by one of these forms after a run on queue 1 by the real 1.0,
    // so that every form follows a call by other bits or another kind.
    ScriptValue marked = Real(1);
    marked.kind |= 0x01000000u; // a real whose kind word carries marks
    struct Case
    {
        const char* form;
        ScriptValue id;
        double queue; // the queue the form names
    };
    const Case cases[] = {
        {"the real 0", Real(0), a},
        {"the real 1.5", Real(1.5), b},
        {"a 64-bit integer with the real 1's bits", Int64(0x3ff0000000000000ll), a},
        {"the 32-bit integer 1", Int32(1), b},
        {"the bool true", Bool(true), b},
        {"the real 1 with marks", marked, b},
        {"the real -0", Real(-0.0), a},
    };
    double next = 1;
    for (const Case& c : cases)
    {
        CallBuiltin("ds_queue_enqueue", {Real(1), Real(1000)});
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(1)}), 1000.0) << c.form;
        CallBuiltin("ds_queue_enqueue", {c.id, Real(next)});
        EXPECT_EQ(CallReal("ds_queue_size", {Real(c.queue)}), 1.0) << c.form;
        EXPECT_EQ(CallReal("ds_queue_size", {Real(c.queue == a ? b : a)}), 0.0) << c.form;
        // Out again by the same form, with another value queued behind it.
        CallBuiltin("ds_queue_enqueue", {Real(c.queue), Real(next + 0.5)});
        EXPECT_EQ(CallReal("ds_queue_dequeue", {c.id}), next) << c.form;
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(c.queue)}), next + 0.5) << c.form;
        ++next;
    }
    // Alternating calls keep each queue's own order.
    for (int i = 0; i < 40; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(i % 2 ? b : a), Real(i)});
    for (int i = 0; i < 40; i += 2)
    {
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(a)}), i);
        EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(b)}), i + 1);
    }
    // Destroying the other queue leaves the one in use reachable.
    CallBuiltin("ds_queue_enqueue", {Real(a), Real(3)});
    CallBuiltin("ds_queue_destroy", {Real(b)});
    CallBuiltin("ds_queue_enqueue", {Real(a), Real(4)});
    EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(a)}), 3.0);
    EXPECT_EQ(CallReal("ds_queue_dequeue", {Real(a)}), 4.0);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSequenceBuiltins, DequeuesCopyEveryKindOutAndReleaseWhatTheResultHeld)
{
    const double q = CallReal("ds_queue_create", {});
    struct Case
    {
        const char* name;
        ScriptValue (*make)();
    };
    const Case cases[] = {
        {"real", [] { return Real(2.5); }},
        {"bool", [] { return Bool(true); }},
        {"int32", [] { return Int32(-3); }},
        {"int64", [] { return Int64(1ll << 40); }},
        {"undefined", [] { return Undefined(); }},
        {"text", [] { return Str("held"); }},
    };
    // Out into an undefined result by the call, then into one that holds a text (which the
    // dequeue lets go of) by the engine's access.
    for (bool intoText : {false, true})
    {
        for (const Case& c : cases)
            CallBuiltin("ds_queue_enqueue", {Real(q), c.make()});
        for (const Case& c : cases)
        {
            ScriptValue expected = c.make();
            ScriptValue out = Undefined();
            if (intoText)
            {
                out = Str("before");
                DsQueue_Dequeue(static_cast<int32_t>(q), &out);
            }
            else
                out = CallBuiltin("ds_queue_dequeue", {Real(q)});
            EXPECT_EQ(out.Kind(), expected.Kind()) << c.name << intoText;
            if (expected.Is(ValueKind::String))
                EXPECT_STREQ(ScriptValue_GetStringText(&out), "held") << intoText;
            else
                EXPECT_EQ(out.i64, expected.i64) << c.name << intoText;
            ScriptValue_Release(&out);
            ScriptValue_Release(&expected);
        }
    }
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSequenceBuiltins, CopiedQueuesDequeueTheSameSequence)
{
    const double a = CallReal("ds_queue_create", {}), b = CallReal("ds_queue_create", {});
    for (int i = 0; i < 30; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(a), Real(i)});
    for (int i = 0; i < 5; ++i)
        CallReal("ds_queue_dequeue", {Real(a)});
    CallBuiltin("ds_queue_enqueue", {Real(b), Str("old"), Str("values")});
    CallBuiltin("ds_queue_copy", {Real(b), Real(a)});
    for (int i = 5; i < 30; ++i)
    {
        ASSERT_EQ(CallReal("ds_queue_dequeue", {Real(b)}), i);
        ASSERT_EQ(CallReal("ds_queue_dequeue", {Real(a)}), i);
    }
}

TEST_F(DsSequenceBuiltins, CopiedStacksHoldTheSameValues)
{
    const double a = CallReal("ds_stack_create", {}), b = CallReal("ds_stack_create", {});
    for (int i = 0; i < 3; ++i)
        CallBuiltin("ds_stack_push", {Real(a), Real(i)});
    CallBuiltin("ds_stack_copy", {Real(b), Real(a)});
    EXPECT_EQ(CallReal("ds_stack_size", {Real(b)}), 3.0);
    for (int i = 2; i >= 0; --i)
        EXPECT_EQ(CallReal("ds_stack_pop", {Real(b)}), i);
}

TEST_F(DsSequenceBuiltins, CopiedPrioritiesHoldTheSamePairs)
{
    const double a = CallReal("ds_priority_create", {}), b = CallReal("ds_priority_create", {});
    for (int i = 0; i < 3; ++i)
        CallBuiltin("ds_priority_add", {Real(a), Real(i), Real(10 + i)});
    CallBuiltin("ds_priority_add", {Real(b), Str("old"), Real(99)});
    CallBuiltin("ds_priority_copy", {Real(b), Real(a)});
    EXPECT_EQ(CallReal("ds_priority_size", {Real(b)}), 3.0);
    for (int i = 2; i >= 0; --i)
        EXPECT_EQ(CallReal("ds_priority_delete_max", {Real(b)}), i);
    EXPECT_EQ(CallReal("ds_priority_size", {Real(a)}), 3.0);
}

TEST_F(DsSequenceBuiltins, PriorityTiesGoToTheLowestPositionAndHolesTakeTheLastPair)
{
    const double p = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_add", {Real(p), Str("a"), Real(5)});
    CallBuiltin("ds_priority_add", {Real(p), Str("b"), Real(9)});
    CallBuiltin("ds_priority_add", {Real(p), Str("c"), Real(9)});
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "b");
    EXPECT_EQ(CallText("ds_priority_find_min", {Real(p)}), "a");
    EXPECT_EQ(CallText("ds_priority_delete_max", {Real(p)}), "b");
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "c");

    const double q = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_add", {Real(q), Str("a"), Real(9)});
    CallBuiltin("ds_priority_add", {Real(q), Str("b"), Real(1)});
    CallBuiltin("ds_priority_add", {Real(q), Str("c"), Real(2)});
    EXPECT_EQ(CallText("ds_priority_delete_max", {Real(q)}), "a");
    CDS_Priority* pairs = DsPriority_Get(static_cast<int32_t>(q));
    ASSERT_EQ(pairs->Size(), 2);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(pairs->ValueAt(0)), "c");
    EXPECT_EQ(pairs->PriorityAt(0)->real, 2.0);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(pairs->ValueAt(1)), "b");
    // A tie is now decided by the new positions.
    CallBuiltin("ds_priority_change_priority", {Real(q), Str("b"), Real(2)});
    EXPECT_EQ(CallText("ds_priority_find_min", {Real(q)}), "c");
    CallBuiltin("ds_priority_delete_value", {Real(q), Str("c")});
    EXPECT_EQ(CallReal("ds_priority_size", {Real(q)}), 1.0);
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(q), Str("b")}), 2.0);
    EXPECT_TRUE(CallBuiltin("ds_priority_find_priority", {Real(q), Str("zz")}).Is(ValueKind::Undefined));

    // Of pairs with equal values, the first in storage order is the one found and removed.
    const double r = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_add", {Real(r), Str("x"), Real(1)});
    CallBuiltin("ds_priority_add", {Real(r), Str("x"), Real(2)});
    CallBuiltin("ds_priority_add", {Real(r), Str("x"), Real(3)});
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(r), Str("x")}), 1.0);
    CallBuiltin("ds_priority_delete_value", {Real(r), Str("x")});
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(r), Str("x")}), 3.0); // the last pair fills the hole
}

TEST_F(DsSequenceBuiltins, EmptyPriorityDeletesGiveZeroWhileFindsGiveUndefined)
{
    const double p = CallReal("ds_priority_create", {});
    for (const char* name : {"ds_priority_delete_min", "ds_priority_delete_max"})
    {
        ScriptValue r = CallBuiltin(name, {Real(p)});
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        EXPECT_EQ(r.real, 0.0) << name;
    }
    for (const char* name : {"ds_priority_find_min", "ds_priority_find_max"})
        EXPECT_TRUE(CallBuiltin(name, {Real(p)}).Is(ValueKind::Undefined)) << name;
    EXPECT_EQ(CallReal("ds_priority_empty", {Real(p)}), 1.0);
    EXPECT_FALSE(trap.Reported());
    CallBuiltin("ds_priority_destroy", {Real(p)});
    EXPECT_TRUE(CallBuiltin("ds_priority_delete_min", {Real(p)}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Missing());
}

TEST_F(DsSequenceBuiltins, ThePrecisionDecidesWhatEqualValuesAre)
{
    const double p = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_add", {Real(p), Real(10), Real(1)});
    EXPECT_TRUE(CallBuiltin("ds_priority_find_priority", {Real(p), Real(10.4)}).Is(ValueKind::Undefined));
    CallBuiltin("ds_set_precision", {Real(-0.5)});
    EXPECT_EQ(DsPrecision, 0.5);
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(p), Real(10.4)}), 1.0);
    EXPECT_TRUE(CallBuiltin("ds_priority_find_priority", {Real(p), Real(10.6)}).Is(ValueKind::Undefined));
}

TEST_F(DsSequenceBuiltins, WrittenTextsReadBackEqualAndOldHeadersStillRead)
{
    const double q = CallReal("ds_queue_create", {}), s = CallReal("ds_stack_create", {});
    const double p = CallReal("ds_priority_create", {});
    for (int i = 0; i < 20; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
    for (int i = 0; i < 3; ++i)
        CallReal("ds_queue_dequeue", {Real(q)});
    CallBuiltin("ds_stack_push", {Real(s), Real(1), Str("two"), Int64(int64_t{1} << 40)});
    CallBuiltin("ds_priority_add", {Real(p), Str("x"), Real(3)});
    CallBuiltin("ds_priority_add", {Real(p), Str("y"), Real(4)});
    struct Case
    {
        const char* prefix;
        double id;
        const char* header; // the current header: 202, 102 and 502
    };
    for (const Case& c : {Case{"ds_queue", q, "CA000000"}, Case{"ds_stack", s, "66000000"},
                          Case{"ds_priority", p, "F6010000"}})
    {
        const std::string write = std::string(c.prefix) + "_write", read = std::string(c.prefix) + "_read";
        const std::string text = CallText(write.c_str(), {Real(c.id)});
        EXPECT_EQ(text.substr(0, 8), c.header) << c.prefix;
        const double copy = CallReal((std::string(c.prefix) + "_create").c_str(), {});
        CallBuiltin(read.c_str(), {Real(copy), Str(text.c_str())});
        EXPECT_EQ(CallText(write.c_str(), {Real(copy)}), text) << c.prefix;
    }
    CDS_Queue* back = DsQueue_Get(1);
    EXPECT_EQ(back->HeadIndex(), 3);
    EXPECT_EQ(back->TailIndex(), 20);
    EXPECT_EQ(back->Capacity(), 32);

    // Old headers: 101, 201 and 501, the old mode reading an int32 without its payload.
    const double s2 = CallReal("ds_stack_create", {});
    CallBuiltin("ds_stack_read", {Real(s2), Str("65000000" "01000000" "07000000")});
    ScriptValue top = CallBuiltin("ds_stack_top", {Real(s2)});
    EXPECT_TRUE(top.Is(ValueKind::Int32));
    EXPECT_EQ(top.i32, 0);
    const double q2 = CallReal("ds_queue_create", {});
    CallBuiltin("ds_queue_read", {Real(q2), Str("C9000000" "01000000" "00000000" "01000000"
                                                  "00000000" "0000000000001440")});
    EXPECT_EQ(CallReal("ds_queue_head", {Real(q2)}), 5.0);
    const double p2 = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_read", {Real(p2), Str("F5010000" "01000000" "00000000" "0000000000000840"
                                                   "01000000" "01000000" "7A")});
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p2)}), "z");
    // The legacy flag: an integer above 0 for queues and stacks, a bool for priority queues.
    const std::string legacyStack = "66000000" "01000000" "00000000" "0000000000000000" "01000000" "4C";
    CallBuiltin("ds_stack_read", {Real(s2), Str(legacyStack.c_str()), Real(0.7)});
    EXPECT_EQ(CallReal("ds_stack_top", {Real(s2)}), 0.0);
    const std::string legacyPriority =
        "F6010000" "01000000" "00000000" "0000000000000000" "01000000" "50" "00000000" "0000000000000000" "01000000" "56";
    CallBuiltin("ds_priority_read", {Real(p2), Str(legacyPriority.c_str()), Real(0.7)});
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p2)}), "V");
    EXPECT_FALSE(trap.Reported());
}

// A queue's text holds its whole storage: after a compaction the slots the tail left behind keep
// the values they held, and a queue read from the text writes the same text again. The slots
// above the tail of a read queue are its own: its destruction lets go of the texts they hold.
TEST_F(DsSequenceBuiltins, QueueTextsKeepTheSlotsLeftBehindAndAReadQueueLetsGoOfThem)
{
    auto realText = [](double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        std::string out = "00000000";
        char byte[3];
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xff));
            out += byte;
        }
        return out;
    };
    const double q = CallReal("ds_queue_create", {});
    for (int i = 0; i < 20; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(q), Real(i)});
    for (int i = 0; i < 17; ++i)
        CallReal("ds_queue_dequeue", {Real(q)});
    // Compacted: tail 3, head 0, capacity 32; slots 0-2 hold 17-19, slots 3-19 what they held.
    std::string expected = "CA000000" "03000000" "00000000" "20000000";
    for (int slot = 0; slot < 32; ++slot)
        expected += realText(slot < 3 ? 17 + slot : slot < 20 ? slot : 0);
    const std::string text = CallText("ds_queue_write", {Real(q)});
    EXPECT_EQ(text, expected);
    const double back = CallReal("ds_queue_create", {});
    CallBuiltin("ds_queue_read", {Real(back), Str(text.c_str())});
    EXPECT_EQ(CallText("ds_queue_write", {Real(back)}), text);
    CallBuiltin("ds_queue_destroy", {Real(back)});

    // The same with texts (long enough to take blocks of their own): the copy read from the
    // text, destroyed, leaves no block behind.
    auto longText = [](int i) { return "text" + std::to_string(i) + std::string(600, '.'); };
    const double t = CallReal("ds_queue_create", {});
    for (int i = 0; i < 20; ++i)
        CallBuiltin("ds_queue_enqueue", {Real(t), Str(longText(i).c_str())});
    for (int i = 0; i < 17; ++i)
        CallText("ds_queue_dequeue", {Real(t)});
    const std::string texts = CallText("ds_queue_write", {Real(t)});
    const int64_t blocks = MemoryManager::LiveBlocks();
    const double copy = CallReal("ds_queue_create", {});
    CallBuiltin("ds_queue_read", {Real(copy), Str(texts.c_str())});
    EXPECT_EQ(CallText("ds_queue_write", {Real(copy)}), texts);
    EXPECT_EQ(CallText("ds_queue_head", {Real(copy)}), longText(17));
    CallBuiltin("ds_queue_destroy", {Real(copy)});
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    EXPECT_FALSE(trap.Reported());
}

TEST_F(DsSequenceBuiltins, ReadersConvertTheIdFirst)
{
    // A text id and an undefined text: the id's conversion error is the first one raised.
    for (const char* name : {"ds_stack_read", "ds_queue_read", "ds_priority_read"})
    {
        trap.Next();
        const size_t before = trap.dialog.Shown().size();
        ScriptValue r = CallBuiltin(name, {Str("north"), Undefined(), Real(0)});
        ScriptValue_Release(&r);
        const std::vector<std::string>& shown = trap.dialog.Shown();
        ASSERT_GT(shown.size(), before) << name;
        EXPECT_NE(shown[before].find("argument 1 "), std::string::npos) << name << ": " << shown[before];
    }
}

// The id of ds_stack_destroy, ds_queue_destroy and ds_priority_destroy is a script object
// whose valueOf gives 0 the first time and 1 the next (it counts its runs in list 0): the id is
// converted once, so container 0 is destroyed and its slot emptied, and container 1 stays.
TEST_F(DsSequenceBuiltins, DestroyConvertsTheIdOnceAndEmptiesTheSlotOfTheContainerItDeletes)
{
    for (const char* kind : {"stack", "queue", "priority"})
    {
        SCOPED_TRACE(kind);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t found = -1;
        if (!Function_Find("@@throw@@", &found)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_list_create", &found)) Function_Data_Structures_Register();
        const std::string create = std::string("ds_") + kind + "_create";
        ASSERT_EQ(CallReal("ds_list_create", {}), 0.0);
        ASSERT_EQ(CallReal(create.c_str(), {}), 0.0);
        ASSERT_EQ(CallReal(create.c_str(), {}), 1.0);
        const std::string source = ReplaceAll(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i ds_list_size 1
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i ds_list_add 2
    popz.v
    ret.v
.code main
)" + PushObjectWithMethod("valueOf") + R"(    call.i ds_%K%_destroy 1
    ret.v
)",
                                              "%K%", kind);
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            const double kindNumber = std::string(kind) == "stack" ? 3 : std::string(kind) == "queue" ? 4 : 6;
            EXPECT_EQ(CallReal("ds_list_size", {Real(0)}), 1.0);
            EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(kindNumber)}), 0.0);
            EXPECT_EQ(CallReal("ds_exists", {Real(1), Real(kindNumber)}), 1.0);
            EXPECT_EQ(CallReal((std::string("ds_") + kind + "_size").c_str(), {Real(1)}), 0.0);
        }
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
}

// The source id of ds_stack_copy, ds_queue_copy and ds_priority_copy is a script object whose
// valueOf destroys the destination (container 0) and gives the source's id (1): the copy
// reports the missing destination and touches no freed container.
TEST_F(DsSequenceBuiltins, CopyWhoseSourceConversionDestroysTheDestinationReportsIt)
{
    for (const char* kind : {"stack", "queue", "priority"})
    {
        SCOPED_TRACE(kind);
        // Each game load clears the built-in table that the next one resolves names through.
        int32_t found = -1;
        if (!Function_Find("@@throw@@", &found)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_list_create", &found)) Function_Data_Structures_Register();
        const std::string create = std::string("ds_") + kind + "_create";
        ASSERT_EQ(CallReal(create.c_str(), {}), 0.0);
        ASSERT_EQ(CallReal(create.c_str(), {}), 1.0);
        const std::string source = ReplaceAll(R"(
.code convert
.script convert
    push.d 0
    conv.d.v
    call.i ds_%K%_destroy 1
    popz.v
    push.d 1
    conv.d.v
    ret.v
.code main
)" + PushObjectWithMethod("valueOf") + R"(    push.d 0
    conv.d.v
    call.i ds_%K%_copy 2
    ret.v
)",
                                              "%K%", kind);
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            trap.Next();
            ScriptValue r = bc.Run("main");
            ScriptValue_Release(&r);
            EXPECT_TRUE(Missing()) << trap.LastReport();
        }
        TestScriptObjects_FreeAll();
        DS_FreeAll();
    }
}

TEST_F(DsSequenceBuiltins, TextsThatBreakTheInvariantsChangeNothing)
{
    const double q = CallReal("ds_queue_create", {}), s = CallReal("ds_stack_create", {});
    const double p = CallReal("ds_priority_create", {});
    CallBuiltin("ds_queue_enqueue", {Real(q), Real(7)});
    CallBuiltin("ds_stack_push", {Real(s), Real(7)});
    CallBuiltin("ds_priority_add", {Real(p), Real(7), Real(7)});
    // The queue's own text with only its head put past its tail.
    std::string headPastTail = CallText("ds_queue_write", {Real(q)});
    ASSERT_GE(headPastTail.size(), 24u);
    headPastTail.replace(16, 8, "02000000");
    // And with only its tail put past its capacity.
    std::string tailPastCapacity = CallText("ds_queue_write", {Real(q)});
    tailPastCapacity.replace(8, 8, "FFFFFF7F");
    struct Case
    {
        const char* read;
        const char* text;
    };
    const Case cases[] = {
        {"ds_queue_read", headPastTail.c_str()},
        {"ds_queue_read", tailPastCapacity.c_str()},
        {"ds_queue_read", "CA000000" "01000000" "02000000" "04000000"},               // head above tail
        {"ds_queue_read", "CA000000" "05000000" "00000000" "04000000"},               // tail above capacity
        {"ds_queue_read", "CA000000" "00000000" "FFFFFFFF" "04000000"},               // negative head
        {"ds_queue_read", "CA000000" "00000000" "00000000" "FFFFFF7F"},               // capacity beyond the text
        {"ds_stack_read", "66000000" "FFFFFFFF"},                                     // negative count
        {"ds_stack_read", "66000000" "10000000" "00000000"},                          // count beyond the text
        {"ds_stack_read", "66000000" "01000000" "02000000" "09000000"},               // an array beyond the text
        {"ds_priority_read", "F6010000" "02000000" "00000000" "0000000000000000"},    // pairs beyond the text
        {"ds_priority_read", "F6010000" "FFFFFF7F"},
        {"ds_priority_read", "00000000"},
    };
    for (const Case& c : cases)
        CallBuiltin(c.read, {Real(0), Str(c.text)});
    EXPECT_EQ(CallReal("ds_queue_head", {Real(q)}), 7.0);
    EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 1.0);
    EXPECT_EQ(CallReal("ds_stack_top", {Real(s)}), 7.0);
    EXPECT_EQ(CallReal("ds_priority_find_max", {Real(p)}), 7.0);
    EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), 1.0);
}

// A priority text whose priorities read but whose values do not lets go of the priorities it
// read (a long text among them) and leaves the queue as it was.
TEST_F(DsSequenceBuiltins, APriorityTextWhoseValuesFailLetsGoOfThePrioritiesItRead)
{
    const double p = CallReal("ds_priority_create", {});
    CallBuiltin("ds_priority_add", {Real(p), Real(7), Real(7)});
    std::string longText;
    for (int i = 0; i < 4000; ++i)
        longText += "61";
    // Header 502, one pair: the priority a text of 4000 bytes, the value an array of negative rows.
    const std::string text = "F6010000" "01000000" "01000000" "A00F0000" + longText + "02000000" "00000080";
    const int64_t blocks = MemoryManager::LiveBlocks();
    CallBuiltin("ds_priority_read", {Real(p), Str(text.c_str())});
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), 1.0);
    EXPECT_EQ(CallReal("ds_priority_find_max", {Real(p)}), 7.0);
}

TEST_F(DsSequenceBuiltins, EngineQueueAccessGoesThroughTheBuiltins)
{
    EXPECT_EQ(DsQueue_Size(-1), 0);
    ScriptValue out = Undefined();
    DsQueue_Dequeue(-1, &out);
    EXPECT_TRUE(out.Is(ValueKind::Undefined));
    EXPECT_FALSE(trap.Reported());
    const double q = CallReal("ds_queue_create", {});
    CallBuiltin("ds_queue_enqueue", {Real(q), Real(4), Real(5)});
    EXPECT_EQ(DsQueue_Size(0), 2);
    DsQueue_Dequeue(0, &out);
    EXPECT_EQ(out.real, 4.0);
    EXPECT_EQ(DsQueue_Size(3), 0);
    EXPECT_TRUE(Missing());
    EXPECT_FALSE(trap.console.Contains("FATAL"));
}

TEST_F(DsSequenceBuiltins, GameEndLeavesNoContainerOfAnyKind)
{
    CallReal("ds_queue_create", {});
    CallReal("ds_stack_create", {});
    CallReal("ds_priority_create", {});
    CallReal("ds_grid_create", {Real(3), Real(3)});
    CallBuiltin("ds_stack_push", {Real(0), Str("held")});
    CallBuiltin("ds_grid_clear", {Real(0), Str("held")});
    DS_FreeAll();
    EXPECT_EQ(DsQueue_CountLive() + DsStack_CountLive() + DsPriority_CountLive() + DsGrid_CountLive(), 0);
    // The freed ids are handed out again.
    EXPECT_EQ(CallReal("ds_stack_create", {}), 0.0);
}

// Through the runner: containers of every kind that the game leaves behind are gone after the
// game ends.
TEST(DsGameEnd, TheRunnerLeavesNoContainerOfTheOtherKinds)
{
    TempFolder folder;
    static int32_t made;
    made = 0;
    EXPECT_EQ(TestRunner_RunGame(folder, "DsLeftovers",
                                 []
                                 {
                                     for (const char* name : {"ds_queue_create", "ds_stack_create", "ds_priority_create"})
                                         CallReal(name, {});
                                     CallReal("ds_grid_create", {Real(4), Real(4)});
                                     CallBuiltin("ds_stack_push", {Real(0), Str("left behind")});
                                     made = DsQueue_CountLive() + DsStack_CountLive() + DsPriority_CountLive() +
                                            DsGrid_CountLive();
                                 }),
              0);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(DsQueue_CountLive() + DsStack_CountLive() + DsPriority_CountLive() + DsGrid_CountLive(), 0);
}

// The queue's own insertion and removal, as the engine's callers use them: the capacity grows
// by exactly 16 past the tail, the elements come out in order and the compaction follows its
// rule (head past 16 and past half the tail) at every step; after a clear the kept block is
// filled again past its old capacity the same way.
TEST(DsQueueMethods, GrowthOrderAndCompactionFollowTheRulesBeforeAndAfterAClear)
{
    CDS_Queue queue;
    for (int round = 0; round < 2; ++round)
    {
        const int count = round == 0 ? 1000 : 1500;
        for (int i = 0; i < count; ++i)
        {
            ScriptValue v = Real(i);
            queue.Enqueue(&v);
            ASSERT_EQ(queue.TailIndex(), i + 1);
            ASSERT_EQ(queue.Capacity(), (i + 16) / 16 * 16) << round << " " << i;
        }
        const int32_t capacity = queue.Capacity();
        int32_t head = 0, tail = count;
        for (int i = 0; i < count; ++i)
        {
            ScriptValue* slot = queue.Dequeue();
            ASSERT_NE(slot, nullptr) << i;
            EXPECT_EQ(slot->kind, static_cast<uint32_t>(ValueKind::Real)) << i;
            EXPECT_EQ(slot->real, i);
            if (++head > 16 && head > tail / 2)
            {
                tail -= head;
                head = 0;
            }
            ASSERT_EQ(queue.HeadIndex(), head) << round << " " << i;
            ASSERT_EQ(queue.TailIndex(), tail) << round << " " << i;
        }
        EXPECT_EQ(queue.Dequeue(), nullptr);
        EXPECT_EQ(queue.Capacity(), capacity);
        queue.Clear();
        EXPECT_EQ(queue.Capacity(), 0);
    }
}

// Texts left behind in slots below the capacity are released when numbers fill those slots
// and the queue then grows past its capacity; the numbers come out as they went in.
TEST(DsQueueMethods, NumbersOverTextsLeftBehindReleaseThemAcrossGrowth)
{
    ScriptValue held = Str("left");
    {
        CDS_Queue queue;
        for (int i = 0; i < 20; ++i)
            queue.Enqueue(&held);
        for (int i = 0; i < 20; ++i)
            ASSERT_NE(queue.Dequeue(), nullptr);
        // Compacted at the 17th removal: texts stay behind in slots the next numbers take.
        for (int i = 0; i < 100; ++i)
        {
            ScriptValue v = Real(i);
            queue.Enqueue(&v);
        }
        EXPECT_EQ(queue.Capacity(), (queue.TailIndex() + 15) / 16 * 16);
        // Slots 3 to 19 let go of theirs; slots 0 to 2 (copies made by the compaction) keep them.
        EXPECT_EQ(held.str->refCount.load(), 4);
        for (int i = 0; i < 100; ++i)
        {
            ScriptValue* slot = queue.Dequeue();
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->kind, static_cast<uint32_t>(ValueKind::Real)) << i;
            EXPECT_EQ(slot->real, i);
        }
        // The compaction at head 52 wrote numbers over slots 0 to 2.
        EXPECT_EQ(held.str->refCount.load(), 1);
    }
    EXPECT_EQ(held.str->refCount.load(), 1);
    ScriptValue_Release(&held);
}

namespace
{
// The priority, queue and stack built-ins handed one value fewer than they read, in a block of exactly that
// many (as a function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(DsSequenceBuiltins, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "ds_priority_clear ds_priority_copy ds_priority_delete_max ds_priority_delete_min "
        "ds_priority_destroy ds_priority_empty ds_priority_find_max ds_priority_find_min ds_priority_read "
        "ds_priority_size ds_priority_write ds_queue_clear ds_queue_copy ds_queue_dequeue ds_queue_destroy "
        "ds_queue_empty ds_queue_head ds_queue_read ds_queue_size ds_queue_tail ds_queue_write "
        "ds_stack_clear ds_stack_copy ds_stack_destroy ds_stack_empty ds_stack_pop ds_stack_read "
        "ds_stack_size ds_stack_top ds_stack_write",
        testvalues::Real(0)));
}
} // namespace

namespace
{
// The priority built-ins handed, for one that exists, one value fewer than they read, in a block of
// exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST_F(DsSequenceBuiltins, CallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = testbuiltins::CallReal("ds_priority_create", {});
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "ds_priority_add", testvalues::Real(id)));
}
} // namespace

namespace
{
// The priority built-ins that read their later values only while the queue holds entries, handed one value
// fewer than they read in a block of exactly that many (as a function value's call hands them over) for a
// queue that holds one: the call reports the count, changes nothing and leaves the result undefined.
// Before, they read past the block for the value to look for or the new priority.
TEST_F(DsSequenceBuiltins, CallsOnAPriorityWithEntriesWithTooFewArgumentsReportTheCountAndDoNothing)
{
    using testvalues::Real;
    const double id = testbuiltins::CallReal("ds_priority_create", {});
    testbuiltins::CallBuiltin("ds_priority_add", {Real(id), Real(id), Real(id)});
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "ds_priority_change_priority ds_priority_delete_value ds_priority_find_priority",
        Real(id)));
    EXPECT_EQ(testbuiltins::CallReal("ds_priority_size", {Real(id)}), 1.0);
}
} // namespace
