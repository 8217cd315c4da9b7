// Graphics_Support: turning game colours and alphas into the 32-bit vertex colours of the vertex batch.
#include "Files/Graphics/Graphics_Support.h"

int32_t Colour_AlphaToByte(float alpha)
{
    // Written so that a not-a-number fails both range tests and ends at 0 rather than reaching
    // an undefined conversion.
    if (alpha > 1.0f) alpha = 1.0f;
    if (!(alpha >= 0.0f)) alpha = 0.0f;
    return static_cast<int32_t>(alpha * 255.0f);
}

uint32_t Colour_WithAlpha(int32_t colour, int32_t alphaByte)
{
    return (static_cast<uint32_t>(alphaByte) << 24) | (static_cast<uint32_t>(colour) & 0xFFFFFFu);
}
