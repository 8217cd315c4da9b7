// Functions of a native library built beside the tests: defined once, called with script values
// through the external-call built-ins, and unloaded.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
const char* const LIBRARY = PONDREL_TEST_EXTLIB;

// A built-in's recoverable report: the full report (its header, then the message), not fatal.
::testing::AssertionResult IsRecoverableReport(const std::string& report, const std::string& message)
{
    if (report.find("ERROR in\naction number 1\n") == std::string::npos ||
        report.find(":\n\n\n" + message) == std::string::npos || report.find("FATAL") != std::string::npos)
        return ::testing::AssertionFailure() << "report: " << report;
    return ::testing::AssertionSuccess();
}

class ExternalCalls : public ::testing::Test
{
  protected:
    void SetUp() override { Function_Misc_Register(); }
    void TearDown() override
    {
        Function_Clear();
        DLL_Reset();
        CommandLine_Reset();
    }

    ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        return testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
    }
    double Number(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.Is(ValueKind::Real)) << name;
        return r.real;
    }
    std::string Text(ScriptValue r)
    {
        EXPECT_TRUE(r.Is(ValueKind::String));
        std::string text = ScriptValue_GetStringText(&r) ? ScriptValue_GetStringText(&r) : "<no text>";
        ScriptValue_Release(&r);
        return text;
    }
    // external_define of the library with all-real arguments (type 0) unless given.
    double Define(const char* function, int n, int resultType = 0, std::vector<int> types = {})
    {
        std::vector<ScriptValue> args = {Str(LIBRARY), Str(function), Real(0), Real(resultType), Real(n)};
        for (int i = 0; i < n; ++i)
            args.push_back(Real(i < static_cast<int>(types.size()) ? types[i] : 0));
        return Number("external_define", std::move(args));
    }
    double Calls()
    {
        static double id = -1;
        id = DLL_Define(LIBRARY, "ext_calls_so_far", 0, 0, nullptr, 0);
        ScriptValue r;
        ScriptValue_SetReal(&r, 0);
        DLL_Call(static_cast<int32_t>(id), 0, nullptr, &r);
        return r.real;
    }
};
} // namespace

TEST_F(ExternalCalls, RealsAndTextsReachTheFunctionInOrder)
{
    const double sub = Define("ext_sub", 2);
    ASSERT_GE(sub, 0);
    EXPECT_EQ(Number("external_call", {Real(sub), Real(10), Int32(3)}), 7);
    EXPECT_EQ(Number("external_call2", {Real(sub), Bool(true), Real(0.5)}), 0.5);

    const double five = Define("ext_weigh5", 5);
    ASSERT_GE(five, 0);
    EXPECT_EQ(Number("external_call", {Real(five), Real(1), Real(1), Real(1), Real(1), Real(2)}), 20);

    std::vector<ScriptValue> args = {Str(LIBRARY), Str("ext_weigh16"), Real(0), Real(0), Real(16)};
    for (int i = 0; i < 16; ++i)
        args.push_back(Real(0));
    const double sixteen = Number("external_define", std::move(args));
    ASSERT_GE(sixteen, 0);
    std::vector<ScriptValue> values = {Real(sixteen)};
    for (int i = 0; i < 16; ++i)
        values.push_back(Real(i == 15 ? 1 : 0));
    EXPECT_EQ(Number("external_call", std::move(values)), 16);

    // Texts and reals interleaved, a text result; a number where a text is expected is null.
    const double join = Number("external_define4", {Str(LIBRARY), Str("ext_join"), Real(1), Real(0), Real(1), Real(0), Real(1)});
    ASSERT_GE(join, 0);
    EXPECT_EQ(Text(Call("external_call4", {Real(join), Str("a"), Real(2), Str("c"), Real(4.5)})), "a|2|c|4.5");
    EXPECT_EQ(Text(Call("external_call4", {Real(join), Real(7), Str("x"), Str("c"), Real(1)})), "(null)|0|c|1");
    // Four arguments may still be texts in the general form.
    const double joinAgain = Define("ext_join", 4, 1, {1, 0, 1, 0});
    ASSERT_GE(joinAgain, 0);
    EXPECT_EQ(Text(Call("external_call", {Real(joinAgain), Str("a"), Real(2), Str("c"), Real(4.5)})), "a|2|c|4.5");

    // The numbered forms past four take reals only; their result may still be a text.
    const double sum = Number("external_define5", {Str(LIBRARY), Str("ext_sum5_text"), Real(1)});
    ASSERT_GE(sum, 0);
    EXPECT_EQ(Text(Call("external_call5", {Real(sum), Real(1), Real(2), Real(3), Real(4), Real(5)})), "15");

    const double length = Number("external_define1", {Str(LIBRARY), Str("ext_length"), Real(1), Real(0)});
    EXPECT_EQ(Number("external_call1", {Real(length), Str("héllo")}), 6);
    const double none = Number("external_define0", {Str(LIBRARY), Str("ext_no_text"), Real(1)});
    ScriptValue empty = Call("external_call0", {Real(none)});
    EXPECT_TRUE(empty.Is(ValueKind::String));
    EXPECT_EQ(empty.str, nullptr);
}

TEST_F(ExternalCalls, DefinitionsThatAreRefused)
{
    RuntimeErrorTrap trap;
    CapturedConsole& console = trap.console;
    EXPECT_EQ(Define("ext_weigh5", 5, 0, {0, 0, 1, 0, 0}), -1);
    EXPECT_TRUE(IsRecoverableReport(trap.LastReport(),
                                    "DLL functions with more than 4 arguments cannot have string arguments"));

    // Straight to the library layer: the definition itself refuses and prints why.
    const int32_t kinds[17] = {0, 0, 1, 0, 0};
    EXPECT_EQ(DLL_Define(LIBRARY, "ext_weigh5", 0, 5, kinds, 0), -1);
    EXPECT_TRUE(console.Contains(
        "ERROR :: DLL_Define :: function ext_weigh5 has more than 4 parameters and they are not all numbers\n"));
    EXPECT_EQ(DLL_Define(LIBRARY, "ext_weigh5", 0, 17, kinds, 0), -1);
    EXPECT_TRUE(console.Contains("ERROR :: DLL_Define :: function ext_weigh5 has too many parameters (limit 16) - has 17\n"));

    struct
    {
        std::vector<ScriptValue> args;
        const char* message;
    } cases[] = {
        {{Str(LIBRARY), Str("ext_sub"), Real(0), Real(0), Real(3), Real(0), Real(0)},
         "Wrong number of arguments to external_define()"},
        // The largest count: n + 5 does not fit 32 bits.
        {{Str(LIBRARY), Str("ext_sub"), Real(0), Real(0), Real(2147483647)},
         "Wrong number of arguments to external_define()"},
        {{Str(LIBRARY), Str("ext_sub"), Real(0), Real(0), Real(-5)}, "Wrong number of arguments to external_define()"},
        {{Str(LIBRARY), Str("ext_missing"), Real(0), Real(0), Real(0)}, "Error defining an external function."},
        {{Str("/nowhere/libnone.so"), Str("f"), Real(0), Real(0), Real(0)}, "Error defining an external function."},
    };
    std::vector<ScriptValue> seventeen = {Str(LIBRARY), Str("ext_weigh16"), Real(0), Real(0), Real(17)};
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(Real(0));
    trap.Next();
    EXPECT_EQ(Number("external_define", std::move(seventeen)), -1);
    EXPECT_TRUE(IsRecoverableReport(trap.LastReport(), "DLL functions can have at most 16 arguments"));
    for (auto& c : cases)
    {
        trap.Next();
        EXPECT_EQ(Number("external_define", std::move(c.args)), -1);
        EXPECT_TRUE(IsRecoverableReport(trap.LastReport(), c.message));
    }
    EXPECT_TRUE(console.Contains("LoadLibraryA failed with error code"));
    EXPECT_EQ(DLL_Count(), 0);
}

// The definitions read their values in order: of two unreadable values, the first is the one the
// error names.
TEST_F(ExternalCalls, DefinitionsReadTheirValuesInOrder)
{
    struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        int first; // counted from 1
    } cases[] = {
        {"external_define", {Undefined(), Undefined(), Undefined(), Real(0), Real(0)}, 1},
        {"external_define", {Str(LIBRARY), Undefined(), Undefined(), Real(0), Real(0)}, 2},
        {"external_define0", {Undefined(), Undefined(), Real(0)}, 1},
        {"external_define1", {Undefined(), Str("ext_length"), Undefined(), Real(0)}, 1},
        {"external_define1", {Str(LIBRARY), Undefined(), Undefined(), Real(0)}, 2},
        {"external_define5", {Undefined(), Undefined(), Real(0)}, 1},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.first));
        RuntimeErrorTrap trap;
        ScriptValue r = Call(c.name, std::move(c.args));
        ScriptValue_Release(&r);
        ASSERT_TRUE(trap.Reported());
        const std::string expected = "argument " + std::to_string(c.first) + " incorrect type";
        EXPECT_NE(trap.LastReport().find(expected), std::string::npos) << trap.LastReport();
    }
}

TEST_F(ExternalCalls, WrongCountsAndIdsCallNothing)
{
    RuntimeErrorTrap trap;
    const double counter = Number("external_define0", {Str(LIBRARY), Str("ext_count_calls"), Real(0)});
    ASSERT_GE(counter, 0);
    EXPECT_EQ(Number("external_call", {Real(counter)}), 1);
    EXPECT_EQ(Number("external_call", {Real(counter), Real(5)}), 0); // wrong count: no call
    EXPECT_EQ(Number("external_call", {Real(-1)}), -1);              // no id: no call
    EXPECT_EQ(Number("external_call", {Real(99)}), 0);               // unknown id
    std::vector<ScriptValue> many = {Real(counter)};
    for (int i = 0; i < 18; ++i)
        many.push_back(Real(i));
    EXPECT_EQ(Number("external_call", std::move(many)), 0); // refused before copying
    EXPECT_NE(trap.LastReport().find("too many arguments"), std::string::npos);
    // Seventeen values fill the block: handed on, and refused by the count alone.
    std::vector<ScriptValue> full = {Real(counter)};
    for (int i = 0; i < 17; ++i)
        full.push_back(Real(i));
    trap.Next();
    EXPECT_EQ(Number("external_call", std::move(full)), 0);
    EXPECT_EQ(trap.LastReport().find("too many arguments"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(Calls(), 1);
}

// external_call1 .. external_call8 hand on exactly their own number of values: a function value's
// call with more passes the first ones, a call with fewer is reported and calls nothing, even
// where the definition takes that many.
TEST_F(ExternalCalls, NumberedCallsHandOnTheirOwnCount)
{
    RuntimeErrorTrap trap;
    const double sub = Define("ext_sub", 2);
    ASSERT_GE(sub, 0);
    EXPECT_EQ(Number("external_call2", {Real(sub), Real(10), Real(3), Real(99)}), 7);
    const double before = Calls();
    EXPECT_TRUE(testbuiltins::ShortCallIsReported(trap, nullptr, "external_call3", {Real(sub), Real(10), Real(3)}));
    EXPECT_EQ(Calls(), before);
}

TEST_F(ExternalCalls, DefinitionsShareOneModuleThatIsFreedOnce)
{
    const int32_t a = DLL_Define(LIBRARY, "ext_sub", 0, 2, (const int32_t[2]){0, 0}, 0);
    const int32_t b = DLL_Define(LIBRARY, "ext_count_calls", 0, 0, nullptr, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_NE(DLL_Record(a)->module, nullptr);
    EXPECT_EQ(DLL_Record(a)->module, DLL_Record(b)->module);
    void* probe = dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(probe, nullptr);
    dlclose(probe);

    // The library is freed under the path it was loaded from (the mapped name).
    const std::string loadedFrom = DLL_Record(a)->libraryPath;
    Call("external_free", {Str((loadedFrom + "x").c_str())}); // not exactly that path: nothing
    EXPECT_EQ(DLL_Record(a)->module, DLL_Record(b)->module);
    ASSERT_NE(DLL_Record(a)->module, nullptr);
    Call("external_free", {Str(loadedFrom.c_str())});
    EXPECT_EQ(DLL_Record(a)->module, nullptr);
    EXPECT_EQ(DLL_Record(b)->module, nullptr);
    EXPECT_EQ(dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    ScriptValue r;
    ScriptValue_SetReal(&r, 9);
    DLL_Call(b, 0, nullptr, &r); // a freed library is not called
    EXPECT_EQ(r.real, 0);

    // Defining again loads the library again.
    const int32_t c = DLL_Define(LIBRARY, "ext_count_calls", 0, 0, nullptr, 0);
    DLL_Call(c, 0, nullptr, &r);
    EXPECT_EQ(r.real, 1);

    // A later definition shares the module of the path's last record (the reloaded one), and the
    // free lets go of it once: a holder of its own keeps the library loaded, and when that holder
    // lets go the library is unloaded.
    const int32_t d = DLL_Define(LIBRARY, "ext_sub", 0, 2, (const int32_t[2]){0, 0}, 0);
    ASSERT_GE(d, 0);
    EXPECT_EQ(DLL_Record(d)->module, DLL_Record(c)->module);
    auto loaded = [] {
        void* handle = dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    };
    void* holder = dlopen(LIBRARY, RTLD_NOW);
    ASSERT_NE(holder, nullptr);
    Call("external_free", {Str(loadedFrom.c_str())});
    EXPECT_EQ(DLL_Record(d)->module, nullptr);
    EXPECT_TRUE(loaded());
    dlclose(holder);
    EXPECT_FALSE(loaded());
}

// A library the save area holds is loaded from there, else one the game's folder holds from
// there, each by its full path.
TEST_F(ExternalCalls, ALibraryIsTakenFromTheSaveAreaOrTheGameFolder)
{
    GameFolder game("extgame");
    const struct
    {
        const char* name;
        std::string folder;
    } places[] = {{"saved_ext.so", game.prefix}, {"shipped_ext.so", game.folder.Game() + "/"}};
    for (const auto& place : places)
    {
        std::filesystem::create_directories(place.folder);
        std::filesystem::copy_file(LIBRARY, place.folder + place.name);
        const int32_t id = DLL_Define(place.name, "ext_sub", 0, 2, (const int32_t[2]){0, 0}, 0);
        ASSERT_GE(id, 0) << place.name;
        EXPECT_EQ(std::string(DLL_Record(id)->libraryPath), place.folder + place.name);
        const ScriptValue args[2] = {Real(10), Real(3)};
        ScriptValue r;
        ScriptValue_SetReal(&r, 0);
        DLL_Call(id, 2, args, &r);
        EXPECT_EQ(r.real, 7) << place.name;
        DLL_Free(DLL_Record(id)->libraryPath);
    }
}

TEST_F(ExternalCalls, WithExtOnTheCommandLineCallsGiveZero)
{
    Function_Clear();
    ParseCommandLine("pondrel -ext");
    Function_Misc_Register();
    int32_t id;
    EXPECT_FALSE(Function_Find("external_call", &id));
    const int32_t counter = DLL_Define(LIBRARY, "ext_count_calls", 0, 0, nullptr, 0);
    ASSERT_GE(counter, 0); // still loaded and defined
    ScriptValue r;
    ScriptValue_SetReal(&r, 9);
    DLL_Call(counter, 0, nullptr, &r);
    EXPECT_EQ(r.real, 0);
    CommandLine_Reset();
    EXPECT_EQ(Calls(), 0);
}

TEST_F(ExternalCalls, RegisteredCallbacksBuildMapsForTheLibrary)
{
    ASSERT_GE(DLL_Define(LIBRARY, "ext_RegisterCallbacks", 0, 4, (const int32_t[4]){0, 0, 0, 0}, 0), 0);
    const int32_t make = DLL_Define(LIBRARY, "ext_make_map", 0, 0, nullptr, 0);
    ScriptValue r;
    ScriptValue_SetReal(&r, 0);
    DLL_Call(make, 0, nullptr, &r);
    ASSERT_GE(r.real, 0);
    CDS_Map* map = DsMap_Get(static_cast<int32_t>(r.real));
    ASSERT_NE(map, nullptr);
    DS_FreeAll();
}

// An event the library queues through its registered callback fires in the frame's
// asynchronous pass with the library's map as async_load.
TEST_F(ExternalCalls, AnEventQueuedByTheLibraryFiresInTheAsynchronousPass)
{
    AsyncEventWatcher watcher;
    ASSERT_GE(DLL_Define(LIBRARY, "ext_RegisterCallbacks", 0, 4, (const int32_t[4]){0, 0, 0, 0}, 0), 0);
    const int32_t make = DLL_Define(LIBRARY, "ext_make_map", 0, 0, nullptr, 0);
    const int32_t queue = DLL_Define(LIBRARY, "ext_queue_event", 0, 2, (const int32_t[2]){0, 0}, 0);
    ASSERT_GE(queue, 0);
    ScriptValue r;
    ScriptValue_SetReal(&r, 0);
    DLL_Call(make, 0, nullptr, &r);
    const double map = r.real;
    ASSERT_GE(map, 0);
    const ScriptValue args[2] = {Real(map), Real(70)};
    DLL_Call(queue, 2, args, &r);
    EXPECT_EQ(r.real, 1);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].subtype, 70);
    EXPECT_EQ(watcher.seen[0].map, static_cast<int32_t>(map));
    EXPECT_EQ(watcher.seen[0].reals["answer"], 42.0);
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(map)), nullptr); // freed after its event
    DS_FreeAll();
}
