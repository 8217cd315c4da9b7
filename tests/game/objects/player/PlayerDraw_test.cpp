// The player's Draw, Draw End and Room End on the test stage, read from the calls its draws
// make in the frame loop: the weapon centre, the time-stop ring, the paralysis indicator, the
// slow-motion trail, the echoes of a long time stop, the knife count, the interaction prompt,
// and the history cleared at the end of the room.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/dialogue/TestTextboxStage.h"
#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double DRAW_TEST_WHITE = 16777215;
// History entries the tests write are drawn far right of the stage, where nothing else draws.
constexpr double DRAW_TEST_HISTORY_X = 5000;

double DrawTestColour(int r, int g, int b)
{
    return r + g * 256.0 + b * 65536.0;
}

class PlayerDrawStage : public TestEnemyStage
{
  protected:
    void SetUp() override
    {
        onStage = [this] { SetPlayer("p_button_down", 0); };
        BootHud({"draw_sprite", "draw_sprite_ext", "draw_circle", "draw_text", "draw_set_colour", "draw_set_alpha",
                 "draw_set_font", "draw_set_halign", "gpu_set_blendmode", "gpu_set_blendmode_ext", "gpu_set_fog"});
        if (HasFatalFailure()) return;
        RemovePlacedEnemies();
        Step();
    }
    CInstance* PlayerInstance() { return Instance_FindByID(harness.FirstInstance("player")); }
    // Writes a history of `length` entries: entry k shows sprite 4, frame k, at
    // (DRAW_TEST_HISTORY_X + k, 500) with x scale 1. The step counter is set back so that the
    // next steps record nothing over it.
    void WriteHistory(int length)
    {
        CInstance* player = PlayerInstance();
        ASSERT_NE(player, nullptr);
        SetPlayer("count", 0);
        for (GameVariable var : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                                 VAR_afterarray_xscale})
            Game_Var(player, var) = 0;
        for (int k = 0; k < length; ++k)
        {
            Game_SetElement(Game_Var(player, VAR_afterarray_index), k, 4);
            Game_SetElement(Game_Var(player, VAR_afterarray_image), k, k);
            Game_SetElement(Game_Var(player, VAR_afterarray_x), k, DRAW_TEST_HISTORY_X + k);
            Game_SetElement(Game_Var(player, VAR_afterarray_y), k, 500);
            Game_SetElement(Game_Var(player, VAR_afterarray_xscale), k, 1);
        }
    }
    int HistoryLength()
    {
        CInstance* player = PlayerInstance();
        if (!player) return -1;
        return Game_Call(player, player, FN_array_length_1d, Game_Var(player, VAR_afterarray_index)).Int();
    }
    // The recorded calls of the last frame: all of them, and the history draws (by position).
    std::vector<GameHarnessCall> LastFrame()
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame()) calls.push_back(call);
        return calls;
    }
    std::vector<GameHarnessCall> HistoryDraws()
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : LastFrame())
            if (call.name == "draw_sprite_ext" && call.args.size() == 9 && call.args[2].real >= DRAW_TEST_HISTORY_X)
                draws.push_back(call);
        return draws;
    }
    std::vector<GameHarnessCall> LastFrameOf(const char* name)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : LastFrame())
            if (call.name == name) calls.push_back(call);
        return calls;
    }
    // The step keeps the stock full, so a time stop set by the test goes on.
    void StopTime(double ring)
    {
        SetHud("time_stop_count", 1000);
        SetPlayer("pause", 1);
        SetPlayer("pause_ivent_count", 60);
        SetPlayer("pause_back_ring", ring);
    }
};

TEST_F(PlayerDrawStage, TheTrailDrawsEntriesFromItsLengthDownToOneFadingOut)
{
    struct
    {
        int history; // entries written before the step (the step records one more)
        int drawn;
    } const cases[] = {{16, 15}, {4, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.history);
        WriteHistory(c.history);
        SetPlayer("slow_red", 16); // the step runs it down by one
        SetPlayer("after_span", 0);
        harness.ClearCalls();
        Step();
        ASSERT_EQ(PlayerReal("slow_red"), 15);
        const std::vector<GameHarnessCall> draws = HistoryDraws();
        ASSERT_EQ(draws.size(), static_cast<size_t>(c.drawn));
        for (int i = 0; i < c.drawn; ++i)
        {
            const int t = c.drawn - i;
            const std::vector<GameHarnessValue>& a = draws[i].args;
            EXPECT_EQ(a[0].real, 4);
            EXPECT_EQ(a[1].real, t);
            EXPECT_EQ(a[2].real, DRAW_TEST_HISTORY_X + t);
            EXPECT_EQ(a[3].real, 500);
            EXPECT_EQ(a[4].real, 1);
            EXPECT_EQ(a[5].real, 1);
            EXPECT_EQ(a[6].real, 0);
            EXPECT_EQ(a[7].real, DRAW_TEST_WHITE);
            EXPECT_NEAR(a[8].real, 1 - t * 0.06666, 1e-12) << t;
        }
        if (c.drawn == 15)
        {
            EXPECT_NEAR(draws.front().args[8].real, 0.0001, 1e-12);
            EXPECT_NEAR(draws.back().args[8].real, 0.93334, 1e-12);
        }
    }
}

TEST_F(PlayerDrawStage, TheEchoesDrawRoundedEntriesInTheirFogColoursAndTheFogEndsOff)
{
    struct
    {
        double spanBefore; // the step narrows it by a quarter
        int history;
        std::vector<int> entries; // drawn, in order
    } const cases[] = {
        {1.0, 16, {2, 2, 1}},  // 0.75: round(2.25), round(1.5), round(0.75)
        {0.5, 16, {1, 0, 0}},  // 0.25: an echo at index 0 lies on the body
        {1.0, 2, {1}},         // a history of two entries holds only the last row's
        {0.25, 16, {}},        // 0: no echoes, the fog is still switched off
    };
    const struct
    {
        int r, g, b;
        double alpha;
    } rows[] = {{186, 148, 255, 0.25}, {209, 184, 255, 0.5}, {232, 220, 255, 0.75}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spanBefore);
        WriteHistory(c.history);
        SetPlayer("after_span", c.spanBefore);
        SetPlayer("slow_red", 0);
        harness.ClearCalls();
        Step();
        std::vector<GameHarnessCall> sequence;
        for (const GameHarnessCall& call : LastFrame())
            if (call.name == "gpu_set_fog" ||
                (call.name == "draw_sprite_ext" && call.args.size() == 9 && call.args[2].real >= DRAW_TEST_HISTORY_X))
                sequence.push_back(call);
        const size_t skipped = 3 - c.entries.size();
        ASSERT_EQ(sequence.size(), c.entries.size() * 2 + 1);
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            const auto& row = rows[skipped + i];
            const GameHarnessCall& fog = sequence[2 * i];
            ASSERT_EQ(fog.name, "gpu_set_fog");
            EXPECT_EQ(fog.args, (std::vector<GameHarnessValue>{1, DrawTestColour(row.r, row.g, row.b), 0, 1}));
            const GameHarnessCall& draw = sequence[2 * i + 1];
            ASSERT_EQ(draw.name, "draw_sprite_ext");
            EXPECT_EQ(draw.args[2].real, DRAW_TEST_HISTORY_X + c.entries[i]);
            EXPECT_EQ(draw.args[5].real, 1);
            EXPECT_EQ(draw.args[6].real, 0);
            EXPECT_EQ(draw.args[7].real, DrawTestColour(255, 255, 255));
            EXPECT_EQ(draw.args[8].real, row.alpha);
        }
        EXPECT_EQ(sequence.back().args, (std::vector<GameHarnessValue>{0, DRAW_TEST_WHITE, 0, 0}));
    }
}

TEST_F(PlayerDrawStage, TheRingInvertsRedAroundItsCentreAndTheKnifeCountShowsAboveTheHead)
{
    struct
    {
        double dir, ground, ring;
        bool graze;
    } const cases[] = {
        {1, 0, 40, false},  // radius 720 on the ground, facing right: (x + 12, y - 64)
        {-1, 0, 20, false}, // facing left: (x - 12, y - 64)
        {-1, 2, 10, true},  // in the air facing left: (x + 24, y - 47); the count 16 higher
        {1, 0, 0, false},   // radius 0: the state is still reset and the count drawn
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir * 100 + c.ground * 10 + c.ring);
        const int32_t graze = c.graze ? harness.Create("graze", 0, 0) : NOONE;
        StopTime(c.ring);
        SetPlayer("player_dir", c.dir);
        if (c.ground != 0)
        {
            SetPlayer("y", PlayerReal("y") - 100);
            SetPlayer("ground_D", c.ground);
        }
        harness.ClearCalls();
        Step();
        ASSERT_EQ(PlayerReal("pause"), 1);
        const double x = PlayerReal("x"), y = PlayerReal("y"), ring = PlayerReal("pause_back_ring");
        const bool air = PlayerReal("ground_D") != 0;
        ASSERT_EQ(air, c.ground != 0);
        const std::vector<GameHarnessCall> calls = LastFrame();
        size_t at = 0;
        while (at < calls.size() && calls[at].name != "gpu_set_blendmode_ext")
            ++at;
        ASSERT_LT(at + 5, calls.size());
        EXPECT_EQ(calls[at].args, (std::vector<GameHarnessValue>{10, 1}));
        EXPECT_EQ(calls[at + 1].name, "draw_set_colour");
        EXPECT_EQ(calls[at + 1].args, std::vector<GameHarnessValue>{255});
        ASSERT_EQ(calls[at + 2].name, "draw_circle");
        const std::vector<GameHarnessValue>& circle = calls[at + 2].args;
        EXPECT_EQ(circle[0].real, x + (air ? -24 : 12) * c.dir);
        EXPECT_EQ(circle[1].real, y + (air ? -47 : -64));
        EXPECT_EQ(circle[2].real, ring * 18);
        EXPECT_EQ(circle[3].real, 0); // filled
        EXPECT_EQ(calls[at + 3].name, "draw_set_colour");
        EXPECT_EQ(calls[at + 3].args, std::vector<GameHarnessValue>{DRAW_TEST_WHITE});
        EXPECT_EQ(calls[at + 4].name, "gpu_set_blendmode");
        EXPECT_EQ(calls[at + 4].args, std::vector<GameHarnessValue>{0});
        EXPECT_EQ(calls[at + 5].name, "draw_set_alpha");
        EXPECT_EQ(calls[at + 5].args, std::vector<GameHarnessValue>{1});
        if (ring == 40)
        {
            EXPECT_EQ(ring * 18, 720);
        }

        // The knife count, centred above the head in the big font.
        std::vector<GameHarnessCall> counts;
        for (size_t i = at; i < calls.size(); ++i)
            if (calls[i].name == "draw_text" && calls[i].args[0].real == x + 5) counts.push_back(calls[i]);
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts[0].args[1].real, y - 80 - (c.graze ? 16 : 0));
        EXPECT_EQ(counts[0].args[2], GameHarnessValue(std::to_string(static_cast<int>(PlayerReal("knife_total")))));
        if (graze != NOONE) harness.Destroy(graze);
        SetPlayer("pause", 0);
        SetPlayer("y", 991);
        SetPlayer("ground_D", 0);
        Step();
    }
    // Time running: neither the ring nor the count.
    harness.ClearCalls();
    Step();
    EXPECT_TRUE(LastFrameOf("draw_circle").empty());
    EXPECT_TRUE(LastFrameOf("gpu_set_blendmode_ext").empty());
}

TEST_F(PlayerDrawStage, TheParalysisIndicatorShowsOneFramePerTenOfDebt)
{
    struct
    {
        double debtBefore; // the step runs it down by 0.1666666
        int china;
        double sprite, frame;
        bool shown;
    } const cases[] = {
        {9.9 + 0.1666666, 0, 160, 0, true},
        {10.25, 0, 160, 1, true},
        {10.25, 1, 161, 1, true},
        {95.5, 0, 160, 9, true},
        {0, 0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.debtBefore);
        harness.SetGlobal("steam_china", c.china);
        SetPlayer("time_paralize_eguri", c.debtBefore);
        harness.ClearCalls();
        Step();
        const double x = PlayerReal("x"), y = PlayerReal("y");
        std::vector<GameHarnessCall> shown;
        for (const GameHarnessCall& call : LastFrameOf("draw_sprite"))
            if (call.args[2].real == x && call.args[3].real == y - 80) shown.push_back(call);
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(shown[0].args[0].real, c.sprite);
        EXPECT_EQ(shown[0].args[1].real, c.frame);
    }
    harness.SetGlobal("steam_china", 0);
}

TEST_F(PlayerDrawStage, TheWeaponCentreFollowsTheOrbitingWeapon)
{
    // The weapon's own step puts it above the player and grows it by a tenth; the player's
    // draw reads it as that step left it (the weapon's own draw shows frame 0 of sprite 69).
    const int32_t weapon = harness.Create("rotgia_weapon", 600, 900);
    ASSERT_NE(weapon, NOONE);
    SetOf(weapon, "size", 0.5);
    SetOf(weapon, "rot_dir", 30);
    harness.ClearCalls();
    Step();
    const double x = RealOf(weapon, "x"), y = RealOf(weapon, "y");
    ASSERT_EQ(x, PlayerReal("x"));
    ASSERT_NEAR(RealOf(weapon, "size"), 0.6, 1e-9);
    std::vector<GameHarnessCall> centre;
    for (const GameHarnessCall& call : LastFrameOf("draw_sprite_ext"))
        if (call.args[2].real == x && call.args[3].real == y &&
            !(call.args[0].real == 69 && call.args[1].real == 0))
            centre.push_back(call);
    ASSERT_EQ(centre.size(), 2u);
    EXPECT_EQ(centre[0].args[0].real, 69);
    EXPECT_EQ(centre[0].args[1].real, 1);
    EXPECT_NEAR(centre[0].args[4].real, 0.6, 1e-9);
    EXPECT_NEAR(centre[0].args[5].real, 0.6, 1e-9);
    EXPECT_NEAR(centre[0].args[6].real, 36, 1e-9);
    EXPECT_EQ(centre[1].args[0].real, 72);
    EXPECT_EQ(centre[1].args[1].real, 0);
    EXPECT_NEAR(centre[1].args[4].real, 0.6, 1e-9);
    EXPECT_EQ(centre[1].args[6].real, 30);
    EXPECT_EQ(centre[1].args[7].real, DRAW_TEST_WHITE);
}

TEST_F(PlayerDrawStage, ThePromptNeedsARequestEachStepAndHidesWhilePausedOrInADialogue)
{
    struct
    {
        const char* name;
        bool request, paused, shown;
    } const cases[] = {
        {"asked", true, false, true},
        {"not asked again", false, false, false},
        {"pause menu", true, true, false},
    };
    SetPlayer("frame", 0.95);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.paused) harness.Set("input_task", "pause", 1);
        if (c.request) SetPlayer("up_vision_on", 1);
        const double frame = PlayerReal("frame");
        harness.ClearCalls();
        Step();
        const double x = PlayerReal("x"), y = PlayerReal("y");
        std::vector<GameHarnessCall> prompts;
        for (const GameHarnessCall& call : LastFrameOf("draw_sprite"))
            if (call.args[0].real == 91) prompts.push_back(call);
        EXPECT_EQ(PlayerReal("up_vision_on"), 0);
        ASSERT_EQ(prompts.size(), c.shown ? 1u : 0u);
        if (c.shown)
        {
            EXPECT_NEAR(PlayerReal("frame"), frame + 0.1, 1e-12);
            EXPECT_EQ(prompts[0].args[1].real, 1); // 1.05 truncated
            EXPECT_EQ(prompts[0].args[2].real, x);
            EXPECT_EQ(prompts[0].args[3].real, y - 64);
        }
        else
            EXPECT_EQ(PlayerReal("frame"), frame);
        if (c.paused) harness.Set("input_task", "pause", 0);
    }
}

// A message open on the stage hides the prompt; the request is still cleared.
class PlayerDrawDialogue : public TestTextboxStage
{
  protected:
    void SetUp() override { BootDialogue({"draw_sprite"}); }
};

TEST_F(PlayerDrawDialogue, ThePromptHidesWhileATextBoxShows)
{
    Open("#s00");
    Step();
    ASSERT_TRUE(BoxExists());
    harness.Set("player", "up_vision_on", 1);
    harness.ClearCalls();
    Step();
    ASSERT_TRUE(BoxExists());
    EXPECT_EQ(harness.Get("player", "up_vision_on").real, 0);
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        EXPECT_NE(call.args.at(0).real, 91);
}

// The room's end clears the history to the number 0 and the slow-motion factor to 1; a trail
// or echoes asked for before the next recording draw nothing.
TEST_F(PlayerDrawStage, RoomEndClearsTheHistoryAndTheSlowMotionFactor)
{
    WriteHistory(16);
    harness.SetGlobal("slow_speed", 0.5);
    SetPlayer("persistent", 1);
    harness.Set("player_vision", "persistent", 1);
    int length = -1;
    double slow = 0;
    harness.OnRoomStart([&](int32_t) {
        length = HistoryLength();
        slow = harness.GetGlobal("slow_speed").real;
        // No recording in the next step, with the trail and the echoes asked for.
        SetPlayer("count", 0);
        SetPlayer("slow_red", 10);
        SetPlayer("after_span", 2);
    });
    ASSERT_TRUE(harness.GotoRoom(4));
    ASSERT_TRUE(harness.RunUntilRoom(4, 5));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(slow, 1);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(HistoryLength(), 0);
    EXPECT_TRUE(HistoryDraws().empty());
    // The next recording makes the history an array again.
    SetPlayer("count", 20);
    Step();
    EXPECT_EQ(HistoryLength(), 1);
}
} // namespace
#endif
