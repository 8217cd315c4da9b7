// The constants table: built-in registration with its switches, lookups, definitions and
// the asset-name lookup.
#include "Files/Code/Code_Constant.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
// Empties the table and puts the two registration switches back when the test ends.
struct ConstantsGuard
{
    // No constants and no platform's own registration, whatever an earlier run installed.
    ConstantsGuard()
    {
        // Registration appends to whatever the table holds, so counts and indices are only
        // meaningful from an empty table. The two switches are not touched here; a test sets them
        // after creating the guard.
        Constant_Release();
        Platform_RegisterConstants = nullptr;
    }
    ~ConstantsGuard()
    {
        Constant_Release();
        Runner.version2Data = false;
        SteamSwitch = false;
        Platform_RegisterConstants = nullptr;
    }
};

// The hook is a plain function pointer with no room for context, so the recorded texts have to
// live at file scope.
std::vector<std::string> s_boxes;
int RecordBox(const char* text)
{
    // The text is copied, so it can be checked after the caller's buffer is gone.
    s_boxes.emplace_back(text);
    return 0;
}
// While one of these is alive, message boxes are recorded instead of shown. It starts with an
// empty record, and removing the hook at the end keeps later tests from writing to it.
struct MessageBoxes
{
    MessageBoxes()
    {
        s_boxes.clear();
        ShowMessageBox_SetHook(RecordBox);
    }
    ~MessageBoxes() { ShowMessageBox_SetHook(nullptr); }
};

double RealOf(const char* name)
{
    int32_t i = Constant_FindByName(name);
    const ScriptValue* v = Constant_Value(i);
    // A missing name and a value that is not a real both give -999999, which no row of the sample
    // table expects, so neither can pass by accident.
    return v && v->Is(ValueKind::Real) ? v->real : -999999.0;
}
} // namespace

TEST(ConstantBuiltIns, TableHas514RowsWith502DistinctNames)
{
    int32_t count = 0;
    const BuiltInConstant* rows = Constant_BuiltIns(&count);
    EXPECT_EQ(count, 514);
    std::set<std::string> names;
    int32_t audioRows = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        names.insert(rows[i].name);
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. The numbers fit together: 24 audio rows are 12 names listed twice, and 514
        // rows less 12 repeats leave 502 names.
        if (std::string(rows[i].name).rfind("audio_", 0) == 0) ++audioRows;
    }
    EXPECT_EQ(names.size(), 502u);
    EXPECT_EQ(audioRows, 24);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(Constant_IsValidName(rows[i].name)) << rows[i].name;
}

// Every combination of the version-2 flag and the Steam switch appends exactly the rows
// whose condition holds.
TEST(ConstantBuiltIns, SwitchesChooseTheConditionalGroups)
{
    // The counts follow from 476 rows that are always present. Without version 2, os_psp adds 1;
    // with it, 35 other rows are added instead. Off Steam the two dll_ rows are added. That gives
    // 476 + 1 + 2 = 479 and 476 + 35 + 2 = 513, and Steam takes 2 from each. All groups together,
    // 476 + 1 + 35 + 2, are the 514 rows of the full table.
    struct Case
    {
        bool version2, steam;
        int32_t count;
    } cases[] = {{false, false, 479}, {false, true, 477}, {true, false, 513}, {true, true, 511}};
    for (const Case& c : cases)
    {
        // Made anew in each round so that the table is empty again before the next combination
        // registers. Otherwise the counts would add up.
        ConstantsGuard guard;
        // Both switches must be set before registration, which reads them while it appends rows.
        Runner.version2Data = c.version2;
        SteamSwitch = c.steam;
        Constant_RegisterBuiltIns();
        const std::string at = std::string(c.version2 ? "v2" : "v1") + (c.steam ? " steam" : "");
        EXPECT_EQ(Constant_Count(), c.count) << at;
        for (const char* name : {"tf_point", "tf_linear", "mip_markedonly", "ev_cleanup", "ev_gesture",
                                 "ev_pre_create", "ev_gesture_tap", "ev_global_gesture_rotate_end"})
            EXPECT_EQ(Constant_FindByName(name) >= 0, c.version2) << name << " " << at;
        EXPECT_EQ(Constant_FindByName("os_psp") >= 0, !c.version2) << at;
        EXPECT_EQ(Constant_FindByName("dll_cdecl") >= 0, !c.steam) << at;
        EXPECT_EQ(Constant_FindByName("dll_stdcall") >= 0, !c.steam) << at;
        EXPECT_STREQ(Constant_Name(0), "self") << at;
        // The conditional rows all lie between these two names, so the first and last entries are
        // the same in every combination.
        EXPECT_STREQ(Constant_Name(Constant_Count() - 1), "buffer_surface_copy") << at;
    }
}

TEST(ConstantBuiltIns, SampleOfNamesAndValues)
{
    ConstantsGuard guard;
    // Needed because the sample includes names such as ev_pre_create that are registered only with
    // version 2.
    Runner.version2Data = true;
    Constant_RegisterBuiltIns();
    struct Case
    {
        const char* name;
        double value;
    } cases[] = {
        {"local", -7},
        {"true", 1},
        {"pi", static_cast<double>(3.14159265358979f)},
        {"pr_trianglefan", 6},
        {"c_orange", 4235519},
        {"c_silver", 12632256},
        {"bm_inv_dest_colour", 10},
        {"bm_src_alpha_sat", 11},
        {"tf_anisotropic", 2},
        {"audio_falloff_exponent_distance_clamped", 6},
        {"fa_bottom", 2},
        {"mb_any", -1},
        {"vk_left", 37},
        {"vk_printscreen", 44},
        {"vk_f12", 123},
        {"vk_numpad9", 105},
        {"vk_ralt", 165},
        {"gp_axisrv", 32788},
        {"ev_clean_up", 12},
        {"ev_pre_create", 14},
        {"ev_joystick1_button1", 21},
        {"ev_joystick2_button8", 43},
        {"ev_mouse_wheel_down", 61},
        {"ev_user15", 25},
        {"ev_close_button", 30},
        {"ev_global_gesture_tap", 64},
        {"ev_gesture_rotate_end", 12},
        {"ev_iap", 66},
        {"ev_system_event", 75},
        {"fa_archive", 32},
        {"cr_size_nesw", -6},
        {"cr_size_all", -22},
        {"pt_shape_snow", 13},
        {"ps_change_motion", 2},
        {"ef_snow", 11},
        {"display_portrait_flipped", 3},
        {"os_unknown", -1},
        {"os_tvos", 20},
        {"phy_joint_angle", 8},
        {"phy_joint_motor_speed", 7},
        {"phy_debug_render_collision_pairs", 64},
        {"ov_achievements", 5},
        {"lb_disp_time_ms", 3},
        {"ugc_result_success", 1},
        {"ugc_query_RankedByTextSearch", 11},
        {"ugc_sortorder_ForModeration", 6},
        {"ugc_list_Followed", 8},
        {"ugc_match_ControllerBindings", 11},
        {"timezone_utc", 1},
        {"buffer_u8", 1},
        {"buffer_text", 13},
        {"buffer_seek_end", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealOf(c.name), c.value) << c.name;
    // The constant went through a float, so its value is off from the real pi in the seventh
    // decimal. Exact comparison pins that rounding down.
    EXPECT_EQ(RealOf("pi"), 3.1415927410125732);
}

TEST(ConstantBuiltIns, AudioNamesComeTwiceAroundThePhysicsDebugFamily)
{
    ConstantsGuard guard;
    Constant_RegisterBuiltIns();
    std::vector<int32_t> at;
    // The table is scanned by hand because a lookup by name gives only one of the two positions.
    for (int32_t i = 0; i < Constant_Count(); ++i)
        if (std::string(Constant_Name(i)) == "audio_3d") at.push_back(i);
    ASSERT_EQ(at.size(), 2u);
    // The second audio block is 12 entries long and ends with audio_3d. Going back 12 from there
    // lands just before the block, on the last physics debug name, and one step forward leaves it.
    EXPECT_STREQ(Constant_Name(at[1] - 12), "phy_debug_render_collision_pairs");
    EXPECT_STREQ(Constant_Name(at[1] + 1), "matrix_view");
}

TEST(ConstantBuiltIns, PlatformRegistrationRunsLast)
{
    ConstantsGuard guard;
    // Installed after the guard, whose constructor clears this hook. The lambda captures nothing,
    // so it converts to a plain function pointer.
    Platform_RegisterConstants = [] { Constant_AddReal("os_test_platform", 42); };
    Constant_RegisterBuiltIns();
    EXPECT_EQ(Constant_FindByName("os_test_platform"), Constant_Count() - 1);
}

TEST(ConstantLookup, AssetLookupFindsConstantsWithExactCaseOnly)
{
    ConstantsGuard guard;
    Constant_RegisterBuiltIns();
    // Holding a string first shows that the lookup replaces both kind and value.
    ScriptValue result = testvalues::Str("held before");
    EXPECT_TRUE(Asset_FindIndexByName("vk_left", &result));
    ASSERT_TRUE(result.Is(ValueKind::Real));
    EXPECT_EQ(result.real, 37);
    EXPECT_TRUE(Asset_FindIndexByName("c_red", &result));
    EXPECT_EQ(result.real, 255);
    EXPECT_FALSE(Asset_FindIndexByName("VK_LEFT", &result));
    // A miss writes -1 into the result as well as returning false. Since self is a constant whose
    // value is -1, only the return value tells a miss from a hit.
    EXPECT_EQ(result.real, -1);
    EXPECT_FALSE(Asset_FindIndexByName("no_such_name", &result));
    EXPECT_EQ(result.real, -1);
    EXPECT_FALSE(Asset_FindIndexByName(nullptr, &result));

    // Unlike the two exact-case lookups, this one ignores case, so VK_LEFT finds the entry for
    // vk_left here and gives -1 from Constant_FindByName below.
    const ScriptValue* v = Constant_FindValue("VK_LEFT");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->real, 37);
    EXPECT_EQ(Constant_FindValue("vk_nothing"), nullptr);
    // Index 0 must count as found, so this catches a search that stops short of the first entry or
    // takes 0 for a miss.
    ASSERT_NE(Constant_FindValue("SELF"), nullptr); // the table's first entry
    EXPECT_EQ(Constant_FindValue("SELF")->real, -1);
    EXPECT_EQ(Constant_FindByName("VK_LEFT"), -1);
}

TEST(ConstantLookup, LaterEntryOfANameWins)
{
    ConstantsGuard guard;
    Constant_AddReal("twice", 1);
    Constant_AddReal("other", 5);
    Constant_AddReal("twice", 2);
    ScriptValue result = testvalues::Real(0);
    EXPECT_TRUE(Asset_FindIndexByName("twice", &result));
    EXPECT_EQ(result.real, 2);
    EXPECT_EQ(Constant_FindValue("TWICE")->real, 2);
    // The earlier entry is hidden by the later one and not replaced, so all three stay in the
    // table.
    EXPECT_EQ(Constant_Count(), 3);
}

TEST(ConstantLookup, AssetsComeBeforeConstants)
{
    ConstantsGuard guard;
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    // Takes object index 0, so that c_red gets index 1 and its result cannot be confused with a
    // default of 0.
    d.objects.push_back(GDObject{});
    d.objects.back().name = "obj_first";
    d.objects.push_back(GDObject{});
    d.objects.back().name = "c_red";
    d.scripts.push_back(GDScript{true, "vk_left", 0});
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    Constant_RegisterBuiltIns();
    ScriptValue result = testvalues::Real(0);
    EXPECT_TRUE(Asset_FindIndexByName("c_red", &result));
    // The object's index wins over the colour constant's 255. In the same way the script named
    // vk_left gives its index 0 below and not the key code 37.
    EXPECT_EQ(result.real, 1);
    EXPECT_TRUE(Asset_FindIndexByName("vk_left", &result));
    EXPECT_EQ(result.real, 0);
    EXPECT_TRUE(Asset_FindIndexByName("c_blue", &result));
    // No asset has this name, so the lookup falls through to the constants. Blue is the high byte,
    // 255 * 65536, while c_red is 255 in the low byte.
    EXPECT_EQ(result.real, 16711680);
}

TEST(ConstantTable, ValuesAreCopiedWithTheirReferences)
{
    ConstantsGuard guard;
    ScriptValue text = testvalues::Str("shared");
    Constant_Add("text", &text);
    // The local reference goes before the lookup, so the text found below is alive only through
    // the table's own reference.
    ScriptValue_Release(&text);
    ScriptValue result = testvalues::Real(0);
    ASSERT_TRUE(Asset_FindIndexByName("text", &result));
    ASSERT_TRUE(result.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&result), "shared");
    ScriptValue_Release(&result);

    // An array without owner is owned by its table slot, also after the table grows.
    ScriptValue array;
    // The kind is set first and the array stored after it. The array is created without an owner,
    // which lets the table slot become its owner.
    ScriptValue_SetKind(&array, ValueKind::Array);
    array.arr = ValueArray_Create(nullptr);
    Constant_Add("array", &array);
    ScriptValue_Release(&array);
    // Enough entries to make the table grow and move its slots, which would leave an owner pointer
    // to the old slot stale if growth did not update it.
    for (int i = 0; i < 300; ++i)
        Constant_AddReal("filler", i);
    // Fetched only after the growth, because a slot pointer taken earlier could point into the old
    // storage.
    const ScriptValue* slot = Constant_Value(Constant_FindByName("array"));
    ASSERT_TRUE(slot && slot->Is(ValueKind::Array));
    EXPECT_EQ(slot->arr->owner, slot);
    // The local value was released above, so the table's reference is the only one left.
    EXPECT_EQ(slot->arr->refCount.load(), 1);

    Constant_Add(nullptr, slot);
    // The null name was refused without adding a row: one text, one array and 300 fillers make
    // 302.
    EXPECT_EQ(Constant_Count(), 302);
    // This ends the life of the entry that slot points to, so slot must not be read from here on.
    Constant_Release();
    EXPECT_EQ(Constant_Count(), 0);
    EXPECT_EQ(Constant_Name(0), nullptr);
}

TEST(ConstantDefine, NameRule)
{
    // Letters, digits and underscores are accepted, with no digit in front. Empty and null names
    // are refused, as are letters outside ASCII.
    struct Case
    {
        const char* text;
        bool valid;
    } cases[] = {{"abc", true},  {"_a1", true},  {"A_B_9", true}, {"", false},     {"1abc", false},
                 {"a-b", false}, {"a b", false}, {"é", false},    {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Constant_IsValidName(c.text), c.valid) << (c.text ? c.text : "(null)");
}

TEST(ConstantDefine, TrimsTheNameAndRefusesInvalidOnes)
{
    ConstantsGuard guard;
    MessageBoxes boxes;
    EXPECT_TRUE(Constant_Define("  spaced\t", "1"));
    EXPECT_EQ(Constant_FindByName("spaced"), 0);
    // The message shows the name after trimming, followed by two spaces. A blank name trims to
    // nothing, which leaves three spaces in a row in the last case.
    struct Case
    {
        const char* name;
        const char* shown;
    } cases[] = {{"1abc", "Constant name 1abc  is not valid."},
                 {"a-b", "Constant name a-b  is not valid."},
                 {"   ", "Constant name   is not valid."}};
    for (const Case& c : cases)
    {
        s_boxes.clear();
        EXPECT_FALSE(Constant_Define(c.name, "1")) << c.name;
        // Must be an ASSERT, since the next line reads the first element and would run past an
        // empty vector.
        ASSERT_EQ(s_boxes.size(), 1u) << c.name;
        EXPECT_EQ(s_boxes[0], c.shown);
    }
    // Only the name defined at the top is in the table; the refused ones left no entry.
    EXPECT_EQ(Constant_Count(), 1);
}

TEST(ConstantDefine, ValueTextGivesANumberOrAText)
{
    ConstantsGuard guard;
    // The whole text has to be a number, apart from spaces around it. So 12abc and a bare 0x stay
    // texts, while -0x10 is read as hexadecimal with a sign and gives -16. Empty and null texts
    // count as 0.
    struct Case
    {
        const char* text;
        bool isReal;
        double real;
    } cases[] = {{"12", true, 12},    {" 2.5 ", true, 2.5}, {"0xFF", true, 255}, {"-3", true, -3},
                 {"", true, 0},       {nullptr, true, 0},   {"1e3", true, 1000}, {"hello", false, 0},
                 {"12abc", false, 0}, {"0x", false, 0},     {"--1", false, 0},   {"-0x10", true, -16}};
    int n = 0;
    for (const Case& c : cases)
    {
        // A fresh name for each case, k0, k1 and so on, so that each lookup finds the entry just
        // defined.
        std::string name = "k" + std::to_string(n++);
        ASSERT_TRUE(Constant_Define(name.c_str(), c.text));
        const ScriptValue* v = Constant_Value(Constant_FindByName(name.c_str()));
        ASSERT_NE(v, nullptr);
        const char* shown = c.text ? c.text : "(null)";
        if (c.isReal)
        {
            ASSERT_TRUE(v->Is(ValueKind::Real)) << shown;
            EXPECT_EQ(v->real, c.real) << shown;
        }
        else
        {
            ASSERT_TRUE(v->Is(ValueKind::String)) << shown;
            EXPECT_STREQ(ScriptValue_GetStringText(v), c.text);
        }
    }
}

TEST(ConstantDefine, PreparationDefinesTheOptionConstants)
{
    ConstantsGuard guard;
    MessageBoxes boxes;
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    // Without this flag the options, and the constants in them, would not be written into the game
    // data.
    d.writeOptions = true;
    d.options.constants = {{"VersionMajor", "2"}, {"@@DrawColour", "0xFF"}, {" title ", "Game"}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(PrepareResources());
    // Together with the last check, this shows that the name starting with @@ is passed over
    // silently: it gets no entry, raises no box and does not fail the preparation.
    EXPECT_TRUE(s_boxes.empty());
    ScriptValue result = testvalues::Real(0);
    EXPECT_TRUE(Asset_FindIndexByName("VersionMajor", &result));
    EXPECT_EQ(result.real, 2);
    // The name was written with spaces around it and is found trimmed, so option constants follow
    // the same name handling as direct definitions.
    EXPECT_TRUE(Asset_FindIndexByName("title", &result));
    EXPECT_STREQ(ScriptValue_GetStringText(&result), "Game");
    ScriptValue_Release(&result);
    EXPECT_EQ(Constant_FindByName("@@DrawColour"), -1);
}

TEST(ConstantDefine, PreparationStopsAtTheFirstInvalidName)
{
    ConstantsGuard guard;
    MessageBoxes boxes;
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.writeOptions = true;
    d.options.constants = {{"good", "1"}, {"bad-name", "2"}, {"after", "3"}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_FALSE(PrepareResources());
    // One failure gives two boxes in a fixed order: first the definition that refused the name,
    // then the preparation that gave up because of it.
    ASSERT_EQ(s_boxes.size(), 2u);
    EXPECT_EQ(s_boxes[0], "Constant name bad-name  is not valid.");
    EXPECT_EQ(s_boxes[1], "Failed to define the constants.");
    // Stopping does not undo anything: the constant defined before the bad name stays in the
    // table, and the one after it is never reached.
    EXPECT_GE(Constant_FindByName("good"), 0);
    EXPECT_EQ(Constant_FindByName("after"), -1);
}
