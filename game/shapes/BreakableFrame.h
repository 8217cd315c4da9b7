// The breakable props' frame: a still prop that the weapons hit like an enemy and that never
// hurts to touch. Its Step takes the gates in an order of its own (far-off wait, pause, a
// scene holding the input, the prop's own line, the break, the hit's flash and shake, then the
// time stop) and its armoured frame knocks knives away; its Draw hides far off and goes
// through the time-stop shader.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct BreakableFrame
{
    // Beyond the view grown by this much sideways (and 180 up or down) the Step rests.
    int waitMarginX;
    // The prop's own line of the Step, run before the break test (null: none).
    void (*own)(CInstance* self, CInstance* other);
    // What breaking gives, between the explosion and the destroy (null: nothing).
    void (*reward)(CInstance* self, CInstance* other);
    // Whether a hit's flash takes the face overlay away for good (`face_vis`).
    bool hitShowsFace;
};

// The Step: true when it got past the time-stop gate (and set the armour), false when a gate
// ended it.
bool Breakable_Step(CInstance* self, CInstance* other, const BreakableFrame& frame);
// The Draw: nothing far off; the body shaken sideways and its white flash, then (with the face
// overlay) `face_number` - 1 of sprite 836 while it has not been hit; all of it through the
// time-stop shader while the time stop is on.
void Breakable_Draw(CInstance* self, CInstance* other, bool withFace);
