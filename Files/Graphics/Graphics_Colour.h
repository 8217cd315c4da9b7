// Graphics_Colour: engine colours to and from hue-saturation-value, the linear mix of two colours, byte
// triples.
#pragma once

#include <cstdint>

// An engine colour is red + green x 256 + blue x 65536; the bits above 23 are ignored.

// Hue, saturation and value, each on a scale of 0 to 255 (hue 255 is 360 degrees).
struct ColourHSV
{
    float hue;
    float saturation;
    float value;
};

// Three bytes in the order blue, green, red, as the particle code stores colours.
struct ColourRGB3
{
    uint8_t bytes[3]; // [0] blue, [1] green, [2] red
};

// Hue, saturation and value of a colour, each clamped to 0..255 and left unrounded.
ColourHSV Colour_ToHSV(int32_t colour);

// The triple with each part clamped to 0..255 (a not-a-number part passes unchanged).
ColourHSV Colour_HSVClamped(float hue, float saturation, float value);

// The colour of a hue-saturation-value triple; hue 255 gives the colour of hue 0.
int32_t Colour_HSVToRGB(const ColourHSV& hsv);

// c1 x (1 - amount) + c2 x amount per channel, rounded half to even, low 8 bits kept; the
// amount is not clamped.
int32_t Colour_Merge(int32_t colour1, int32_t colour2, float amount);

// Stores byte 2 = red, byte 1 = green, byte 0 = blue (each reduced to its low 8 bits).
void Colour_RGB3Set(ColourRGB3& rgb, int32_t red, int32_t green, int32_t blue);

// The engine colour of the stored red, green and blue.
int32_t Colour_RGB3ToInt(const ColourRGB3& rgb);
