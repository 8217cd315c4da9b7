// The player on the stand-in's test stage: the stage boots with its player and the step runs
// every frame without a runtime error.
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerStageBoot : public TestPlayerStage
{
};

TEST_F(PlayerStageBoot, TheStageHoldsOnePlayerWithoutTheInertObjects)
{
    BootStage();
    EXPECT_NE(harness.FirstInstance("player"), -4);
    EXPECT_EQ(harness.FirstInstance("scroll"), -4);
    EXPECT_EQ(harness.FirstInstance("gauge"), -4);
    EXPECT_EQ(harness.Run(30), 30);
}
} // namespace
#endif
