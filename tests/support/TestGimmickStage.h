// TestGimmickStage: the time-stop stage (a stub stage room with the test stage's cells, its
// HUD, camera, sound manager and input object, the time stop unlocked) for the stage's
// mechanisms: the tests place them as their creators do (an instance made, then the values
// its creator sets written before its first step), move the player with keys and stop time
// with button 2. Draw calls, sounds, new instances and debug messages are recorded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class TestGimmickStage : public TimeStopStage
{
  protected:
    // The floor of the test stage's hall: its top edge.
    static constexpr double FLOOR_TOP = 992;

    void BootGimmicks()
    {
        BootStop();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_self", "draw_sprite", "draw_sprite_ext", "gpu_set_blendmode",
                                    "shader_set", "shader_reset", "show_debug_message", "audio_stop_sound"})
            harness.Record(builtin);
    }

    CInstance* InstanceOf(int32_t id) { return Instance_FindByID(id); }

    // A mechanism made at (x, y) at the depth, with the values its creator sets written in
    // order before its first step.
    int32_t Placed(const char* object, double x, double y, double depth,
                   std::initializer_list<std::pair<const char*, double>> values)
    {
        const int32_t made = harness.Create(object, x, y, depth);
        EXPECT_NE(made, NOONE) << object;
        for (const auto& [variable, value] : values)
            SetOf(made, variable, value);
        return made;
    }

    // One step with the view's edges the HUD last recorded set to (vx, vy).
    void StepAtView(double vx, double vy)
    {
        SetHud("xx", vx);
        SetHud("yy", vy);
        Step();
    }

    // A route (or any array) written on the instance as its creator writes it.
    void SetArray(int32_t id, GameVariable variable, const std::vector<double>& values)
    {
        CInstance* self = InstanceOf(id);
        ASSERT_NE(self, nullptr);
        GameValue array = Game_Array(self, self);
        for (size_t i = 0; i < values.size(); ++i)
            Game_SetElement(array, static_cast<int32_t>(i), values[i]);
        Game_Var(self, variable) = array;
    }

    // A stuck knife at (x, y) pointing up into what holds it, so that it settles where it is.
    int32_t StuckKnife(double x, double y)
    {
        const int32_t knife = harness.Create("knife_stop_ob", x, y);
        SetOf(knife, "dir", 90);
        return knife;
    }

    // The names of the recorded calls of the frame, in order, keeping only the listed ones.
    std::vector<std::string> CallNamesIn(int64_t frame, const std::vector<std::string>& names)
    {
        std::vector<std::string> out;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            for (const std::string& name : names)
                if (call.name == name) out.push_back(name);
        }
        return out;
    }
};
#endif
