// The HUD's item-get window in the stand-in's test stage, started by the player's pick-up of
// an item made on its touch circle: the caption and the narrowing flash, the window that
// opens with its sound and darkness, the icon, the name and description typed from the
// English (or Japanese) text with their sounds, the press that completes them and the press
// that closes the window, and the game let go once it has shrunk away. Draws are seen through
// the recorded built-ins.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t ITEM_WINDOW_KEY_CONFIRM = 90; // Z, button 05
constexpr const char* ITEM_WINDOW_NAME = "Item 19 (en)";
constexpr const char* ITEM_WINDOW_DESCRIPTION = "Stand-in item 19 (en).\nIts second line.";

class ItemWindowStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"audio_play_sound", "instance_create_depth", "draw_text", "draw_text_ext", "draw_rectangle",
                 "draw_set_alpha", "draw_sprite_ext", "draw_sprite_part_ext", "draw_set_halign"});
        if (HasFatalFailure()) return;
        RemovePlacedEnemies();
        ItemWindowLoadText(1);
        Step(2); // the HUD has drawn, so it stands at the view's corner
    }

    CInstance* ItemWindowInstance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    // The dialogue text of the language, read afresh by the game's own script.
    void ItemWindowLoadText(int language)
    {
        harness.SetGlobal("language", language);
        CInstance* input = ItemWindowInstance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Global(VAR_txt) = Game_Array(input, input);
        Game_Script(psl_Script_load_text, input, input);
    }
    // The index of the first line of the text that is the key (-1 none).
    static double ItemWindowKeyIndex(const char* key)
    {
        const GameValue& txt = Game_Global(VAR_txt);
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, txt).Int();
        for (int32_t i = 0; i < n; ++i)
        {
            const GameValue line = Game_Element(txt, i);
            if (line.Text() && std::string(line.Text()) == key) return i;
        }
        return -1;
    }

    // An item of the number on the player's touch circle, taken by the player; the frame in
    // which the window counts its first step (count 1).
    int64_t ItemWindowPickUp(const GameHarnessValue& number)
    {
        const int32_t item = harness.Create("QVitem_0_20", PlayerReal("x"), PlayerReal("y") - 32);
        harness.Call("variable_instance_set", {item, "item_number", number});
        for (int i = 0; i < 3 && !(HudReal("item_get_count") >= 1); ++i)
            Step();
        EXPECT_EQ(HudReal("item_get_count"), 1);
        return harness.Frame();
    }
    double ItemWindowCount() { return HudReal("item_get_count"); }
    // Runs until the window's count is `count` (at most 400 steps).
    void ItemWindowRunTo(double count)
    {
        for (int i = 0; i < 400 && ItemWindowCount() < count; ++i)
            Step();
        ASSERT_EQ(ItemWindowCount(), count);
    }
    // Z tapped in the next frame, which runs, and one more frame run so that a later tap is a
    // new press; the frame of the tap.
    int64_t ItemWindowConfirm()
    {
        harness.PressKey(ITEM_WINDOW_KEY_CONFIRM, harness.Frame() + 1);
        Step();
        const int64_t pressed = harness.Frame();
        Step();
        return pressed;
    }
    // The left mouse button clicked in the next frame, which runs, and one more frame; the
    // frame of the click.
    int64_t ItemWindowClick()
    {
        harness.PressMouse(1, 100, 80, harness.Frame() + 1);
        Step();
        const int64_t clicked = harness.Frame();
        Step();
        return clicked;
    }
    // Runs until the window has reset after its closing press (at most 40 steps); the frame
    // of the reset.
    int64_t ItemWindowRunToReset()
    {
        for (int i = 0; i < 40 && HudReal("item_get") == 1; ++i)
            Step();
        EXPECT_EQ(HudReal("item_get"), 0);
        return harness.Frame();
    }

    std::vector<GameHarnessCall> ItemWindowCallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    int ItemWindowSounds(double sound, int64_t from, int64_t to)
    {
        int n = 0;
        for (const GameHarnessCall& call : CallsWith("audio_play_sound", sound))
            n += call.frame >= from && call.frame <= to ? 1 : 0;
        return n;
    }
    // The icon frames of sprite 209 drawn in the frame.
    std::vector<double> ItemWindowIcons(int64_t frame)
    {
        std::vector<double> icons;
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_sprite_ext", frame))
            if (call.args[0].real == 209) icons.push_back(call.args[1].real);
        return icons;
    }
    // The window frame's top and bottom edges in the frame (its first and last cell).
    std::vector<double> ItemWindowFrameEdges(int64_t frame)
    {
        std::vector<GameHarnessCall> cells;
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_sprite_part_ext", frame))
            if (call.args[0].real == 238) cells.push_back(call);
        if (cells.size() != 9) return {};
        return {cells[0].args[6].real, cells[0].args[7].real, cells[8].args[6].real + 16,
                cells[8].args[7].real + 16};
    }
    // The name's draw_text_ext and the description's draw_text in the frame.
    std::vector<GameHarnessCall> ItemWindowNames(int64_t frame)
    {
        std::vector<GameHarnessCall> names;
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_text_ext", frame))
            if (call.args[1].real == HudReal("yy") + 128) names.push_back(call);
        return names;
    }
    std::vector<GameHarnessCall> ItemWindowDescriptions(int64_t frame)
    {
        std::vector<GameHarnessCall> texts;
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_text", frame))
            if (call.args[1].real == HudReal("yy") + 202) texts.push_back(call);
        return texts;
    }
    double ItemWindowTextWidth(const char* font, const std::string& text)
    {
        harness.Call("draw_set_font", {harness.GetGlobal(font)});
        return harness.Call("string_width", {text}).real;
    }
};

TEST_F(ItemWindowStage, AFreshHudStartsWithTheWindowShutAndItsTextsEmpty)
{
    for (const char* zero : {"item_get", "item_sirial", "item_get_count", "blacksolid_item", "window_size",
                             "item_close", "texton", "skilltext_number", "skillname_count", "skilldesc_count",
                             "skillname_sound", "skilldesc_sound"})
        EXPECT_EQ(Hud(zero), GameHarnessValue(0)) << zero;
    EXPECT_EQ(Hud("item_vision_count"), GameHarnessValue(2)) << "counted up in the steps since";
    Step(10);
    EXPECT_EQ(Hud("item_vision_count"), GameHarnessValue(10)) << "at rest";
    for (const char* empty :
         {"skillnametemp", "skilldesctemp", "skilldesconeline", "skillname_text", "skilldesc_text"})
        EXPECT_EQ(Hud(empty), GameHarnessValue("")) << empty;
}

TEST_F(ItemWindowStage, ThePickUpShowsTheCaptionAndTheFlashThenOpensTheWindowAndTypesTheItem)
{
    const int64_t first = ItemWindowPickUp(20);
    auto frameOf = [first](int count) { return first + count - 1; };
    const double xx = HudReal("xx"), yy = HudReal("yy"), py = PlayerReal("y");

    // Count 1: the caption at the view's centre, and the flash band 686 pixels tall, centred
    // 24 pixels above the player, at alpha 0.02.
    const std::vector<GameHarnessCall> captions = MadeIn("patapata_anim", first);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].args[0].real, xx + 320);
    EXPECT_EQ(captions[0].args[1].real, yy + 180);
    EXPECT_EQ(captions[0].args[2].real, -1000);
    const int32_t caption = harness.FirstInstance("patapata_anim");
    EXPECT_EQ(harness.Call("variable_instance_get", {caption, "set_string"}), GameHarnessValue("itemget"));
    EXPECT_EQ(harness.Call("variable_instance_get", {caption, "anim_len"}), GameHarnessValue(15));
    EXPECT_EQ(harness.Call("variable_instance_get", {caption, "anim_speed"}), GameHarnessValue(1));
    auto band = [&](int64_t frame)
    {
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_rectangle", frame))
            if (call.args[0].real == xx && call.args[2].real == xx + 640 && call.args[1].real != yy)
                return std::vector<double>{call.args[1].real, call.args[3].real};
        return std::vector<double>{};
    };
    EXPECT_EQ(band(first), (std::vector<double>{py - 24 - 343, py - 24 + 343}));
    std::vector<double> alphas;
    for (const GameHarnessCall& call : ItemWindowCallsIn("draw_set_alpha", first))
        alphas.push_back(call.args[0].real);
    EXPECT_NE(std::find(alphas.begin(), alphas.end(), 0.02), alphas.end());
    EXPECT_EQ(HudReal("blacksolid_item"), 0);
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 1);

    // Count 50: the band has closed at full alpha, the caption fades, sound 52, the window
    // opens; it is open 20 steps later, and the darkness has risen to 75 by count 65.
    ItemWindowRunTo(49);
    EXPECT_EQ(harness.Call("variable_instance_get", {caption, "fadeout"}), GameHarnessValue(0));
    EXPECT_EQ(ItemWindowSounds(52, first, harness.Frame()), 0);
    EXPECT_TRUE(ItemWindowFrameEdges(harness.Frame()).empty()) << "no window before count 50";
    Step();
    EXPECT_EQ(band(frameOf(50)), (std::vector<double>{py - 24, py - 24}));
    EXPECT_EQ(harness.Call("variable_instance_get", {caption, "fadeout"}), GameHarnessValue(1));
    EXPECT_EQ(ItemWindowSounds(52, frameOf(50), frameOf(50)), 1);
    EXPECT_NEAR(HudReal("window_size"), 0.05, 1e-9);
    ItemWindowRunTo(51);
    EXPECT_TRUE(band(frameOf(51)).empty()) << "the flash ends at 50";
    EXPECT_EQ(HudReal("blacksolid_item"), 5);
    ItemWindowRunTo(64);
    EXPECT_EQ(HudReal("blacksolid_item"), 70);
    ItemWindowRunTo(69);
    EXPECT_EQ(HudReal("blacksolid_item"), 75);
    EXPECT_NEAR(HudReal("window_size"), 1, 1e-9);
    const std::vector<double> open = ItemWindowFrameEdges(frameOf(69));
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open[0], xx - 16);
    EXPECT_NEAR(open[1], yy + 180 - 64, 1e-6);
    EXPECT_EQ(open[2], xx + 656);
    EXPECT_NEAR(open[3], yy + 180 + 64, 1e-6);
    EXPECT_TRUE(ItemWindowIcons(frameOf(69)).empty());
    EXPECT_EQ(HudReal("texton"), 0);

    // Count 70: the icon (frame 10 for item 20) and the texts; the typing starts at 71.
    ItemWindowRunTo(70);
    EXPECT_EQ(ItemWindowIcons(frameOf(70)), std::vector<double>{10});
    EXPECT_EQ(HudReal("texton"), 1);
    EXPECT_EQ(ItemWindowNames(frameOf(70)).size(), 1u);
    EXPECT_NEAR(HudReal("window_size"), 1, 1e-9) << "open: no more growth";
    ItemWindowRunTo(93);
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue("Item 19 (en"));
    ItemWindowRunTo(94);
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue(ITEM_WINDOW_NAME));
    EXPECT_EQ(Hud("skilldesc_text"), GameHarnessValue(""));
    EXPECT_EQ(Hud("skilltext_number").real, ItemWindowKeyIndex("@19"));
    EXPECT_EQ(Hud("skilldesconeline"), GameHarnessValue("Stand-in item 19 (en).*"))
        << "the longer line, with its *";
    ItemWindowRunTo(171);
    EXPECT_NE(Hud("skilldesc_text"), GameHarnessValue(ITEM_WINDOW_DESCRIPTION));
    ItemWindowRunTo(172);
    EXPECT_EQ(Hud("skilldesc_text"), GameHarnessValue(ITEM_WINDOW_DESCRIPTION));
    EXPECT_EQ(ItemWindowSounds(62, first, frameOf(94)), 11);
    EXPECT_EQ(ItemWindowSounds(62, frameOf(95), frameOf(172)), 38);
    Step(5);
    EXPECT_EQ(ItemWindowSounds(62, frameOf(173), harness.Frame()), 0);

    // The name is placed by its whole width, the description by its longer line.
    const std::vector<GameHarnessCall> names = ItemWindowNames(harness.Frame());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].args[2], GameHarnessValue(ITEM_WINDOW_NAME));
    EXPECT_EQ(names[0].args[3], GameHarnessValue(0));
    EXPECT_EQ(names[0].args[4], GameHarnessValue(640));
    const std::vector<GameHarnessCall> descriptions = ItemWindowDescriptions(harness.Frame());
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].args[2], GameHarnessValue(ITEM_WINDOW_DESCRIPTION));
    EXPECT_EQ(names[0].args[0].real,
              std::floor(xx + 320 - ItemWindowTextWidth("font5x", ITEM_WINDOW_NAME) / 2));
    EXPECT_EQ(descriptions[0].args[0].real,
              std::floor(xx + 320 - ItemWindowTextWidth("font0x", "Stand-in item 19 (en).*") / 2));
    EXPECT_EQ(harness.Get("input_task", "pause").real, 1) << "the game is held throughout";
}

TEST_F(ItemWindowStage, APressWhileTypingCompletesBothSilentlyTheNextClosesAndTheGameRunsOn)
{
    const int64_t first = ItemWindowPickUp(20);
    ItemWindowRunTo(80);
    harness.PressKey(ITEM_WINDOW_KEY_CONFIRM, harness.Frame() + 1);
    Step();
    const int64_t completed = harness.Frame();
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue(ITEM_WINDOW_NAME));
    EXPECT_EQ(Hud("skilldesc_text"), GameHarnessValue(ITEM_WINDOW_DESCRIPTION));
    EXPECT_EQ(HudReal("item_close"), 0) << "the completing press is used up";
    EXPECT_EQ(harness.Get("input_task", "systembutton05_count").real, 2);
    Step(10);
    EXPECT_EQ(ItemWindowSounds(62, completed, harness.Frame()), 0);
    EXPECT_EQ(ItemWindowSounds(62, first, completed), 4) << "the name's first sounds only";
    EXPECT_EQ(HudReal("item_close"), 0);

    // The closing press: the texts vanish at once, the icon fades and sinks in 10 steps, the
    // window shrinks in 20, the darkness stays at 70; then everything is let go at once.
    const int64_t closed = ItemWindowConfirm();
    EXPECT_EQ(HudReal("item_close"), 1);
    EXPECT_TRUE(ItemWindowNames(closed).empty());
    EXPECT_TRUE(ItemWindowDescriptions(closed).empty());
    SetHud("blacksolid", 25); // a dimming level the pause menu left: held while the window holds the game
    Step(10);
    EXPECT_EQ(HudReal("item_vision_count"), 0);
    EXPECT_EQ(HudReal("blacksolid_item"), 70);
    EXPECT_EQ(HudReal("blacksolid"), 25);
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 1);
    EXPECT_EQ(ItemWindowRunToReset() - closed, 20) << "the reset runs 20 steps after the press";
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 0);
    EXPECT_EQ(HudReal("blacksolid"), 0);
    EXPECT_EQ(HudReal("blacksolid_item"), 0);
    EXPECT_EQ(HudReal("item_get_count"), 0);
    EXPECT_EQ(HudReal("window_size"), 0);
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue(""));
    EXPECT_EQ(Hud("skillnametemp"), GameHarnessValue(ITEM_WINDOW_NAME)) << "kept";
    Step(3);
    EXPECT_EQ(harness.Get("input_task", "pause").real, 0) << "the game runs on";
    EXPECT_EQ(HudReal("item_vision_count"), 3) << "the icon counter climbs back";
}

TEST_F(ItemWindowStage, APressOnTheCompleteTextClosesAtOnce)
{
    ItemWindowPickUp(20);
    ItemWindowRunTo(175);
    const int64_t closed = ItemWindowConfirm();
    EXPECT_EQ(HudReal("item_close"), 1);
    EXPECT_EQ(ItemWindowRunToReset() - closed, 20);
}

TEST_F(ItemWindowStage, EachItemShowsItsIconAndItsKeysTexts)
{
    const struct
    {
        double item;
        double icon;
        const char* key;
    } cases[] = {{1, 1, "@00"},   {20, 10, "@19"}, {45, 11, "@39"}, {60, 12, "@59"},
                 {70, 13, "@69"}, {71, 13, "@70"}, {75, 13, "@70"}, {85, 19, "@84"},
                 {89, 24, "@88"}, {92, 21, "@91"}, {95, 25, "@94"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        const int64_t first = ItemWindowPickUp(c.item);
        ItemWindowRunTo(71);
        EXPECT_EQ(ItemWindowIcons(first + 69), std::vector<double>{c.icon});
        EXPECT_EQ(Hud("skilltext_number").real, ItemWindowKeyIndex(c.key));
        EXPECT_EQ(Hud("skillnametemp"), GameHarnessValue(std::string("Item ") + (c.key + 1) + " (en)"));
        ItemWindowConfirm();
        ItemWindowConfirm();
        ItemWindowRunToReset();
        Step(12);
    }
}

TEST_F(ItemWindowStage, JapaneseTypesACharacterEveryFourSteps)
{
    ItemWindowLoadText(0);
    ItemWindowPickUp(20);
    std::vector<double> lengths;
    for (int count = 71; count <= 82; ++count)
    {
        ItemWindowRunTo(count);
        lengths.push_back(static_cast<double>(Hud("skillname_text").text.size()));
    }
    EXPECT_EQ(lengths, (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
    EXPECT_EQ(HudReal("skillname_count"), 3);
}

TEST_F(ItemWindowStage, AnEmptyTextShowsEmptyLinesAndTheFirstPressCloses)
{
    Game_Global(VAR_txt) = Game_Array(nullptr, nullptr);
    ItemWindowPickUp(20);
    ItemWindowRunTo(75);
    EXPECT_EQ(Hud("skilltext_number"), GameHarnessValue(-1));
    EXPECT_EQ(Hud("skillnametemp"), GameHarnessValue(""));
    EXPECT_EQ(Hud("skilldesctemp"), GameHarnessValue(""));
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue(""));
    const int64_t closed = ItemWindowConfirm();
    EXPECT_EQ(HudReal("item_close"), 1) << "nothing to complete";
    EXPECT_EQ(ItemWindowRunToReset() - closed, 20);

    // A key line among the text's last two lines: the lines past its end read as "".
    Step(12);
    Game_Global(VAR_txt) = Game_Array(nullptr, nullptr, "@19", "Item 19 alone");
    ItemWindowPickUp(20);
    ItemWindowRunTo(71);
    EXPECT_EQ(Hud("skilltext_number"), GameHarnessValue(0));
    EXPECT_EQ(Hud("skillnametemp"), GameHarnessValue("Item 19 alone"));
    EXPECT_EQ(Hud("skilldesctemp"), GameHarnessValue(""));
    ItemWindowConfirm();
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue("Item 19 alone"));
    ItemWindowConfirm();
    EXPECT_EQ(HudReal("item_close"), 1);
}

TEST_F(ItemWindowStage, NumbersThatAreNoNumbersNeverStopTheWindow)
{
    // An item number that is NaN: no key line, an icon frame the drawing cuts; the window still
    // types what it reads and closes.
    ItemWindowPickUp(std::nan(""));
    ItemWindowRunTo(75);
    EXPECT_EQ(Hud("skilltext_number"), GameHarnessValue(-1));
    ItemWindowConfirm();
    ItemWindowConfirm();
    EXPECT_EQ(HudReal("item_close"), 1);
    ItemWindowRunToReset();
    Step(12);

    // Counts written as NaN or huge mid-presentation: the steps and draws run on.
    ItemWindowPickUp(20);
    ItemWindowRunTo(80);
    SetHud("skillname_count", std::nan(""));
    SetHud("skilldesc_sound", 1e300);
    SetHud("item_vision_count", std::nan(""));
    Step(5);
    ItemWindowConfirm();
    ItemWindowConfirm();
    Step(30);
    SetHud("item_get_count", std::nan(""));
    Step(30);
    EXPECT_TRUE(harness.Running());
}
TEST_F(ItemWindowStage, AClickActsAsTheConfirmButton)
{
    ASSERT_NE(harness.FirstInstance("tap"), NOONE);
    const int64_t first = ItemWindowPickUp(20);
    ItemWindowRunTo(76);
    harness.PressMouse(1, 100, 80, harness.Frame() + 1, 3);
    Step();
    const int64_t completed = harness.Frame();
    EXPECT_EQ(Hud("skillname_text"), GameHarnessValue(ITEM_WINDOW_NAME));
    EXPECT_EQ(Hud("skilldesc_text"), GameHarnessValue(ITEM_WINDOW_DESCRIPTION));
    EXPECT_EQ(harness.Get("tap", "tap_count").real, 2) << "the click is used up";
    Step(2);
    EXPECT_EQ(HudReal("item_close"), 0) << "held on, the click does not close the window";
    EXPECT_EQ(ItemWindowSounds(62, completed, harness.Frame()), 0);
    EXPECT_EQ(ItemWindowSounds(62, first, completed), 2);
    Step(2);
    const int64_t clicked = ItemWindowClick();
    EXPECT_EQ(HudReal("item_close"), 1);
    EXPECT_EQ(ItemWindowRunToReset() - clicked, 20);
}

TEST_F(ItemWindowStage, OnlyTheFirstStarSplitsTheDescriptionForItsPlaceButEveryStarBreaksALine)
{
    const struct
    {
        const char* description;
        const char* longer; // the part the block is placed by
        const char* shown;
    } cases[] = {
        {"Longer one*Short", "Longer one*", "Longer one\nShort"},
        {"Short*Longer one", "Longer one", "Short\nLonger one"},
        {"Odd*Four", "Four", "Odd\nFour"}, // equal lengths, the star counted: the second line
        {"One*Two*Three", "Two*Three", "One\nTwo\nThree"},
        {"No break at all", "No break at all", "No break at all"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr, "first", "@19", "Name", c.description);
        ItemWindowPickUp(20);
        ItemWindowRunTo(72);
        EXPECT_EQ(Hud("skilldesconeline"), GameHarnessValue(c.longer));
        EXPECT_EQ(Hud("skilldesctemp"), GameHarnessValue(c.description)) << "kept with its stars";
        ItemWindowConfirm(); // completes the texts
        const std::vector<GameHarnessCall> drawn = ItemWindowDescriptions(harness.Frame());
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].args[2], GameHarnessValue(c.shown));
        EXPECT_EQ(drawn[0].args[0].real,
                  std::floor(HudReal("xx") + 320 - ItemWindowTextWidth("font0x", c.longer) / 2));
        ItemWindowConfirm();
        ItemWindowRunToReset();
        Step(12);
    }
}

TEST_F(ItemWindowStage, TheOpeningWindowFadesEveryCaptionAndTheFreezeIsRequestedAgain)
{
    ItemWindowPickUp(20);
    ItemWindowRunTo(30);
    // A caption of another feature, and the freeze request cleared by someone else.
    const int32_t other = harness.Create("patapata_anim", 100, 100);
    harness.Call("variable_instance_set", {other, "set_string", "boss"});
    harness.Set("input_task", "outpause", 0);
    Step();
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 1) << "asked for again in the next step";
    ItemWindowRunTo(49);
    EXPECT_EQ(harness.Call("variable_instance_get", {other, "fadeout"}), GameHarnessValue(0));
    ItemWindowRunTo(50);
    EXPECT_EQ(harness.Call("variable_instance_get", {other, "fadeout"}), GameHarnessValue(1));
}

TEST_F(ItemWindowStage, TheSkipHintShowsRightAlignedWhileADialogueBoxIsOpen)
{
    auto hints = [&](int64_t frame)
    {
        std::vector<GameHarnessCall> found;
        for (const GameHarnessCall& call : ItemWindowCallsIn("draw_text", frame))
            if (call.args[2] == GameHarnessValue("SKIP = PAUSE BUTTON")) found.push_back(call);
        return found;
    };
    auto lastAlignment = [&](int64_t frame)
    {
        const std::vector<GameHarnessCall> calls = ItemWindowCallsIn("draw_set_halign", frame);
        return calls.empty() ? -1.0 : calls.back().args[0].real;
    };
    Step();
    EXPECT_TRUE(hints(harness.Frame()).empty()) << "no dialogue box";
    CInstance* input = ItemWindowInstance("input_task");
    ASSERT_NE(input, nullptr);
    Game_Script(psl_Script_message_create, input, input, "#s00");
    ASSERT_NE(harness.FirstInstance("textbox"), NOONE);
    Step();
    const std::vector<GameHarnessCall> shown = hints(harness.Frame());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args[0].real, HudReal("x") + 576);
    EXPECT_EQ(shown[0].args[1].real, HudReal("y") + 296);
    // Right-aligned while it is drawn; left again afterwards.
    bool rightBefore = false;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        if (call.name == "draw_set_halign") rightBefore = call.args[0].real == 2;
        if (call.name == "draw_text" && call.args[2] == GameHarnessValue("SKIP = PAUSE BUTTON"))
        {
            EXPECT_TRUE(rightBefore);
            break;
        }
    }
    harness.Destroy(harness.FirstInstance("textbox"));
    Step();
    EXPECT_TRUE(hints(harness.Frame()).empty());
    EXPECT_EQ(lastAlignment(harness.Frame()), 0);
}
} // namespace
#endif
