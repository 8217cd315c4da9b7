// WingBossLateAttackStage: the winged boss fighting on the time-stop stage, in an arena of its own
// around the player (walls 600 pixels either side of her, the hall's floor as its floor line),
// with its wings out, its ring of fourteen wing gems made as its entry makes them, open to
// the weapons, and started on one of its attacks. Its own steps run everything after that:
// its glide, its attack blocks and its tail. Knives are thrown at a figure as the player's
// weapons hit it.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
class WingBossLateAttackStage : public WingBossStage
{
  protected:
    static constexpr double WING_ATTACK_ARENA_HALF = 600;
    static constexpr double WING_ATTACK_DEPTH = 440;
    static constexpr double WING_ATTACK_POSE = 538;

    void SetUp() override
    {
        BootWingBoss();
        if (HasFatalFailure()) return;
        harness.Record("audio_play_sound");
        arenaLeft = PlayerX() - WING_ATTACK_ARENA_HALF;
        arenaRight = PlayerX() + WING_ATTACK_ARENA_HALF;
    }

    // The boss as the fight has it after its entry, `dx`, `dy` from the player: at rest there,
    // its sway faded in, its wings at full length, open to hits, in its ordinary pose.
    int32_t FightingBoss(double dx, double dy)
    {
        WingBossPose pose;
        pose.x = PlayerX() + dx;
        pose.y = PlayerY() + dy;
        pose.depth = WING_ATTACK_DEPTH;
        pose.floor = FLOOR_TOP;
        Boss(pose);
        SetOf(boss, "x_set_left", arenaLeft);
        SetOf(boss, "x_set_right", arenaRight);
        SetOf(boss, "invincible", 1);
        SetOf(boss, "huwahuwa_span", 1);
        SetOf(boss, "wing_on", 1);
        SetOf(boss, "wing_len", 48);
        SetOf(boss, "sprite_anim", WING_ATTACK_POSE);
        return boss;
    }

    // The fourteen wing gems as the entry makes them, numbered 0 to 13 and held in the ring in
    // that order, grown in.
    std::vector<int32_t> GemRing()
    {
        std::vector<int32_t> gems;
        std::vector<double> ring;
        for (int i = 0; i < 14; ++i)
        {
            gems.push_back(Jewel(i));
            ring.push_back(gems.back());
        }
        SetArray(boss, VAR_juel_rist, ring);
        SetOf(boss, "juel_on", 1);
        return gems;
    }

    // The attack with its `attack_number` chosen: in the game the selection sets the number in
    // the step in which the pause between attacks has passed 30, moves its cycle on and clears
    // the pause count, and the attack's block runs its first step in that same step (the next
    // one run here).
    void StartAttack(int number)
    {
        SetOf(boss, "attack_number", number);
        SetOf(boss, "attack_number00", number - 1);
        SetOf(boss, "attack_interval", 0);
    }

    // A knife thrown up into the figure from just below it, hitting it and nothing beside it.
    void KnifeAt(int32_t figure)
    {
        const int32_t knife = harness.Create("player_bullet", RealOf(figure, "x"), RealOf(figure, "y") + 10);
        SetOf(knife, "dir", 90);
    }

    double arenaLeft = 0, arenaRight = 0;
};
#endif
