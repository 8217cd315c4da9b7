// The white warp gate in its rooms (5 and 10 of the quick-test profile), the ending's mark in
// the saved progress seeded as a loaded slot has it: closed without the mark; open, its glow
// cycle with the sweep, the flash and the ring as drawn; the player walked in by the keys and
// carried to the linked room at the fade's 210th step; up in the air; its step standing while
// paused, in a time stop and far off, and what it draws then; the ring canvas freed at room end
// and re-made when lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t WHITE_QUICK_TEST_ROOM = 15;
constexpr int32_t WHITE_NOONE = -4;
constexpr int32_t WHITE_KEY_RIGHT = 39, WHITE_KEY_UP = 38, WHITE_KEY_JUMP = 88, WHITE_KEY_PAUSE = 27,
                  WHITE_KEY_STOP = 65;
constexpr double WHITE_GATE_SPRITE = 940;
constexpr double WHITE_PROMPT_SPRITE = 91;
constexpr double WHITE = 16777215;

struct WhiteGateRoom
{
    int32_t room;
    double gateX, gateY;
    double floorY; // where the player stands: on the floor under the gate
    double startX; // where the player starts, left of the gate and out of its reach
    int32_t destination;
};
void PrintTo(const WhiteGateRoom& where, std::ostream* out)
{
    *out << "the gate of room " << where.room;
}
constexpr WhiteGateRoom WHITE_ROOM_5 = {5, 7360, 648, 671, 7280, 10};
constexpr WhiteGateRoom WHITE_ROOM_10 = {10, 960, 968, 991, 880, 5};

class WhiteGateStage : public ::testing::Test
{
  protected:
    // Boots to the gate's room with the player at (x, floor); with `open` the ending's mark is
    // in the saved progress before the room's first step.
    void Boot(const WhiteGateRoom& where, bool open, double x)
    {
        at = where;
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        options.record = {"audio_play_sound",     "room_goto",        "draw_sprite",    "draw_sprite_ext",
                          "draw_sprite_part_ext", "draw_surface_ext", "gpu_set_fog",    "gpu_set_blendmode",
                          "shader_set",           "shader_reset",     "surface_create", "surface_free",
                          "surface_set_target",   "draw_rectangle",   "draw_set_colour"};
        harness.OnRoomStart(
            [this, open, x](int32_t room)
            {
                if (room != at.room) return;
                if (open) Game_SetElement(Game_Global(VAR_save_temp), 228, "1");
                // Stage 00's opening and flight seen, and with the ending reached its visit
                // after the ending: their scenes would take the input away.
                if (room == WHITE_ROOM_5.room)
                    for (int seen : {201, 202})
                        Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
                if (open && room == WHITE_ROOM_5.room)
                    for (int seen : {230, 231})
                        Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
                for (const char* part : {"player", "player_under"})
                {
                    harness.Set(part, "x", x);
                    harness.Set(part, "y", at.floorY);
                }
            });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(WHITE_QUICK_TEST_ROOM, 120));
        ASSERT_TRUE(harness.GotoRoom(at.room));
        ASSERT_TRUE(harness.RunUntilRoom(at.room, 5));
        ASSERT_NE(harness.FirstInstance("warp_white_ob"), WHITE_NOONE);
        ASSERT_EQ(Gate("x"), at.gateX);
        Step(10); // the player stands, the view has settled
    }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }
    double Gate(const char* variable) { return harness.Get("warp_white_ob", variable).real; }
    double Player(const char* variable) { return harness.Get("player", variable).real; }
    double Input(const char* variable) { return harness.Get("input_task", variable).real; }

    // The recorded calls of a built-in in the frame (first argument `first` when given).
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame, double first = NAN)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame && (std::isnan(first) || call.args.at(0).real == first))
                calls.push_back(call);
        return calls;
    }
    // The screen-sized rectangles of the frame drawn in white (room 5's controller veils its
    // stage in black as well, until its story lowers the veil).
    std::vector<GameHarnessCall> WhiteScreensIn(int64_t frame)
    {
        std::vector<GameHarnessCall> screens;
        double colour = 16777215;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "draw_set_colour") colour = call.args.at(0).real;
            if (call.frame == frame && call.name == "draw_rectangle" && call.args.at(0).real == -1 &&
                colour == 16777215)
                screens.push_back(call);
        }
        return screens;
    }
    bool PromptIn(int64_t frame) { return !CallsIn("draw_sprite", frame, WHITE_PROMPT_SPRITE).empty(); }
    std::vector<int64_t> SoundFrames(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0).real == sound) frames.push_back(call.frame);
        return frames;
    }

    // Right held a frame at a time until the player is in the gate's reach (its prompt is
    // drawn), then let go and the player left to stand.
    void WalkIntoReach()
    {
        for (int i = 0; i < 80; ++i)
        {
            harness.PressKey(WHITE_KEY_RIGHT, harness.Frame() + 1);
            Step();
            if (PromptIn(harness.Frame())) break;
        }
        ASSERT_TRUE(PromptIn(harness.Frame())) << "never in reach, player at " << Player("x");
        Step(15);
        ASSERT_EQ(Player("ground_D"), 0);
    }
    // Up tapped: the frame in which the gate took it.
    int64_t PressUp()
    {
        harness.PressKey(WHITE_KEY_UP, harness.Frame() + 1);
        for (int i = 0; i < 2 && Gate("kidou_on") == 0; ++i)
            Step();
        return harness.Frame();
    }

    GameHarness harness;
    WhiteGateRoom at{};
};

TEST_F(WhiteGateStage, ClosedItShowsItsClosedFrameAndIgnoresThePlayer)
{
    Boot(WHITE_ROOM_5, false, WHITE_ROOM_5.startX);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(Gate("image_index"), 1);
    const std::vector<GameHarnessCall> drawn = CallsIn("draw_sprite_ext", harness.Frame(), WHITE_GATE_SPRITE);
    ASSERT_EQ(drawn.size(), 1u) << "the gate alone";
    EXPECT_EQ(drawn[0].args[1].real, 1);
    EXPECT_TRUE(harness.Calls("draw_sprite_part_ext").empty());
    EXPECT_TRUE(harness.Calls("draw_surface_ext").empty());

    // Walked into its reach and up pressed: no prompt, no activation, no glow.
    for (int i = 0; i < 16; ++i)
    {
        harness.PressKey(WHITE_KEY_RIGHT, harness.Frame() + 1);
        Step();
    }
    Step(15);
    ASSERT_NEAR(Player("x"), at.gateX, 40) << "in reach";
    PressUp();
    Step(3);
    EXPECT_EQ(Gate("kidou_on"), 0);
    EXPECT_EQ(Input("ignore_A"), 0);
    EXPECT_EQ(Gate("anim"), 50);
    EXPECT_EQ(Gate("outline_true"), 0);
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        EXPECT_NE(call.args[0].real, WHITE_PROMPT_SPRITE) << "frame " << call.frame;
}

// The glow at normal speed and at half speed: the phase and pulse advance by the rate, a pulse
// starts each time the phase passes 100; each drawn frame shows the gate open, the sweep band
// while the phase is in [70, 100), the flash at pulse 1 and 6 and the ring while the pulse runs.
TEST_F(WhiteGateStage, OpenItGlowsPulsesAndDrawsTheSweepFlashAndRing)
{
    Boot(WHITE_ROOM_5, true, WHITE_ROOM_5.startX - 200);
    for (const double rate : {1.0, 0.5})
    {
        SCOPED_TRACE(rate);
        harness.SetGlobal("slow_speed", rate);
        // Each rate from the cycle's start, as a fresh gate has it.
        harness.Set("warp_white_ob", "anim", 50);
        harness.Set("warp_white_ob", "outline", 0);
        harness.Set("warp_white_ob", "outline_true", 0);
        std::vector<int64_t> pulses;
        bool running = false;
        int flashes = 0, bands = 0;
        double anim = Gate("anim"), pulse = Gate("outline");
        const int steps = rate == 1 ? 110 : 220;
        for (int step = 1; step <= steps; ++step)
        {
            harness.ClearCalls();
            Step();
            const int64_t frame = harness.Frame();
            ASSERT_EQ(harness.GetGlobal("slow_speed").real, rate);
            // The model of the cycle.
            anim += rate;
            if (anim > 100 + 1e-5)
            {
                anim = 50;
                pulses.push_back(frame);
                running = true;
            }
            if (running)
            {
                pulse += rate;
                if (pulse > 50 + 1e-5)
                {
                    pulse = 0;
                    running = false;
                }
            }
            ASSERT_NEAR(Gate("anim"), anim, 1e-9) << step;
            ASSERT_NEAR(Gate("outline"), pulse, 1e-9) << step;
            EXPECT_EQ(Gate("image_index"), 0);

            // The gate, and the flash: fogged white at a quarter.
            std::vector<GameHarnessCall> sprites = CallsIn("draw_sprite_ext", frame, WHITE_GATE_SPRITE);
            const bool flash = std::fabs(pulse - 1) < 1e-5 || std::fabs(pulse - 6) < 1e-5;
            const bool ring = pulse > 0;
            ASSERT_EQ(sprites.size(), 1u + (flash ? 1 : 0) + (ring ? 9 : 0)) << step;
            EXPECT_EQ(sprites[0].args[1].real, 0);
            EXPECT_EQ(sprites[0].args[2].real, at.gateX);
            EXPECT_EQ(sprites[0].args[8].real, 1);
            if (flash)
            {
                ++flashes;
                EXPECT_EQ(sprites[1].args[2].real, at.gateX);
                EXPECT_EQ(sprites[1].args[8].real, 0.25);
                const std::vector<GameHarnessCall> fog = CallsIn("gpu_set_fog", frame);
                ASSERT_GE(fog.size(), 2u);
                EXPECT_EQ(fog[0].args[0].real, 1);
                EXPECT_EQ(fog[0].args[1].real, WHITE);
                EXPECT_EQ(fog[1].args[0].real, 0);
            }

            // The sweep: one band of frame 2, as tall as it moved since the previous step.
            const std::vector<GameHarnessCall> band = CallsIn("draw_sprite_part_ext", frame);
            ASSERT_EQ(band.size(), anim >= 70 && anim < 100 ? 1u : 0u) << step;
            if (!band.empty())
            {
                const auto clamp01 = [](double t) { return t < 0 ? 0 : t > 1 ? 1 : t; };
                const double a = 72 * std::cos(M_PI * clamp01((anim - 70) * 0.05));
                const double b = 72 * std::cos(M_PI * clamp01((anim - 71) * 0.05));
                EXPECT_EQ(band[0].args[0].real, WHITE_GATE_SPRITE);
                EXPECT_EQ(band[0].args[1].real, 2);
                EXPECT_NEAR(band[0].args[3].real, 72 + a, 1e-3);
                EXPECT_EQ(band[0].args[4].real, 160);
                EXPECT_NEAR(band[0].args[5].real, b - a, 1e-3);
                EXPECT_EQ(band[0].args[6].real, at.gateX - 80);
                EXPECT_NEAR(band[0].args[7].real, at.gateY - 40 + a, 1e-3);
                if (b - a > 1e-3) ++bands;
            }

            // The ring: the canvas added at the pulse's scale and strength.
            const std::vector<GameHarnessCall> rings = CallsIn("draw_surface_ext", frame);
            ASSERT_EQ(rings.size(), ring ? 1u : 0u) << step;
            if (ring)
            {
                const double s = 1 + pulse * 0.01;
                EXPECT_EQ(rings[0].args[0].real, Gate("outline_surf2"));
                EXPECT_NEAR(rings[0].args[1].real, at.gateX - 128 * s, 1e-6);
                EXPECT_NEAR(rings[0].args[2].real, at.gateY - 128 * s, 1e-6);
                EXPECT_NEAR(rings[0].args[3].real, s, 1e-9);
                EXPECT_NEAR(rings[0].args[7].real, (0.5 - pulse * 0.01) * 0.25, 1e-9);
                const std::vector<GameHarnessCall> blend = CallsIn("gpu_set_blendmode", frame);
                ASSERT_EQ(blend.size(), 2u);
                EXPECT_EQ(blend[0].args[0].real, 1);
                EXPECT_EQ(blend[1].args[0].real, 0);
                // On the canvas: eight white copies one pixel around its centre, then a black one on it.
                const std::vector<GameHarnessCall> copies(sprites.end() - 9, sprites.end());
                const double around[8][2] = {{127, 127}, {128, 127}, {129, 127}, {129, 128},
                                             {129, 129}, {128, 129}, {127, 129}, {127, 128}};
                for (int k = 0; k < 8; ++k)
                {
                    EXPECT_EQ(copies[k].args[2].real, around[k][0]) << k;
                    EXPECT_EQ(copies[k].args[3].real, around[k][1]) << k;
                }
                EXPECT_EQ(copies[8].args[2].real, 128);
                EXPECT_EQ(copies[8].args[3].real, 128);
                bool black = false;
                for (const GameHarnessCall& fog : CallsIn("gpu_set_fog", frame, 1))
                    black = black || fog.args[1].real == 0;
                EXPECT_TRUE(black) << "the black silhouette";
                EXPECT_EQ(CallsIn("surface_set_target", frame, Gate("outline_surf2")).size(), 1u);
            }
        }
        // At rate 1 a pulse every 51 steps; the sweep band has height in the 20 steps of phase
        // 71 to 90 of each cycle, at half rate in the 41 steps of phase 70.5 to 90.5.
        ASSERT_EQ(pulses.size(), 2u);
        EXPECT_EQ(pulses[1] - pulses[0], rate == 1 ? 51 : 101) << "50 past 100 at the rate";
        EXPECT_EQ(flashes, 2 * 2) << "pulse 1 and 6 of each pulse, all the same at half rate";
        EXPECT_EQ(bands, rate == 1 ? 2 * 20 : 2 * 41);
    }
}

class WhiteGateLink : public WhiteGateStage, public ::testing::WithParamInterface<WhiteGateRoom>
{
};

TEST_P(WhiteGateLink, WalkedInItCarriesThePlayerToTheLinkedRoomInTheFadesStep210)
{
    {
        const WhiteGateRoom& where = GetParam();
        Boot(where, true, where.startX);
        WalkIntoReach();
        harness.ClearCalls();
        const int64_t activated = PressUp();
        ASSERT_EQ(Gate("kidou_on"), 1);
        EXPECT_EQ(Input("ignore_A"), 1);
        // Walked to the centre by the virtual buttons; the arrival starts the transport.
        int64_t first = 0;
        for (int i = 0; i < 60 && first == 0; ++i)
        {
            if (Gate("transport") == 1)
                first = harness.Frame();
            else
                Step();
        }
        ASSERT_NE(first, 0) << "never arrived, player at " << Player("x");
        EXPECT_GT(first, activated) << "it walked";
        EXPECT_NEAR(Player("x"), where.gateX, 5 + 4);
        EXPECT_EQ(SoundFrames(127), std::vector<int64_t>{first});
        EXPECT_EQ(Gate("trans_count"), 0.5) << "the arrival step counts";
        for (int step = 2; step <= 209; ++step)
        {
            Step();
            ASSERT_EQ(harness.Room(), where.room) << step;
            EXPECT_EQ(Gate("trans_count"), step <= 200 ? step * 0.5 : 100) << step;
            EXPECT_EQ(Gate("trans_inval"), step <= 200 ? 0 : step - 200) << step;
            EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0")) << step;
            EXPECT_EQ(Input("pause"), 0) << "never paused";
            if (step == 100)
            {
                // The white screen over the GUI at the fade's strength.
                const std::vector<GameHarnessCall> screens = WhiteScreensIn(harness.Frame());
                ASSERT_EQ(screens.size(), 1u);
                EXPECT_EQ(screens[0].args[2].real, 642);
                EXPECT_EQ(screens[0].args[3].real, 362);
            }
        }
        EXPECT_TRUE(harness.Calls("room_goto").empty());
        Step();
        const std::vector<GameHarnessCall> goes = harness.Calls("room_goto");
        ASSERT_EQ(goes.size(), 1u);
        EXPECT_EQ(goes[0].frame, first + 209);
        EXPECT_EQ(goes[0].args[0], GameHarnessValue(where.destination));
        EXPECT_EQ(harness.Room(), where.destination);
        EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(6));
        EXPECT_EQ(Input("ignore_A"), 1) << "held into the next room";
        EXPECT_EQ(SoundFrames(127).size(), 1u);
    }
}
INSTANTIATE_TEST_SUITE_P(BothRooms, WhiteGateLink, ::testing::Values(WHITE_ROOM_5, WHITE_ROOM_10),
                         [](const ::testing::TestParamInfo<WhiteGateRoom>& info)
                         { return "FromRoom" + std::to_string(info.param.room); });

TEST_F(WhiteGateStage, UpInTheAirDoesNotActivateIt)
{
    Boot(WHITE_ROOM_5, true, WHITE_ROOM_5.startX);
    WalkIntoReach();
    harness.PressKey(WHITE_KEY_JUMP, harness.Frame() + 1, 20);
    Step(3);
    ASSERT_NE(Player("ground_D"), 0) << "in the air";
    harness.PressKey(WHITE_KEY_UP, harness.Frame() + 1);
    Step(3);
    EXPECT_EQ(Gate("kidou_on"), 0);
    EXPECT_EQ(Input("ignore_A"), 0);
    EXPECT_EQ(Gate("transport"), 0);
}

TEST_F(WhiteGateStage, PausedInATimeStopOrFarOffItsStepStands)
{
    Boot(WHITE_ROOM_5, true, WHITE_ROOM_5.startX);
    // Paused: the phase stands.
    harness.PressKey(WHITE_KEY_PAUSE, harness.Frame() + 1);
    Step(2);
    ASSERT_EQ(Input("pause"), 1);
    double anim = Gate("anim");
    Step(10);
    EXPECT_EQ(Gate("anim"), anim);
    harness.PressKey(WHITE_KEY_PAUSE, harness.Frame() + 1);
    Step(3);
    ASSERT_EQ(Input("pause"), 0);
    anim = Gate("anim");
    Step();
    EXPECT_EQ(Gate("anim"), anim + 1) << "running again";

    // A time stop: the phase stands, and the gate is drawn through the time-stop shader.
    harness.SetGlobal("exitem_B", 1);
    harness.PressKey(WHITE_KEY_STOP, harness.Frame() + 1);
    for (int i = 0; i < 60 && Player("pause") == 0; ++i)
        Step();
    ASSERT_EQ(Player("pause"), 1);
    Step(45); // past the stop's start-up
    anim = Gate("anim");
    harness.ClearCalls();
    Step(5);
    EXPECT_EQ(Gate("anim"), anim);
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> calls = harness.Calls();
    bool shaded = false, inShader = false;
    for (const GameHarnessCall& call : calls)
    {
        if (call.frame != frame) continue;
        if (call.name == "shader_set") inShader = call.args.at(0).real == 1;
        if (call.name == "shader_reset") inShader = false;
        if (call.name == "draw_sprite_ext" && call.args.at(0).real == WHITE_GATE_SPRITE &&
            call.args.at(8).real == 1 && call.args.at(2).real == at.gateX)
            shaded = inShader;
        if (call.name == "draw_sprite_ext" && call.args.at(0).real == WHITE_GATE_SPRITE) break;
    }
    EXPECT_TRUE(shaded) << "the gate drawn between shader_set(1) and shader_reset";
}

// Far off: the view moved away by the player; within 128 pixels outside the view the gate is
// still drawn though its step stands, further off nothing is drawn.
TEST_F(WhiteGateStage, FarOffItsStepStandsAndItIsDrawnUpTo128PixelsOutside)
{
    // Room 5's gate stands in a screen of its own, where the camera holds the whole screen: the
    // gate is moved off the view instead of the view off the gate.
    Boot(WHITE_ROOM_5, true, WHITE_ROOM_5.startX);
    const double left = harness.Get("gauge", "xx").real;
    double gateX = left + 640 + 80 + 200;
    harness.Set("warp_white_ob", "x", gateX);
    const double outside = (gateX - 80) - (left + 640); // the gate's box past the view's right
    ASSERT_GT(outside, 128) << "view at " << left;
    const double anim = Gate("anim");
    harness.ClearCalls();
    Step(5);
    EXPECT_EQ(Gate("anim"), anim);
    EXPECT_TRUE(CallsIn("draw_sprite_ext", harness.Frame(), WHITE_GATE_SPRITE).empty());

    // Nearer: the view's right edge 100 pixels short of the gate's box.
    gateX = left + 640 + 80 + 100;
    harness.Set("warp_white_ob", "x", gateX);
    Step(30);
    const double near = (gateX - 80) - (harness.Get("gauge", "xx").real + 640);
    ASSERT_GT(near, 0);
    ASSERT_LE(near, 128);
    const double held = Gate("anim");
    harness.ClearCalls();
    Step(3);
    EXPECT_EQ(Gate("anim"), held) << "its step stands";
    EXPECT_EQ(CallsIn("draw_sprite_ext", harness.Frame(), WHITE_GATE_SPRITE).size(), 1u) << "still drawn";
}

TEST_F(WhiteGateStage, RoomEndFreesTheRingCanvasAndALostCanvasIsRemadeBeforeUse)
{
    Boot(WHITE_ROOM_5, true, WHITE_ROOM_5.startX);
    const double made = Gate("outline_surf2");
    ASSERT_EQ(harness.Call("surface_exists", {made}), GameHarnessValue(1));
    // Lost (as surfaces are when the display is reset), then the next pulse's ring.
    harness.Call("surface_free", {made});
    harness.ClearCalls();
    for (int i = 0; i < 60 && Gate("outline") == 0; ++i)
        Step();
    ASSERT_GT(Gate("outline"), 0);
    const double remade = Gate("outline_surf2");
    EXPECT_EQ(harness.Call("surface_exists", {remade}), GameHarnessValue(1));
    const std::vector<GameHarnessCall> created = CallsIn("surface_create", harness.Frame());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args[0].real, 256);
    EXPECT_EQ(created[0].args[1].real, 256);
    EXPECT_EQ(CallsIn("surface_set_target", harness.Frame(), remade).size(), 1u) << "drawn on the new one";
    Step();
    EXPECT_EQ(Gate("outline_surf2"), remade) << "kept while it exists";

    // The room ends: the canvas is freed once.
    harness.ClearCalls();
    ASSERT_TRUE(harness.GotoRoom(6));
    ASSERT_TRUE(harness.RunUntilRoom(6, 5));
    int frees = 0;
    for (const GameHarnessCall& call : harness.Calls("surface_free"))
        frees += call.args.at(0).real == remade ? 1 : 0;
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(harness.Call("surface_exists", {remade}), GameHarnessValue(0));
}
} // namespace
#endif
