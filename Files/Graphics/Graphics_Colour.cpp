// Graphics_Colour: engine colours to and from hue-saturation-value, the linear mix of two colours, byte
// triples.
#include "Files/Graphics/Graphics_Colour.h"

#include <cmath>

namespace
{
float Clamp255(float x)
{
    if (x < 0.0f) return 0.0f;
    if (x > 255.0f) return 255.0f;
    return x;
}

float ChannelOf(int32_t colour, int shift)
{
    return static_cast<float>((static_cast<uint32_t>(colour) >> shift) & 0xFFu) / 255.0f;
}

// A channel in 0..1 becomes its byte: x 255, + 0.5, truncated, then kept within 0..255. The
// limits are applied before the conversion, so not-a-number and out-of-range values give 0 and
// 255 instead of an undefined conversion.
int32_t ChannelByte(float channel)
{
    const float x = channel * 255.0f + 0.5f;
    if (!(x >= 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<int32_t>(x);
}

// The segment of the hue circle: H truncated. Not-a-number or a value outside the integer range
// is not one of the six segments (the conversion's indefinite value).
int32_t HueSegment(float h)
{
    if (!(h > -2147483648.0f && h < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(h);
}

// One merged channel: rounded to nearest with halves to even, low 8 bits kept. Not-a-number and
// values outside the 32-bit range give the indefinite integer 0x80000000, whose low byte is 0.
uint32_t MergedByte(float value)
{
    const float rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return 0u;
    return static_cast<uint32_t>(static_cast<int32_t>(rounded)) & 0xFFu;
}
} // namespace

ColourHSV Colour_ToHSV(int32_t colour)
{
    const float r = ChannelOf(colour, 0);
    const float g = ChannelOf(colour, 8);
    const float b = ChannelOf(colour, 16);
    float max = r;
    if (g > max) max = g;
    if (b > max) max = b;
    float min = r;
    if (g < min) min = g;
    if (b < min) min = b;
    const float v = max;
    float s = 0.0f;
    float h = 0.0f;
    if (max != 0.0f)
    {
        const float d = max - min;
        s = d / max;
        if (s == 0.0f)
            h = 0.0f;
        else if (r == max)
            h = (g - b) * 60.0f / d;
        else if (g != max)
            h = (r - g) * 60.0f / d + 240.0f;
        else
            h = (b - r) * 60.0f / d + 120.0f;
        if (h < 0.0f) h += 360.0f;
    }
    return {Clamp255(h * 255.0f / 360.0f), Clamp255(s * 255.0f), Clamp255(v * 255.0f)};
}

ColourHSV Colour_HSVClamped(float hue, float saturation, float value)
{
    return {Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

int32_t Colour_HSVToRGB(const ColourHSV& hsv)
{
    const float s = hsv.saturation / 255.0f;
    const float v = hsv.value / 255.0f;
    float red, green, blue;
    if (s == 0.0f)
    {
        red = green = blue = v;
    }
    else
    {
        float h = hsv.hue * 360.0f / 255.0f;
        if (h == 360.0f) h = 0.0f;
        h = h / 60.0f;
        const int32_t i = HueSegment(h);
        const float f = h - static_cast<float>(i);
        const float p = (1.0f - s) * v;
        const float q = (1.0f - f * s) * v;
        const float t = (1.0f - (1.0f - f) * s) * v;
        switch (i)
        {
        case 0:
            red = v, green = t, blue = p;
            break;
        case 1:
            red = q, green = v, blue = p;
            break;
        case 2:
            red = p, green = v, blue = t;
            break;
        case 3:
            red = p, green = q, blue = v;
            break;
        case 4:
            red = t, green = p, blue = v;
            break;
        default:
            red = v, green = p, blue = q;
            break;
        }
    }
    return ChannelByte(red) + ChannelByte(green) * 256 + ChannelByte(blue) * 65536;
}

int32_t Colour_Merge(int32_t colour1, int32_t colour2, float amount)
{
    const uint32_t c1 = static_cast<uint32_t>(colour1);
    const uint32_t c2 = static_cast<uint32_t>(colour2);
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const float a = static_cast<float>((c1 >> shift) & 0xFFu);
        const float b = static_cast<float>((c2 >> shift) & 0xFFu);
        result |= MergedByte(a * (1.0f - amount) + b * amount) << shift;
    }
    return static_cast<int32_t>(result);
}

void Colour_RGB3Set(ColourRGB3& rgb, int32_t red, int32_t green, int32_t blue)
{
    rgb.bytes[2] = static_cast<uint8_t>(red);
    rgb.bytes[1] = static_cast<uint8_t>(green);
    rgb.bytes[0] = static_cast<uint8_t>(blue);
}

int32_t Colour_RGB3ToInt(const ColourRGB3& rgb)
{
    return rgb.bytes[0] * 65536 + rgb.bytes[1] * 256 + rgb.bytes[2];
}
