// The signboards: away from the player a board blinks its indicator (first in its 11th step,
// then 9 of every 20); with the player in the circle below it the prompt shows and a fresh
// press of up opens the board's message, found by its room and exact place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SignboardStage : public DefeatStage
{
  protected:
    static constexpr int32_t SIGNBOARD_KEY_UP = 38;
    void SetUp() override { BootDefeat({"draw_sprite"}); }
    bool IndicatorNow(int32_t board)
    {
        for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
            if (call.args[0].real == 155 && call.args[2].real == RealOf(board, "x") &&
                call.args[3].real == RealOf(board, "y") - 20)
                return true;
        return false;
    }
    // A board whose reading circle takes in the player where it stands.
    int32_t BoardAtPlayer(double dx = 0)
    {
        return harness.Create("inst_tatehuda", std::round(PlayerX()) + dx, std::round(PlayerReal("y")) - 32, 0);
    }
    // Up pressed with the player at the board; the message the box opens with.
    std::string ReadBoard()
    {
        Press(SIGNBOARD_KEY_UP);
        Step();
        Step();
        return BoxMessage();
    }
};

TEST_F(SignboardStage, AwayFromThePlayerABoardBlinksItsIndicator)
{
    const int32_t board = BoardAtPlayer(200);
    std::vector<int> shown;
    for (int step = 1; step <= 40; ++step)
    {
        Step();
        if (IndicatorNow(board)) shown.push_back(step);
    }
    std::vector<int> expected;
    for (int step = 1; step <= 40; ++step)
        if ((step % 20) > 10) expected.push_back(step);
    EXPECT_EQ(shown, expected);
}

TEST_F(SignboardStage, AtTheBoardThePromptShowsAndUpOpensItsMessageByRoomAndPlace)
{
    const int32_t board = BoardAtPlayer();
    Step(12);
    EXPECT_FALSE(IndicatorNow(board)) << "the player is at it";
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(ReadBoard(), "#sa0") << "a board outside the stage rooms";
    ASSERT_TRUE(CloseBox());

    // In stage 01's room the board at (944, 1648) says "#sb0"; a pixel off, "#sa0".
    ASSERT_TRUE(harness.GotoRoom(6));
    ASSERT_TRUE(harness.RunUntilRoom(6, 5));
    for (const auto& [x, message] : {std::pair<double, std::string>{944, "#sb0"}, {945, "#sa0"}})
    {
        SCOPED_TRACE(x);
        harness.Set("player", "x", x);
        harness.Set("player", "y", 1648 + 32);
        const int32_t here = harness.Create("inst_tatehuda", x, 1648, 0);
        Step(30); // the view comes to the player
        harness.Set("player", "x", x);
        harness.Set("player", "y", 1648 + 32);
        EXPECT_EQ(ReadBoard(), message);
        ASSERT_TRUE(CloseBox());
        harness.Destroy(here);
    }
}
} // namespace
#endif
