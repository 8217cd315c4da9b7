// The input mapper's Create event run through the object's event table in a file bound to the
// game library: config.ini read and written back, the gamepad scan on the fake back end, the
// label tables, the start values and the pad kind with its glyph font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_File.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestGamepad.h"

namespace
{
// What the stand-ins of the master gain and the texture flush saw.
struct InputTaskCalls
{
    // Each call adds an entry, so comparing with a one-element vector checks the number of calls
    // as well as the value.
    std::vector<double> gains;
    int flushes = 0;
};
InputTaskCalls& InputTaskSeen()
{
    static InputTaskCalls calls;
    return calls;
}

// A file for the library with the input mapper's events and its three glyph sprites of 20
// frames each.
GameDataDescription InputTaskTestData()
{
    GameDataDescription d = GameLibraryLoad::Describe();
    d.general.projectName = "InputGame"; // the save area is the test folder's
    // The assignment replaces the object's whole event list, so these two are its only events. The
    // first number of each entry is the event type: 0 for create and 14 for pre-create.
    d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(OBJ_input_task))].events = {
        {0, 0, {CODE_psl_Object_input_task_Create_0}}, {14, 0, {CODE_psl_Object_input_task_PreCreate_0}}};
    // 16 header bytes followed by 8 x 8 pixels of 4 bytes, 272 in all. The fill leaves each pixel
    // byte at 0xFF; the copy below then overwrites just the header with the four words.
    std::vector<uint8_t> page(16 + 4 * 8 * 8, 0xFF);
    const uint32_t words[4] = {0x20574152u /* "RAW " */, 8, 8, 0};
    std::memcpy(page.data(), words, sizeof words);
    d.textures = {{0, 0, page}};
    // One entry covers the whole 8 x 8 page. Every glyph frame below refers to it by its index, 0.
    d.pageEntries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
    // 699 entries make 698 the highest valid index, the last of the three glyph sprites.
    // Everything is marked absent first, so that just those three exist and a font built from
    // another sprite number would stand out.
    d.sprites.resize(699);
    for (GDSprite& s : d.sprites)
        s.present = false;
    for (int index : {696, 697, 698})
    {
        GDSprite& s = d.sprites[static_cast<size_t>(index)];
        s.present = true;
        s.name = "spr_pad_glyphs_" + std::to_string(index);
        s.width = s.height = 8;
        s.frames.assign(20, 0);
    }
    return d;
}

// Loads a small game file per test, with the gain and flush functions replaced and a fake gamepad
// back end beneath. A test prepares config.ini, the pads and the globals first and calls Create
// last, because the create event reads all of them while it runs.
class InputTaskStart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InputTaskSeen() = {};
        Function_Clear(); // the load registers every family again
        ASSERT_TRUE(game.Load(InputTaskTestData())) << trap.LastReport();
        Function_Replace("audio_master_gain", [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue* args)
                         { InputTaskSeen().gains.push_back(Arg_GetReal(args, 0)); });
        Function_Replace("draw_texture_flush", [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
                         { ++InputTaskSeen().flushes; });
        rig.OpenSlots(); // the window's creation
        // Any room but 4 would do for the tests that ignore the flush;
        // TheTextureFlushSkipsRoomFour sets its own.
        CurrentRoomIndex = 0;
        // What the boot controller's Create leaves for this desktop build.
        Game_Global(VAR_OS) = 0;
        Game_Global(VAR_steam_china) = 0;
    }
    void TearDown() override
    {
        // The current room is a global that outlives the fixture, so it is put back for whatever
        // test runs next.
        CurrentRoomIndex = -1;
        Function_File_Reset();
    }

    // A new instance with its pre-create and create events run, as the boot controller's
    // instance_create_depth runs them.
    CInstance* Create()
    {
        const int32_t index = Game_Object(OBJ_input_task);
        CInstance* instance = GameLibraryLoad::Spawn(index, 0, 0);
        // Pre-create has to come before create, with the same instance as self and other.
        PerformEvent(instance, instance, index, EVENT_PRECREATE, 0);
        PerformEvent(instance, instance, index, EVENT_CREATE, 0);
        // Checked on every creation, so a test that provokes a report on purpose must step past it
        // with trap.Next() before it calls Create again.
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        return instance;
    }

    static std::vector<double> Numbers(const GameValue& array)
    {
        std::vector<double> out;
        // The length is asked through the game's own array function, so the tests see the array as
        // scripts do.
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
        for (int32_t i = 0; i < n; ++i)
            out.push_back(Game_Element(array, i).Real());
        return out;
    }
    static std::vector<std::string> Texts(const GameValue& array)
    {
        std::vector<std::string> out;
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
        for (int32_t i = 0; i < n; ++i)
        {
            // A null text must not reach std::string, whose construction from a null pointer is
            // undefined. The marker also makes an entry of the wrong kind visible in the failure
            // output.
            const char* t = Game_Element(array, i).Text();
            out.push_back(t ? t : "<not text>");
        }
        return out;
    }
    // Pulls the given devices, then lets the device layer see the change and poll the pads.
    void Rescan(const std::vector<int32_t>& pulled = {})
    {
        // Pads are pulled before the change is announced, so the same scan that finds new pads
        // also drops the old ones. A call without arguments only announces and polls.
        for (int32_t id : pulled)
            rig.fake.Pull(id);
        rig.DevicesChanged();
        for (int i = 0; i < 3; ++i)
            rig.Step();
    }
    static GameValue Var(CInstance* task, GameVariable var) { return Game_Var(task, var); }

    // The prefix is joined without a separator, so it has to end with one.
    std::string ConfigPath() const { return folder.prefix + "config.ini"; }
    std::string Config() const { return TempFolder::Read(ConfigPath()); }
    // The entries of one section, "key=value" without quotes, in file order.
    std::vector<std::string> Section(const std::string& name) const
    {
        std::vector<std::string> out;
        const std::string text = Config();
        // The header must fill its line up to the CRLF, so a section whose name merely begins the
        // same way is not taken. A missing section or file gives an empty list.
        size_t at = text.find("[" + name + "]\r\n");
        if (at == std::string::npos) return out;
        at = text.find('\n', at) + 1;
        while (at < text.size() && text[at] != '[')
        {
            // On a last line without CRLF, end is npos; substr then clamps to the end of the text,
            // and the step below moves to text.size() and ends the loop.
            const size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            const size_t eq = line.find("=\"");
            // The size test makes sure the closing quote is not the opening one. For kup="38", eq
            // is 3 and the size 8: the first 4 characters and the 2 from position 5 give kup=38.
            // An empty value, k04c="", becomes k04c=.
            if (eq != std::string::npos && line.size() > eq + 2 && line.back() == '"')
                line = line.substr(0, eq + 1) + line.substr(eq + 2, line.size() - eq - 3);
            out.push_back(line);
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return out;
    }
    bool Has(const std::string& section, const std::string& entry) const
    {
        for (const std::string& line : Section(section))
            if (line == entry) return true;
        return false;
    }

    // Declared first and so destroyed last: the folder is there before the game loads and until
    // the game and the pads are gone.
    GameFolder folder{"InputGame"};
    GamepadTestRig rig; // before the game: its families are gone before the fake back end
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};

// Runs parallel to the key codes below, entry by entry: up, down, right and left have a blank
// label, 90 is "z", and 27 (Esc) at index 8 is blank again. Blank means one space, not an empty
// text.
const std::vector<std::string> INPUT_TASK_DEFAULT_TEXTS = {" ", " ", " ", " ", "z", "x", "a",
                                                           "s", " ", "z", "x", "w", "q"};
const std::vector<double> INPUT_TASK_DEFAULT_KEYS = {38, 40, 39, 37, 90, 88, 65, 83, 27, 90, 88, 87, 81};
} // namespace

// The two platforms differ in the last four buttons: platform 6 swaps 32769 and 32770 and binds
// the final two, which are -1 (no button) on platform 0.
TEST_F(InputTaskStart, FirstStartTakesThePlatformDefaultsAndWritesAWholeLayout)
{
    struct Case
    {
        double os;
        std::vector<double> buttons;
    } cases[] = {
        {0, {32769, 32770, 32771, 32772, 32778, 32769, 32770, -1, -1}},
        {6, {32769, 32770, 32771, 32772, 32778, 32770, 32769, 32773, 32774}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.os);
        // The first pass writes a whole config.ini, and stored values win over defaults. Without
        // the removal the second platform would read the first one's layout.
        std::remove(ConfigPath().c_str());
        InputTaskSeen().gains.clear();
        Game_Global(VAR_OS) = c.os;
        CInstance* task = Create();

        // The gain is the stored percentage divided by 100: 50 gives 0.5, passed on exactly once.
        EXPECT_EQ(InputTaskSeen().gains, std::vector<double>{0.5});
        EXPECT_EQ(Game_Global(VAR_sound).Real(), 50);
        EXPECT_EQ(Game_Global(VAR_vibrate).Real(), 1);
        EXPECT_EQ(Game_Global(VAR_config).Real(), 0);
        EXPECT_EQ(Numbers(Var(task, VAR_button)), c.buttons);
        EXPECT_EQ(Numbers(Var(task, VAR_key)), INPUT_TASK_DEFAULT_KEYS);
        EXPECT_EQ(Texts(Var(task, VAR_keychar)), INPUT_TASK_DEFAULT_TEXTS);
        EXPECT_EQ(Numbers(Var(task, VAR_buttonallay)),
                  (std::vector<double>{32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776, 32777, 32778,
                                       32779, 32780}));

        // The file was closed again, holding every binding in the "%f" style.
        const std::vector<std::string> keys = Section("keyconfig");
        // 13 key codes, 13 key labels and 9 pad buttons. The numbered key entries start after the
        // four directions, so k04 is index 8 and k08 is index 12; the pad entries have no such
        // offset, so b08 is index 8.
        EXPECT_EQ(keys.size(), 35u);
        EXPECT_TRUE(Has("keyconfig", "kup=38.000000"));
        EXPECT_TRUE(Has("keyconfig", "k04c= "));
        EXPECT_TRUE(Has("keyconfig", "k08c=q"));
        EXPECT_TRUE(Has("keyconfig", c.os == 6 ? "b08=32774.000000" : "b08=-1.000000"));
        EXPECT_TRUE(Has("sound", "master_gain=50.000000"));
        EXPECT_EQ(Game_Call(task, task, FN_ini_write_real, "x", "y", 1).Kind(), ValueKind::Undefined);
        EXPECT_TRUE(trap.Reported()); // no file is open any more
        // The report above was expected. Left standing, it would fail the check inside Create on
        // the next pass.
        trap.Next();
    }
}

// Each damaged entry shows one reading rule: a text that is no number gives 0, a number outside
// the usual codes is kept, an entry without a value takes its default, and a label without its
// closing quote runs to the end of its line.
TEST_F(InputTaskStart, StoredSettingsAreReadAsTheyStandAndDamagedOnesSafely)
{
    const std::string longText(3000, 'k');
    TempFolder::Write(ConfigPath(), "garbage without a section\r\n"
                                    "[sound]\r\nmaster_gain=\"0\"\r\nvsync=\"1\"\r\n"
                                    "[gamepad]\r\nvibrate=\"0\"\r\n"
                                    "[keyconfig]\r\n"
                                    "kup=\"38\"\r\nkdo=\"abc\"\r\nkri=\"300\"\r\n"
                                    "b00=\"-7\"\r\nb07=\"32775\"\r\n"
                                    "k00c=\"Page Up\"\r\nk01c=\"上\"\r\nk02c=\"" +
                                        longText +
                                        "\"\r\nk03c=\"\xff\xfe\x80\"\r\nk04c=\"\"\r\n"
                                        "k05c=\"unterminated\r\nk06=\r\nk07=   ; only a note\r\n"
                                        "[unlock]\r\nall_clear=\"1\"\r\n");
    Game_Global(VAR_OS) = 6; // stored values win over the console's defaults
    CInstance* task = Create();

    EXPECT_EQ(InputTaskSeen().gains, std::vector<double>{0});
    EXPECT_EQ(Game_Global(VAR_vibrate).Real(), 0);
    EXPECT_EQ(Numbers(Var(task, VAR_key)),
              (std::vector<double>{38, 0, 300, 37, 90, 88, 65, 83, 27, 90, 88, 87, 81}));
    // Index 0 and index 7 come from the file. The last entry is not stored, so it is 32774, the
    // default of platform 6, and not the -1 of platform 0.
    EXPECT_EQ(Numbers(Var(task, VAR_button)),
              (std::vector<double>{-7, 32770, 32771, 32772, 32778, 32770, 32769, 32775, 32774}));
    std::vector<std::string> texts = INPUT_TASK_DEFAULT_TEXTS;
    texts[4] = "Page Up";
    texts[5] = "上";
    texts[6] = longText;
    texts[7] = "\xff\xfe\x80";
    // A stored empty label stays empty; it is not treated as missing, which would give the default
    // single space.
    texts[8] = "";
    texts[9] = "unterminated";
    EXPECT_EQ(Texts(Var(task, VAR_keychar)), texts);

    // Written back whole: texts unchanged, numbers in the "%f" style, other sections kept.
    EXPECT_EQ(Section("keyconfig").size(), 35u);
    EXPECT_TRUE(Has("keyconfig", "kup=38.000000"));
    EXPECT_TRUE(Has("keyconfig", "kdo=0.000000"));
    EXPECT_TRUE(Has("keyconfig", "k06=88.000000")); // no value: the default
    EXPECT_TRUE(Has("keyconfig", "k07=87.000000"));
    EXPECT_TRUE(Has("keyconfig", "k02c=" + longText));
    EXPECT_TRUE(Has("keyconfig", "k03c=\xff\xfe\x80"));
    EXPECT_TRUE(Has("sound", "master_gain=0.000000"));
    // The input mapper leaves this entry alone, so it keeps its plain "1" and is not rewritten
    // with six decimals.
    EXPECT_TRUE(Has("sound", "vsync=1"));
    EXPECT_TRUE(Has("unlock", "all_clear=1"));
}

TEST_F(InputTaskStart, TheLabelTablesFollowTheEdition)
{
    struct Case
    {
        double china;
        const char *pad0, *action6, *tab, *caps, *esc;
    } cases[] = {
        {0, "gp_face1", "time stop", "Tab", "Caps Lock", "Esc"},
        {1, "按键1", "时间停止", "表格键", "大写锁定键", "退出键"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.china);
        Game_Global(VAR_steam_china) = c.china;
        CInstance* task = Create();
        EXPECT_EQ(Texts(Var(task, VAR_gp_buttonname)).size(), 12u);
        EXPECT_STREQ(Game_Element(Var(task, VAR_gp_buttonname), 0).Text(), c.pad0);
        EXPECT_EQ(Texts(Var(task, VAR_actionname)).size(), 13u);
        EXPECT_STREQ(Game_Element(Var(task, VAR_actionname), 6).Text(), c.action6);

        // 36 rows of a code and a name; the readers walk them for a code.
        const GameValue names = Var(task, VAR_keyname);
        ASSERT_EQ(Game_Call(task, task, FN_array_height_2d, names).Int(), 36);
        // Walks the rows from the top and returns the name of the first one with the code, so a
        // code listed twice would give its earlier name.
        auto name = [&](int code) -> std::string
        {
            for (int32_t row = 0; row < 36; ++row)
                if (Game_Element(names, Game_Index(row, 0)) == code)
                    return Game_Element(names, Game_Index(row, 1)).Text();
            return "<no row>";
        };
        EXPECT_EQ(name(9), c.tab);
        // Caps Lock is listed under 229, not under its usual virtual-key code 20, as the missing
        // row below confirms.
        EXPECT_EQ(name(229), c.caps);
        EXPECT_EQ(name(17), "<no row>");
        EXPECT_EQ(name(20), "<no row>");
        EXPECT_EQ(Game_Element(names, Game_Index(35, 0)).Real(), 27);
        EXPECT_STREQ(Game_Element(names, Game_Index(35, 1)).Text(), c.esc);
        // A length of 0 means the element is a plain value. The table is one two-dimensional
        // array, not an array of row arrays.
        for (int32_t row = 0; row < 36; ++row)
            EXPECT_EQ(
                Game_Call(task, task, FN_array_length_1d, Game_Element(names, Game_Index(row, 0))).Int(), 0);
    }
}

TEST_F(InputTaskStart, StartValuesLeaveEveryActionHeldAsNotFresh)
{
    CInstance* task = Create();
    const GameVariable counters[] = {
        VAR_button_up_count,      VAR_button_down_count,     VAR_button_right_count,
        VAR_button_left_count,    VAR_button00_count,        VAR_button04_count,
        VAR_button08_count,       VAR_systembutton_up_count, VAR_systembutton_left_count,
        VAR_systembutton00_count, VAR_systembutton05_count,  VAR_systembutton08_count};
    // The name is printed with a failure, since the value alone would not tell which variable was
    // wrong.
    for (GameVariable v : counters)
        EXPECT_EQ(Var(task, v).Real(), 2) << Game_VariableNameEntries[v].name;
    const GameVariable zeros[] = {
        VAR_button_up,        VAR_button08,    VAR_systembutton02,  VAR_v_button_left, VAR_v_button08,
        VAR_press_any_button, VAR_configcount, VAR_change_set_mode, VAR_pause,         VAR_pauseon,
        VAR_resume,           VAR_outpause,    VAR_ignore_A,        VAR_outresume,     VAR_default_on,
        VAR_save_layout,      VAR_ach_count,   VAR_ach_len,         VAR_swc_shake,     VAR_pause_textbox};
    for (GameVariable v : zeros)
        EXPECT_EQ(Var(task, v).Real(), 0) << Game_VariableNameEntries[v].name;
    EXPECT_EQ(Var(task, VAR_pausestage).Real(), 1);
    EXPECT_EQ(Var(task, VAR_focus_pad).Real(), -1);
    EXPECT_EQ(Var(task, VAR_swc_shake_size).Real(), 1);
    EXPECT_EQ(Var(task, VAR_swc_shake_min).Real(), 160);
    EXPECT_EQ(Var(task, VAR_swc_shake_max).Real(), 320);
    EXPECT_EQ(Game_Builtin(task, BV_depth).Real(), -2200);

    // The working copies are arrays of their own.
    EXPECT_EQ(Numbers(Var(task, VAR_temp_key)), INPUT_TASK_DEFAULT_KEYS);
    EXPECT_EQ(Numbers(Var(task, VAR_temp_button)), Numbers(Var(task, VAR_button)));
    EXPECT_EQ(Texts(Var(task, VAR_temp_keychar)), INPUT_TASK_DEFAULT_TEXTS);
    // Written through Game_Var itself, because Var returns its result by value and the write is
    // meant for the instance's own array. 112 and "y" differ from the defaults 38 and "z", so a
    // shared array would show up in the checks below.
    Game_SetElement(Game_Var(task, VAR_temp_key), 0, 112);
    Game_SetElement(Game_Var(task, VAR_temp_keychar), 4, "y");
    EXPECT_EQ(Numbers(Var(task, VAR_key)), INPUT_TASK_DEFAULT_KEYS);
    EXPECT_EQ(Texts(Var(task, VAR_keychar)), INPUT_TASK_DEFAULT_TEXTS);
}

TEST_F(InputTaskStart, TheTextureFlushSkipsRoomFour)
{
    // Rooms 0 and 5 show that the flush depends on room 4 exactly and not on a range of rooms.
    struct Case
    {
        int room, flushes;
    } cases[] = {{4, 0}, {0, 1}, {5, 1}};
    for (const Case& c : cases)
    {
        InputTaskSeen().flushes = 0;
        CurrentRoomIndex = c.room;
        Create();
        EXPECT_EQ(InputTaskSeen().flushes, c.flushes) << c.room;
    }
}

TEST_F(InputTaskStart, NoPadLeavesTheDeviceCountAndNoGlyphFont)
{
    CInstance* task = Create();
    EXPECT_EQ(Var(task, VAR_total_device).Real(), 0);
    const double slots = Game_Call(task, task, FN_gamepad_get_device_count).Real();
    EXPECT_GT(slots, 0);
    // Without a pad the list still has one entry, the device count. Slot numbers start at 0, so
    // this is one past the last slot and names none.
    EXPECT_EQ(Numbers(Game_Global(VAR_gp)), std::vector<double>{slots});
    EXPECT_EQ(Var(task, VAR_xinput).Real(), -1);
    EXPECT_EQ(Game_Global(VAR_font5p).Kind(), ValueKind::Unset); // never assigned
    // The position in this list is the pad kind that xinput takes: 0, 1 or 2, with -1 for no
    // match. Platform 6 uses kind 9, which has no entry here.
    EXPECT_EQ(Texts(Var(task, VAR_pad_name)),
              (std::vector<std::string>{"Xbox 360 Controller (XInput STANDARD GAMEPAD)", "Sony DualShock 4",
                                        "XInput STANDARD GAMEPAD"}));
    EXPECT_EQ(Numbers(Var(task, VAR_pad_name1)),
              (std::vector<double>{32769, 32770, 32771, 32772, 32773, 32774, 32775, 32776, 32778, 19, 32777,
                                   16, 17, 18, 32779, 32780}));
    EXPECT_EQ(Numbers(Var(task, VAR_pad_name9))[0], 32772);
    EXPECT_EQ(Numbers(Var(task, VAR_pad_name0)), Numbers(Var(task, VAR_pad_name2)));
}

namespace
{
// The pads to plug before the scan, in plugging order.
enum class InputTaskPad
{
    Xbox,
    DualShock4,
    NamedXbox360, // a controller whose description is the first kind's text
    LongName,
};
} // namespace

TEST_F(InputTaskStart, ThePadKindIsTheLastRecognisedSlotAndPicksTheGlyphFont)
{
    // A pad from PlugXbox lands in slot 0 and the first other controller in slot 4, so with both
    // plugged the scan meets the DualShock last and its kind, 1, wins. A description that matches
    // no entry still counts as a device but leaves the kind at -1 and makes no font.
    struct Case
    {
        std::vector<InputTaskPad> pads;
        double os;
        std::vector<double> gp;
        double xinput;
        int sprite; // -1: no font
    } cases[] = {
        {{InputTaskPad::Xbox}, 0, {0}, 2, 696},
        {{InputTaskPad::Xbox, InputTaskPad::DualShock4}, 0, {0, 4}, 1, 697},
        {{InputTaskPad::NamedXbox360}, 0, {4}, 0, 696},
        {{InputTaskPad::Xbox, InputTaskPad::DualShock4}, 6, {0, 4}, 9, 698},
        {{InputTaskPad::LongName}, 0, {4}, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xinput);
        std::vector<int32_t> plugged;
        const std::string longName(5000, 'p');
        for (InputTaskPad pad : c.pads)
        {
            if (pad == InputTaskPad::Xbox) plugged.push_back(rig.PlugXbox());
            if (pad == InputTaskPad::DualShock4)
                plugged.push_back(rig.PlugController(0x054C, 0x05C4, "Wireless Controller", 13, 6, 1));
            if (pad == InputTaskPad::NamedXbox360)
                plugged.push_back(rig.PlugController(
                    0x1234, 0x0042, "Xbox 360 Controller (XInput STANDARD GAMEPAD)", 11, 6, 1));
            if (pad == InputTaskPad::LongName)
                plugged.push_back(rig.PlugController(0x1234, 0x0043, longName.c_str(), 11, 6, 1));
        }
        Rescan();
        Game_Global(VAR_OS) = c.os;
        // The previous case may have left a font here. Undefined is also distinct from Unset, so
        // the case without a font can tell that nothing was assigned.
        Game_Global(VAR_font5p) = GameValue();
        CInstance* task = Create();

        EXPECT_EQ(Var(task, VAR_total_device).Real(), static_cast<double>(c.gp.size()));
        // The list can be longer than the number of pads found; just the first total entries are
        // compared.
        std::vector<double> gp = Numbers(Game_Global(VAR_gp));
        gp.resize(c.gp.size());
        EXPECT_EQ(gp, c.gp);
        EXPECT_EQ(Var(task, VAR_xinput).Real(), c.xinput);
        if (c.sprite < 0)
            EXPECT_EQ(Game_Global(VAR_font5p).Kind(), ValueKind::Undefined);
        else
        {
            const CFontPN* font = Font_Get(Game_Global(VAR_font5p).Int());
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->sprite, c.sprite);
        }
        EXPECT_STREQ(Game_Element(Var(task, VAR_gp_buttonname), 0).Text(),
                     c.os == 6 ? "BUTTON B" : "gp_face1");
        EXPECT_STREQ(Game_Element(Var(task, VAR_gp_buttonname), 11).Text(),
                     c.os == 6 ? "STICK R" : "gp_stickr");
        // Empties the slots again, so the next case's pads get the slot numbers its row expects.
        Rescan(plugged);
    }
}

TEST_F(InputTaskStart, MorePadsThanSlotsFillEverySlotOnce)
{
    for (int i = 0; i < 6; ++i)
        rig.PlugXbox();
    // A product number of its own for each pad keeps the 24 controllers distinct. With the six
    // before them, 30 devices compete for the slots.
    for (int i = 0; i < 24; ++i)
        rig.PlugController(0x2000, static_cast<uint16_t>(0x100 + i), "Spare pad", 8, 2, 0);
    Rescan();
    CInstance* task = Create();

    const double slots = Game_Call(task, task, FN_gamepad_get_device_count).Real();
    const double total = Var(task, VAR_total_device).Real();
    // More than 4 shows that slots beyond the first four were filled too, not just those that
    // PlugXbox pads take.
    EXPECT_GT(total, 4);
    EXPECT_LE(total, slots);
    // The first total entries name distinct slots in ascending order.
    const std::vector<double> gp = Numbers(Game_Global(VAR_gp));
    ASSERT_GE(gp.size(), static_cast<size_t>(total));
    for (size_t i = 0; i < static_cast<size_t>(total); ++i)
    {
        EXPECT_LT(gp[i], slots);
        if (i > 0)
        {
            // Strictly ascending numbers also rule out a slot listed twice.
            EXPECT_GT(gp[i], gp[i - 1]);
        }
    }
    // The spare pads sit in later slots but match no known kind, so they do not overwrite the kind
    // found before them.
    EXPECT_EQ(Var(task, VAR_xinput).Real(), 2);
}

TEST_F(InputTaskStart, StoredPadCodesBelowZeroNeverTestAsHeld)
{
    // The three codes are a small negative, one below the smallest 32-bit integer, and one far
    // outside any integer range, so the conversion to a button code is tested as well as the
    // lookup.
    TempFolder::Write(ConfigPath(), "[keyconfig]\r\nb00=\"-7\"\r\nb01=\"-2147483649\"\r\nb02=\"-1e300\"\r\n");
    const int32_t pad = rig.PlugXbox();
    Rescan();
    hostinput::PadState everything;
    // All 16 button bits and both triggers are down, so a stored code that landed on any of these
    // controls by mistake would read as held.
    everything.buttons = 0xFFFF;
    everything.leftTrigger = everything.rightTrigger = 255;
    rig.fake.SetPad(pad, everything);
    rig.Step();
    CInstance* task = Create();

    const GameValue slot = Game_Element(Game_Global(VAR_gp), 0);
    const GameValue buttons = Var(task, VAR_button);
    // The stored codes, then the default face button of slot 4 + 3 as a pressed control.
    const double held[] = {0, 0, 0, 1};
    // The fourth button is not in the file and keeps its default, 32772. Its 1 proves that the pad
    // is really being read and that the three zeros are not those of a silent pad.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Game_Call(task, task, FN_gamepad_button_check, slot, Game_Element(buttons, k)).Real(),
                  held[k])
            << Game_Element(buttons, k).Real();
}

TEST_F(InputTaskStart, ASettingStoredTwiceKeepsTheValueReadFirstAtEveryLaterStart)
{
    // A file edited by hand: a binding added again at the end of its section, and the sound
    // section repeated with other values. Reads take the later one of each.
    TempFolder::Write(ConfigPath(), "[sound]\r\nvsync=\"0\"\r\nwindoww=\"1\"\r\n"
                                    "[keyconfig]\r\nkup=\"87\"\r\nb00=\"32771\"\r\nkup=\"65\"\r\n"
                                    "[unlock]\r\nall_clear=\"1\"\r\n"
                                    "[sound]\r\nvsync=\"1\"\r\nwindoww=\"3\"\r\n");
    // The first start reads the file edited by hand, and the later ones read what the start before
    // them wrote. A rewrite that changed which duplicate counts would show from the second pass
    // on.
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE(start);
        CInstance* task = Create();
        EXPECT_EQ(Numbers(Var(task, VAR_key))[0], 65);
        EXPECT_EQ(Numbers(Var(task, VAR_button))[0], 32771);

        // What the boot controller reads after the input object's start-up.
        Game_Call(task, task, FN_ini_open, "config.ini");
        // The fallback -1 is none of the stored values, so a setting lost in the rewrite cannot
        // pass for a correct one.
        EXPECT_EQ(Game_Call(task, task, FN_ini_read_real, "sound", "vsync", -1).Real(), 1);
        EXPECT_EQ(Game_Call(task, task, FN_ini_read_real, "sound", "windoww", -1).Real(), 3);
        EXPECT_EQ(Game_Call(task, task, FN_ini_read_real, "unlock", "all_clear", -1).Real(), 1);
        Game_Call(task, task, FN_ini_close);

        // Each setting is stored once.
        const std::string text = Config();
        // Equal first and last positions mean a single occurrence. Both searches would also agree
        // if the entry were gone; the reads above and the count of 35 below exclude that.
        EXPECT_EQ(text.find("kup="), text.rfind("kup=")) << text;
        EXPECT_EQ(text.find("[sound]"), text.rfind("[sound]")) << text;
        EXPECT_EQ(Section("keyconfig").size(), 35u);
    }
}
