// WaterFlowStage: the test stage with everything the rooms place kept but the two placed
// enemies (the HUD, the sound manager, the camera and the input object), for the moving water:
// waterfalls, currents and their bubbles, rain and sprays. The objects are made in the hook
// before the stage's first step, the way their creators make them: instance_create_depth, then
// the variables the creator sets. Keys go through the window's intake (time is stopped with
// button 2, unlocked); new instances and sounds are recorded from the boot on.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
class WaterFlowStage : public TimeStopStage
{
  protected:
    // One object to make before the first step: where, and the variables its creator sets.
    struct FlowMade
    {
        const char* object;
        double x;
        double y;
        double depth;
        std::vector<std::pair<const char*, GameHarnessValue>> settings = {};
    };

    // Boots with the objects made in the hook (their ids in `made`, in order), then runs the
    // fixture's one step, the objects' first.
    void BootFlow(const std::vector<FlowMade>& objects)
    {
        beforeFirstStep = [this, objects] { MakeFlow(objects); };
        BootStop();
    }
    // Makes the objects with their settings, each kept in `made`.
    void MakeFlow(const std::vector<FlowMade>& objects)
    {
        for (const FlowMade& m : objects)
        {
            const int32_t id = harness.Create(m.object, m.x, m.y, m.depth);
            for (const auto& [name, value] : m.settings)
                SetOf(id, name, value);
            made.push_back(id);
        }
    }

    // The frames in which the object was made, from `from` on, one entry per instance.
    std::vector<int64_t> FramesMade(const char* object, int64_t from = 0)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made(object))
            if (call.frame >= from) frames.push_back(call.frame);
        return frames;
    }
    // Element [row][column] of an array variable of the instance (NaN when it is no array or
    // lacks the element).
    double FlowElement(int32_t id, GameVariable variable, int row, int column = 0)
    {
        CInstance* instance = Instance_FindByID(id);
        if (!instance) return std::nan("");
        const GameValue& array = Game_Var(instance, variable);
        if (array.Kind() != ValueKind::Array) return std::nan("");
        return Game_Element(array, Game_Index(row, column)).Real();
    }
    // Rows of an array variable of the instance, and the length of a row (0 for no array).
    int FlowRows(int32_t id, GameVariable variable)
    {
        CInstance* instance = Instance_FindByID(id);
        if (!instance) return 0;
        const GameValue& array = Game_Var(instance, variable);
        return array.Kind() == ValueKind::Array ? array.v.arr->rowCount : 0;
    }
    int FlowLength(int32_t id, GameVariable variable, int row = 0)
    {
        CInstance* instance = Instance_FindByID(id);
        if (!instance) return 0;
        const GameValue& array = Game_Var(instance, variable);
        if (array.Kind() != ValueKind::Array || row >= array.v.arr->rowCount) return 0;
        return array.v.arr->rows[row].length;
    }

    // Slow motion, with 20 steps run after it has begun.
    void SlowMotionOn() { TimeStopStage::SlowMotionOn(20); }
    // The frame's recorded calls of a built-in whose first argument is `first`.
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame, double first)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame && !call.args.empty() && call.args[0].real == first)
                calls.push_back(call);
        return calls;
    }

    // The view's left and top edge as the HUD keeps them.
    double ViewLeft() { return HudReal("xx"); }
    double ViewTop() { return HudReal("yy"); }

    std::vector<int32_t> made;
};
#endif
