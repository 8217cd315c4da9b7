// Keyed lines of the text table: the global `txt` holds the lines of the current language's
// dialogue file, and a feature finds its entry by the first line equal to a key and reads the
// lines after it. Every read is bounded: a line outside the table (past its end, before its
// start, or any line when `txt` is empty or not an array) reads as "". A key that no line
// equals finds -1, so the lines "after" it are the table's first ones.
//
// Use:  k = Game_TextKeyLine(self, other, key);      the key line's index, or -1
//       name = Game_TextLine(self, other, k + 1);    a following line, "" past the end
//       key = "@" + Game_TextTwoDigits(self, other, n - 1);   a two-digit key ("@19", "03+purchase")
#pragma once

#include "game/runtime/Game_Runtime.h"

// The index of the first line of `txt` equal to the key (array_find, the engine's comparison);
// -1 when none is.
GameValue Game_TextKeyLine(CInstance* self, CInstance* other, const GameValue& key);
// Line `index` of `txt` (the index cut to a whole number); "" when it lies outside the table
// or is not a number.
GameValue Game_TextLine(CInstance* self, CInstance* other, const GameValue& index);
// The last two characters of "00" followed by the number's text: the two digits of a key.
GameValue Game_TextTwoDigits(CInstance* self, CInstance* other, const GameValue& n);
