// Built-in variables: the table's names and slots, the setters' conversions and side effects,
// read-only rows, the argument variables and the room, view and event rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "host/os/os_info.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"
#include "tools/gamedata/GameData_Writer.h"

using testvalues::Real;
using testvalues::Str;

namespace
{
// Every name in registration order: the instance list, the global list, the platform names.
const char* const NAMES[] = {
"x", "y", "xprevious", "yprevious", "xstart", "ystart", 
"hspeed", "vspeed", "direction", "speed", "friction", "gravity", 
"gravity_direction", "in_collision_tree", "object_index", "id", "alarm", "solid", 
"visible", "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", 
"bbox_bottom", "sprite_index", "image_index", "image_single", "image_number", "sprite_width", 
"sprite_height", "sprite_xoffset", "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", 
"image_alpha", "image_blend", "image_speed", "mask_index", "path_index", "path_position", 
"path_positionprevious", "path_speed", "path_scale", "path_orientation", "path_endaction", "timeline_index", 
"timeline_position", "timeline_speed", "timeline_running", "timeline_loop", "async_load", "event_data", 
"iap_data", "phy_rotation", "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x", 
"phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping", "phy_bullet", 
"phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", 
"phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", 
"phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa", 
"delta_time", "webgl_enabled", "layer", "argument_relative", "argument", "argument0", 
"argument1", "argument2", "argument3", "argument4", "argument5", "argument6", 
"argument7", "argument8", "argument9", "argument10", "argument11", "argument12", 
"argument13", "argument14", "argument15", "argument_count", "debug_mode", "pointer_invalid", 
"pointer_null", "undefined", "NaN", "infinity", "room", "room_first", 
"room_last", "transition_kind", "transition_steps", "score", "lives", "health", 
"game_id", "game_guid", "game_display_name", "game_project_name", "game_save_id", "working_directory", 
"temp_directory", "program_directory", "instance_count", "instance_id", "room_width", "room_height", 
"room_caption", "room_speed", "room_persistent", "background_color", "background_showcolor", "background_colour", 
"background_showcolour", "background_visible", "background_foreground", "background_index", "background_x", "background_y", 
"background_width", "background_height", "background_htiled", "background_vtiled", "background_xscale", "background_yscale", 
"background_hspeed", "background_vspeed", "background_blend", "background_alpha", "view_enabled", "view_current", 
"view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", 
"view_yport", "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder", 
"view_hspeed", "view_vspeed", "view_object", "view_surface_id", "view_camera", "mouse_x", 
"mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key", "keyboard_lastkey", "keyboard_lastchar", 
"keyboard_string", "cursor_sprite", "show_score", "show_lives", "show_health", "caption_score", 
"caption_lives", "caption_health", "fps", "fps_real", "current_time", "current_year", 
"current_month", "current_day", "current_weekday", "current_hour", "current_minute", "current_second", 
"event_type", "event_number", "event_object", "event_action", "secure_mode", "error_occurred", 
"error_last", "application_surface", "font_texture_page_size", "os_type", "os_device", "os_version", 
"os_browser", "browser_width", "browser_height", 
};

// The rows without a setter.
const char* const READ_ONLY[] = {
    "in_collision_tree", "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
    "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index",
    "async_load", "event_data", "iap_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed",
    "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
    "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
    "display_aa", "delta_time", "webgl_enabled", "argument_relative", "argument_count", "debug_mode",
    "pointer_invalid", "pointer_null", "undefined", "NaN", "infinity", "room_first", "room_last", "game_id",
    "game_guid", "game_display_name", "game_project_name", "game_save_id", "working_directory",
    "temp_directory", "program_directory", "instance_count", "instance_id", "background_width",
    "background_height", "view_current", "mouse_x", "mouse_y", "fps", "fps_real", "current_time",
    "current_year", "current_month", "current_day", "current_weekday", "current_hour", "current_minute",
    "current_second", "event_type", "event_number", "event_object", "event_action", "secure_mode",
    "application_surface", "os_type", "os_device", "os_version", "os_browser", "browser_width",
    "browser_height",
};

// Compares text, not pointers, because NAMES and READ_ONLY are separate arrays of literals. A name
// that is not listed, or that differs in letter case, counts as writable, so a row left out of
// READ_ONLY shows up as a canSet mismatch in the slot test.
bool IsReadOnly(const char* name)
{
    for (const char* n : READ_ONLY)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

// Fixture with a freshly registered table and one instance of object 0 at (4, 6). GoogleTest
// builds a new fixture object for each test, so `world` and `self` start anew, but the table, the
// globals and the room and argument pointers belong to the process and are put back by TearDown.
class BuiltinVariableRows : public ::testing::Test
{
  protected:
    // The object has to exist and be linked before an instance of it is spawned. A test that later
    // adds events or another object calls world.Link() again before it relies on them.
    void SetUp() override
    {
        Variable_BuiltIn_Init();
        world.AddObject(0, "obj_thing");
        world.Link();
        self = world.Spawn(0, 4.0f, 6.0f);
    }
    void TearDown() override
    {
        // The argument test points VM_Arguments at an array on its own stack. That array is gone
        // when TearDown runs, so the count and the pointer are cleared together, before anything
        // can read through them.
        VM_ArgumentCount = 0;
        VM_Arguments = nullptr;
        // Many tests point CurrentRoom at a CRoom local to the test body, which is already
        // destroyed here. The pointer is dropped before the globals are reset and before the next
        // test starts.
        CurrentRoom = nullptr;
        // Score, lives, captions and the display flags outlive the fixture. The reset returns them
        // to their start values, which later tests read without setting them first, and releases
        // the caption strings that the rows still hold.
        Variable_BuiltIn_ResetGlobals();
    }

    // Looks the name up again on each call, so no slot is kept across a second registration. A
    // missing name is negative. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value; the failure names the row and the test goes on.
    static int32_t SlotOf(const char* name)
    {
        int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, 0) << name;
        return slot;
    }
    // The variable read on self; the caller releases strings.
    ScriptValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        ScriptValue out;
        // Gives the result a known kind before the read, so a getter that writes nothing shows as
        // Unset and not as whatever the variable happened to hold.
        ScriptValue_SetKind(&out, ValueKind::Unset);
        // The success flag is dropped here. Tests of refused reads call Variable_GetValue
        // themselves and check what it returns.
        Variable_GetValue(self, SlotOf(name), index, &out);
        return out;
    }
    // Checks the kind before handing out the number, so a row that answers with a string,
    // Undefined or Unset fails by name and cannot pass through a chance match in `real`.
    double GetReal(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        ScriptValue v = Get(name, index);
        EXPECT_TRUE(v.Is(ValueKind::Real)) << name;
        return v.real;
    }
    // Takes over the caller's reference and gives it up after the write, so temporaries such as
    // Str("abc") need no further care. A test that goes on using the value calls Variable_SetValue
    // itself. True means that the row took the write, not that a value changed: mouse_button 4
    // answers true and is ignored.
    bool Set(const char* name, ScriptValue value, int32_t index = ARRAY_INDEX_NONE)
    {
        bool done = Variable_SetValue(self, SlotOf(name), index, &value);
        ScriptValue_Release(&value);
        return done;
    }

    TestWorld world;
    // The instance that Get and Set act on. No test deletes it; the event test points it at
    // another instance while a handler runs and then restores it.
    CInstance* self = nullptr;
};
} // namespace

// Pins the whole table: the order of the names, the lookup in both directions, a getter in each
// row, and a setter in exactly those rows that READ_ONLY does not list.
TEST_F(BuiltinVariableRows, NamesTakeTheirSlotsInRegistrationOrder)
{
    constexpr int32_t count = static_cast<int32_t>(sizeof NAMES / sizeof NAMES[0]);
    // These two are ASSERTs because the loop below indexes both NAMES and BuiltinVariables up to
    // `count`. With different sizes it would run past the shorter one.
    ASSERT_EQ(count, BUILTIN_INSTANCE_COUNT + BUILTIN_GLOBAL_COUNT + BUILTIN_PLATFORM_COUNT);
    ASSERT_EQ(BuiltinVariableCount, count);
    for (int32_t slot = 0; slot < count; ++slot)
    {
        EXPECT_STREQ(Variable_BuiltIn_GetName(slot), NAMES[slot]) << "slot " << slot;
        EXPECT_EQ(Variable_BuiltIn_Find(NAMES[slot]), slot) << NAMES[slot];
        EXPECT_NE(BuiltinVariables[slot].getter, nullptr) << NAMES[slot];
        // The comparison works both ways: a writable row listed in READ_ONLY fails, and so does a
        // read-only row missing from it.
        EXPECT_EQ(BuiltinVariables[slot].canSet, !IsReadOnly(NAMES[slot])) << NAMES[slot];
        // canSet and the setter pointer must agree, so that code which looks at one of them can
        // rely on the other.
        EXPECT_EQ(BuiltinVariables[slot].canSet, BuiltinVariables[slot].setter != nullptr) << NAMES[slot];
    }
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    // Pinned by number as well as through NAMES. A name inserted early in both the table and NAMES
    // would pass the loop but would move these two, the 87th and 88th names.
    EXPECT_EQ(Variable_BuiltIn_Find("layer"), 86);
    EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), 87);
    // The British spellings share the accessors of the American ones.
    int32_t colour = SlotOf("background_colour"), color = SlotOf("background_color");
    EXPECT_EQ(BuiltinVariables[colour].getter, BuiltinVariables[color].getter);
    EXPECT_EQ(BuiltinVariables[colour].setter, BuiltinVariables[color].setter);

    // Registering again starts from slot 0.
    Variable_BuiltIn_Init();
    // A second registration must replace the rows and not append to them: appending would leave
    // twice `count` here.
    EXPECT_EQ(BuiltinVariableCount, count);
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), count - 1);
}

TEST_F(BuiltinVariableRows, GlobalNameListHoldsEveryGlobalScopeName)
{
    // Instance names must be absent from the global list, while all names from
    // BUILTIN_FIRST_GLOBAL on, platform names included, must be present.
    for (int32_t slot = 0; slot < BuiltinVariableCount; ++slot)
        EXPECT_EQ(GlobalVariableNames_Contains(NAMES[slot]), slot >= BUILTIN_FIRST_GLOBAL) << NAMES[slot];
    // The list is wider than the table: it also holds names that have no built-in row. The match
    // is case-sensitive, so "Room" is not "room", and a null name is answered with false.
    EXPECT_TRUE(GlobalVariableNames_Contains("pondrel_version"));
    EXPECT_TRUE(GlobalVariableNames_Contains("transition_color"));
    EXPECT_FALSE(GlobalVariableNames_Contains("Room"));
    EXPECT_FALSE(GlobalVariableNames_Contains(nullptr));
}

// A built-in row named through the global scope reaches the same accessors; a read there always
// succeeds, even of an instance row, which has no instance to read.
TEST_F(BuiltinVariableRows, GlobalScopeReachesTheRowsAccessors)
{
    // The global scope's object is created before the first read or write through that scope.
    Variable_Global_CreateObject();
    ScriptValue twelve = Real(12);
    Variable_Global_Set(SlotOf("score"), ARRAY_INDEX_NONE, &twelve);
    EXPECT_EQ(BuiltinGlobals.score, 12);
    ScriptValue out;
    ScriptValue_SetKind(&out, ValueKind::Unset);
    EXPECT_TRUE(Variable_Global_Get(SlotOf("score"), ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(out.Is(ValueKind::Real) && out.real == 12);
    // `out` still holds the 12 read from score. Finding Unset afterwards shows that the read of an
    // instance row replaces the old content even though it has no value to give.
    EXPECT_TRUE(Variable_Global_Get(SlotOf("x"), ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(out.Is(ValueKind::Unset));
    Variable_Global_Set(SlotOf("x"), ARRAY_INDEX_NONE, &twelve);
    EXPECT_EQ(self->x, 4.0f) << "no instance is written";
}

TEST_F(BuiltinVariableRows, ReadOnlyRowsRefuseWritesAndKeepTheirValue)
{
    // Copied first: after a write that wrongly got through, the row and the field would agree with
    // each other, and only the old id could show the change.
    const int32_t id = self->id;
    for (const char* name : {"id", "object_index", "bbox_left", "instance_count", "fps"})
    {
        ScriptValue value = Real(77);
        EXPECT_FALSE(Variable_SetValue(self, SlotOf(name), ARRAY_INDEX_NONE, &value)) << name;
    }
    EXPECT_EQ(self->id, id);
    EXPECT_EQ(GetReal("id"), id);
    EXPECT_EQ(GetReal("object_index"), 0);
}

// An instance has alarms 0 to 11, and an index outside that range selects alarm 0 for reads and
// writes alike. So writing index 12 sets alarm[0] to 5, and reading index -1 gives 5.
TEST_F(BuiltinVariableRows, AlarmIndicesOutsideTheTwelveUseAlarmZero)
{
    EXPECT_TRUE(Set("alarm", Real(5), 12));
    EXPECT_EQ(self->alarm[0], 5);
    EXPECT_TRUE(Set("alarm", Real(9), 3));
    EXPECT_EQ(self->alarm[3], 9);
    EXPECT_EQ(GetReal("alarm", -1), 5);
    EXPECT_EQ(GetReal("alarm", 3), 9);
    // Index 11 is the last one with an alarm of its own. It reads the start value -1, where the
    // fallback would have given the 5 stored in alarm 0.
    EXPECT_EQ(GetReal("alarm", 11), -1);
    // Floored before it is stored.
    EXPECT_TRUE(Set("alarm", Real(2.7), 1));
    EXPECT_EQ(self->alarm[1], 2);
    // A negative fraction tells flooring from truncation: -0.5 floors to -1, while cutting it off
    // would store 0.
    EXPECT_TRUE(Set("alarm", Real(-0.5), 1));
    EXPECT_EQ(self->alarm[1], -1);
}

// Covers two rules for flags, then rounding, single precision and strings. `bit` names the
// instance flag a row controls, and `set` is its expected state after the write.
TEST_F(BuiltinVariableRows, SettersConvertAsTheirRowsSay)
{
    struct Case
    {
        const char* name;
        double value;
        uint32_t bit;
        bool set;
    };
    // solid and persistent take a negative number as true: -0.6 goes to its nearest integer -1,
    // which is not 0. timeline_running needs a nearest integer of 1 or more, so -1 is false, 0.5
    // goes to the even 0 and is false, and 1.5 goes to 2 and is true.
    const Case cases[] = {
        {"solid", -1, INSTANCE_FLAG_SOLID, true},          {"solid", 0.4, INSTANCE_FLAG_SOLID, false},
        {"visible", 0.6, INSTANCE_FLAG_VISIBLE, true},     {"visible", 0, INSTANCE_FLAG_VISIBLE, false},
        {"persistent", -0.6, INSTANCE_FLAG_PERSISTENT, true},
        {"timeline_running", -1, INSTANCE_FLAG_TIMELINE_RUNNING, false},
        {"timeline_running", 0.5, INSTANCE_FLAG_TIMELINE_RUNNING, false},
        {"timeline_running", 1.5, INSTANCE_FLAG_TIMELINE_RUNNING, true},
        {"timeline_loop", 2.5, INSTANCE_FLAG_TIMELINE_LOOP, true},
        {"timeline_loop", 0.4, INSTANCE_FLAG_TIMELINE_LOOP, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Set(c.name, Real(c.value)));
        // The flag and the row are checked separately, so a getter and a setter that shared the
        // same wrong bit would still fail. Where a row has a true case followed by a false one,
        // the second also proves that the bit is cleared again.
        EXPECT_EQ((self->instFlags & c.bit) != 0, c.set) << c.name << " = " << c.value;
        EXPECT_EQ(GetReal(c.name), c.set ? 1 : 0) << c.name;
    }

    // Whole-number rows take the nearest integer, halves to even.
    EXPECT_TRUE(Set("mask_index", Real(2.5)));
    // 2.5 to 2 rules out rounding halves away from zero, and 3.5 to 4 below rules out truncation.
    // For the negative half, -2.5 must give -2 and not -3.
    EXPECT_EQ(self->mask_index, 2);
    EXPECT_TRUE(Set("score", Real(3.5)));
    EXPECT_EQ(BuiltinGlobals.score, 4);
    EXPECT_TRUE(Set("score", Real(-2.5)));
    EXPECT_EQ(GetReal("score"), -2);
    // Float rows keep single precision; a numeric string converts.
    EXPECT_TRUE(Set("friction", Real(0.1)));
    // Compared with the widened 0.1f because the stored float, read back as a double, is not equal
    // to the double 0.1.
    EXPECT_EQ(GetReal("friction"), static_cast<double>(0.1f));
    EXPECT_TRUE(Set("xstart", Str("12.5")));
    EXPECT_EQ(self->xstart, 12.5f);
    EXPECT_TRUE(Set("image_blend", Real(0x123456)));
    EXPECT_EQ(GetReal("image_blend"), 0x123456);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW, 0u);
}

// The plain drawing path is for an instance drawn unscaled, unturned, untinted and opaque: the
// alpha and blend rows take it away and give it back.
TEST_F(BuiltinVariableRows, AlphaAndBlendRowsKeepThePlainDrawingFlagInStep)
{
    // Reads the flag at the time of each call, so the same lambda can follow it through all the
    // writes below.
    const auto plain = [this] { return (self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW) != 0; };
    EXPECT_TRUE(Set("image_alpha", Real(0.5)));
    EXPECT_FALSE(plain());
    EXPECT_TRUE(Set("image_alpha", Real(1)));
    EXPECT_TRUE(plain()) << "opaque again";
    EXPECT_TRUE(Set("image_blend", Real(0x00FF00)));
    EXPECT_FALSE(plain());
    EXPECT_TRUE(Set("image_blend", Real(0xFFFFFF)));
    EXPECT_TRUE(plain()) << "white again";
    EXPECT_TRUE(Set("image_alpha", Real(0.25)));
    EXPECT_TRUE(Set("image_blend", Real(0x0000FF)));
    // Restoring white is not enough while the alpha is 0.25. Each setter has to look at the whole
    // drawing state and not only at its own value, or this write would bring the flag back too
    // early.
    EXPECT_TRUE(Set("image_blend", Real(0xFFFFFF)));
    EXPECT_FALSE(plain()) << "still translucent";
}

// Each row reports why its value has no number: a string that does not parse is quoted in the
// message, and Undefined and Unset have wordings of their own.
TEST_F(BuiltinVariableRows, ValuesThatDoNotConvertGiveTheEngineMessage)
{
    RuntimeErrorTrap trap;
    struct Case
    {
        const char* name;
        ScriptValue value;
        const char* message;
    };
    std::vector<Case> cases = {
        {"x", Str("abc"), "unable to convert string \"abc\" to number"},
        {"depth", testvalues::Kind(ValueKind::Undefined), "REAL argument is undefined"},
        {"score", testvalues::Kind(ValueKind::Unset), "REAL argument is unset"},
    };
    for (Case& c : cases)
    {
        // Forgets the report of the case before, so Reported() and LastReport() speak of this
        // write alone.
        trap.Next();
        Set(c.name, c.value);
        EXPECT_TRUE(trap.Reported()) << c.name;
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << trap.LastReport();
    }
}

// The write itself answers true although the room does not exist. The failure shows in the report
// and in RoomSwitchCode, which asks for the game to end, and the transition kind stays 0.
TEST_F(BuiltinVariableRows, ABadRoomIsFatalAndQuits)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(Set("room", Real(5)));
    EXPECT_TRUE(trap.Reported());
    EXPECT_NE(trap.LastReport().find("Unexisting room number: 5"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
    EXPECT_EQ(BuiltinGlobals.transitionKind, 0);
}

TEST_F(BuiltinVariableRows, AnExistingRoomBecomesTheSwitchRequest)
{
    int32_t room = Room_Add();
    ASSERT_GE(room, 0);
    // Writing `room` only files a request in RoomSwitchCode. Reading it gives the running room's
    // index, so 7 must still come back after the write.
    CurrentRoomIndex = 7;
    EXPECT_TRUE(Set("room", Real(room)));
    EXPECT_EQ(RoomSwitchCode, room);
    EXPECT_EQ(GetReal("room"), 7);
    Room_Release();
}

// The events fire on the step from above zero to zero or below, not on each write of such a value.
// Lives going 1, 0, -1 run function 1 once, at 0; health going 0.5, 0, -3 runs function 2 once,
// also at 0.
TEST_F(BuiltinVariableRows, LosingTheLastLifeRunsNoMoreLivesOnce)
{
    TestCode code;
    CObjectPN* object = Object_FindByIndex(0);
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 6, TestCode::NewEvent(1, 0)));
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 9, TestCode::NewEvent(2, 0)));
    // Linked again because the two events were added after SetUp had linked the world.
    world.Link();

    EXPECT_TRUE(Set("lives", Real(1)));
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_TRUE(Set("lives", Real(0)));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{1}));
    // Calls pile up in `code`, so an unchanged list with a single 1 means that this write ran
    // nothing.
    EXPECT_TRUE(Set("lives", Real(-1)));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{1}));
    EXPECT_EQ(code.Calls()[0].eventType, EVENT_OTHER);
    EXPECT_EQ(code.Calls()[0].eventSubtype, 6);

    // Empties the record so that the health half starts without the call made for lives.
    code.ClearCalls();
    // Health keeps fractions: 0.5 is still above zero and fires nothing, although its nearest even
    // integer is 0.
    EXPECT_TRUE(Set("health", Real(0.5)));
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_TRUE(Set("health", Real(0)));
    EXPECT_TRUE(Set("health", Real(-3)));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{2}));
    EXPECT_EQ(GetReal("health"), -3);
}

TEST_F(BuiltinVariableRows, ArgumentsOfTheRunningScript)
{
    // Stands in for the arguments of a running script: a plain 10, and an array made by storing 20
    // at elements 0 and 1 of an unset value.
    ScriptValue args[2];
    ScriptValue_SetReal(&args[0], 10);
    ScriptValue_SetKind(&args[1], ValueKind::Unset);
    ScriptValue two = Real(20);
    ScriptValue_SetElement(&args[1], &two, 0);
    ScriptValue_SetElement(&args[1], &two, 1);
    VM_ArgumentCount = 2;
    VM_Arguments = args;

    EXPECT_EQ(GetReal("argument_count"), 2);
    EXPECT_EQ(GetReal("argument0"), 10);
    EXPECT_EQ(GetReal("argument", 0), 10);
    EXPECT_EQ(GetReal("argument1", 1), 20);
    EXPECT_TRUE(Get("argument2").Is(ValueKind::Undefined)) << "the first argument past the count";
    EXPECT_TRUE(Get("argument3").Is(ValueKind::Undefined));

    // An element outside an array argument reads 0 and leaves the index error to report.
    ArrayIndexErrorState = ArrayIndexError{false, 0, 0, 0, -1};
    EXPECT_EQ(GetReal("argument1", 5), 0);
    EXPECT_TRUE(ArrayIndexErrorState.pending);
    EXPECT_EQ(ArrayIndexErrorState.column, 5);
    EXPECT_EQ(ArrayIndexErrorState.rowLength, 2);
    // Lowered again so that the index error is not left for later code to report.
    ArrayIndexErrorState.pending = false;

    {
        RuntimeErrorTrap trap;
        // The count is 2, so index 2 is the first argument that was not passed. The indexed row
        // reads Undefined and reports it; the block ends the trap before the writes begin.
        EXPECT_TRUE(Get("argument", 2).Is(ValueKind::Undefined));
        EXPECT_NE(trap.LastReport().find("illegal access of argument, argument is not provided to script"),
                  std::string::npos)
            << trap.LastReport();
    }

    // Writes: argument N only below the count; the whole argument index outside 0..15 is 0.
    EXPECT_TRUE(Set("argument", Real(33), 40));
    EXPECT_EQ(args[0].real, 33);
    EXPECT_TRUE(Set("argument0", Real(44)));
    EXPECT_EQ(args[0].real, 44);
    // With an index, the write goes to one element of the array held by argument 1 and does not
    // replace the array.
    EXPECT_TRUE(Set("argument1", Real(55), 1));
    EXPECT_EQ(GetReal("argument1", 1), 55);
    // `args` has two entries, and argument 5 lies past the count. The write is accepted but
    // dropped, so nothing is stored beyond the array and the row still reads Undefined.
    EXPECT_TRUE(Set("argument5", Real(1)));
    EXPECT_TRUE(Get("argument5").Is(ValueKind::Undefined));
    // args[1] owns the array built above. args[0] holds a plain number and needs no release.
    ScriptValue_Release(&args[1]);
}

// image_single is a view of two fields: it reads image_index while image_speed is 0 and -1
// otherwise. Writing 0 or more stops the animation on that frame; writing a negative number sets
// the speed to 1 and leaves the frame alone.
TEST_F(BuiltinVariableRows, ImageSingleAndSpriteRowsWithoutASprite)
{
    // The fields are set directly, so the first read tests the getter without relying on any
    // setter.
    self->image_index = 2.0f;
    self->image_speed = 0.0f;
    EXPECT_EQ(GetReal("image_single"), 2);
    EXPECT_TRUE(Set("image_single", Real(-3)));
    EXPECT_EQ(self->image_speed, 1.0f);
    EXPECT_EQ(self->image_index, 2.0f);
    EXPECT_EQ(GetReal("image_single"), -1);
    EXPECT_TRUE(Set("image_single", Real(4)));
    EXPECT_EQ(self->image_speed, 0.0f);
    EXPECT_EQ(self->image_index, 4.0f);
    // 0 is a frame like any other; any speed, backwards too, reads as animating.
    EXPECT_TRUE(Set("image_single", Real(0)));
    EXPECT_EQ(self->image_speed, 0.0f);
    EXPECT_EQ(self->image_index, 0.0f);
    self->image_speed = -0.5f;
    EXPECT_EQ(GetReal("image_single"), -1);
    for (const char* name : {"sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset"})
        EXPECT_EQ(GetReal(name), 0) << name;
}

// The sprite's size and origin, each scaled along its own axis.
TEST_F(BuiltinVariableRows, SpriteRowsScaleTheSpriteAlongTheirOwnAxis)
{
    Sprite_Init();
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    ASSERT_NE(sprite, nullptr);
    // Sizes, origins and scales all differ, so a row that uses the wrong axis shows: the width is
    // 20 * 2 = 40 and would be -60 with the vertical scale. Signs are kept: 10 * -3 = -30 and 6 *
    // -3 = -18.
    sprite->width = 20;
    sprite->height = 10;
    sprite->xOrigin = 4;
    sprite->yOrigin = 6;
    EXPECT_TRUE(Set("sprite_index", Real(index)));
    EXPECT_TRUE(Set("image_xscale", Real(2)));
    EXPECT_TRUE(Set("image_yscale", Real(-3)));
    EXPECT_EQ(GetReal("sprite_width"), 40);
    EXPECT_EQ(GetReal("sprite_height"), -30);
    EXPECT_EQ(GetReal("sprite_xoffset"), 8);
    EXPECT_EQ(GetReal("sprite_yoffset"), -18);
}

TEST_F(BuiltinVariableRows, BoxIsRecomputedAfterAMove)
{
    EXPECT_TRUE(Set("x", Real(10.7)));
    EXPECT_TRUE(Set("y", Real(-3.2)));
    // Must be checked before any bbox row is read, because the first such read recomputes the box
    // and clears the flag. A move only marks the box as out of date.
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_BBOX_DIRTY, 0u);
    // Without a sprite the box is the position truncated.
    EXPECT_EQ(GetReal("bbox_left"), 10);
    EXPECT_EQ(GetReal("bbox_right"), 10);
    // Truncated toward zero: -3.2 gives -3, where flooring would give -4.
    EXPECT_EQ(GetReal("bbox_top"), -3);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_BBOX_DIRTY, 0u);
}

// Checks that hspeed, vspeed, speed and direction stay consistent whichever of them is written,
// and that a change of depth is queued once for each instance.
TEST_F(BuiltinVariableRows, MotionAndDepthSettersKeepTheInstanceInStep)
{
    EXPECT_TRUE(Set("hspeed", Real(3)));
    EXPECT_EQ(GetReal("direction"), 0);
    EXPECT_EQ(GetReal("speed"), 3);
    EXPECT_TRUE(Set("direction", Real(450)));
    // 450 wraps to 90. The speed of 3 is kept and now points up the screen; y grows downward, so
    // vspeed becomes -3.
    EXPECT_EQ(GetReal("direction"), 90);
    EXPECT_EQ(GetReal("vspeed"), -3);

    PendingDepthChange.Clear();
    // The instance already has depth 0, so writing the same value queues nothing. The two real
    // changes that follow share one entry, and the depth field holds the last of them.
    EXPECT_TRUE(Set("depth", Real(0)));
    EXPECT_EQ(PendingDepthChange.count, 0);
    EXPECT_TRUE(Set("depth", Real(-5)));
    EXPECT_TRUE(Set("depth", Real(-6)));
    EXPECT_EQ(PendingDepthChange.count, 1);
    EXPECT_EQ(self->depth, -6.0f);
    PendingDepthChange.Free();
}

TEST_F(BuiltinVariableRows, PathAndTimelineRowsWithoutAState)
{
    EXPECT_EQ(GetReal("path_index"), -1);
    EXPECT_EQ(GetReal("path_speed"), 0);
    EXPECT_EQ(GetReal("timeline_index"), -1);
    EXPECT_EQ(GetReal("timeline_position"), -1);
    EXPECT_EQ(GetReal("timeline_speed"), -1);
    // Five reads have not created the state. The rows answer with defaults when it is absent, and
    // the first write allocates it.
    EXPECT_EQ(self->pathState, nullptr);
    EXPECT_TRUE(Set("path_position", Real(1.5)));
    ASSERT_NE(self->pathState, nullptr);
    // The path position is held within 0 to 1, so 1.5 is stored as 1.
    EXPECT_EQ(GetReal("path_position"), 1);
    EXPECT_TRUE(Set("timeline_speed", Real(0.25)));
    EXPECT_EQ(GetReal("timeline_speed"), 0.25);
    // Once the state exists, the timeline position reads the state's own 0 and no longer the -1
    // given for a missing state.
    EXPECT_EQ(GetReal("timeline_position"), 0);
}

TEST_F(BuiltinVariableRows, RoomBackgroundAndViewRows)
{
    CRoom room;
    CurrentRoom = &room;
    // View index 9 is outside the views and falls back to view 0, for the write here and for the
    // read below. 12.25 is exact in single precision, so it can be compared without a tolerance.
    EXPECT_TRUE(Set("view_xview", Real(12.25), 9));
    EXPECT_EQ(room.views[0].xview, 12.25f);
    EXPECT_EQ(GetReal("view_xview", 9), 12.25);
    EXPECT_TRUE(Set("view_wport", Real(320.5), 3));
    EXPECT_EQ(room.views[3].wport, 320);
    EXPECT_TRUE(Set("background_visible", Real(1), 2));
    EXPECT_TRUE(room.backgrounds[2].visible);
    EXPECT_TRUE(Set("background_colour", Real(255)));
    // Written through one spelling and read through the other, which works because both rows share
    // their accessors.
    EXPECT_EQ(GetReal("background_color"), 255);
    EXPECT_EQ(GetReal("background_width", 2), 0);

    EXPECT_TRUE(Set("room_caption", Str("Hello")));
    ScriptValue caption = Get("room_caption");
    EXPECT_STREQ(ScriptValue_GetStringText(&caption), "Hello");
    ScriptValue_Release(&caption);
    // A value that is not a string does not become text: it clears the caption and leaves a null
    // pointer.
    EXPECT_TRUE(Set("room_caption", Real(3)));
    EXPECT_EQ(room.caption, nullptr);

    RuntimeErrorTrap trap;
    // The nearest integer of 0.4 is 0, which the row refuses with a report and a false result.
    EXPECT_FALSE(Set("room_speed", Real(0.4)));
    EXPECT_NE(trap.LastReport().find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE) << "not fatal";
    EXPECT_TRUE(Set("room_speed", Real(0.6))) << "its nearest integer is 1";
    EXPECT_TRUE(Set("room_speed", Real(45.9)));
    // The stored speed is 45.9 cut to 45; rounding to nearest would have given 46.
    EXPECT_EQ(room.speed, 45);
    EXPECT_EQ(GetReal("room_speed"), 45);
}

// The integer fields of the views round to the nearest integer, halves to even; a value
// that is not a number or lies outside 32 bits stores 0, as view_set_xport and the other
// view setters of the built-in table do.
TEST_F(BuiltinVariableRows, ViewIntegerRowsStoreZeroForValuesWithoutAnInteger)
{
    CRoom room;
    CurrentRoom = &room;
    struct
    {
        double value;
        int32_t stored;
    } const viewIntCases[] = {
        {10.5, 10}, {11.5, 12}, {-2.5, -2}, {2147483647.0, 2147483647}, {-2147483648.0, INT32_MIN},
        {std::nan(""), 0}, {3.0e9, 0}, {-3.0e9, 0}, {HUGE_VAL, 0}, {-HUGE_VAL, 0},
    };
    const struct
    {
        const char* name;
        // A pointer to member ties each name to the field it should reach, so the loop can check
        // the field itself and not only what the row's getter says.
        int32_t CView::*field;
    } viewIntRows[] = {
        {"view_xport", &CView::xport},       {"view_yport", &CView::yport},     {"view_wport", &CView::wport},
        {"view_hport", &CView::hport},       {"view_hborder", &CView::hborder}, {"view_vborder", &CView::vborder},
        {"view_hspeed", &CView::hspeed},     {"view_vspeed", &CView::vspeed},   {"view_object", &CView::object},
        {"view_surface_id", &CView::surfaceId}, {"view_camera", &CView::cameraId},
    };
    for (const auto& row : viewIntRows)
        for (const auto& c : viewIntCases)
        {
            // Seeded with 77 because many cases expect 0: a setter that left the field alone would
            // otherwise pass.
            room.views[2].*row.field = 77;
            EXPECT_TRUE(Set(row.name, Real(c.value), 2)) << row.name;
            EXPECT_EQ(room.views[2].*row.field, c.stored) << row.name << " = " << c.value;
            EXPECT_EQ(GetReal(row.name, 2), static_cast<double>(c.stored)) << row.name;
        }
}

// Instances are numbered from 0 in the order they were spawned. An index on either side of the
// list, here -1 and 2 with two instances, gives -4.
TEST_F(BuiltinVariableRows, InstanceIdWalksTheRoomList)
{
    CInstance* second = world.Spawn(0);
    EXPECT_EQ(GetReal("instance_count"), 2);
    EXPECT_EQ(GetReal("instance_id", 0), self->id);
    EXPECT_EQ(GetReal("instance_id", 1), second->id);
    EXPECT_EQ(GetReal("instance_id", 2), -4);
    EXPECT_EQ(GetReal("instance_id", -1), -4);
}

TEST_F(BuiltinVariableRows, TransitionKindFallsBackToZero)
{
    CapturedConsole console;
    Console_EnableStartupLog();
    // The write answers true, but the 3 is not kept: the row falls back to 0 and says so on the
    // console, whose output is captured from before the write.
    EXPECT_TRUE(Set("transition_kind", Real(3)));
    EXPECT_EQ(GetReal("transition_kind"), 0);
    EXPECT_TRUE(console.Contains("BUG: Room transitions don't function well - setting to 0 - look at "
                                 "Variable_BuiltIn SV_TransitionKind() .\n"));
    Console_Reset();
}

TEST_F(BuiltinVariableRows, ConstantsAndCaptionRecords)
{
    ScriptValue v = Get("NaN");
    EXPECT_TRUE(std::isnan(v.real));
    // NaN equals nothing, itself included, so the value is tested with isnan and its sign bit is
    // checked separately.
    EXPECT_TRUE(std::signbit(v.real));
    EXPECT_TRUE(std::isinf(GetReal("infinity")));
    v = Get("pointer_invalid");
    EXPECT_TRUE(v.Is(ValueKind::Pointer));
    EXPECT_EQ(v.i64, -1);
    EXPECT_TRUE(Get("undefined").Is(ValueKind::Undefined));
    EXPECT_EQ(GetReal("webgl_enabled"), 1);

    ScriptValue text = Str("Points: ");
    int32_t slot = SlotOf("caption_score");
    // Called directly because Set would release `text`, which is needed below. The row shares the
    // string record and does not copy the text: the pointers are equal, and the count of 2 is one
    // reference for `text` and one for the global.
    EXPECT_TRUE(Variable_SetValue(self, slot, ARRAY_INDEX_NONE, &text));
    EXPECT_EQ(BuiltinGlobals.captionScore, text.str);
    EXPECT_EQ(text.str->refCount.load(), 2);
    ScriptValue_Release(&text);
    ScriptValue read = Get("caption_score");
    EXPECT_STREQ(ScriptValue_GetStringText(&read), "Points: ");
    ScriptValue_Release(&read);
    // A caption that was not set reads as an empty string, not as Undefined or Unset.
    read = Get("caption_lives");
    EXPECT_STREQ(ScriptValue_GetStringText(&read), "");
    ScriptValue_Release(&read);
}

TEST_F(BuiltinVariableRows, PhysicsRowsNeedABodyAndAWorld)
{
    // Without a body a read is quiet and gives Undefined, while a write is refused with a report.
    // The two writes below word the reason differently: phy_rotation blames the object and
    // phy_position_x blames the room.
    EXPECT_TRUE(Get("phy_rotation").Is(ValueKind::Undefined));
    RuntimeErrorTrap trap;
    EXPECT_FALSE(Set("phy_rotation", Real(90)));
    EXPECT_NE(trap.LastReport().find("Can not set the physics property for object \"obj_thing\", as physics "
                                     "have not been enabled for this object."),
              std::string::npos)
        << trap.LastReport();
    trap.Next();
    EXPECT_FALSE(Set("phy_position_x", Real(1)));
    EXPECT_NE(trap.LastReport().find("Can not set any physics properties as physics has not been in this room."),
              std::string::npos)
        << trap.LastReport();

    // With a body and a world the rows convert between pixels and metres.
    CPhysicsWorld physics(0.5f, 60);
    CurrentRoomPhysicsWorld = &physics;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1.0f);
    ASSERT_EQ(physics.BindFixture(fixture, self, 0.0f, 0.0f), 0);
    // The fixture is only a template for binding. It is deleted by id at once, and the body goes
    // on working without it.
    PhysicsFixture_Delete(fixture->id);
    b2Body* body = self->physicsBody->body;
    trap.Next();
    EXPECT_TRUE(Set("phy_position_x", Real(8)));
    EXPECT_EQ(body->GetPosition().x, 4.0f);
    EXPECT_EQ(GetReal("phy_position_x"), 8);
    EXPECT_TRUE(Set("phy_rotation", Real(180)));
    // Degrees are converted to radians in single precision and back, so the result is compared
    // with a tolerance.
    EXPECT_NEAR(GetReal("phy_rotation"), 180, 1e-4);
    EXPECT_TRUE(Set("phy_bullet", Real(0.6)));
    EXPECT_TRUE(body->IsBullet());
    EXPECT_FALSE(trap.Reported());
    // The body is deleted while its world still exists, since `physics` is destroyed at the end of
    // the test. Both pointers are then cleared so that nothing later reaches the dead body or
    // world.
    delete self->physicsBody;
    self->physicsBody = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
}

// Speeds are pixels per step: 2 at room speed 60 and scale 0.1 is 12 metres per second.
TEST_F(BuiltinVariableRows, PhysicsSpeedsAreInPixelsPerStep)
{
    CRoom room;
    room.speed = 60;
    CRoom* previous = CurrentRoom;
    CurrentRoom = &room;
    CPhysicsWorld physics(0.1f, 60);
    CurrentRoomPhysicsWorld = &physics;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1.0f);
    // The density gives the circle its mass; the body made from it reads as dynamic further down.
    fixture->definition.density = 1.0f;
    ASSERT_EQ(physics.BindFixture(fixture, self, 0.0f, 0.0f), 0);
    PhysicsFixture_Delete(fixture->id);
    EXPECT_TRUE(Set("phy_speed_x", Real(2)));
    EXPECT_NEAR(self->physicsBody->body->GetLinearVelocity().x, 12.0f, 1e-5);
    EXPECT_NEAR(GetReal("phy_speed_x"), 2.0, 1e-5);
    // Turns are in degrees per second.
    EXPECT_TRUE(Set("phy_angular_velocity", Real(90)));
    // 90 degrees are pi / 2, about 1.5708 radians, and the sign is kept.
    EXPECT_NEAR(self->physicsBody->body->GetAngularVelocity(), 1.5707964f, 1e-5);
    EXPECT_EQ(GetReal("phy_dynamic"), 1);
    delete self->physicsBody;
    self->physicsBody = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    CurrentRoom = previous;
}

namespace
{
// A room with the layers 3 and 5 (5 marked for deletion), recording the instance moves.
std::vector<std::string> g_layerLog;
// Layer 5 is found although it is marked, so being found and being marked are two separate
// answers. `marked` is written even when the id is unknown.
bool FindLayer(CRoom*, int32_t id, bool* marked)
{
    *marked = id == 5;
    return id == 3 || id == 5;
}
void AddToLayer(CRoom*, int32_t id, CInstance*)
{
    g_layerLog.push_back("add " + std::to_string(id));
}
// Logs the layer that the instance still carries. The entries "remove 3" and "remove 5" therefore
// also prove that the setter calls this before it overwrites the layer field.
void RemoveFromLayer(CRoom*, CInstance* instance)
{
    g_layerLog.push_back("remove " + std::to_string(instance->layer));
}
} // namespace

TEST_F(BuiltinVariableRows, LayerMovesTheInstanceBetweenTheRoomsLayers)
{
    CRoom room;
    CurrentRoom = &room;
    EXPECT_EQ(GetReal("layer"), -1);
    // Without the layer system a layer id finds nothing: the instance is on no layer.
    EXPECT_TRUE(Set("layer", Real(3.9)));
    EXPECT_EQ(self->layer, 3);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_ON_LAYER, 0u);
    EXPECT_EQ(GetReal("layer"), -1);

    RoomLayers = RoomLayerServices{FindLayer, AddToLayer, RemoveFromLayer};
    g_layerLog.clear();
    // The field already holds 3, but the instance is not on the layer, so this write still has to
    // add it. Nothing is removed first, because there was no membership to end.
    EXPECT_TRUE(Set("layer", Real(3)));
    EXPECT_EQ(GetReal("layer"), 3);
    EXPECT_TRUE(Set("layer", Real(5)));
    EXPECT_EQ(GetReal("layer"), -1) << "a marked layer reads -1";
    // No layer has the id 8. The instance leaves layer 5, keeps 8 in its field, loses the flag and
    // is added nowhere.
    EXPECT_TRUE(Set("layer", Real(8)));
    EXPECT_EQ(self->layer, 8);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_ON_LAYER, 0u);
    EXPECT_EQ(g_layerLog, (std::vector<std::string>{"add 3", "remove 3", "add 5", "remove 5"}));
    // The hooks are shared by the whole process and are emptied so that later tests run without a
    // layer system.
    RoomLayers = RoomLayerServices{};
}

TEST_F(BuiltinVariableRows, InputRowsKeepTheirLimits)
{
    InputState = InputStateRecord{};
    EXPECT_TRUE(Set("mouse_button", Real(2)));
    // Buttons 1 to 3 are accepted. 4 and 0 leave the 2 in place, yet the write still answers true.
    EXPECT_TRUE(Set("mouse_button", Real(4)));
    EXPECT_TRUE(Set("mouse_button", Real(0)));
    EXPECT_EQ(GetReal("mouse_button"), 2);
    EXPECT_TRUE(Set("mouse_button", Real(3)));
    EXPECT_EQ(GetReal("mouse_button"), 3) << "the third button is one of the three";
    EXPECT_TRUE(Set("keyboard_key", Real(255)));
    EXPECT_EQ(GetReal("keyboard_key"), 255);
    EXPECT_TRUE(Set("keyboard_key", Real(0)));
    EXPECT_EQ(GetReal("keyboard_key"), 0) << "no key is a code of its own";
    EXPECT_TRUE(Set("keyboard_key", Real(255)));
    EXPECT_TRUE(Set("keyboard_key", Real(65)));
    // Key codes 0 and 255 are taken, and 300 is ignored, so the 65 written just before remains.
    EXPECT_TRUE(Set("keyboard_key", Real(300)));
    EXPECT_EQ(GetReal("keyboard_key"), 65);
    // keyboard_lastkey has no such limit: 300 is stored as it is. The write also clears
    // inputLastKey, which starts at 9 here so that the change can be seen.
    InputState.inputLastKey = 9;
    EXPECT_TRUE(Set("keyboard_lastkey", Real(300)));
    EXPECT_EQ(GetReal("keyboard_lastkey"), 300);
    EXPECT_EQ(InputState.inputLastKey, 0);

    EXPECT_TRUE(Set("keyboard_lastchar", Str("\xC3\xA9")));
    EXPECT_EQ(InputState.keyboardLastChar, 0xC3u);
    EXPECT_TRUE(Set("keyboard_lastchar", Real(65)));
    EXPECT_EQ(InputState.keyboardLastChar, 0xC3u) << "a value that is not a string changes nothing";
    // Set directly in order to test the getter alone: it treats the number as a code point and
    // encodes 0xE9 as the two bytes C3 A9.
    InputState.keyboardLastChar = 0xE9;
    ScriptValue c = Get("keyboard_lastchar");
    EXPECT_STREQ(ScriptValue_GetStringText(&c), "\xC3\xA9");
    ScriptValue_Release(&c);

    // At most 1024 characters (not bytes): the two-byte character is the 1024th.
    std::string typed(1023, 'a');
    // The text now has 1026 characters in 1027 bytes. The limit keeps 1024 characters, which take
    // 1025 bytes; a limit counted in bytes would cut the last character in half.
    typed += "\xC3\xA9zz";
    EXPECT_TRUE(Set("keyboard_string", Str(typed.c_str())));
    EXPECT_EQ(std::string(InputState.keyboardString), std::string(1023, 'a') + "\xC3\xA9");
    // Unlike keyboard_lastchar, this row reacts to a value that is not a string: it empties the
    // text.
    EXPECT_TRUE(Set("keyboard_string", Real(1)));
    EXPECT_STREQ(InputState.keyboardString, "");
    InputState = InputStateRecord{};
}

namespace
{
// The text a string row reads ("<not a string>" for any other kind).
std::string RowText(ScriptValue value)
{
    // The text is copied into a std::string before the release on the next line, since that
    // release may free the record the text lives in.
    std::string text = value.Is(ValueKind::String) ? ScriptValue_GetStringText(&value) : "<not a string>";
    ScriptValue_Release(&value);
    return text;
}
} // namespace

// Each plain float row writes its own field and reads it back: all are written first, so that
// a row that reads or writes another row's field shows.
TEST_F(BuiltinVariableRows, EachFloatInstanceRowKeepsItsOwnField)
{
    const struct
    {
        const char* name;
        float CInstance::*field;
    } rows[] = {
        {"xprevious", &CInstance::xprevious}, {"yprevious", &CInstance::yprevious},
        {"xstart", &CInstance::xstart},       {"ystart", &CInstance::ystart},
        {"friction", &CInstance::friction},   {"gravity", &CInstance::gravity},
        {"gravity_direction", &CInstance::gravity_direction}, {"image_speed", &CInstance::image_speed},
        {"hspeed", &CInstance::hspeed},       {"vspeed", &CInstance::vspeed},
    };
    // Gives each row a different value, 1.1, 11.1, 21.1 and so on, so a mixed-up field shows. The
    // fractions are not exact in binary, so the checks also see that the value passed through
    // single precision.
    const auto valueOf = [](size_t row) { return 1.1 + 10.0 * static_cast<double>(row); };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_TRUE(Set(rows[i].name, Real(valueOf(i)))) << rows[i].name;
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const float stored = static_cast<float>(valueOf(i));
        EXPECT_EQ(self->*rows[i].field, stored) << rows[i].name;
        EXPECT_EQ(GetReal(rows[i].name), static_cast<double>(stored)) << rows[i].name;
    }
    // The speeds went through the motion setters: speed and direction follow them.
    EXPECT_NEAR(GetReal("speed"), std::hypot(81.1, 91.1), 1e-3);
    EXPECT_TRUE(Set("mask_index", Real(7.4)));
    EXPECT_EQ(GetReal("mask_index"), 7);
}

TEST_F(BuiltinVariableRows, PathAndTimelineRowsWithAStateKeepTheirOwnFields)
{
    // Without a state every path row reads 0.
    for (const char* name : {"path_positionprevious", "path_scale", "path_orientation", "path_endaction"})
        EXPECT_EQ(GetReal(name), 0) << name;
    EXPECT_EQ(self->pathState, nullptr);

    struct Case
    {
        const char* name;
        double value;
        double read;
    };
    // The order matters, because the field checks at the end expect the last value written to each
    // row. The previous path position is held within 0 to 1, so 1.5 gives 1 and -0.25 gives 0,
    // while the timeline position is not limited and keeps -2.5. Whole-number rows round halves to
    // even: 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {"path_scale", 2.5, 2.5},           // a write makes the state
        {"path_positionprevious", 1.5, 1},  {"path_positionprevious", -0.25, 0},
        {"path_positionprevious", 0.75, 0.75},
        {"path_orientation", 45.5, 45.5},   {"path_speed", 3.25, 3.25},
        {"path_endaction", 2.5, 2},         {"path_endaction", 3.5, 4},
        {"timeline_index", 3.7, 4},         {"timeline_position", 7.25, 7.25},
        {"timeline_position", -2.5, -2.5},  {"timeline_speed", 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Set(c.name, Real(c.value))) << c.name;
        EXPECT_EQ(GetReal(c.name), c.read) << c.name << " = " << c.value;
    }
    ASSERT_NE(self->pathState, nullptr);
    const InstancePathTimelineState& state = *self->pathState;
    EXPECT_EQ(state.path_scale, 2.5f);
    EXPECT_EQ(state.path_positionprevious, 0.75f);
    EXPECT_EQ(state.path_orientation, 45.5f);
    EXPECT_EQ(state.path_speed, 3.25f);
    EXPECT_EQ(state.path_endaction, 4);
    EXPECT_EQ(state.timeline_index, 4);
    EXPECT_EQ(state.timeline_position, -2.5f);
    EXPECT_EQ(state.timeline_speed, 0.5f);
    EXPECT_EQ(state.path_position, 0.0f) << "no other row moved the path position";
}

TEST_F(BuiltinVariableRows, RoomFieldRowsReadAndWriteTheRunningRoom)
{
    ScriptValue out;
    // Only the returned flag matters here. With no running room, the rows report failure to their
    // caller and do not make up a value.
    EXPECT_FALSE(Variable_GetValue(self, SlotOf("room_width"), ARRAY_INDEX_NONE, &out)) << "no room";
    EXPECT_FALSE(Set("room_height", Real(5))) << "no room";
    EXPECT_FALSE(Variable_GetValue(self, SlotOf("room_speed"), ARRAY_INDEX_NONE, &out)) << "no room";

    CRoom room;
    CurrentRoom = &room;
    EXPECT_TRUE(Set("room_width", Real(320.5)));
    EXPECT_TRUE(Set("room_height", Real(241.5)));
    EXPECT_EQ(room.width, 320) << "halves to even";
    EXPECT_EQ(room.height, 242);
    EXPECT_EQ(GetReal("room_width"), 320);
    EXPECT_EQ(GetReal("room_height"), 242);

    // Each flag is driven both ways through its nearest integer, 0.6 to 1 and 0.4 to 0. The two
    // spellings of the background row are checked against the same field.
    const struct
    {
        const char* name;
        bool CRoom::*field;
    } flags[] = {
        {"room_persistent", &CRoom::persistent},
        {"background_showcolor", &CRoom::showColour},
        {"background_showcolour", &CRoom::showColour},
        {"view_enabled", &CRoom::viewsEnabled},
    };
    for (const auto& f : flags)
    {
        EXPECT_TRUE(Set(f.name, Real(0.6)));
        EXPECT_TRUE(room.*f.field) << f.name;
        EXPECT_EQ(GetReal(f.name), 1) << f.name;
        EXPECT_TRUE(Set(f.name, Real(0.4)));
        EXPECT_FALSE(room.*f.field) << f.name;
        EXPECT_EQ(GetReal(f.name), 0) << f.name;
    }
    EXPECT_EQ(room.width, 320) << "the flags touch no other field";
}

// Camera-mode data keep the room speed as the game speed: the room's own field stays.
TEST_F(BuiltinVariableRows, RoomSpeedOfCameraModeDataIsTheGameSpeed)
{
    CRoom room;
    room.speed = 30;
    CurrentRoom = &room;
    // The game speed and the version2Data switch belong to the process, not to the fixture, so
    // both are put back at the end.
    const double before = Timing_GetFPS();
    Runner.version2Data = true;
    // The game speed keeps the fraction, so 45.5 reads back whole. The room's integer speed would
    // have lost the half, and it must stay at 30 because the write goes elsewhere.
    EXPECT_TRUE(Set("room_speed", Real(45.5)));
    EXPECT_EQ(Timing_GetFPS(), 45.5);
    EXPECT_EQ(GetReal("room_speed"), 45.5);
    EXPECT_EQ(room.speed, 30);
    {
        RuntimeErrorTrap trap;
        EXPECT_FALSE(Set("room_speed", Real(0.2)));
        EXPECT_TRUE(trap.Reported());
        // A refused write leaves the earlier speed in force.
        EXPECT_EQ(Timing_GetFPS(), 45.5);
    }
    // Without a room the game speed still reads.
    CurrentRoom = nullptr;
    EXPECT_EQ(GetReal("room_speed"), 45.5);
    Runner.version2Data = false;
    Timing_SetFPS(before);
}

// Every background row writes its own field of the record at the array index; all are written
// before any is read back.
TEST_F(BuiltinVariableRows, EachBackgroundRowKeepsItsOwnFieldOfTheRecord)
{
    CRoom room;
    CurrentRoom = &room;
    // `read` differs from `value` only for the index, an integer field in which 6.5 becomes the
    // even 6.
    const struct
    {
        const char* name;
        double value;
        double read;
    } rows[] = {
        {"background_visible", 1, 1},     {"background_foreground", 1, 1}, {"background_htiled", 0, 0},
        {"background_vtiled", 0, 0},      {"background_index", 6.5, 6},    {"background_x", 11.5, 11.5},
        {"background_y", 12.25, 12.25},   {"background_xscale", 2.5, 2.5}, {"background_yscale", 3.5, 3.5},
        {"background_hspeed", -1.5, -1.5}, {"background_vspeed", 4.75, 4.75},
        {"background_alpha", 0.5, 0.5},   {"background_blend", 0x00FF00, 0x00FF00},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(Set(row.name, Real(row.value), 5)) << row.name;
    for (const auto& row : rows)
        EXPECT_EQ(GetReal(row.name, 5), row.read) << row.name;
    const RoomBackground& bg = room.backgrounds[5];
    EXPECT_TRUE(bg.visible);
    EXPECT_TRUE(bg.foreground);
    EXPECT_FALSE(bg.htiled);
    EXPECT_FALSE(bg.vtiled);
    EXPECT_EQ(bg.index, 6);
    EXPECT_EQ(bg.x, 11.5f);
    EXPECT_EQ(bg.y, 12.25f);
    EXPECT_EQ(bg.xscale, 2.5f);
    EXPECT_EQ(bg.yscale, 3.5f);
    EXPECT_EQ(bg.hspeed, -1.5f);
    EXPECT_EQ(bg.vspeed, 4.75f);
    EXPECT_EQ(bg.alpha, 0.5f);
    EXPECT_EQ(bg.blend, 0x00FF00);
    // The other records keep their start values; an index outside 0..7 is record 0.
    EXPECT_EQ(room.backgrounds[4].index, -1);
    EXPECT_EQ(GetReal("background_alpha", 0), 1);
    // 8 is one past the last record and -1 is one before the first. Both select record 0, so the 9
    // written through one is read through the other.
    EXPECT_TRUE(Set("background_hspeed", Real(9), 8));
    EXPECT_EQ(room.backgrounds[0].hspeed, 9.0f);
    EXPECT_EQ(GetReal("background_hspeed", -1), 9);

    // Without a room the rows neither read nor write.
    CurrentRoom = nullptr;
    ScriptValue out;
    EXPECT_FALSE(Variable_GetValue(self, SlotOf("background_x"), 0, &out));
    EXPECT_FALSE(Set("background_x", Real(1), 0));
}

TEST_F(BuiltinVariableRows, BackgroundSizeIsTheSizeOfTheRecordsBackground)
{
    CRoom room;
    CurrentRoom = &room;
    Background_InstallBitmapServices(); // the records free their images
    const int32_t index = Background_AddEmpty();
    ASSERT_GE(index, 0);
    // Width and height differ, 5 by 3, so that swapped rows would show.
    Background_Data(index)->CreateColour(5, 3, 0x0000FF, false);
    EXPECT_TRUE(Set("background_index", Real(index), 2));
    EXPECT_EQ(GetReal("background_width", 2), 5);
    EXPECT_EQ(GetReal("background_height", 2), 3);
    EXPECT_EQ(GetReal("background_height", 1), 0) << "record 1 names no background";
    EXPECT_TRUE(Set("background_index", Real(index + 1), 2));
    EXPECT_EQ(GetReal("background_width", 2), 0) << "no background of that index";
    // The table is emptied while the bitmap hooks are still installed, because the records free
    // their images through them. Only then are the hooks cleared.
    Background_ClearTable();
    BackgroundBitmapServices = BackgroundBitmapHooks{};
}

TEST_F(BuiltinVariableRows, ViewFloatRowsKeepTheirOwnFieldOfTheView)
{
    CRoom room;
    CurrentRoom = &room;
    const struct
    {
        const char* name;
        float CView::*field;
    } rows[] = {
        {"view_xview", &CView::xview}, {"view_yview", &CView::yview}, {"view_wview", &CView::wview},
        {"view_hview", &CView::hview}, {"view_angle", &CView::angle},
    };
    const auto valueOf = [](size_t row) { return 0.1 + 100.0 * static_cast<double>(row); };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_TRUE(Set(rows[i].name, Real(valueOf(i)), 4)) << rows[i].name;
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const float stored = static_cast<float>(valueOf(i));
        EXPECT_EQ(room.views[4].*rows[i].field, stored) << rows[i].name;
        EXPECT_EQ(GetReal(rows[i].name, 4), static_cast<double>(stored)) << rows[i].name;
    }
    // 480 is the start height of a view. A row that ignored its index and wrote view 0 would have
    // left about 300.1 here.
    EXPECT_EQ(room.views[0].hview, 480.0f) << "view 0 untouched";
    EXPECT_TRUE(Set("view_visible", Real(0.6), 4));
    EXPECT_TRUE(room.views[4].visible);
    EXPECT_EQ(GetReal("view_visible", 4), 1);
    EXPECT_EQ(GetReal("view_visible", 3), 0);
    EXPECT_TRUE(Set("view_visible", Real(0.4), 4));
    EXPECT_FALSE(room.views[4].visible);
}

// A change of a view's area or port marks the sprite culling rectangle stale, as the view
// setter built-ins do.
TEST_F(BuiltinVariableRows, ViewAreaAndPortRowsMarkTheCullingRectangleStale)
{
    CRoom room;
    CurrentRoom = &room;
    for (const char* name : {"view_xview", "view_yview", "view_wview", "view_hview", "view_angle", "view_xport",
                             "view_yport", "view_wport", "view_hport"})
    {
        // Computes the rectangle afresh in each turn, so a stale mark found after the write can
        // only come from that write and not from the row before.
        GR_UpdateCullRect();
        ASSERT_FALSE(GR_GetCullRect().stale);
        EXPECT_TRUE(Set(name, Real(48), 1)) << name;
        EXPECT_TRUE(GR_GetCullRect().stale) << name;
    }
    // The last rectangle was worked out for a room that ends with this test, so it is left marked
    // for recomputation.
    GR_InvalidateCullRect();
}

// Characters typed through the window's intake come back as UTF-8, in keyboard_lastchar and in
// keyboard_string, whatever their length.
TEST_F(BuiltinVariableRows, TypedCharactersReadAsUtf8)
{
    IO_Reset();
    IO_Update(); // past the first refresh
    const struct
    {
        int code;
        const char* utf8;
    } cases[] = {
        {'a', "a"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
        // The first and last code points of each length.
        {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
    };
    std::string typed;
    for (const auto& c : cases)
    {
        // A typed character is first taken in and then published by IO_Update, so the rows are
        // read after the update. keyboard_lastchar shows the newest character alone, while
        // keyboard_string grows by each one.
        IO_OnChar(c.code);
        IO_Update();
        typed += c.utf8;
        EXPECT_EQ(RowText(Get("keyboard_lastchar")), c.utf8) << std::hex << c.code;
        EXPECT_EQ(RowText(Get("keyboard_string")), typed) << std::hex << c.code;
    }
    EXPECT_TRUE(Set("keyboard_string", Str("reset")));
    EXPECT_EQ(RowText(Get("keyboard_string")), "reset");
    IO_Reset();
}

TEST_F(BuiltinVariableRows, LastMouseButtonTakesOnlyTheThreeButtons)
{
    InputState = InputStateRecord{};
    EXPECT_TRUE(Set("mouse_lastbutton", Real(3)));
    EXPECT_EQ(GetReal("mouse_lastbutton"), 3);
    for (double ignored : {0.0, 4.0, -1.0})
    {
        EXPECT_TRUE(Set("mouse_lastbutton", Real(ignored)));
        EXPECT_EQ(GetReal("mouse_lastbutton"), 3) << ignored;
    }
    EXPECT_TRUE(Set("mouse_lastbutton", Real(1)));
    EXPECT_EQ(InputState.mouseLastButton, 1);
    EXPECT_EQ(GetReal("mouse_button"), 0) << "the current button is another row";
    InputState = InputStateRecord{};
}

TEST_F(BuiltinVariableRows, DisplayFlagsAndCursorAreTheGamesGlobals)
{
    // These are start values, from program start or from the reset in the TearDown of the test
    // before. They must be read before the writes below.
    EXPECT_EQ(GetReal("show_score"), 1);
    EXPECT_EQ(GetReal("show_lives"), 0);
    EXPECT_EQ(GetReal("show_health"), 0);
    EXPECT_EQ(GetReal("cursor_sprite"), -1);
    EXPECT_EQ(GetReal("lives"), -1);

    EXPECT_TRUE(Set("show_lives", Real(1)));
    EXPECT_TRUE(Set("show_health", Real(2)));
    EXPECT_TRUE(BuiltinGlobals.showLives);
    EXPECT_TRUE(BuiltinGlobals.showHealth);
    EXPECT_TRUE(BuiltinGlobals.showScore);
    EXPECT_FALSE(BuiltinGlobals.showScoreSetByGame) << "only show_score marks the score display";
    EXPECT_EQ(GetReal("show_lives"), 1);
    EXPECT_EQ(GetReal("show_health"), 1);
    EXPECT_TRUE(Set("show_health", Real(0.4)));
    EXPECT_EQ(GetReal("show_health"), 0);
    EXPECT_EQ(GetReal("show_lives"), 1);

    EXPECT_TRUE(Set("show_score", Real(0)));
    EXPECT_FALSE(BuiltinGlobals.showScore);
    EXPECT_TRUE(BuiltinGlobals.showScoreSetByGame);
    EXPECT_EQ(GetReal("show_score"), 0);
    // The mark that the game has set the score display stays up even when the value returns to its
    // start value of 1.
    EXPECT_TRUE(Set("show_score", Real(1)));
    EXPECT_EQ(GetReal("show_score"), 1);
    EXPECT_TRUE(BuiltinGlobals.showScoreSetByGame);
    EXPECT_TRUE(Set("show_score", Real(-1)));
    EXPECT_EQ(GetReal("show_score"), 0) << "a bool row: only a nearest integer of 1 or more is true";

    EXPECT_TRUE(Set("cursor_sprite", Real(4.5)));
    EXPECT_EQ(GetReal("cursor_sprite"), 4);
    EXPECT_TRUE(Set("lives", Real(3)));
    EXPECT_EQ(GetReal("lives"), 3);

    EXPECT_TRUE(Set("font_texture_page_size", Real(2048)));
    EXPECT_EQ(GetReal("font_texture_page_size"), 2048);
    EXPECT_EQ(BuiltinGlobals.fontTexturePageSize, 2048);

    // Accepted and ignored.
    EXPECT_TRUE(Set("transition_steps", Real(80)));
    EXPECT_EQ(GetReal("transition_steps"), 0);
    EXPECT_EQ(GetReal("secure_mode"), 0);
    ScriptValue null = Get("pointer_null");
    EXPECT_TRUE(null.Is(ValueKind::Pointer));
    EXPECT_EQ(null.i64, 0);
}

// Each caption row keeps its own record; a value that is not a string leaves none.
TEST_F(BuiltinVariableRows, CaptionRowsKeepTheirOwnRecords)
{
    const char* const rows[] = {"caption_score", "caption_lives", "caption_health"};
    const char* const texts[] = {"Points: ", "Ships: ", "Shield: "};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_TRUE(Set(rows[i], Str(texts[i]))) << rows[i];
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(RowText(Get(rows[i])), texts[i]) << rows[i];
    EXPECT_STREQ(BuiltinGlobals.captionLives->text, "Ships: ");
    EXPECT_STREQ(BuiltinGlobals.captionHealth->text, "Shield: ");
    // Clearing one caption with a number must drop only that row's record: the row then reads ""
    // and the lives caption is unchanged.
    EXPECT_TRUE(Set("caption_health", Real(1)));
    EXPECT_EQ(BuiltinGlobals.captionHealth, nullptr);
    EXPECT_EQ(RowText(Get("caption_health")), "");
    EXPECT_EQ(RowText(Get("caption_lives")), "Ships: ");
}

// A caption row lets go of the record it replaces, and the reset of the globals lets go of the
// records the rows still hold: the game's own string keeps its single reference.
TEST_F(BuiltinVariableRows, CaptionRowsLetGoOfTheRecordsTheyNoLongerHold)
{
    ScriptValue first = Str("Score: ");
    ScriptValue second = Str("Lives: ");
    // Plain pointers used to watch the counts. They stay valid because `first` and `second` each
    // hold a reference until the end of the test.
    SharedString* firstRecord = first.str;
    SharedString* secondRecord = second.str;
    const int32_t slot = SlotOf("caption_score");
    ASSERT_TRUE(Variable_SetValue(self, slot, ARRAY_INDEX_NONE, &first));
    EXPECT_EQ(firstRecord->refCount.load(), 2);
    // Replacing the caption takes a reference to the new record and gives up the one to the old:
    // `first` goes from 2 back to 1, and `second` goes from 1 to 2.
    ASSERT_TRUE(Variable_SetValue(self, slot, ARRAY_INDEX_NONE, &second));
    EXPECT_EQ(firstRecord->refCount.load(), 1) << "the replaced record";
    EXPECT_EQ(secondRecord->refCount.load(), 2);
    ASSERT_TRUE(Variable_SetValue(self, SlotOf("caption_lives"), ARRAY_INDEX_NONE, &first));
    EXPECT_EQ(firstRecord->refCount.load(), 2);
    // At this point the score caption holds `second` and the lives caption holds `first`. The
    // reset has to release both, which leaves one reference each.
    Variable_BuiltIn_ResetGlobals();
    EXPECT_EQ(firstRecord->refCount.load(), 1);
    EXPECT_EQ(secondRecord->refCount.load(), 1);
    EXPECT_EQ(RowText(Get("caption_score")), "");
    ScriptValue_Release(&first);
    ScriptValue_Release(&second);
}

// A report the game survives leaves its text in error_last and raises error_occurred; the game
// can lower the flag and replace the text.
TEST_F(BuiltinVariableRows, ErrorRowsHoldTheLastReport)
{
    RuntimeErrorTrap trap; // forgets the reports at the end
    CRoom room;
    CurrentRoom = &room;
    EXPECT_EQ(GetReal("error_occurred"), 0);
    EXPECT_FALSE(Set("room_speed", Real(0)));
    EXPECT_EQ(GetReal("error_occurred"), 1);
    EXPECT_NE(RowText(Get("error_last")).find("Trying to set the room speed to a value <= 0."), std::string::npos);

    EXPECT_TRUE(Set("error_occurred", Real(0.49)));
    EXPECT_EQ(GetReal("error_occurred"), 0);
    // 0.5 already raises the flag. The limit is at one half itself, unlike the rows that round
    // halves to even and would turn 0.5 into 0.
    EXPECT_TRUE(Set("error_occurred", Real(0.5)));
    EXPECT_EQ(GetReal("error_occurred"), 1);
    EXPECT_TRUE(Set("error_occurred", Real(0)));
    EXPECT_FALSE(error_occurred);
    EXPECT_TRUE(Set("error_last", Str("handled")));
    EXPECT_EQ(RowText(Get("error_last")), "handled");
    EXPECT_EQ(GetReal("error_occurred"), 0) << "the text alone raises nothing";
}

namespace
{
// A global row as an instance outside any room reads it; strings come back as their text,
// reals through `real`.
struct GlobalRowReader
{
    // Owns an instance that is in no world and registers the table itself, since these tests do
    // not use the fixture. One reader must end before the next begins: the destructor frees the
    // table that all of them share.
    GlobalRowReader() : reader(new CInstance(0.0f, 0.0f, 1, -1, false)) { Variable_BuiltIn_Init(); }
    ~GlobalRowReader()
    {
        delete reader;
        Variable_FreeBuiltInTable();
    }
    // Copying is forbidden because two readers would delete the same instance and free the table
    // twice.
    GlobalRowReader(const GlobalRowReader&) = delete;
    GlobalRowReader& operator=(const GlobalRowReader&) = delete;

    // A string result carries a reference that the caller must release; Text does so through
    // RowText.
    ScriptValue Read(const char* name) const
    {
        ScriptValue out;
        ScriptValue_SetKind(&out, ValueKind::Unset);
        const int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, 0) << name;
        EXPECT_TRUE(Variable_GetValue(reader, slot, ARRAY_INDEX_NONE, &out)) << name;
        return out;
    }
    double Real(const char* name) const
    {
        ScriptValue v = Read(name);
        EXPECT_TRUE(v.Is(ValueKind::Real)) << name;
        // The fallback is a number that no row is expected to hold, so a wrong kind also fails the
        // caller's comparison.
        return v.Is(ValueKind::Real) ? v.real : -12345.0;
    }
    std::string Text(const char* name) const { return RowText(Read(name)); }

    CInstance* reader;
};
} // namespace

// The game rows come from the general information the loader read.
TEST(BuiltinVariablesOfTheGameData, GameRowsAndTheRoomOrderComeFromTheGeneralInformation)
{
    // debug_mode depends on the lowest bit alone: 0 and 2 turn it on, 1 and 3 turn it off. The
    // values 2 and 3 show that the higher bit has no say.
    for (uint8_t noDebugger : {uint8_t(0), uint8_t(1), uint8_t(3), uint8_t(2)})
    {
        SCOPED_TRACE(int(noDebugger));
        TestCode code;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.general.noDebugger = noDebugger;
        d.general.gameId = 4321;
        d.general.projectName = "proj_name";
        d.general.displayName = "Shown Name";
        // Out of numeric order on purpose: the first and last rooms are the ends of this list, 3
        // and 2, and not the smallest and largest index.
        d.general.roomOrder = {3, 1, 2};
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        GlobalRowReader rows;
        EXPECT_EQ(rows.Real("debug_mode"), (noDebugger & 1) == 0 ? 1 : 0);
        EXPECT_EQ(rows.Real("game_id"), 4321);
        EXPECT_EQ(rows.Text("game_project_name"), "proj_name");
        EXPECT_EQ(rows.Text("game_display_name"), "Shown Name");
        EXPECT_EQ(rows.Text("game_guid"), "");
        EXPECT_EQ(rows.Real("room_first"), 3);
        EXPECT_EQ(rows.Real("room_last"), 2);
    }
    // Without a game there is no room order.
    GlobalRowReader rows;
    // The reader of each loop turn has already ended, and its table with it, so this one registers
    // the table anew with no game loaded.
    EXPECT_EQ(rows.Real("room_first"), -1);
    EXPECT_EQ(rows.Real("room_last"), -1);
}

// The folders of a game in <root>/game whose save area is <root>/data/<project>/.
TEST(BuiltinVariablesOfTheGameData, FolderRowsNameTheGameTheSaveAreaAndTheProgram)
{
    {
        GameFolder game("folder_rows");
        GlobalRowReader rows;
        EXPECT_EQ(rows.Text("working_directory"), game.folder.Game() + "/");
        EXPECT_EQ(rows.Text("game_save_id"), game.prefix);
        // Set once a process: a later load of another file keeps the first folder.
        Runner.gameFilePath = "/elsewhere/other/data.win";
        Variable_SetWorkingDirectory();
        EXPECT_EQ(rows.Text("working_directory"), game.folder.Game() + "/");
    }
    GlobalRowReader rows;
    EXPECT_EQ(rows.Text("working_directory"), "") << "no game file";
    // The program's own folder, without a closing '/'.
    char exe[4096] = {};
    // readlink does not end the text with a zero and returns its length, so the string below is
    // built from `n`. One byte of the buffer is held back.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string folder(exe, static_cast<size_t>(n));
    // Cuts at the last '/', which removes the slash together with the program's file name.
    folder.resize(folder.find_last_of('/'));
    EXPECT_EQ(rows.Text("program_directory"), folder);
}

// The event rows name the event that is running, for the object whose handler runs.
TEST_F(BuiltinVariableRows, EventRowsNameTheRunningEvent)
{
    TestCode code;
    CObjectPN* other = world.AddObject(1, "obj_alarmed");
    ASSERT_TRUE(other->AddEvent(EVENT_ALARM, 3, TestCode::NewEvent(4, 1)));
    world.Link();
    CInstance* alarmed = world.Spawn(1);
    std::vector<double> seen;
    code.SetAction(4,
                   [&](CInstance* s, CInstance*)
                   {
                       // GetReal reads through `self`, so it is pointed at the instance whose
                       // handler is running and then put back for the rest of the test.
                       CInstance* saved = self;
                       self = s;
                       for (const char* name : {"event_type", "event_number", "event_object", "event_action"})
                           seen.push_back(GetReal(name));
                       self = saved;
                   });
    const int32_t typeBefore = CurrentEventType;
    PerformEventInst(alarmed, alarmed, EVENT_ALARM, 3);
    // Alarm 3 of object 1 gives its event type, number 3 and object index 1. That object differs
    // from the fixture's object 0, so a row that named the wrong object would show.
    EXPECT_EQ(seen, (std::vector<double>{EVENT_ALARM, 3, 1, 0}));
    EXPECT_EQ(GetReal("event_type"), typeBefore) << "the event's scope ended";
}

// current_time is the clock in milliseconds; the date rows take the clock apart in UTC unless
// the game asked for local time.
TEST_F(BuiltinVariableRows, TimeAndDateRowsReadTheClock)
{
    {
        TestClock clock;
        // With a step of 0 the clock stands still between reads, so the exact values below can be
        // compared.
        clock.SetStep(0);
        clock.Set(12345678);
        EXPECT_EQ(GetReal("current_time"), 12345);
        clock.Advance(999);
        // The clock counts microseconds: 12345678 + 999 = 12346677, which is 12346 whole
        // milliseconds.
        EXPECT_EQ(GetReal("current_time"), 12346);
        clock.Set(12345999);
        EXPECT_EQ(GetReal("current_time"), 12345) << "whole milliseconds, rounded down";
    }

    const bool wasLocal = DateTimezoneLocal;
    DateTimezoneLocal = false;
    const char* const names[] = {"current_year", "current_month",  "current_day",   "current_weekday",
                                 "current_hour", "current_minute", "current_second"};
    // Read within one second of the system clock (tried again when a second passes meanwhile).
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const time_t before = time(nullptr);
        std::vector<double> read;
        for (const char* name : names)
            read.push_back(GetReal(name));
        // Seven rows are read one after another, and a second that ends in between could mix two
        // times. The sample counts only when the system clock shows the same second before and
        // after.
        if (time(nullptr) != before) continue;
        struct tm utc = {};
        ASSERT_NE(gmtime_r(&before, &utc), nullptr);
        // struct tm counts years from 1900 and months from 0, so both are shifted to calendar
        // numbers. The weekday is passed on as it is, with 0 for Sunday.
        EXPECT_EQ(read, (std::vector<double>{utc.tm_year + 1900.0, utc.tm_mon + 1.0, double(utc.tm_mday),
                                             double(utc.tm_wday), double(utc.tm_hour), double(utc.tm_min),
                                             double(utc.tm_sec)}));
        break;
    }
    DateTimezoneLocal = wasLocal;
}

// The runner presents itself as the desktop platform the game was made for, outside a browser.
TEST_F(BuiltinVariableRows, PlatformRowsDescribeTheDesktopPlatform)
{
    EXPECT_EQ(GetReal("os_type"), 0);
    EXPECT_EQ(GetReal("os_device"), -1);
    EXPECT_EQ(GetReal("os_browser"), -1);
    EXPECT_EQ(GetReal("os_version"), OS_GetVersionNumber());
    // The major version sits above the low 16 bits, so version 1.0 would be exactly 65536.
    EXPECT_GT(GetReal("os_version"), 65536) << "a kernel of version 1 or later";
    // The "browser" is the window, at the size the display reports.
    const int32_t width = g_Display.reportedWidth, height = g_Display.reportedHeight;
    g_Display.reportedWidth = 640;
    g_Display.reportedHeight = 360;
    EXPECT_EQ(GetReal("browser_width"), 640);
    EXPECT_EQ(GetReal("browser_height"), 360);
    g_Display.reportedWidth = width;
    g_Display.reportedHeight = height;
}
