// A game restarted in place (game_restart) runs its boot room again, whose objects make their
// lists anew: what the first run's objects made goes with them, so that the counts stand as
// before once the stage is reached again.
#include <cstdint>

#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GameRestartResourcesStage : public TestHudStage
{
};

TEST_F(GameRestartResourcesStage, ARestartedGameKeepsNoneOfTheFirstRunsLists)
{
    BootHud();
    struct
    {
        const char* what;
        int32_t (*live)();
        int32_t before = 0;
    } cases[] = {
        {"lists", DsList_CountLive},
    };
    for (auto& c : cases)
        c.before = c.live();
    harness.Call("game_restart");
    ASSERT_TRUE(harness.RunUntilRoom("boot_quick", 5));
    ASSERT_TRUE(harness.RunUntilRoom(STAGE_ROOM, 120));
    for (const auto& c : cases)
        EXPECT_EQ(c.live(), c.before) << c.what;
}
} // namespace
#endif
