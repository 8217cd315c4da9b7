// Stage 00's character and props on the test stage: the character's save animation played once
// on request and held between frames 20 and 21 while a dialogue box is open, its conversation
// flag from the progress, the depth behind the player, and the shared draw of all three (none
// out of the widened view, through the time-stop shader while time is stopped).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestStage00Looks.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PEOPLE_IDLE = 822;
constexpr double PEOPLE_SAVE = 824;

class PeopleStage : public Stage00LooksStage
{
  protected:
    void SetUp() override
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1); // the time stop is unlocked
            if (beforeFirstStep) beforeFirstStep();
        };
        BootLooks();
        if (HasFatalFailure()) return;
        Step();
    }

    // Whether each draw of the sprite in the last frame lies between shader_set(1) and
    // shader_reset.
    std::vector<bool> Tinted(double sprite)
    {
        std::vector<bool> tinted;
        const std::vector<GameHarnessCall> calls =
            LastFrameCalls({"draw_sprite", "draw_sprite_ext", "shader_set", "shader_reset"});
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].name.rfind("draw_sprite", 0) != 0 || calls[i].args.at(0).real != sprite) continue;
            const bool before =
                i > 0 && calls[i - 1].name == "shader_set" && calls[i - 1].args.at(0).real == 1;
            const bool after = i + 1 < calls.size() && calls[i + 1].name == "shader_reset";
            tinted.push_back(before && after);
        }
        return tinted;
    }
    std::function<void()> beforeFirstStep;
};

TEST_F(PeopleStage, TheCharacterStartsItsConversationFlagFromTheProgressAndStandsBehindThePlayer)
{
    const int32_t before = harness.Create("bessim_ob", 900, 991, 300);
    EXPECT_EQ(RealOf(before, "kaiwa_on"), 0);
    EXPECT_EQ(RealOf(before, "save"), 0);
    EXPECT_EQ(RealOf(before, "depth"), PlayerReal("depth") + 50);
    // The first conversation's mark, as the stage's story stores it.
    Game_SetElement(Game_Global(VAR_save_temp), 200, "1");
    const int32_t after = harness.Create("bessim_ob", 900, 991, 300);
    EXPECT_EQ(RealOf(after, "kaiwa_on"), 1);
    const int32_t prop = harness.Create("tyaya_ob", 900, 991, 300);
    EXPECT_EQ(RealOf(prop, "depth"), PlayerReal("depth") + 50);
    const int32_t machine = harness.Create("stage00_jihan_room", 900, 991, 300);
    EXPECT_EQ(RealOf(machine, "depth"), 570);
}

TEST_F(PeopleStage, WithoutAPlayerTheCharacterAndTheAnimatedPropKeepTheDepthTheyWereMadeAt)
{
    harness.Destroy(harness.FirstInstance("player"));
    ASSERT_EQ(harness.FirstInstance("player"), NOONE);
    for (const char* object : {"bessim_ob", "tyaya_ob"})
        EXPECT_EQ(RealOf(harness.Create(object, 900, 991, 333), "depth"), 333) << object;
}

TEST_F(PeopleStage, ASaveRequestPlaysTheSaveAnimationOnceAndIdlesAgain)
{
    const int32_t npc = harness.Create("bessim_ob", 900, 991);
    ASSERT_EQ(RealOf(npc, "sprite_index"), PEOPLE_IDLE);
    SetOf(npc, "save", 1);
    Step();
    EXPECT_EQ(RealOf(npc, "sprite_index"), PEOPLE_SAVE);
    const double frames = RealOf(npc, "image_number");
    ASSERT_GT(frames, 21);
    // A second request while it plays does not restart it.
    Step(5);
    const double shown = RealOf(npc, "image_index");
    EXPECT_GT(shown, 0);
    SetOf(npc, "save", 1);
    Step();
    EXPECT_GT(RealOf(npc, "image_index"), shown);
    ASSERT_TRUE(
        harness.RunUntil([&] { return RealOf(npc, "sprite_index") == PEOPLE_IDLE; }, 200, "the idle"));
    EXPECT_EQ(RealOf(npc, "save"), 0);
    Step(30);
    EXPECT_EQ(RealOf(npc, "sprite_index"), PEOPLE_IDLE);
    // Asked again, it plays from frame 0 once more, half a frame a step, and idles in the step
    // that finds it past its last frame but half.
    SetOf(npc, "image_index", 3);
    SetOf(npc, "save", 1);
    int steps = 0;
    do
    {
        Step();
        ++steps;
    } while (RealOf(npc, "sprite_index") == PEOPLE_SAVE && steps < 200);
    EXPECT_EQ(steps, static_cast<int>(2 * frames));
}

TEST_F(PeopleStage, WhileADialogueBoxIsOpenTheAnimationHoldsBetweenFrames20And21)
{
    const int32_t npc = harness.Create("bessim_ob", 900, 991);
    // A message of the player's that holds only the player up (the world runs on), added as a
    // dialogue file holds it.
    GameValue& txt = Game_Global(VAR_txt);
    for (const char* line : {"#sb0", "$0200#player", "A page", "#end"})
        Game_SetElement(txt, Game_Call(nullptr, nullptr, FN_array_length_1d, txt).Int(), line);
    RunScript(psl_Script_message_create, "#sb0");
    const int32_t box = harness.FirstInstance("textbox");
    ASSERT_NE(box, NOONE);
    SetOf(npc, "save", 1);
    Step(60);
    for (int step = 0; step < 20; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(npc, "sprite_index"), PEOPLE_SAVE);
        EXPECT_GE(RealOf(npc, "image_index"), 19.5);
        EXPECT_LE(RealOf(npc, "image_index"), 21.5);
        EXPECT_EQ(RealOf(npc, "save"), 1);
    }
    ASSERT_TRUE(Alive(box));
    harness.Destroy(box);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(npc, "sprite_index") == PEOPLE_IDLE; }, 60, "the idle"));
    EXPECT_EQ(RealOf(npc, "save"), 0);
}

TEST_F(PeopleStage, TheTimeStopAndThePauseHoldTheAnimationAndOffScreenTheGateIsNotRun)
{
    const int32_t npc = harness.Create("bessim_ob", 900, 991);
    const int32_t prop = harness.Create("tyaya_ob", 960, 991);
    const int32_t away = harness.Create("tyaya_ob", 3000, 991);
    SetOf(away, "image_speed", 0.25);
    SetOf(prop, "image_speed", 0.25); // the gate sets it to the slow-motion rate
    SetOf(npc, "save", 1);
    Step(3);
    EXPECT_EQ(RealOf(prop, "image_speed"), GlobalReal("slow_speed"));
    EXPECT_EQ(RealOf(away, "image_speed"), 0.25);
    StopTime();
    const double held = RealOf(npc, "image_index");
    Step(5);
    EXPECT_EQ(RealOf(npc, "image_index"), held);
    EXPECT_EQ(RealOf(npc, "sprite_index"), PEOPLE_SAVE);
}

TEST_F(PeopleStage, AllThreeDrawWithinTheWidenedViewThroughTheTimeStopShaderOnlyInTheStop)
{
    // The view is x 640 to 1280, y 720 to 1080.
    harness.Create("bessim_ob", 900, 991);
    const int32_t prop = harness.Create("tyaya_ob", 900, 991);
    const double propSprite = RealOf(prop, "sprite_index");
    const int32_t machine = harness.Create("stage00_jihan_room", 1000, 900);
    SetOf(machine, "image_xscale", 2);
    SetOf(machine, "image_angle", 30);
    const double machineSprite = RealOf(machine, "sprite_index");
    // Just inside 128 pixels right of the view and wholly beyond it.
    harness.Create("bessim_ob", 1280 + 24 + 120, 991);
    harness.Create("bessim_ob", 1280 + 24 + 140, 991);
    Step();
    EXPECT_EQ(Tinted(PEOPLE_IDLE), (std::vector<bool>{false, false}));
    EXPECT_EQ(Tinted(propSprite), (std::vector<bool>{false}));
    const std::vector<GameHarnessCall> machines = SpriteDraws(machineSprite);
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_EQ(machines[0].name, "draw_sprite_ext");
    std::vector<double> args;
    for (const GameHarnessValue& a : machines[0].args)
        args.push_back(a.real);
    EXPECT_EQ(args, (std::vector<double>{machineSprite, RealOf(machine, "image_index"), 1000, 900, 2, 1, 30,
                                         16777215, 1}));
    // Paused with time running: plain.
    TapPause();
    ASSERT_TRUE(Paused());
    EXPECT_EQ(Tinted(PEOPLE_IDLE), (std::vector<bool>{false, false}));
    Step(3);
    TapPause();
    ASSERT_FALSE(Paused());
    StopTime();
    Step();
    EXPECT_EQ(Tinted(PEOPLE_IDLE), (std::vector<bool>{true, true}));
    EXPECT_EQ(Tinted(propSprite), (std::vector<bool>{true}));
    EXPECT_EQ(Tinted(machineSprite), (std::vector<bool>{true}));
}
} // namespace
#endif
