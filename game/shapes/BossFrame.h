// What the bosses' Steps and Draws share beside their Step frame (BossStepFrame.h): the defeat
// that hands over to a defeat sequence made on the boss's own depth, the histories a Step
// records and the after-images the Draw paints from them, and the flying bosses' hover.
#pragma once

#include "game/runtime/Game_Runtime.h"

// What a defeat hands to the defeat sequence and leaves behind.
struct BossDefeat
{
    // The defeat-sequence object made in the boss's place, on the boss's depth.
    GameObject sequence;
    // Whether the sequence also takes the arena (`x_set_left`, `x_set_right`, `y_set_bottom`)
    // between the facing and `bosslash_mode`.
    bool handsArena = false;
    // Whether the arena's wall blocks (`boss_brock_ob`) crumble.
    bool breaksWalls = false;
    // What the boss clears before the shared defeat begins, such as its attack objects (null:
    // nothing).
    void (*clearFirst)(CInstance* self, CInstance* other) = nullptr;
};

// The defeat: the explosion chain, the defeat sequence with the boss's facing (and arena) and
// `bosslash_mode`, the destroy ring, the boss destroyed with its Destroy event, the explosion
// sound, a shake of 3, the boss's experience given, the popup, the HUD's fight over, the walls
// crumbled when the boss has them, and the quick-defeat achievement within 600 steps.
void Boss_Defeat(CInstance* self, CInstance* other, const BossDefeat& defeat);
// That defeat as a boss's Step frame calls it.
template <const BossDefeat& DEFEAT> void Boss_DefeatAs(CInstance* self, CInstance* other)
{
    Boss_Defeat(self, other, DEFEAT);
}

// The half-health message, once: `hp_herf_message` set and, outside the boss rush, the message
// opened.
void Boss_HalfHealthMessage(CInstance* self, CInstance* other, const char* message);
// A stage controller told of the fight, when the room has one: its flag set to 1 and the boss's
// `camera_vs` set.
void Boss_TellStage(CInstance* self, CInstance* other, GameObject stage, GameVariable flag);

// One history shifted one place up to at most `last` + 1 elements, element 0 `now`.
void Boss_RecordHistory(CInstance* self, CInstance* other, GameVariable history, const GameValue& now,
                        int last);
// The after-image history at the end of an active step: each of `afterarray_index`,
// `afterarray_image`, `afterarray_x`, `afterarray_y` and `afterarray_xscale` shifted one place
// up to at most 16 elements, element 0 this step's `sprite_index`, `image_index`, `x`, `y` and
// `image_xscale`.
void Boss_RecordAfterImages(CInstance* self, CInstance* other);
// Three fading after-images, oldest first, from the history elements of the three ages with
// alpha 0.25, 0.5 and 0.75, each once the history is longer than its age; at y scale 1 (or, for
// a boss that records it, the y scale of `afterarray_yscale`), angle 0, untinted.
void Boss_DrawAfterImages(CInstance* self, CInstance* other, const int (&ages)[3], bool yScaled = false);
// The five histories of sprite, image, position and x scale set to 0, which releases them.
void Boss_ReleaseAfterImages(CInstance* self);
// The position histories `afterarray_x` and `afterarray_y` set to 0, which releases them.
void Boss_ReleaseTrail(CInstance* self);

// The hover of a flying boss after its glide's steer: the hover phase `huwahuwa_round`
// advances and the base point (`temp_x`, `temp_y`) moves by its velocity, both at the
// slow-motion rate, and the body stands off the base point by the figure-eight bob (5 pixels
// sideways, 10 up and down at twice the phase) scaled by `huwahuwa_span`.
void Boss_Hover(CInstance* self, CInstance* other);
