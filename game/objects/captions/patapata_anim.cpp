// The three split-flap caption objects: the big captions of the HUD and full screens, the
// story captions with the Japanese glyphs, and the small menu captions. Each is the shared
// caption with its own variant.
#include "game/shapes/SplitFlap.h"

// Stamps out one caption object's event functions: create, step, room end and draw, plus the
// inherited pre-create. Each body opens a GameFrame and then forwards to the shared SplitFlap
// code, so a change there reaches every caption. The variant goes in afresh with each create, step
// and draw call, and taking it from one macro argument keeps the three in agreement; room end
// takes none. Every line but the last must end in its backslash, and a // comment inside the body
// would swallow the lines joined after it.
#define SPLIT_FLAP_OBJECT(object, variant)                                                                   \
    void psl_Object_##object##_Create_0(CInstance* self, CInstance* other)                                   \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SplitFlap_Create(self, other, variant);                                                              \
    }                                                                                                        \
    void psl_Object_##object##_Step_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SplitFlap_Step(self, other, variant);                                                                \
    }                                                                                                        \
    void psl_Object_##object##_Other_5(CInstance* self, CInstance* other)                                    \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SplitFlap_RoomEnd(self, other);                                                                      \
    }                                                                                                        \
    void psl_Object_##object##_Draw_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SplitFlap_Draw(self, other, variant);                                                                \
    }                                                                                                        \
    GAME_PRECREATE_INHERITED(object)

// The name is pasted into the function names as written, so this line defines
// psl_Object_patapata_anim_Create_0 and its siblings, with SPLIT_FLAP_BIG handed to three of them.
// A name may be listed only once, since a repeat would define the same functions twice.
SPLIT_FLAP_OBJECT(patapata_anim, SPLIT_FLAP_BIG)
SPLIT_FLAP_OBJECT(patapata_anim_j, SPLIT_FLAP_STORY)
SPLIT_FLAP_OBJECT(patapata_anim_s, SPLIT_FLAP_SMALL)
