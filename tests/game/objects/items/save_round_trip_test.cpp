// A game saved at the save point of stage 00 (the stage room whose controller places a loaded
// player) and continued from the slot screen: the slot file's lines and saved place, the
// globals as they were saved after they had changed meanwhile, the player and the camera
// object back on the point, and a point that does not save again until the player has left
// it and touched it five steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ROUND_TRIP_SAVE_SOUND = 97;
constexpr int32_t ROUND_TRIP_KEY_DONE = 90; // Z

class SaveRoundTrip : public TestFrontEnd
{
  protected:
    size_t Saves()
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            n += call.args.at(0) == GameHarnessValue(ROUND_TRIP_SAVE_SOUND);
        return n;
    }
    // Runs until the save sound has played `plays` times, at most `budget` frames.
    bool RunToSave(size_t plays, int64_t budget)
    {
        return harness.RunUntil([&] { return Saves() >= plays; }, budget, "save " + std::to_string(plays));
    }
    std::string SlotPath() { return harness.SaveArea() + "game0.sav"; }
    // The slot file's lines, each with its line end.
    std::vector<std::string> SlotLines()
    {
        std::ifstream in(SlotPath(), std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        std::vector<std::string> lines;
        const std::string text = whole.str();
        for (size_t at = 0; at < text.size();)
        {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    std::string Decoded(const std::string& line)
    {
        return harness.Call("base64_decode", {line.substr(0, line.size() - 2)}).text;
    }
    GameHarnessValue Element(GameVariable array, int index)
    {
        const GameValue element = Game_Element(Game_Global(array), index);
        return GameHarnessValue::From(&element.v);
    }
    void SetArray(GameVariable array, const std::vector<GameValue>& values)
    {
        GameValue made = Game_Call(nullptr, nullptr, FN_NewPSLArray);
        for (size_t i = 0; i < values.size(); ++i)
            Game_SetElement(made, static_cast<int32_t>(i), values[i]);
        Game_Global(array) = made;
    }
    void Walk(int32_t key, int64_t frames) { harness.PressKey(key, harness.Frame() + 1, frames); }
};

TEST_F(SaveRoundTrip, TheSavedGameContinuesOnThePointWithItsGlobals)
{
    BootFrontEnd("game", {"audio_play_sound"});
    // The boot room's first step, then the globals, so that the stage's HUD starts at their level.
    Step();
    harness.SetGlobal("gold", 1234);
    harness.SetGlobal("juel03", 5);
    harness.SetGlobal("skilluse", 1);
    harness.SetGlobal("skill_total", 2);
    harness.SetGlobal("hpup", 2);
    harness.SetGlobal("exitem_B", 1);
    harness.SetGlobal("experience", 700.6);
    SetArray(VAR_skill, {2, 5});
    SetArray(VAR_extra_array_A, {"100221"});
    Game_SetElement(Game_Global(VAR_save_temp), 717, "1");
    // The stage's scenes up to the point seen (the opening, the flight, the conversation and
    // the point's own scene), so none of them takes the input or the point's save away.
    for (int seen : {200, 201, 202, 205})
        Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
    EnterRoom(ROOM_STAGE00);
    // On the raised floor right of the point, outside its circle; the left arrow walks in.
    harness.Set("player", "x", 4350);
    harness.Set("player", "y", 1663);
    Walk(KEY_LEFT, 80);
    ASSERT_TRUE(RunToSave(1, 120));

    const std::vector<std::string> lines = SlotLines();
    ASSERT_EQ(lines.size(), 1000u);
    for (const std::string& line : lines)
        ASSERT_TRUE(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) << line;
    EXPECT_EQ(Decoded(lines[100]), "4160");
    EXPECT_EQ(Decoded(lines[101]), "1663");
    EXPECT_EQ(Decoded(lines[102]), "5");
    EXPECT_FALSE(std::filesystem::exists(SlotPath() + ".tmp"));

    // Everything changed before the slot is continued.
    harness.SetGlobal("gold", 0);
    harness.SetGlobal("juel03", 0);
    harness.SetGlobal("skilluse", 0);
    harness.SetGlobal("skill_total", 0);
    harness.SetGlobal("hpup", 0);
    harness.SetGlobal("exitem_B", 0);
    harness.SetGlobal("experience", 0);
    harness.SetGlobal("hp", 10);
    harness.SetGlobal("mp", 20);
    SetArray(VAR_skill, {});
    SetArray(VAR_extra_array_A, {});
    Game_SetElement(Game_Global(VAR_save_temp), 717, "0");

    EnterRoom(ROOM_SLOTS);
    Step(20); // the screen's fade-in
    Tap(ROUND_TRIP_KEY_DONE);
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_STAGE00, 60));
    EXPECT_EQ(Real("player", "x"), 4160);
    EXPECT_EQ(Real("player", "y"), 1663);
    EXPECT_EQ(Real("scroll", "x"), 4160);
    EXPECT_EQ(Real("scroll", "y"), 1663);
    EXPECT_EQ(harness.GetGlobal("isload"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(300));
    const std::pair<const char*, double> saved[] = {
        {"gold", 1234}, {"juel03", 5},   {"skilluse", 1},     {"skill_total", 2},
        {"hpup", 2},    {"exitem_B", 1}, {"experience", 700},
    };
    for (const auto& [name, value] : saved)
        EXPECT_EQ(harness.GetGlobal(name), GameHarnessValue(value)) << name;
    EXPECT_EQ(Element(VAR_skill, 0), GameHarnessValue(2));
    EXPECT_EQ(Element(VAR_skill, 1), GameHarnessValue(5));
    EXPECT_EQ(Element(VAR_extra_array_A, 0), GameHarnessValue("100221"));
    EXPECT_EQ(Element(VAR_save_temp, 717), GameHarnessValue("1"));

    // Standing on the point does not save; away up the ramp and back, the fifth touch does.
    Step(30);
    EXPECT_EQ(Saves(), 1u);
    EXPECT_GT(Real("save_object", "save_count"), 5);
    Walk(KEY_RIGHT, 50);
    Step(60);
    EXPECT_EQ(Real("save_object", "leave"), 1);
    EXPECT_EQ(Saves(), 1u);
    Walk(KEY_LEFT, 80);
    EXPECT_TRUE(RunToSave(2, 120));
    EXPECT_EQ(Real("save_object", "save_count"), 5);
}
} // namespace
#endif
