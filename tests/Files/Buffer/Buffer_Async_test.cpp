// Asynchronous buffer saves and loads, alone and in groups, answered by the save-load event.
#include "Files/Buffer/Buffer_Async.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using namespace testvalues;
using testbuffers::CallReal;

namespace
{
class BufferGroups : public ::testing::Test
{
  protected:
    void TearDown() override { testbuffers::ResetAll(); }

    int32_t Holding(const std::string& bytes, int32_t kind = buffer_grow)
    {
        int32_t b = static_cast<int32_t>(
            CallReal("buffer_create", {Real(static_cast<double>(bytes.size())), Real(kind), Real(1)}));
        Buffer_Get(b)->WriteBytes(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        return b;
    }
    std::string Contents(int32_t b)
    {
        IBuffer* buffer = Buffer_Get(b);
        return buffer
                   ? std::string(reinterpret_cast<char*>(buffer->data), static_cast<size_t>(buffer->usedSize))
                   : "<no buffer>";
    }
    double Save(int32_t b, const char* name, int32_t offset, int32_t size)
    {
        return CallReal("buffer_save_async", {Real(b), Str(name), Real(offset), Real(size)});
    }
    double Load(int32_t b, const char* name, int32_t offset, int32_t size)
    {
        return CallReal("buffer_load_async", {Real(b), Str(name), Real(offset), Real(size)});
    }

    GameFolder game{"GroupGame"};
    AsyncEventWatcher watcher;
};
} // namespace

TEST_F(BufferGroups, ASaveOutsideAGroupGoesIntoDefaultAndReportsItsId)
{
    int32_t b = Holding("hello world");
    double id = Save(b, "greeting.txt", 6, 5);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(TempFolder::Exists(game.prefix + "default/greeting.txt")); // not before the pass
    watcher.Pass();
    EXPECT_EQ(TempFolder::Read(game.prefix + "default/greeting.txt"), "world");
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].subtype, ASYNC_EVENT_SAVE_LOAD);
    EXPECT_EQ(watcher.seen[0].reals["id"], id);
    EXPECT_EQ(watcher.seen[0].reals["status"], 1.0);
    EXPECT_EQ(watcher.seen[0].reals["error"], 0.0);
}

TEST_F(BufferGroups, LoadsLookInTheGroupFolderThenTheBareNameInBothPlaces)
{
    TempFolder::Write(game.prefix + "default/a.bin", "save-area");
    TempFolder::Write(game.Root() + "/game/b.bin", "bare-bundle");
    struct Case
    {
        const char* name;
        int32_t offset, size;
        const char* expected;
        double status;
    };
    const Case cases[] = {
        {"a.bin", 0, -1, "save-area", 1},
        {"b.bin", 2, 4, "..bare", 1},
        {"missing.bin", 0, -1, "", 0},
    };
    for (const Case& c : cases)
    {
        watcher.seen.clear();
        int32_t b = Holding(std::string(static_cast<size_t>(c.offset), '.'));
        double id = Load(b, c.name, c.offset, c.size);
        watcher.Pass();
        ASSERT_EQ(watcher.seen.size(), 1u) << c.name;
        EXPECT_EQ(watcher.seen[0].reals["id"], id);
        EXPECT_EQ(watcher.seen[0].reals["status"], c.status) << c.name;
        EXPECT_EQ(Contents(b), std::string(c.expected)) << c.name;
    }
}

TEST_F(BufferGroups, GroupsCollectFilesAndAnswerOnce)
{
    int32_t one = Holding("first");
    int32_t two = Holding("second");
    CallReal("buffer_async_group_begin", {Str("slot1")});
    EXPECT_EQ(Save(one, "one.dat", 0, 5), -1);
    EXPECT_EQ(Save(two, "two.dat", 0, 6), -1);
    double id = CallReal("buffer_async_group_end", {});
    ASSERT_GE(id, 0);
    watcher.Pass();
    EXPECT_EQ(TempFolder::Read(game.prefix + "slot1/one.dat"), "first");
    EXPECT_EQ(TempFolder::Read(game.prefix + "slot1/two.dat"), "second");
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].reals["id"], id);
    EXPECT_EQ(watcher.seen[0].reals["status"], 1.0);

    // Loaded back as a group.
    watcher.seen.clear();
    int32_t back = Holding("");
    CallReal("buffer_async_group_begin", {Str("slot1")});
    EXPECT_EQ(Load(back, "one.dat", 0, -1), -1);
    EXPECT_EQ(Load(back, "two.dat", 5, -1), -1);
    id = CallReal("buffer_async_group_end", {});
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].reals["id"], id);
    EXPECT_EQ(Contents(back), "firstsecond");
}

// A group not written answers status 0: the files a full disk has no room for keep their
// earlier contents, and a group whose folder is a file writes nothing.
TEST_F(BufferGroups, AGroupNotWrittenAnswersFailureAndKeepsTheEarlierFiles)
{
    TempFolder::Write(game.prefix + "slot2/one.dat", "earlier one");
    TempFolder::Write(game.prefix + "slot2/two.dat", "earlier two");
    TempFolder::Write(game.prefix + "blocked", "a file");
    int32_t one = Holding("first");
    int32_t two = Holding("second");
    struct Case
    {
        const char* group;
        long long room;
    } cases[] = {{"slot2", 0}, {"blocked", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        watcher.seen.clear();
        CallReal("buffer_async_group_begin", {Str(c.group)});
        Save(one, "one.dat", 0, 5);
        Save(two, "two.dat", 0, 6);
        const double id = CallReal("buffer_async_group_end", {});
        CapturedConsole console;
        {
            FullDisk disk(c.room);
            watcher.Pass();
        }
        EXPECT_TRUE(console.Contains("Could not write " + game.prefix + c.group + "/two.dat ("))
            << console.Text();
        ASSERT_EQ(watcher.seen.size(), 1u);
        EXPECT_EQ(watcher.seen[0].reals["id"], id);
        EXPECT_EQ(watcher.seen[0].reals["status"], 0.0);
    }
    EXPECT_EQ(TempFolder::Read(game.prefix + "slot2/one.dat"), "earlier one");
    EXPECT_EQ(TempFolder::Read(game.prefix + "slot2/two.dat"), "earlier two");
    EXPECT_EQ(TestFiles_List(game.prefix + "slot2"), (std::vector<std::string>{"one.dat", "two.dat"}));
    EXPECT_EQ(TempFolder::Read(game.prefix + "blocked"), "a file");
}

TEST_F(BufferGroups, RefusedCallsReportAndQueueNothing)
{
    RuntimeErrorTrap trap;
    int32_t b = Holding("0123456789", buffer_fixed);
    struct Step
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* error; // null: none
        double result;     // -2: not checked
    };
    const std::vector<Step> steps = {
        {"buffer_async_group_end", {}, "no matching buffer_group_begin", -1},
        {"buffer_async_group_begin",
         {Str("two words")},
         "Group name should not contain whitespace or slash",
         -2},
        {"buffer_async_group_begin", {Str("a/b")}, "Group name should not contain whitespace or slash", -2},
        {"buffer_async_group_begin", {Str("g")}, nullptr, -2},
        {"buffer_async_group_begin", {Str("h")}, "only one buffer group at a time", -2},
        {"buffer_save_async", {Real(b), Str("x"), Real(8), Real(3)}, "outside the buffer", -1},
        {"buffer_save_async", {Real(b), Str("x"), Real(-1), Real(3)}, "outside the buffer", -1},
        {"buffer_save_async", {Real(b), Str("x"), Real(0), Real(-1)}, "outside the buffer", -1},
        {"buffer_save_async", {Real(9), Str("x"), Real(0), Real(1)}, "Illegal Buffer Index 9", -1},
        {"buffer_load_async", {Real(b), Str("x"), Real(11), Real(1)}, "outside the buffer", -1},
        {"buffer_save_async", {Real(b), Str("x"), Real(0), Real(10)}, nullptr, -1},
        {"buffer_load_async",
         {Real(b), Str("y"), Real(0), Real(-1)},
         "mixing async save and loads in the same group",
         -1},
        {"buffer_async_group_end", {}, nullptr, 0},
        {"buffer_async_group_begin", {Str("empty")}, nullptr, -2},
        {"buffer_async_group_end", {}, "no content in group to save", -1},
        {"buffer_async_group_end", {}, "no matching buffer_group_begin", -1},
    };
    for (const Step& s : steps)
    {
        trap.Next();
        double result = CallReal(s.name, s.args);
        if (s.error)
            EXPECT_NE(trap.LastReport().find(s.error), std::string::npos)
                << s.name << ": " << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << s.name << ": " << trap.LastReport();
        if (s.result != -2 && s.result != 0)
        {
            EXPECT_EQ(result, s.result) << s.name;
        }
    }
    EXPECT_EQ(Buffer_Get(b)->refCount, 0); // the refused load took no reference
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u); // only group "g" ran
    EXPECT_EQ(TempFolder::Read(game.prefix + "g/x"), "0123456789");
}

TEST_F(BufferGroups, ALoadBeforeTheStartOfTheBufferGoesInAtItsStart)
{
    RuntimeErrorTrap trap;
    TempFolder::Write(game.prefix + "default/front.bin", "abc");
    const int32_t kinds[] = {buffer_fixed, buffer_grow, buffer_wrap};
    for (int32_t kind : kinds)
    {
        watcher.seen.clear();
        trap.Next();
        int32_t b = Holding("......", kind);
        double id = Load(b, "front.bin", -4, -1);
        EXPECT_FALSE(trap.Reported()) << kind << ": " << trap.LastReport();
        ASSERT_GE(id, 0) << kind;
        watcher.Pass();
        ASSERT_EQ(watcher.seen.size(), 1u) << kind;
        EXPECT_EQ(watcher.seen[0].reals["id"], id);
        EXPECT_EQ(watcher.seen[0].reals["status"], 1.0) << kind;
        EXPECT_EQ(Contents(b), "abc...") << kind;
        EXPECT_EQ(Buffer_Get(b)->refCount, 0) << kind;
    }
}

TEST_F(BufferGroups, LoadsFromBothPlacesInOneGroupAreRefused)
{
    RuntimeErrorTrap trap;
    TempFolder::Write(game.Root() + "/game/mixed/in_bundle.bin", "b");
    TempFolder::Write(game.prefix + "mixed/in_save.bin", "s");
    int32_t b = Holding("");
    CallReal("buffer_async_group_begin", {Str("mixed")});
    Load(b, "in_bundle.bin", 0, -1);
    Load(b, "in_save.bin", 0, -1);
    EXPECT_EQ(Buffer_Get(b)->refCount, 2);
    EXPECT_EQ(CallReal("buffer_async_group_end", {}), -1);
    EXPECT_NE(trap.LastReport().find("Do not mix buffer loads from bundle and savedata in one group."),
              std::string::npos);
    EXPECT_EQ(Buffer_Get(b)->refCount, 0);
    watcher.Pass();
    EXPECT_TRUE(watcher.seen.empty());

    // Both in the game's folder: the group starts.
    TempFolder::Write(game.Root() + "/game/mixed/second.bin", "c");
    CallReal("buffer_async_group_begin", {Str("mixed")});
    Load(b, "in_bundle.bin", 0, -1);
    Load(b, "second.bin", 1, -1);
    EXPECT_GE(CallReal("buffer_async_group_end", {}), 0);
    watcher.Pass();
    EXPECT_EQ(Contents(b), "bc");
}

TEST_F(BufferGroups, ABufferWithAPendingLoadCannotBeDeleted)
{
    RuntimeErrorTrap trap;
    TempFolder::Write(game.prefix + "default/f.bin", "xyz");
    int32_t b = Holding("");
    Load(b, "f.bin", 0, -1);
    CallReal("buffer_delete", {Real(b)});
    EXPECT_NE(trap.LastReport().find("Cannot delete buffer, it's in use by 1 others"), std::string::npos);
    ASSERT_NE(Buffer_Get(b), nullptr);
    watcher.Pass();
    EXPECT_EQ(Contents(b), "xyz");
    trap.Next();
    CallReal("buffer_delete", {Real(b)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferGroups, ABufferDeletedByTheEngineBeforeItsLoadIsSkipped)
{
    CapturedConsole console;
    TempFolder::Write(game.prefix + "default/f.bin", "xyz");
    int32_t b = Holding("");
    Load(b, "f.bin", 0, -1);
    Buffer_Delete(b);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_TRUE(console.Contains("Attempting to dec buffer ref count on buffer that doesn't exist index: " +
                                 std::to_string(b)));
}

TEST_F(BufferGroups, OptionsAnswerForTheFirstThreeAndTempLocationWhitelists)
{
    CapturedConsole console;
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("subtitle"), Str("Slot")}), 1);
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("showdialog"), Real(0)}), 1);
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("accountindex"), Real(2)}), 0);
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("nonsense"), Real(2)}), 0);
    EXPECT_TRUE(console.Contains("unknown option nonsense passed to F_BUFFER_Async_Group_Option"));
    // A folder outside the save area becomes writable through "temprloc".
    std::string outside = game.Root() + "/elsewhere";
    CallReal("buffer_async_group_option", {Str("temprloc"), Str(outside.c_str())});
    int32_t b = Holding("ok");
    EXPECT_EQ(Buffer_Get(b)->Save((outside + "/f.txt").c_str(), 0, -1), true);
    EXPECT_EQ(TempFolder::Read(outside + "/f.txt"), "ok");
}

TEST_F(BufferGroups, DroppedLoadsGiveTheirBuffersBack)
{
    int32_t b = Holding("");
    Load(b, "never.bin", 0, -1);
    EXPECT_EQ(Buffer_Get(b)->refCount, 1);
    HttpRequests_DropAll(); // the end of a run: no event
    EXPECT_EQ(Buffer_Get(b)->refCount, 0);
    EXPECT_TRUE(watcher.seen.empty());
}

TEST_F(BufferGroups, AGroupWithAnEmptyNameKeepsItsFilesAtTheTopOfTheSaveArea)
{
    CapturedConsole console;
    int32_t b = Holding("root");
    CallReal("buffer_async_group_begin", {Str("")});
    EXPECT_EQ(Save(b, "r.txt", 0, 4), -1);
    double id = CallReal("buffer_async_group_end", {});
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].reals["id"], id);
    EXPECT_EQ(watcher.seen[0].reals["status"], 1.0);
    EXPECT_EQ(TempFolder::Read(game.prefix + "r.txt"), "root");
    EXPECT_FALSE(console.Contains("not allowing file operation")) << console.Text();

    // Loaded back through a group of the same name, two files at once.
    TempFolder::Write(game.prefix + "s.txt", "-top");
    watcher.seen.clear();
    int32_t back = Holding("");
    CallReal("buffer_async_group_begin", {Str("")});
    Load(back, "r.txt", 0, -1);
    Load(back, "s.txt", 4, -1);
    id = CallReal("buffer_async_group_end", {});
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].reals["id"], id);
    EXPECT_EQ(watcher.seen[0].reals["status"], 1.0);
    EXPECT_EQ(Contents(back), "root-top");
    EXPECT_FALSE(console.Contains("not allowing file operation")) << console.Text();
}

// A save or a load queued in a group with a file name that is a script object: the object's
// toString, run to convert the name, queues the other kind into the same group. The outer
// call is refused as any mixing call is, and the group runs the inner one alone (before, both
// lists were filled, and the group's end started the loads and dropped the save without a
// word, or the other way round).
TEST(BufferGroupsFromScripts, AFileNameWhoseConversionQueuesTheOtherKindIsRefusedAsMixing)
{
    GameFolder game("ScriptGroupGame"); // no file of the group could reach the player's own folders
    struct Case
    {
        const char* outer;
        const char* inner;
    } cases[] = {{"buffer_save_async", "buffer_load_async"}, {"buffer_load_async", "buffer_save_async"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.outer);
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        testbuffers::RegisterOnce();
        RuntimeErrorTrap trap;
        {
            TestBytecode bc(std::string(R"(
.code convert
.script convert
    push.d 4
    conv.d.v
    push.d 0
    conv.d.v
    push.s "inner.bin"
    conv.s.v
    push.d 0
    conv.d.v
    call.i )") + c.inner + R"( 4
    popz.v
    push.s "outer.bin"
    conv.s.v
    ret.v
.code main
    push.s "g"
    conv.s.v
    call.i buffer_async_group_begin 1
    popz.v
    push.d 4
    conv.d.v
    push.d 0
    conv.d.v
)" + PushObjectWithMethod("toString") +
                            R"(    push.d 0
    conv.d.v
    call.i )" + c.outer + R"( 4
    popz.v
    call.i buffer_async_group_end 0
    ret.v
)");
            ASSERT_TRUE(bc.loaded) << bc.error;
            ASSERT_EQ(testbuffers::CallReal("buffer_create", {Real(4), Real(buffer_grow), Real(1)}), 0.0);
            ScriptValue r = bc.Run("main");
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real >= 0) << "the group started the inner call";
            ScriptValue_Release(&r);
            EXPECT_NE(trap.LastReport().find("mixing async save and loads in the same group"),
                      std::string::npos)
                << trap.LastReport();
        }
        TestScriptObjects_FreeAll();
        testbuffers::ResetAll();
    }
}

namespace
{
// The buffer group built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST_F(BufferGroups, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    testbuffers::RegisterOnce();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(
        testbuiltins::ShortCallsAreReported(trap, nullptr, "buffer_async_group_begin", testvalues::Real(0)));
}
} // namespace

namespace
{
// The asynchronous buffer save and load built-ins handed, for one that exists, one value fewer than they
// read, in a block of exactly that many (as a function value's call hands them over): the call reports the
// count and leaves the result undefined. Before, they read past the block for the last value.
TEST_F(BufferGroups, CallsOnALiveOneWithTooFewArgumentsReportTheCountAndDoNothing)
{
    const double id = Holding("abcd");
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "buffer_load_async buffer_save_async",
                                                    testvalues::Real(id)));
}
} // namespace

namespace
{
// buffer_async_group_option handed only an option that takes a value, in a block of exactly one
// value: the call reports the count and leaves the result undefined. Before, it read the
// subtitle past the block.
TEST_F(BufferGroups, AnOptionWithoutItsValueReportsTheCountAndDoesNothing)
{
    testbuffers::RegisterOnce();
    RuntimeErrorTrap trap;
    ScriptValue option = testvalues::Str("subtitle");
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(trap, nullptr, "buffer_async_group_option", option));
    ScriptValue_Release(&option);
}
} // namespace

namespace
{
// A buffer deleted by the engine while a load into it is pending, whose index a new buffer then
// takes: the load skips the new buffer and gives it no reference back, so it keeps its bytes and
// can be deleted. Before, the file went into the new buffer and its count fell to -1.
TEST_F(BufferGroups, ALoadWhoseBufferTheEngineDeletedLeavesANewBufferAtItsIndexAlone)
{
    CapturedConsole console;
    TempFolder::Write(game.prefix + "default/f.bin", "xyz");
    const int32_t b = Holding("");
    Load(b, "f.bin", 0, -1);
    Buffer_Delete(b);
    ASSERT_EQ(Holding("new"), b);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(Contents(b), "new");
    EXPECT_EQ(Buffer_Get(b)->refCount, 0);
    EXPECT_TRUE(console.Contains("Attempting to dec buffer ref count on buffer that doesn't exist index: " +
                                 std::to_string(b)));
}
} // namespace
