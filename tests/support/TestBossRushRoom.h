// TestBossRushRoom: the stand-in's play-test profile booted over the fake store and taken on to
// the boss-rush room (room 11) with what the room places (the player, the pause map, the HUD,
// the room controller, the boss-rush controller and the glass cover) and the dialogue text
// loaded. The stand-in room is the small test-stage copy, so the arenas far to the right lie
// outside it; the player can be held where a move puts her. The glass cover runs its own step;
// the fixture can skip its 64-step travel by writing its `count` as fully down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestBossRushEntrance.h"
#include "tests/support/TestStage01.h"

#ifdef PONDREL_STANDIN_DIR
class TestBossRushRoom : public TestStage01
{
  public:
    static constexpr int32_t BOSS_RUSH_ROOM = TEST_BOSS_RUSH_ROOM;
    static constexpr uint32_t BOSS_RUSH_STORE_ID = 2187580;
    static constexpr int32_t KEY_UP = 38;
    static constexpr int32_t KEY_CONFIRM = 90; // Z, system button 05
    static constexpr int32_t KEY_STOP = 65;    // A, button 2 (the time stop)

    // Boots, goes to room 11 and runs its first step; `onRushRoom` runs before that step. With
    // `sceneSeen` the stage's entrance scene counts as seen.
    void BootBossRush(bool sceneSeen, const std::vector<std::string>& record = {})
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/play-test/data.win";
        options.install = Game_Install;
        options.record = record;
        options.storeAppId = BOSS_RUSH_STORE_ID;
        harness.OnRoomStart(
            [this, sceneSeen](int32_t room)
            {
                if (room != BOSS_RUSH_ROOM) return;
                if (sceneSeen) TestBossRush_MarkSceneSeen();
                if (onRushRoom) onRushRoom();
            });
        ASSERT_TRUE(harness.Boot(options));
        harness.Run(1);
        ASSERT_TRUE(harness.GotoRoom("room_newgame"));
        ASSERT_TRUE(harness.RunUntilRoom(STAGE01_ROOM, 10));
        harness.SetGlobal("language", 1);
        CInstance* input = Instance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
        ASSERT_TRUE(harness.GotoRoom(BOSS_RUSH_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(BOSS_RUSH_ROOM, 5));
        Step();
    }

    GameHarnessValue Rush(const char* variable) { return harness.Get("stage06_task", variable); }
    double RushReal(const char* variable) { return harness.Get("stage06_task", variable).real; }
    double InputReal(const char* variable) { return harness.Get("input_task", variable).real; }
    std::string Music() { return harness.GetGlobal("music_play").text; }

    // The key tapped in the next frame; that frame and the one after run (the controller
    // steps before the input object, so it sees a press in the frame after).
    void TapKey(int32_t key)
    {
        harness.PressKey(key, harness.Frame() + 1);
        Step(2);
    }
    // The player put at x and left to settle on the floor.
    void StandAt(double x)
    {
        harness.Set("player", "x", x);
        Step(40);
        EXPECT_EQ(harness.Get("player", "ground_D"), GameHarnessValue(0)) << "landed";
    }
    // The glass cover fully down at once, as its own step leaves it after 64 steps of closing.
    void LowerGlass() { harness.Set("stage06_vr_glass", "count", 64); }

    // Sound plays of one sound so far.
    int Plays(int sound)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            n += call.args.at(0) == GameHarnessValue(sound);
        return n;
    }

    std::function<void()> onRushRoom;
};
#endif
