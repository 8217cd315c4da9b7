// The dialogue box `textbox`: what its step (textbox.cpp) and its draw (textbox_draw.cpp)
// share. The step reads the message's lines from `txt` and keeps the box's state; the draw
// only reads that state and writes its own layout variables.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The two styles of `message_type`.
constexpr int TEXTBOX_BAND = 0;
constexpr int TEXTBOX_BALLOON = 1;

// Growth of the face and balloon, in tenths: full size.
constexpr int TEXTBOX_FACE_FULL = 10;

// The characters that stand for the pad's buttons, in the pad list's order: character m + 1
// is the pad's m-th button. The pad-glyph font draws them 26 pixels wide each.
constexpr const char* TEXTBOX_PAD_GLYPHS = "①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳";
constexpr int TEXTBOX_PAD_GLYPH_WIDTH = 26;
