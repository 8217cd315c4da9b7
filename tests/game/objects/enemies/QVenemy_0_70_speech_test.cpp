// The end of the winged boss's entry in stage 04's arena: the speech it opens by what the shop
// has paid for gems, none once the fight is marked, and the fight that the stage's controller
// starts when the speech has ended, in which the boss takes up its first attack.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t WINGED_SPEECH_KEY_CONFIRM = 90; // Z

class WingedSpeechStage : public TestInstanceAccess<TestStage04>
{
  protected:
    std::string Message()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // The boss as its creator makes it, one step before the end of its entry.
    int32_t WingedLastEntryStep()
    {
        const int32_t boss = harness.Create("QVenemy_0_70", 1280, 500);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "appearance_count", 269);
        return boss;
    }
    // Its last entry step, held in the arena: what it leaves of the speech and the fight mark.
    void ExpectEntryEnd(int32_t boss, const char* savedAfter, const char* speech)
    {
        StepHeld();
        EXPECT_EQ(RealOf(boss, "appearance"), 0);
        EXPECT_EQ(RealOf(boss, "invincible"), 1);
        EXPECT_EQ(Task04("ivent_bool02a"), GameHarnessValue(1));
        EXPECT_EQ(Progress(227), GameHarnessValue(savedAfter));
        EXPECT_EQ(Message(), speech);
    }
};

TEST_F(WingedSpeechStage, ItsEntryEndsWithTheSpeechTheGemSalesPickAndTheFightStartsWhenItHasBeenRead)
{
    onStage04 = [this]
    {
        SetProgress(216, "1");
        SetProgress(226, "1");
    };
    BootStage04();
    ASSERT_TRUE(Enter04(START));
    ASSERT_TRUE(Enter04(ARENA));
    harness.Set("input_task", "ignore_A", 1);
    struct
    {
        const char* name;
        const char* saved;
        const char* savedAfter;
        const char* speech;
    } const cases[] = {
        {"never written", "#", "0", "#s48"},
        {"nothing paid", "0", "0", "#s48"},
        {"gems sold", "120", "120", "#s47"},
    };
    int32_t boss = NOONE;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (boss != NOONE)
        {
            harness.Destroy(harness.FirstInstance("textbox"));
            harness.Destroy(boss);
        }
        SetProgress(227, c.saved);
        harness.Set("stage04_task", "ivent_bool02a", 0);
        boss = WingedLastEntryStep();
        ExpectEntryEnd(boss, c.savedAfter, c.speech);
    }

    // The last speech read through with the confirm key: the controller puts the HUD into
    // boss mode and the boss starts attack 00 at once.
    EXPECT_EQ(RealOf(boss, "attack_number"), 0);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Task04("ivent_bool02") == GameHarnessValue(1)) return true;
            HoldPlayer(ARENA.x, ARENA.y);
            if (harness.Frame() % 3 == 0) harness.PressKey(WINGED_SPEECH_KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        600, "the fight's start"));
    EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(6));
    StepHeld();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    EXPECT_LE(RealOf(boss, "attack_00a"), 2);

    // With the fight marked (a retry) no speech comes and the saved total stays unwritten.
    harness.Destroy(boss);
    if (harness.FirstInstance("textbox") != NOONE) harness.Destroy(harness.FirstInstance("textbox"));
    harness.Set("stage04_task", "ivent_bool02a", 0);
    SetProgress(227, "#");
    ExpectEntryEnd(WingedLastEntryStep(), "#", "");
}
} // namespace
#endif
