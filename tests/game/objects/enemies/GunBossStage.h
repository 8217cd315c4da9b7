// GunBossStage: the boss-shot stage for the gun boss's shots, mines, missiles and drones. The
// boss itself is not placed: each test makes its objects as the boss (or the drone, or the
// mine) makes them, setting the values the maker sets right after creation. Helpers read what
// a new instance was made with and what a step left behind.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"

#ifdef PONDREL_STANDIN_DIR
// The arena the stage-4 bosses are made in over the test hall.
constexpr double GUN_STAGE_ARENA_LEFT = 400, GUN_STAGE_ARENA_RIGHT = 1600;

class GunBossStage : public BossShotStage
{
  protected:
    static constexpr double WHITE = 16777215;
    // The sounds the sound manager plays for the small and the large explosion requests.
    static constexpr double SMALL_BLAST_SOUND = 18, LARGE_BLAST_SOUND = 16;

    void SetUp() override { BootHazards(); }

    // The one instance of the object made in the frame (a failure when there is not one).
    GameHarnessCall OneMadeIn(const char* object, int64_t frame)
    {
        const std::vector<GameHarnessCall> made = MadeIn(object, frame);
        EXPECT_EQ(made.size(), 1u) << object << " made in frame " << frame;
        return made.empty() ? GameHarness_NoCall() : made[0];
    }
    static int32_t IdOf(const GameHarnessCall& call) { return static_cast<int32_t>(call.result.real); }
    // Whether the screen's shake is `strength` as the last shake left it (or as the scroll's
    // own step, later in the frame, has already let it fade).
    bool ShakenBy(double strength)
    {
        const double shake = Shake();
        return std::fabs(shake - strength) < 1e-9 || std::fabs(shake - strength * SHAKE_AFTER_SCROLL) < 1e-9;
    }
    // A boss of the object as its room or a spawner makes it, with the arena's set points
    // written right after its Create; it becomes the stage's `boss`.
    int32_t ArenaBossAt(const char* object, double x, double y)
    {
        boss = harness.Create(object, x, y, 0);
        SetOf(boss, "x_set_left", GUN_STAGE_ARENA_LEFT);
        SetOf(boss, "x_set_right", GUN_STAGE_ARENA_RIGHT);
        SetOf(boss, "y_set_bottom", HALL_FLOOR);
        return boss;
    }
    // A stage room's controller, whose count the pulsing glows read (the hanging shot's glow
    // reads it without a test that it is there).
    void WithRoomController() { ASSERT_NE(harness.Create("stage_task", 0, 0), NOONE); }
    // Slow motion on, with the knives its held button threw taken away.
    void SlowOn()
    {
        SlowMotionOn();
        RemoveKnives();
        ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    }
};
#endif
