// Graphics_Support: turning game colours and alphas into the 32-bit vertex colours of the vertex batch.
#pragma once

#include <cstdint>

// The alpha clamped to at most 1, then to at least 0, times 255, truncated: 1.5 gives 255, 0.5
// gives 127. Not-a-number gives 0.
int32_t Colour_AlphaToByte(float alpha);

// alpha byte << 24 OR the colour's low 24 bits: the vertex colour word (red in the low byte,
// alpha in the top byte). Only the low 8 bits of the alpha byte survive the shift.
uint32_t Colour_WithAlpha(int32_t colour, int32_t alphaByte);
