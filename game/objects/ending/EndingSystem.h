// The ending controller's step, block by block: the normal ending's scene cues and the extra
// ending's play, which its step runs after the opening, the staff roll and the scene track.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The staff roll's layout, shared by the page text the Draw event shows and the letters the
// extra ending makes of it: the page's axis lies `x_span` right of the controller, its rows
// 32 pixels apart around the controller's y + 212.
constexpr int ENDING_TEXT_TOP = 212;
constexpr int ENDING_LINE_HEIGHT = 32;

// The cues of the normal ending's scenes 1 to 8, run every step of the normal ending.
void EndingSystem_SceneCues(CInstance* self, CInstance* other);
// The extra ending's step: clouds, its overlay and closing event, the letter feeder and the
// character's movement and fire.
void EndingSystem_ExtraStep(CInstance* self, CInstance* other);
