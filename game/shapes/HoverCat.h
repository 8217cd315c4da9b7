// The hover cycle of the flying cats: a cat keeps station 160 pixels beside the player on the
// side it faces, its base drifting toward a point that circles an ellipse there, its drawn
// place bobbing about the base; once it has hovered long enough, is nearly still sideways and
// has nothing solid before its mouth, it turns to its second phase (which the cat gives) and
// comes back from it by itself.
#pragma once

#include "game/runtime/Game_Runtime.h"

struct HoverCat
{
    // The look while hovering.
    int hoverSprite;
    // The hover point's height above the player's origin (before `y_span` and the ellipse), and
    // the ellipse's height (its width is 16).
    int above;
    int ellipseY;
    // Whether the hover point also takes the cat's own sideways offset `x_span`.
    bool withXSpan;
    // The ellipse's turn and the base's share of its speed, per slowed step.
    double ellipseRate;
    double baseRate;
    // The bob: 5 and 10 pixels (a figure of eight, advanced while hovering) or the 2-pixel
    // shudder (advanced by the second phase only).
    bool shudder;
    // The second phase, run while `attack` is set.
    void (*secondPhase)(CInstance* self, CInstance* other, const GameValue& slow);
    // Whether the hover point reads the player plainly, so that a missing player is the read's
    // runtime error; otherwise the point stays where it was while there is no player.
    bool playerRequired = false;
};

// The own behaviour of an awake cat: the phase of `attack`, then the motion.
void HoverCat_Behave(CInstance* self, CInstance* other, const HoverCat& cat);
// One axis of the steering toward the hover point: while slower than a fiftieth of the
// distance the speed changes by `step` (slowed) toward it, else it takes that share (slowed).
void HoverCat_Steer(CInstance* self, CInstance* other, GameValue& speed, const GameValue& distance,
                    double step, const GameValue& slow);
// Whether nothing solid lies 16 pixels below, right of and above the cat's mouth point.
bool HoverCat_MouthClear(CInstance* self, CInstance* other);
// The point before the cat's mouth, 26 pixels to its faced side and 3 down: where its breath
// or puffs leave.
GameValue HoverCat_MouthX(CInstance* self);
GameValue HoverCat_MouthY(CInstance* self);

// Start-value row functions of the cats' cycle: the first wait (`attack_count`, -200 to 100)
// and the sideways offset (`x_span`, -96 to 96), each one random_range draw. The ellipse's
// first angle (`random_r`) is Game_StartRandomAngle.
GameValue HoverCat_FirstWait(CInstance* self, CInstance* other);
GameValue HoverCat_FirstSide(CInstance* self, CInstance* other);

// A second phase's step that holds the cat: its look, `move_x` and `move_y` at 0, and
// `attack_count` and `attack_count2` grown by the slowed step.
void HoverCat_Halt(CInstance* self, int sprite, const GameValue& slow);
// The end of a second phase: `attack_count` drawn from -100 to 0, `attack` cleared, and new
// offsets drawn, `y_span` from -ySpan to ySpan and (when `withXSpan`) `x_span` from -96 to 96.
void HoverCat_Return(CInstance* self, CInstance* other, int ySpan, bool withXSpan);

// A second phase in which the cat stands and shudders while it attacks.
struct HoverCatShudder
{
    // The sound on the phase's first step, and its look.
    int cry;
    int sprite;
    // Run every step of the shudder (from step 20, after the bob has moved on by 15 a slowed
    // step): the attack itself.
    void (*attack)(CInstance* self, CInstance* other, const GameValue& slow);
    // The step at which it returns to hovering, with `y_span` drawn from -ySpan to ySpan and
    // `x_span` anew.
    int end;
    int ySpan;
};
void HoverCat_Shudder(CInstance* self, CInstance* other, const HoverCatShudder& phase, const GameValue& slow);
