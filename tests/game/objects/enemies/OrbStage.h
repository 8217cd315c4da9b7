// OrbStage: the time-stop stage with path orbs placed as the rooms place them (an orb made,
// then what its room's creation code sets written before its first step: pair number, route,
// timetable, flags), the stage's player kept clear of them unless a test brings her in. Draws,
// debug messages, sounds and new instances are recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"

#ifdef PONDREL_STANDIN_DIR
class OrbStage : public TestGimmickStage
{
  protected:
    // Sprites of the orbs and their beam.
    static constexpr double ORB_BEAM_UP = 470;
    static constexpr double ORB_BEAM_DOWN = 471;
    static constexpr double BEAM_OWN_SPRITE = 1041;
    static constexpr double BEAM_NONSTOP = 475;
    static constexpr double BEAM_GREEN = 478;
    static constexpr double SPARK_SPRITE = 229;

    void BootOrbs()
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
    }

    struct OrbPlacement
    {
        double x, y;
        double number = 0;
        std::vector<double> route = {0, 0};
        std::vector<double> timetable = {};
        const char* flag = nullptr;
    };

    // An orb as a room places one.
    int32_t Orb(const OrbPlacement& p)
    {
        const int32_t orb = harness.Create("QVenemy_a_04", p.x, p.y, 100);
        EXPECT_NE(orb, NOONE);
        SetOf(orb, "obu_number", p.number);
        SetArray(orb, VAR_move_array, p.route);
        if (!p.timetable.empty()) SetArray(orb, VAR_on_off, p.timetable);
        if (p.flag) SetOf(orb, p.flag, 1);
        return orb;
    }

    // A leader and its follower `dx`, `dy` from it, both staying at their places, with the same
    // float phase so that they float alike and the beam keeps its length.
    struct OrbPair
    {
        int32_t leader, follower;
    };
    OrbPair Pair(double x, double y, double dx, double dy, const std::vector<double>& timetable = {},
                 const char* flag = nullptr)
    {
        OrbPair pair;
        pair.leader = Orb({x, y, 0, {0, 0}, timetable, flag});
        pair.follower = Orb({x + dx, y + dy, 1});
        SetOf(pair.leader, "huwahuwa_count", 0);
        SetOf(pair.follower, "huwahuwa_count", 0);
        return pair;
    }

    int32_t Beam(int32_t leader) { return static_cast<int32_t>(RealOf(leader, "thunder_ob")); }

    // The frames in which "reverse" went to the debug console.
    std::vector<int64_t> ReverseFrames()
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("show_debug_message"))
            if (!call.args.empty() && call.args[0].IsString() && call.args[0].text == "reverse")
                frames.push_back(call.frame);
        return frames;
    }

    // A point a little above the player, in the view and out of her reach.
    double AboveX() { return PlayerX() + 96; }
    double AboveY() { return PlayerY() - 160; }
};
#endif
