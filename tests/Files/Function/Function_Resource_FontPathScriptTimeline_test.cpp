// The font, path, script and timeline built-ins, called through the built-in table after the
// resource registration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "tools/gamedata/GameData_Writer.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;
using testvalues::Str;

namespace
{
class ResFontPathScriptTimeline : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Resource_Register();
    }
    void TearDown() override
    {
        VM_ArgumentCount = 0; // a case stands for a caller's count
        Function_Clear();
        Font_Release();
        Path_Release();
        TimeLine_Release();
        Script_Release();
        Sprite_Release();
    }
    // A sprite of `frames` 10 x 12 frames on page entries of its own.
    static int32_t MakeSprite(int32_t frames)
    {
        int32_t index = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(index);
        s->numb = frames;
        s->width = 10;
        s->height = 12;
        s->pageEntries = static_cast<TexturePageEntry**>(MemoryManager::Alloc(
            sizeof(TexturePageEntry*) * static_cast<size_t>(frames), __FILE__, __LINE__, true));
        for (int32_t i = 0; i < frames; ++i)
        {
            s->pageEntries[i] = new TexturePageEntry{};
            s->pageEntries[i]->cropWidth = 4;
        }
        s->pageEntriesOwned = true;
        s->ownedPageEntryCount = frames;
        return index;
    }
    // Script 0 of that name, bound to test script function 0 (which returns its argument
    // count).
    static bool MakeScript(const char* name)
    {
        if (!Script_SetCount(1)) return false;
        auto* script = new CScript(name);
        script->codeIndex = TestCode::Script(0);
        return Script_Set(0, script) && Script_Prepare();
    }
    // A path with the points (x, y, speed 100).
    static int32_t MakePath(const std::vector<std::pair<float, float>>& points)
    {
        int32_t index = Path_Add();
        for (auto [x, y] : points)
            Path_Get(index)->AddPoint(x, y, 100);
        return index;
    }
};

TEST_F(ResFontPathScriptTimeline, ScriptExecutePassesAtMostFifteenArguments)
{
    TestCode code;
    ASSERT_TRUE(MakeScript("scr_count"));
    code.ClearCalls();

    struct Case
    {
        int extra;   // arguments after the script index
        int reached; // what the script sees
    } cases[] = {{0, 0}, {3, 3}, {15, 15}, {20, 15}};
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> args{Real(0)};
        for (int i = 0; i < c.extra; ++i)
            args.push_back(Real(7 + i));
        code.ClearCalls();
        VM_ArgumentCount = 4;
        // Test script functions return their argument count.
        EXPECT_EQ(CallReal("script_execute", args), c.reached) << c.extra;
        ASSERT_EQ(code.Calls().size(), 1u);
        EXPECT_EQ(code.Calls()[0].argc, c.reached);
        EXPECT_EQ(code.Calls()[0].firstArgument, c.extra ? 7.0 : 0.0);
        EXPECT_EQ(VM_ArgumentCount, 4) << "the caller's count comes back";
    }

    RuntimeErrorTrap trap;
    ScriptValue r = CallBuiltin("script_execute", {Real(3)});
    EXPECT_TRUE(r.Is(ValueKind::Undefined));
    EXPECT_NE(trap.LastReport().find("Trying to execute non-existing script."), std::string::npos);

    // A script that fails reports its error after the call and keeps its result.
    trap.Next();
    code.SetAction(TestCode::Script(0), [](CInstance*, CInstance*) {
        RuntimeErrorPending = true;
        VM_SetPendingErrorText("the script went wrong");
    });
    EXPECT_EQ(CallReal("script_execute", {Real(0), Real(1)}), 1.0);
    EXPECT_NE(trap.LastReport().find("the script went wrong"), std::string::npos) << trap.LastReport();
    RuntimeErrorPending = false;

    EXPECT_EQ(CallReal("script_exists", {Real(0)}), 1.0);
    EXPECT_EQ(CallText("script_get_name", {Real(0)}), "scr_count");
    EXPECT_EQ(CallText("script_get_name", {Real(4)}), "<undefined>");
    EXPECT_EQ(CallText("script_get_text", {Real(4)}), "");
}

// In a game whose data turns the collector on, a function value made of a script runs that
// script with the arguments after it, and its result is script_execute's.
TEST_F(ResFontPathScriptTimeline, ScriptExecuteRunsAFunctionMadeOfAScript)
{
    TestCode code;
    GameDataDescription d = TestGameData::Describe();
    d.general.flags |= 0x8000; // the object runtime
    d.scripts = {{true, "scr_function", TestCode::Script(0)}};
    TestGameData data;
    // The scripts are bound to their bodies as the runner's start-up binds them.
    ASSERT_TRUE(data.Load(GameData_Write(d)) && Script_Prepare());
    Function_Resource_Register();
    JS_RegisterCompilerBuiltins();
    const ScriptValue function = CallBuiltin("@@script_ref@@", {Real(100000)});
    ASSERT_TRUE(function.Is(ValueKind::Object));
    // Ids that name no script make no function, however far below the scripts they lie.
    for (double id : {99999.0, 100001.0, -2147483648.0})
        EXPECT_FALSE(CallBuiltin("@@script_ref@@", {Real(id)}).Is(ValueKind::Object)) << id;
    struct Case
    {
        std::vector<ScriptValue> args;
        double first; // what the script sees
    } cases[] = {{{function, Real(7), Real(8)}, 7}, {{function}, 0}};
    for (const Case& c : cases)
    {
        code.ClearCalls();
        // Test script functions return their argument count.
        EXPECT_EQ(CallReal("script_execute", c.args), static_cast<double>(c.args.size() - 1));
        ASSERT_EQ(code.Calls().size(), 1u);
        EXPECT_EQ(code.Calls()[0].firstArgument, c.first);
    }
    TestScriptObjects_FreeAll();
}

TEST_F(ResFontPathScriptTimeline, PathQueriesAndTheirInvalidResults)
{
    const int32_t path = MakePath({{0, 0}, {10, 0}, {10, 10}});
    struct Case
    {
        const char* name;
        std::vector<double> args; // after the path index
        double onPath, onMissing;
    } cases[] = {
        {"path_get_point_x", {10}, 0, -1},
        {"path_get_point_y", {10}, 0, -1},
        {"path_get_point_speed", {10}, 1, -1},
        {"path_get_point_x", {1}, 10, -1},
        {"path_get_number", {}, 3, -1},
        // Closed: the curve runs back to the first point.
        {"path_get_length", {}, 20 + std::sqrt(200.0), -1},
        {"path_get_time", {2}, 2 * (20 + std::sqrt(200.0)), -1}, // speed 100 everywhere: length x factor
        {"path_get_kind", {}, 0, -1},
        {"path_get_closed", {}, 1, 0},
        {"path_get_precision", {}, 4, -1},
        {"path_get_x", {0.5}, 10, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> on{Real(path)}, off{Real(path + 5)};
        for (double a : c.args)
        {
            on.push_back(Real(a));
            off.push_back(Real(a));
        }
        EXPECT_NEAR(CallReal(c.name, on), c.onPath, 1e-4) << c.name;
        EXPECT_EQ(CallReal(c.name, off), c.onMissing) << c.name;
    }
    EXPECT_EQ(CallText("path_get_name", {Real(path)}), "__newpath0");
    EXPECT_EQ(CallText("path_name", {Real(9)}), "<undefined>");
    EXPECT_EQ(CallReal("path_get_time", {Real(MakePath({{1, 1}})), Real(3)}), 0.0);
}

TEST_F(ResFontPathScriptTimeline, PathSettingsAreStoredInRange)
{
    const int32_t path = MakePath({});
    struct Case
    {
        const char* setter;
        const char* getter;
        double value, stored;
    } cases[] = {
        {"path_set_kind", "path_get_kind", 1, 1},  {"path_set_kind", "path_get_kind", 2, 0},
        {"path_set_kind", "path_get_kind", -1, 0}, {"path_set_precision", "path_get_precision", 12, 8},
        {"path_set_precision", "path_get_precision", -3, 0}, {"path_set_precision", "path_get_precision", 5, 5},
        {"path_set_closed", "path_get_closed", 0, 0},
    };
    for (const Case& c : cases)
    {
        CallBuiltin(c.setter, {Real(path), Real(c.value)});
        EXPECT_EQ(CallReal(c.getter, {Real(path)}), c.stored) << c.setter << " " << c.value;
    }
}

TEST_F(ResFontPathScriptTimeline, PathEditsAndTheirReports)
{
    const int32_t path = MakePath({{0, 0}, {10, 0}});
    CallBuiltin("path_rotate", {Real(path), Real(90)});
    EXPECT_NEAR(CallReal("path_get_point_x", {Real(path), Real(0)}), 5, 1e-5);
    EXPECT_NEAR(CallReal("path_get_point_y", {Real(path), Real(0)}), 5, 1e-5);
    EXPECT_NEAR(CallReal("path_get_point_x", {Real(path), Real(1)}), 5, 1e-5);
    EXPECT_NEAR(CallReal("path_get_point_y", {Real(path), Real(1)}), -5, 1e-5);

    const int32_t other = MakePath({{1, 2}});
    CallBuiltin("path_insert_point", {Real(other), Real(1), Real(3), Real(4), Real(50)}); // appends
    CallBuiltin("path_insert_point", {Real(other), Real(5), Real(9), Real(9), Real(50)}); // ignored
    EXPECT_EQ(CallReal("path_get_number", {Real(other)}), 2);
    EXPECT_EQ(CallReal("path_get_point_speed", {Real(other), Real(1)}), 50);

    RuntimeErrorTrap trap;
    CallBuiltin("path_append", {Real(40), Real(other)});
    EXPECT_NE(trap.LastReport().find("Appending to non-existing path."), std::string::npos);
    trap.Next();
    CallBuiltin("path_append", {Real(other), Real(40)});
    EXPECT_NE(trap.LastReport().find("Appending a non-existing path."), std::string::npos);
    EXPECT_EQ(CallReal("path_get_number", {Real(other)}), 2);
    CallBuiltin("path_append", {Real(other), Real(path)});
    EXPECT_EQ(CallReal("path_get_number", {Real(other)}), 4);

    // Copies and deletion: the duplicate copies the points, indices are not reused.
    trap.Next();
    const double copy = CallReal("path_duplicate", {Real(other)});
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(CallText("path_get_name", {Real(copy)}), "__newpath2");
    EXPECT_EQ(CallReal("path_get_number", {Real(copy)}), 4);
    EXPECT_EQ(CallReal("path_delete", {Real(copy)}), 1);
    EXPECT_EQ(CallReal("path_exists", {Real(copy)}), 0);
    EXPECT_EQ(CallReal("path_add", {}), 3);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("path_duplicate", {Real(copy)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to duplicate non-existing path."), std::string::npos);
    trap.Next();
    EXPECT_EQ(CallReal("path_delete", {Real(copy)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to delete non-existing path."), std::string::npos);
    trap.Next();
    CallBuiltin("path_assign", {Real(path), Real(path)});
    EXPECT_NE(trap.LastReport().find("Error assigning a path."), std::string::npos);
    trap.Next();
    CallBuiltin("path_assign", {Real(copy), Real(other)}); // an emptied slot receives a new path
    EXPECT_EQ(CallReal("path_get_number", {Real(copy)}), 4);
    EXPECT_FALSE(trap.Reported());
}

// Mirroring, flipping, turning and rescaling go about the centre of the points' box wherever
// the points lie, also where every point is further out than 1e8 on an axis.
TEST_F(ResFontPathScriptTimeline, EditsOfFarPathsGoAboutTheCentreOfTheirPoints)
{
    struct Case
    {
        const char* builtin;
        std::vector<double> extra;
        float x0, y0, x1, y1; // the two points after the edit
    };
    // The points (2e8, -3e8) and (4e8, -5e8): their box's centre is (3e8, -4e8).
    const Case cases[] = {
        {"path_mirror", {}, 4e8f, -3e8f, 2e8f, -5e8f},
        {"path_flip", {}, 2e8f, -5e8f, 4e8f, -3e8f},
        {"path_rotate", {180}, 4e8f, -5e8f, 2e8f, -3e8f},
        {"path_rescale", {2, 0.5}, 1e8f, -3.5e8f, 5e8f, -4.5e8f},
    };
    for (const Case& c : cases)
    {
        const int32_t path = MakePath({{2e8f, -3e8f}, {4e8f, -5e8f}});
        std::vector<ScriptValue> args = {Real(path)};
        for (double e : c.extra)
            args.push_back(Real(e));
        CallBuiltin(c.builtin, args);
        const double tolerance = 1e8 * 1e-6;
        EXPECT_NEAR(CallReal("path_get_point_x", {Real(path), Real(0)}), c.x0, tolerance) << c.builtin;
        EXPECT_NEAR(CallReal("path_get_point_y", {Real(path), Real(0)}), c.y0, tolerance) << c.builtin;
        EXPECT_NEAR(CallReal("path_get_point_x", {Real(path), Real(1)}), c.x1, tolerance) << c.builtin;
        EXPECT_NEAR(CallReal("path_get_point_y", {Real(path), Real(1)}), c.y1, tolerance) << c.builtin;
    }
    // A path without points stays without points.
    const int32_t empty = MakePath({});
    CallBuiltin("path_rotate", {Real(empty), Real(45)});
    EXPECT_EQ(CallReal("path_get_number", {Real(empty)}), 0);
}

// A path built-in's later argument is a script object whose valueOf deletes path 0, the one
// its first argument names: the built-in answers as for a path that is not there. Before, the
// queries read and the edits wrote the deleted path.
TEST_F(ResFontPathScriptTimeline, APathDeletedByAConvertedArgumentCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
        double result;                 // what the call gives
    } cases[] = {
        {"path_get_time", {"0", "OBJ"}, -1},
        {"path_get_point_x", {"0", "OBJ"}, -1},
        {"path_get_point_speed", {"0", "OBJ"}, -1},
        {"path_get_x", {"0", "OBJ"}, -1},
        {"path_get_speed", {"0", "OBJ"}, -1},
        {"path_set_kind", {"0", "OBJ"}, 0},
        {"path_set_precision", {"0", "OBJ"}, 0},
        {"path_append", {"0", "OBJ"}, 0},
        {"path_add_point", {"0", "OBJ", "2", "100"}, 0},
        {"path_insert_point", {"0", "OBJ", "1", "2", "100"}, 0},
        {"path_change_point", {"0", "OBJ", "1", "2", "100"}, 0},
        {"path_delete_point", {"0", "OBJ"}, 0},
        {"path_rotate", {"0", "OBJ"}, 0},
        {"path_rescale", {"0", "OBJ", "2"}, 0},
        {"path_shift", {"0", "OBJ", "2"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The object's valueOf deletes path 0 and gives 1.
        std::string source =
            ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    call.i path_delete 1\n"
            "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Resource_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_EQ(MakePath({{0, 0}, {10, 0}, {10, 10}}), 0);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        EXPECT_EQ(r.Is(ValueKind::Real) ? r.real : 0.0, c.result);
        ScriptValue_Release(&r);
        EXPECT_FALSE(Path_Exists(0));
        const bool append = std::string(c.call) == "path_append";
        EXPECT_EQ(trap.LastReport().find("Appending to non-existing path.") != std::string::npos, append);
        Path_Release();
    }
}

// timeline_moment_clear and timeline_moment_add_script whose later argument is a script object
// whose valueOf deletes timeline 0, the one the first argument names: the call does nothing, as
// for a timeline that is not there. Before, it edited the deleted timeline.
TEST_F(ResFontPathScriptTimeline, ATimelineDeletedByAConvertedArgumentCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
    } cases[] = {
        {"timeline_moment_clear", {"0", "OBJ"}},
        {"timeline_moment_add_script", {"0", "OBJ", "2"}},
        {"timeline_moment_add_script", {"0", "4", "OBJ"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The object's valueOf deletes timeline 0 and gives 1.
        std::string source =
            ".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    call.i timeline_delete 1\n"
            "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Resource_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_EQ(TimeLine_Add(), 0);
        TimeLine_Get(0)->AddMoment(1, 3);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        ScriptValue_Release(&r);
        EXPECT_FALSE(TimeLine_Exists(0));
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        TimeLine_Release();
    }
}

// A later argument of a font-making built-in is a script object whose valueOf or toString
// deletes sprite 0, the one the call names: the call answers as for a missing sprite (the
// report, -1 or 0) and makes or replaces no font. Before, it built an empty font from the
// deleted sprite and answered as if it had been there.
TEST_F(ResFontPathScriptTimeline, ASpriteDeletedByAConvertedArgumentMakesNoFont)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // in order; OBJ is the object
        const char* method;
        double result;
        const char* report;
    } cases[] = {
        {"font_add_sprite", {"0", "OBJ", "0", "0"}, "valueOf", -1, "create font from non-existing sprite"},
        {"font_add_sprite", {"0", "65", "0", "OBJ"}, "valueOf", -1, "create font from non-existing sprite"},
        {"font_add_sprite_ext",
         {"0", "OBJ", "0", "0"},
         "toString",
         -1,
         "create font from non-existing sprite"},
        {"font_replace_sprite",
         {"1", "0", "OBJ", "0", "0"},
         "valueOf",
         0,
         "replace font from non-existing sprite"},
        {"font_replace_sprite_ext",
         {"1", "0", "\"AB\"", "0", "OBJ"},
         "valueOf",
         0,
         "replace font from non-existing sprite"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The object's method deletes sprite 0 and gives 1 (or "AB").
        std::string source = std::string(".code convert\n.script convert\n    push.d 0\n    conv.d.v\n"
                                         "    call.i sprite_delete 1\n    popz.v\n") +
                             (std::string(c.method) == "toString" ? "    push.s \"AB\"\n    conv.s.v\n"
                                                                  : "    push.d 1\n    conv.d.v\n") +
                             "    ret.v\n.code main\n";
        source += CallLinesWithObject(c.call, c.args, c.method) + "    ret.v\n";
        JS_RegisterCompilerBuiltins();
        Function_Resource_Register();
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_EQ(MakeSprite(2), 0);
        ASSERT_EQ(MakeSprite(2), 1);
        // Font 0 is made from sprite 1; font 1 from sprite 1, the one the replacements name.
        ASSERT_EQ(CallReal("font_add_sprite", {Real(1), Real(65), Real(0), Real(0)}), 0);
        ASSERT_EQ(CallReal("font_add_sprite", {Real(1), Real(65), Real(0), Real(0)}), 1);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main");
        EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == c.result) << r.real;
        ScriptValue_Release(&r);
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << trap.LastReport();
        EXPECT_FALSE(Sprite_Exists(0));
        EXPECT_EQ(Font_Count(), 2);
        ASSERT_TRUE(Font_Exists(1));
        EXPECT_NE(Font_Get(1)->GetGlyph('A'), nullptr) << "font 1 is left as it was";
        TestScriptObjects_FreeAll();
        Font_Release();
        Sprite_Release();
    }
}

TEST_F(ResFontPathScriptTimeline, SpriteFontsAndTheirReports)
{
    const int32_t letters = MakeSprite(26);
    const double font = CallReal("font_add_sprite", {Real(letters), Real(65), Real(0), Real(1)});
    ASSERT_EQ(font, 0);
    for (int32_t code = 'A'; code <= 'Z'; ++code)
    {
        const FontGlyph* glyph = Font_Get(0)->GetGlyph(code);
        ASSERT_NE(glyph, nullptr) << code;
        EXPECT_EQ(glyph->code, code);
        EXPECT_EQ(glyph->w, code - 'A') << "a sprite font's glyph holds its frame";
    }
    EXPECT_EQ(CallText("font_get_name", {Real(font)}), "__newfont0");

    // Queries on a missing font.
    EXPECT_EQ(CallReal("font_get_size", {Real(7)}), 0);
    EXPECT_EQ(CallReal("font_get_first", {Real(7)}), -1);
    EXPECT_EQ(CallReal("font_get_bold", {Real(7)}), 0);
    EXPECT_EQ(CallText("font_get_fontname", {Real(7)}), "");
    EXPECT_EQ(CallText("font_name", {Real(7)}), "<undefined>");

    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("font_add_sprite_ext", {Real(50), Str("AB"), Real(0), Real(0)}), -1);
    EXPECT_NE(trap.LastReport().find("Trying to create font from non-existing sprite."), std::string::npos);
    EXPECT_EQ(Font_Count(), 1);

    // A deleted slot inside the table is refilled by a replacement, with a report.
    trap.Next();
    const double second = CallReal("font_add_sprite_ext", {Real(letters), Str("xyz"), Real(1), Real(0)});
    EXPECT_EQ(CallReal("font_delete", {Real(second)}), 1);
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("font_replace_sprite", {Real(second), Real(letters), Real(97), Real(0), Real(0)}), 1);
    EXPECT_NE(trap.LastReport().find("Trying to replace non-existing font."), std::string::npos);
    EXPECT_EQ(CallReal("font_exists", {Real(second)}), 1);
    EXPECT_NE(Font_Get(static_cast<int32_t>(second))->GetGlyph('a'), nullptr);
    trap.Next();
    EXPECT_EQ(CallReal("font_replace_sprite_ext", {Real(second), Real(40), Str("a"), Real(0), Real(0)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to replace font from non-existing sprite."), std::string::npos);
    trap.Next();
    EXPECT_EQ(CallReal("font_replace_sprite", {Real(30), Real(letters), Real(97), Real(0), Real(0)}), 0);
    trap.Next();
    EXPECT_EQ(CallReal("font_delete", {Real(30)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to delete non-existing font."), std::string::npos);
}

// The codes of a sprite font run on from the first, one a frame, across the lengths of their
// UTF-8 forms; none past the last code there is. The font keeps 16 bits of each code.
TEST_F(ResFontPathScriptTimeline, SpriteFontCodesRunOnPastEveryLengthOfTheirText)
{
    const int32_t letters = MakeSprite(3);
    struct Case
    {
        int32_t first;
        int32_t glyphs;
    };
    const Case cases[] = {{0x7F, 3}, {0x7FE, 3}, {0x4E2D, 3}, {0xFFFE, 3}, {0x1F600, 3}, {0x10FFFE, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        const double font = CallReal("font_add_sprite", {Real(letters), Real(c.first), Real(0), Real(0)});
        ASSERT_GE(font, 0);
        const CFontPN* made = Font_Get(static_cast<int32_t>(font));
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t kept = (c.first + i) & 0xFFFF;
            const FontGlyph* glyph = made->GetGlyph(kept);
            if (i >= c.glyphs)
            {
                EXPECT_EQ(glyph, nullptr) << i;
                continue;
            }
            ASSERT_NE(glyph, nullptr) << i;
            EXPECT_EQ(glyph->code, kept);
            EXPECT_EQ(glyph->w, i) << "the glyph of the frame";
        }
        EXPECT_EQ(made->GetGlyph((c.first - 1) & 0xFFFF), nullptr);
        CallReal("font_delete", {Real(font)});
    }
}

// A separation at either end of the int range: the advance (held in 16 bits) stops at the
// nearest end of those instead of wrapping, and a plain separation still adds to the width.
TEST_F(ResFontPathScriptTimeline, SpriteFontSeparationsAtTheEndsOfTheRangeStopAtTheAdvancesEnds)
{
    const int32_t letters = MakeSprite(3);
    struct Case
    {
        double separation;
        int32_t shift;
    };
    const Case cases[] = {{2147483647.0, INT16_MAX}, {-2147483648.0, INT16_MIN}, {40000.0, INT16_MAX}, {3.0, 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.separation);
        const double font = CallReal("font_add_sprite", {Real(letters), Real(65), Real(0), Real(c.separation)});
        ASSERT_GE(font, 0);
        const FontGlyph* glyph = Font_Get(static_cast<int32_t>(font))->GetGlyph('B');
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->shift, c.shift);
        CallReal("font_delete", {Real(font)});
    }
}

TEST_F(ResFontPathScriptTimeline, FontSettings)
{
    EXPECT_EQ(CallReal("font_add_get_enable_aa", {}), 1);
    CallBuiltin("font_add_enable_aa", {Real(0)});
    EXPECT_EQ(CallReal("font_add_get_enable_aa", {}), 0);
    CallBuiltin("font_add_enable_aa", {Real(1)});
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size", {}), 1024);
    CallBuiltin("font_set_dynamic_texture_size", {Real(512)});
    EXPECT_EQ(CallReal("font_get_dynamic_texture_size", {}), 512);
    CallBuiltin("font_set_dynamic_texture_size", {Real(1024)});
    EXPECT_EQ(CallReal("font_set_cache_size", {Real(1), Real(2)}), 0);
    // A font file that cannot be read still gives a font.
    EXPECT_EQ(CallReal("font_add", {Str("no_such_font.ttf"), Real(12), Real(0), Real(0), Real(32), Real(127)}), 0);
}

// The built-ins that hand several values straight to the font or path table convert them in
// argument order: with the values from position k on all of a kind that does not convert, the
// first type error raised names argument k + 1. Before, they were converted last first, so the
// error named the last argument.
TEST_F(ResFontPathScriptTimeline, ValuesAreConvertedInArgumentOrder)
{
    RuntimeErrorTrap trap;
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"font_add", {{"no_such_font.ttf", 0}, {nullptr, 12}, {}, {}, {nullptr, 32}, {nullptr, 127}}, 1},
        {"path_assign", {{nullptr, 0}, {nullptr, 1}}, 0},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
}

// A call that passes fewer values than the built-in reads (game code's call gives its own
// count) reports the wrong count and neither reads past the passed values nor changes anything.
TEST_F(ResFontPathScriptTimeline, CallsWithTooFewArgumentsReportTheCountAndChangeNothing)
{
    const int32_t path = MakePath({{0, 0}, {10, 0}});
    const int32_t letters = MakeSprite(3);
    const double timeline = CallReal("timeline_add", {});
    struct Case
    {
        const char* builtin;
        std::vector<ScriptValue> args;
    };
    const Case cases[] = {
        {"path_add_point", {Real(path), Real(5), Real(5)}},
        {"path_insert_point", {Real(path), Real(0), Real(5), Real(5)}},
        {"path_change_point", {Real(path), Real(0), Real(7)}},
        {"path_delete_point", {Real(path)}},
        {"path_rescale", {Real(path), Real(2)}},
        {"path_shift", {Real(path), Real(3)}},
        {"path_rotate", {Real(path)}},
        {"path_set_kind", {Real(path)}},
        {"path_get_time", {Real(path)}},
        {"path_get_point_x", {Real(path)}},
        {"path_get_x", {Real(path)}},
        {"path_exists", {}},
        {"font_add", {Str("no_such_font.ttf"), Real(12), Real(0), Real(0), Real(32)}},
        {"font_add_sprite", {Real(letters), Real(65), Real(0)}},
        {"font_add_sprite_ext", {Real(letters), Str("abc"), Real(0)}},
        {"font_replace_sprite", {Real(0), Real(letters), Real(65), Real(0)}},
        {"font_get_size", {}},
        {"script_get_text", {}},
        {"timeline_moment_add_script", {Real(timeline), Real(10)}},
        {"timeline_moment_clear", {Real(timeline)}},
        {"timeline_size", {}},
    };
    RuntimeErrorTrap trap;
    for (const Case& c : cases)
    {
        trap.Next();
        ScriptValue result = CallBuiltin(c.builtin, c.args);
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << c.builtin;
        ScriptValue_Release(&result);
        EXPECT_TRUE(trap.Reported()) << c.builtin;
        EXPECT_NE(trap.LastReport().find(std::string(c.builtin) + "() - wrong number of arguments"),
                  std::string::npos)
            << c.builtin << ": " << trap.LastReport();
    }
    // The path, the fonts and the timeline are as they were.
    const CPath* p = Path_Get(path);
    ASSERT_EQ(p->GetNumber(), 2);
    EXPECT_EQ(p->GetPoint(0).x, 0);
    EXPECT_EQ(p->GetPoint(1).x, 10);
    EXPECT_EQ(p->GetPoint(1).y, 0);
    EXPECT_EQ(p->GetKind(), 0);
    EXPECT_EQ(Font_Count(), 0);
    EXPECT_EQ(TimeLine_Get(static_cast<int32_t>(timeline))->GetMomentCount(), 0);
    // With the full count the same calls work.
    trap.Next();
    CallBuiltin("path_add_point", {Real(path), Real(5), Real(5), Real(100)});
    EXPECT_EQ(CallReal("path_get_number", {Real(path)}), 3);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(ResFontPathScriptTimeline, TimelineMomentsStaySorted)
{
    const double timeline = CallReal("timeline_add", {});
    EXPECT_EQ(CallText("timeline_get_name", {Real(timeline)}), "__newtimeline0");
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(timeline)}), 0);
    CallBuiltin("timeline_moment_add_script", {Real(timeline), Real(30), Real(2)});
    CallBuiltin("timeline_moment_add_script", {Real(timeline), Real(10), Real(1)});
    CallBuiltin("timeline_moment_add_script", {Real(timeline), Real(30), Real(5)}); // same step: new script
    const CTimeLine* t = TimeLine_Get(0);
    ASSERT_EQ(t->GetMomentCount(), 2);
    EXPECT_EQ(t->GetMomentTime(0), 10);
    EXPECT_EQ(t->GetMomentTime(1), 30);
    EXPECT_EQ(TimeLineEntry_Script(t->GetMoment(1)), 5);
    CallBuiltin("timeline_moment_add_script", {Real(timeline), Real(10), Real(7)}); // the first moment too
    EXPECT_EQ(TimeLineEntry_Script(t->GetMoment(0)), 7);
    EXPECT_EQ(CallReal("timeline_size", {Real(timeline)}), 2);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(timeline)}), 30);
    CallBuiltin("timeline_moment_clear", {Real(timeline), Real(30)});
    EXPECT_EQ(CallReal("timeline_size", {Real(timeline)}), 1);
    CallBuiltin("timeline_clear", {Real(timeline)});
    EXPECT_EQ(CallReal("timeline_size", {Real(timeline)}), 0);

    EXPECT_EQ(CallReal("timeline_size", {Real(4)}), -1);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(4)}), -1);
    CapturedConsole console;
    CallBuiltin("timeline_moment_add", {Real(0), Real(1), Real(2)});
    EXPECT_TRUE(console.Contains("timeline_moment_add :: deprecated function\n"));
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("timeline_delete", {Real(4)}), 0);
    EXPECT_NE(trap.LastReport().find("Trying to delete non-existing timeline."), std::string::npos);
    trap.Next();
    EXPECT_EQ(CallReal("timeline_delete", {Real(timeline)}), 1);
    EXPECT_EQ(CallReal("timeline_exists", {Real(timeline)}), 0);
}
} // namespace

// The index of script_execute's row in the built-in table.
static int32_t ScriptExecuteRow()
{
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
        if (std::string(BuiltinFunctions[i].name) == "script_execute") return i;
    return -1;
}

// In a game whose data turns the collector on, script_execute of the function value that a
// script's name reads as passes the script every value after it: the cap of 15 is the script
// index's alone.
TEST_F(ResFontPathScriptTimeline, ScriptExecuteOfAScriptsFunctionValuePassesEveryValue)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.flags |= 0x8000; // the object runtime
    TestBytecode bc(
        ".code s0\n.script s0\n    call.i t_probe 0\n    popz.v\n    push.d 4\n    conv.d.v\n    ret.v\n"
        ".code read\n    push.v $s0$ global\n    ret.v\n",
        d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    const ScriptValue function = bc.Run("read");
    ASSERT_TRUE(function.Is(ValueKind::Object));
    for (const int count : {3, 15, 16, 20})
    {
        std::vector<ScriptValue> args{function};
        std::vector<double> expected;
        for (int i = 1; i <= count; ++i)
        {
            args.push_back(Real(i));
            expected.push_back(i);
        }
        Probe = ProbeRecord{};
        // The row itself, as compiled code calls it (bytecode names script_execute by the id
        // of its own instruction path).
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
            pointers.push_back(&a);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), ScriptExecuteRow(),
                       pointers.data());
        EXPECT_TRUE(result.Is(ValueKind::Real) && result.real == 4.0) << count; // the script's result
        EXPECT_EQ(Probe.calls, 1) << count;
        EXPECT_EQ(Probe.argumentCount, count);
        EXPECT_EQ(Probe.arguments, expected) << count;
    }
}

// The same for a compiled script: past the 32 values a compiled call takes on the machine stack
// the script still runs, with every value.
TEST_F(ResFontPathScriptTimeline, ScriptExecuteOfACompiledScriptsFunctionValuePassesEveryValue)
{
    TestCode code;
    GameDataDescription d = TestGameData::Describe();
    d.general.flags |= 0x8000; // the object runtime
    d.scripts = {{true, "scr_function", TestCode::Script(0)}};
    // A global named like the script: compiled code reads it as the script's function value.
    d.writeVariables = true;
    d.globalCount = 1;
    d.variables = {{"scr_function", -5, 0, {}}};
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(d)) && Script_Prepare());
    Function_Resource_Register();
    ScriptValue function;
    ScriptValue_SetKind(&function, ValueKind::Unset);
    const int32_t global = Code_Variable_FindGlobal("scr_function");
    ASSERT_GE(global, 0);
    Variable_Global_Get(VARIABLE_SLOT_GAME_BASE + global, ARRAY_INDEX_NONE, &function);
    ASSERT_TRUE(function.Is(ValueKind::Object));
    for (const int count : {20, 32, 40})
    {
        std::vector<ScriptValue> args{function};
        for (int i = 1; i <= count; ++i)
            args.push_back(Real(i));
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
            pointers.push_back(&a);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        code.ClearCalls();
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), ScriptExecuteRow(),
                       pointers.data());
        // Test script functions return their argument count.
        EXPECT_TRUE(result.Is(ValueKind::Real) && result.real == count) << count;
        ASSERT_EQ(code.Calls().size(), 1u) << count;
        EXPECT_EQ(code.Calls()[0].argc, count);
        EXPECT_EQ(code.Calls()[0].firstArgument, 1.0);
    }
    TestScriptObjects_FreeAll();
}

// script_execute of a built-in's function value (what the built-in's name reads as) called with
// fewer values than the built-in reads: the report names that built-in.
TEST_F(ResFontPathScriptTimeline, ScriptExecuteOfABuiltinsFunctionValueNamesTheBuiltinInItsReport)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.flags |= 0x8000; // the object runtime
    TestBytecode bc(".code read\n    push.v $path_get_point_x$ global\n    ret.v\n", d);
    ASSERT_TRUE(bc.loaded) << bc.error;
    const int32_t path = MakePath({{3, 4}});
    ScriptValue function = bc.Run("read");
    ASSERT_TRUE(function.Is(ValueKind::Object));
    ScriptValue index = Real(path);
    ScriptValue* args[] = {&function, &index};
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    RuntimeErrorTrap trap;
    VM_CallBuiltin(nullptr, nullptr, &result, 2, ScriptExecuteRow(), args);
    EXPECT_TRUE(result.Is(ValueKind::Undefined));
    EXPECT_NE(trap.LastReport().find("path_get_point_x() - wrong number of arguments"), std::string::npos)
        << trap.LastReport();
    // With the full count the built-in gives the point's x.
    ScriptValue point = Real(0);
    ScriptValue* full[] = {&function, &index, &point};
    VM_CallBuiltin(nullptr, nullptr, &result, 3, ScriptExecuteRow(), full);
    EXPECT_TRUE(result.Is(ValueKind::Real) && result.real == 3.0);
}

// The font queries read the loaded font's record: its style and its range of codes; a missing
// font answers not bold, not italic and -1 for both ends of the range.
TEST_F(ResFontPathScriptTimeline, FontQueriesReadTheLoadedRecordsStyleAndRange)
{
    TestCode code;
    GameDataDescription d = TestGameData::Describe();
    GDFont boldFont;
    boldFont.name = "fnt_bold";
    boldFont.bold = true;
    boldFont.first = 40;
    boldFont.last = 90;
    boldFont.glyphs = {{65, 0, 0, 3, 5, 4, 0, {}}};
    GDFont italicFont;
    italicFont.name = "fnt_italic";
    italicFont.italic = true;
    italicFont.first = 65;
    italicFont.last = 66;
    italicFont.glyphs = {{65, 0, 0, 3, 5, 4, 0, {}}};
    d.fonts = {boldFont, italicFont};
    TestGameData data;
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    Function_Resource_Register();

    struct Row
    {
        int32_t font;
        double bold, italic, first, last;
    };
    for (const Row& row : {Row{0, 1, 0, 40, 90}, Row{1, 0, 1, 65, 66}, Row{2, 0, 0, -1, -1},
                           Row{-1, 0, 0, -1, -1}})
    {
        SCOPED_TRACE(row.font);
        EXPECT_EQ(CallReal("font_get_bold", {Real(row.font)}), row.bold);
        EXPECT_EQ(CallReal("font_get_italic", {Real(row.font)}), row.italic);
        EXPECT_EQ(CallReal("font_get_first", {Real(row.font)}), row.first);
        EXPECT_EQ(CallReal("font_get_last", {Real(row.font)}), row.last);
    }
}

// Reversing a path turns the order of its points (odd and even counts, the middle point of an
// odd count staying put) and keeps its length; clearing empties it; either on a missing path
// changes nothing and reports nothing.
TEST_F(ResFontPathScriptTimeline, PathReverseAndClearPoints)
{
    const std::vector<std::vector<std::pair<float, float>>> cases = {
        {{0, 0}, {10, 0}, {10, 20}},
        {{1, 2}, {3, 4}, {5, 6}, {7, 9}},
        {{4, 4}},
    };
    for (const auto& points : cases)
    {
        SCOPED_TRACE(points.size());
        const int32_t path = MakePath(points);
        CallBuiltin("path_add_point", {Real(path), Real(50), Real(60), Real(25)});
        const double length = CallReal("path_get_length", {Real(path)});
        CallBuiltin("path_reverse", {Real(path)});
        const auto count = static_cast<int32_t>(points.size()) + 1;
        ASSERT_EQ(CallReal("path_get_number", {Real(path)}), count);
        EXPECT_EQ(CallReal("path_get_point_x", {Real(path), Real(0)}), 50);
        EXPECT_EQ(CallReal("path_get_point_y", {Real(path), Real(0)}), 60);
        EXPECT_EQ(CallReal("path_get_point_speed", {Real(path), Real(0)}), 25);
        for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i)
        {
            const auto& p = points[points.size() - 1 - static_cast<size_t>(i)];
            EXPECT_EQ(CallReal("path_get_point_x", {Real(path), Real(i + 1)}), p.first) << i;
            EXPECT_EQ(CallReal("path_get_point_y", {Real(path), Real(i + 1)}), p.second) << i;
            EXPECT_EQ(CallReal("path_get_point_speed", {Real(path), Real(i + 1)}), 100) << i;
        }
        EXPECT_NEAR(CallReal("path_get_length", {Real(path)}), length, 1e-3);

        CallBuiltin("path_clear_points", {Real(path)});
        EXPECT_EQ(CallReal("path_get_number", {Real(path)}), 0);
        EXPECT_EQ(CallReal("path_get_length", {Real(path)}), 0);
        EXPECT_EQ(CallReal("path_exists", {Real(path)}), 1);
    }

    const int32_t kept = MakePath({{1, 1}, {2, 2}});
    RuntimeErrorTrap trap;
    CallBuiltin("path_reverse", {Real(kept + 5)});
    CallBuiltin("path_clear_points", {Real(kept + 5)});
    EXPECT_FALSE(trap.Reported());
    EXPECT_EQ(CallReal("path_get_number", {Real(kept)}), 2);
    EXPECT_EQ(CallReal("path_get_point_x", {Real(kept), Real(0)}), 1);
}
