// TestPlayerMotion.h: PlayerMotionStage, the test stage with the player driven through its button copies (the
// input object is removed there, so the copies are written directly; the crouch that
// `p_button_down` starts with is cleared), stepped frame by frame.
#pragma once

#include <cmath>
#include <initializer_list>
#include <utility>

#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
class PlayerMotionStage : public TestPlayerStage
{
  protected:
    // On the stage floor a standing player's feet are at y 991.
    static constexpr double FLOOR_Y = 991;
    static constexpr double START_X = 720;

    void SetUp() override
    {
        BootStage();
        if (HasFatalFailure()) return;
        SetPlayer("p_button_down", 0);
    }

    // Holds the horizontal buttons for the next steps; `fresh` marks the step in which they
    // went down (hold counter 1), as the button copy reports it.
    void Hold(bool right, bool left = false, bool fresh = false)
    {
        SetPlayer("p_button_right", right ? 1 : 0);
        SetPlayer("p_button_left", left ? 1 : 0);
        SetPlayer("p_button_right_count", right && fresh ? 1 : (right ? 2 : 0));
        SetPlayer("p_button_left_count", left && fresh ? 1 : (left ? 2 : 0));
    }

    void Place(double x, double y)
    {
        SetPlayer("x", x);
        SetPlayer("y", y);
    }

    void Step(int64_t frames = 1) { ASSERT_EQ(harness.Run(frames), frames); }

    // The animation the player shows.
    double Anim() { return harness.Get("player_vision", "sprite_anim").real; }
    void SetAnim(double anim) { harness.Set("player_vision", "sprite_anim", anim); }

    void SetPlayers(std::initializer_list<std::pair<const char*, double>> values)
    {
        for (const auto& [name, value] : values)
            SetPlayer(name, value);
    }
};
#endif
