// WaterStage: the test stage with its HUD, camera, sound manager and input, the placed enemies
// gone; pools and volumes are made in the room-start hook with what their creators set, the
// player jumps and walks through keys and "A" stops time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
class WaterStage : public TimeStopStage
{
  protected:
    // What a creator makes and sets right after the call.
    struct WaterMade
    {
        const char* object;
        double x, y;
        double xscale = 1, yscale = 1;
        double shibukiOn = -1; // pools only
    };
    // Boots with the water the room-start hook makes; the ids in `made`, in order.
    void BootWater(const std::vector<WaterMade>& water, const std::vector<std::string>& record = {})
    {
        for (const std::string& builtin : record)
            harness.Record(builtin.c_str());
        beforeFirstStep = [this, water]
        {
            for (const WaterMade& w : water)
            {
                const int32_t id = harness.Create(w.object, w.x, w.y, 500);
                SetOf(id, "xscale", w.xscale);
                SetOf(id, "yscale", w.yscale);
                if (w.shibukiOn != -1) SetOf(id, "shibuki_on", w.shibukiOn);
                made.push_back(id);
            }
        };
        BootStop();
    }
    std::vector<double> Points(int32_t pool, GameVariable var) { return TestInstanceArray(pool, var); }
    // The view's left and top edge, as the HUD keeps them.
    double ViewX() { return HudReal("xx"); }
    std::vector<int32_t> made;
};
#endif
