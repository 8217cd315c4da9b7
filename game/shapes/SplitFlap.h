// The split-flap caption: a row of cells, each turning through a glyph list until it shows its
// character of the text, staggered so the text settles from left to right; every glyph change
// asks the sound manager for the flip sound; the caption fades and goes when told to or after
// its timer, and can turn to a new text of the same length. The three caption objects share
// this logic and drawing; what differs between them is data (SplitFlapVariant).
#pragma once

#include "game/runtime/Game_Runtime.h"

struct SplitFlapVariant
{
    const char* glyphs;      // the glyph list of the standard editions
    const char* chinaGlyphs; // the glyph list of the Chinese edition
    bool followsView;        // keeps its place on the screen while the view scrolls
    bool soundGate;          // flips ask for the sound only while `sound` is set
    bool alwaysFastForward;  // cells far from their target always jump (else only with `skip`)
    int upperSprite, lowerSprite;           // the glyph halves of the standard editions
    int chinaUpperSprite, chinaLowerSprite; // and of the Chinese edition
    int pitch;        // pixels from one cell to the next
    int leftNudge;    // added to the rounded left edge
    int halfHeight;   // the hinge lies this far below the top edge
    int shadowWidth;  // the shadow under the hinge
    double shadowGrowth; // shadow height per position of a turn
};

// The big captions (`patapata_anim`), the story captions (`patapata_anim_j`) and the small
// menu captions (`patapata_anim_s`).
extern const SplitFlapVariant SPLIT_FLAP_BIG;
extern const SplitFlapVariant SPLIT_FLAP_STORY;
extern const SplitFlapVariant SPLIT_FLAP_SMALL;

// The Latin glyph list: a to z, 0 to 9 and space.
extern const char* const SPLIT_FLAP_LATIN_GLYPHS;

// Each stage's area title on the story caption, in both editions (stages 00 to 06).
struct SplitFlapStageTitle
{
    const char* japanese;
    const char* chinese;
};
extern const SplitFlapStageTitle SPLIT_FLAP_STAGE_TITLES[7];

// The caption objects' events.
void SplitFlap_Create(CInstance* self, CInstance* other, const SplitFlapVariant& variant);
void SplitFlap_Step(CInstance* self, CInstance* other, const SplitFlapVariant& variant);
void SplitFlap_RoomEnd(CInstance* self, CInstance* other);
void SplitFlap_Draw(CInstance* self, CInstance* other, const SplitFlapVariant& variant);

// The creation protocol: the caption made at (x, y) and depth, then given its text, speed 1,
// the start distance `animLen` and, when above 0, the `timer` after which it fades. All of
// it before the caption's first step. The new caption's id (noone when none was made).
int32_t SplitFlap_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                       const GameValue& depth, GameObject object, const GameValue& text, int animLen,
                       int timer = 0);
