// Stage 00's controller drawing, in stage 00's room: the backdrop held at the view and the far
// tiles scrolled at half its x and nine tenths of its y, also while paused; the second images
// of the player's figure in the arena's cells; the fade drawn from `blackcount`.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ControllerLooksStage : public Stage00LooksStage
{
  protected:
    void SetUp() override
    {
        // The story's opening and flight scene seen: no opening fade or lock over these looks.
        onStage = []
        {
            for (const int seen : {201, 202})
                Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
        };
        BootLooks(STAGE00_ROOM);
        if (HasFatalFailure()) return;
        Step();
    }
    double CameraX()
    {
        return harness.Call("camera_get_view_x", {harness.Call("view_get_camera", {0})}).real;
    }
    double CameraY()
    {
        return harness.Call("camera_get_view_y", {harness.Call("view_get_camera", {0})}).real;
    }
    // The last frame's calls of a layer built-in: (layer id, value).
    std::vector<GameHarnessCall> Moves(const char* builtin) { return LastFrameCalls({builtin}); }
};

TEST_F(ControllerLooksStage, TheBackdropStaysAtTheViewAndTheFarTilesScrollByParallaxAlsoPaused)
{
    const double background = harness.Call("layer_get_id", {"Background"}).real;
    const double tiles =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"tile_map3"})}).real;
    for (bool paused : {false, true})
    {
        SCOPED_TRACE(paused);
        if (paused) TapPause();
        StepInCell(2, 10);
        Step();
        const double vx = CameraX(), vy = CameraY();
        for (const auto& [builtin, layer, value] :
             {std::tuple{"layer_x", background, vx}, std::tuple{"layer_y", background, vy},
              std::tuple{"tilemap_x", tiles, vx / 2}, std::tuple{"tilemap_y", tiles, vy * 0.9}})
        {
            SCOPED_TRACE(builtin);
            const std::vector<GameHarnessCall> moves = Moves(builtin);
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].args.at(0).real, layer);
            EXPECT_NEAR(moves[0].args.at(1).real, value, 1e-9);
        }
    }
    EXPECT_EQ(harness.Call("layer_get_x", {background}).real, CameraX());
}

TEST_F(ControllerLooksStage, FromColumn17OfRow13ThePlayersFigureIsDrawnAgainHalfTransparent)
{
    const int32_t vision = harness.FirstInstance("player_vision");
    ASSERT_NE(vision, NOONE);
    struct
    {
        int column, row;
        bool again;
    } const cases[] = {{17, 13, true},  {19, 13, true},  {16, 13, false},
                       {17, 12, false}, {18, 14, false}, {2, 10, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        StepInCell(c.column, c.row);
        std::vector<GameHarnessCall> again;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_sprite_ext"}))
            if (call.args.size() == 9 && call.args[8].real == 0.5) again.push_back(call);
        if (!c.again)
        {
            EXPECT_TRUE(again.empty());
            continue;
        }
        ASSERT_EQ(again.size(), 1u);
        std::vector<double> args;
        for (const GameHarnessValue& a : again[0].args)
            args.push_back(a.real);
        EXPECT_EQ(args, (std::vector<double>{RealOf(vision, "sprite_index"), RealOf(vision, "image_index"),
                                             RealOf(vision, "x"), RealOf(vision, "y"),
                                             RealOf(vision, "image_xscale"), RealOf(vision, "image_yscale"),
                                             0, 16777215, 0.5}));
    }
    // Without the figure nothing is drawn again there.
    harness.Destroy(vision);
    StepInCell(17, 13);
    for (const GameHarnessCall& call : LastFrameCalls({"draw_sprite_ext"}))
        EXPECT_NE(call.args.at(8).real, 0.5);
}

TEST_F(ControllerLooksStage, TheFadeCoversTheScreenByBlackcount)
{
    const int32_t controller = harness.FirstInstance("stage00_task");
    // The veil starts full; the first step of a game whose opening was seen clears it.
    EXPECT_EQ(RealOf(controller, "blackcount"), 0);
    // The room's arrival fade of the common stage controller, drawn the same way, has gone.
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Get("stage_task", "blackcount").real <= 0; }, 120,
                                 "the arrival fade's end"));
    struct
    {
        double black;
        double alpha; // 0: nothing drawn
    } const cases[] = {{100, 1}, {50, 0.5}, {250, 1}, {1, 0.01}, {0, 0}, {-20, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.black);
        SetOf(controller, "blackcount", c.black);
        harness.Call("draw_set_alpha", {0.3});
        Step();
        std::vector<GameHarnessCall> calls = LastFrameCalls({"draw_rectangle"});
        std::vector<GameHarnessCall> veils;
        for (const GameHarnessCall& call : calls)
            if (call.args.size() == 5 && call.args[0].real == -1 && call.args[1].real == -1 &&
                call.args[2].real == 642 && call.args[3].real == 362)
                veils.push_back(call);
        if (c.alpha == 0)
        {
            EXPECT_TRUE(veils.empty());
            continue;
        }
        ASSERT_EQ(veils.size(), 1u);
        // The alpha and colour around the veil: set before it, white and 1 after.
        const std::vector<GameHarnessCall> all =
            LastFrameCalls({"draw_set_alpha", "draw_set_colour", "draw_rectangle"});
        size_t at = 0;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].name == "draw_rectangle" && all[i].args[2].real == 642) at = i;
        ASSERT_GE(at, 2u);
        ASSERT_LT(at + 2, all.size());
        EXPECT_NEAR(all[at - 2].args[0].real, c.alpha, 1e-9);
        EXPECT_EQ(all[at - 1].args[0].real, 0);
        EXPECT_EQ(all[at + 1].name, "draw_set_colour");
        EXPECT_EQ(all[at + 1].args[0].real, 16777215);
        EXPECT_EQ(all[at + 2].name, "draw_set_alpha");
        EXPECT_EQ(all[at + 2].args[0].real, 1);
    }
}
} // namespace
#endif
