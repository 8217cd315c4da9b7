// Graphics_Colour tests: colours to and from hue-saturation-value, merging, byte triples.
#include "Files/Graphics/Graphics_Colour.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Packs red into the low byte, green above it and blue on top, without masking. Each part must lie
// in 0 to 255, or it spills into the next channel: Rgb(1, 5, 3) is 1 + 1280 + 196608 = 0x030501.
constexpr int32_t Rgb(int r, int g, int b)
{
    return r + g * 256 + b * 65536;
}

// ---------------------------------------------------------------------------------------------
// Colour to hue, saturation and value

struct ToHsvCase
{
    const char* name;
    int32_t colour;
    // All three run from 0 to 255, hue included: a full circle of 360 degrees maps to 255, so 120
    // degrees is 120 * 255 / 360 = 85.
    float hue, saturation, value;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const ToHsvCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsColourToHsv : public ::testing::TestWithParam<ToHsvCase>
{
};

TEST_P(GraphicsColourToHsv, GivesTheTriple)
{
    const ToHsvCase& c = GetParam();
    const ColourHSV hsv = Colour_ToHSV(c.colour);
    EXPECT_FLOAT_EQ(hsv.hue, c.hue);
    EXPECT_FLOAT_EQ(hsv.saturation, c.saturation);
    EXPECT_FLOAT_EQ(hsv.value, c.value);
}

// HalfRed shows how saturation comes about: the largest part is 128 and the smallest 64, so (128 -
// 64) / 128 = 0.5, and 0.5 * 255 = 127.5. Equal parts have no range, which gives hue and
// saturation 0.
const ToHsvCase kToHsv[] = {
    {"Black", 0, 0, 0, 0},
    {"White", 0xFFFFFF, 0, 0, 255},
    {"Red", 0x0000FF, 0, 255, 255},
    {"Green", 0x00FF00, 85, 255, 255},               // 120 degrees
    {"Blue", 0xFF0000, 170, 255, 255},               // 240 degrees
    {"Yellow", Rgb(255, 255, 0), 42.5f, 255, 255},   // red and green tie: the red branch, 60 degrees
    {"Magenta", Rgb(255, 0, 255), 212.5f, 255, 255}, // 300 degrees: a negative hue gets 360 added
    {"Cyan", Rgb(0, 255, 255), 127.5f, 255, 255},    // green and blue tie: the green branch
    {"Grey", Rgb(128, 128, 128), 0, 0, 128},
    {"HalfRed", Rgb(128, 64, 64), 0, 127.5f, 128},
    {"TopBitsIgnored", static_cast<int32_t>(0xAB0000FFu), 0, 255, 255},
    {"NegativeIsTheLow24Bits", -1, 0, 0, 255},
};
// The name column becomes part of the test's name, so it must be unique in the table and hold
// letters, digits or underscores; GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsColourToHsv, ::testing::ValuesIn(kToHsv),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsColour, ToHsvLeavesTheValuesUnrounded)
{
    // The parts range over 200 - 50 = 150, so the hue is 60 * (100 - 50) / 150 = 20 degrees and
    // the saturation 150 / 200.
    const ColourHSV hsv = Colour_ToHSV(Rgb(200, 100, 50));
    // 20 degrees, saturation 0.75, value 200/255.
    EXPECT_NEAR(hsv.hue, 20.0f * 255.0f / 360.0f, 1e-4f);
    // The hue is about 14.17 here; a result rounded to a whole number would equal its own floor.
    EXPECT_NE(hsv.hue, std::floor(hsv.hue));
    EXPECT_NEAR(hsv.saturation, 191.25f, 1e-4f);
    EXPECT_FLOAT_EQ(hsv.value, 200.0f);
}

// ---------------------------------------------------------------------------------------------
// Clamped triple

TEST(GraphicsColour, ClampedKeepsEachPartWithin0To255)
{
    struct Case
    {
        float in[3];
        float out[3];
    };
    // Both bounds are probed from just outside (255.5 and -0.001), and 12.25 must come back with
    // its fraction.
    const Case cases[] = {{{-1, 300, 128}, {0, 255, 128}},
                          {{255.5f, -0.001f, 0}, {255, 0, 0}},
                          {{12.25f, 255, 256}, {12.25f, 255, 255}}};
    for (const Case& c : cases)
    {
        const ColourHSV hsv = Colour_HSVClamped(c.in[0], c.in[1], c.in[2]);
        // Exact comparison works because clamping gives either a bound or the input itself, with
        // no arithmetic in between.
        EXPECT_EQ(hsv.hue, c.out[0]);
        EXPECT_EQ(hsv.saturation, c.out[1]);
        EXPECT_EQ(hsv.value, c.out[2]);
    }
}

// ---------------------------------------------------------------------------------------------
// Hue, saturation and value to colour

struct ToRgbCase
{
    const char* name;
    float hue, saturation, value;
    int32_t colour;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const ToRgbCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsColourToRgb : public ::testing::TestWithParam<ToRgbCase>
{
};

TEST_P(GraphicsColourToRgb, GivesTheColour)
{
    const ToRgbCase& c = GetParam();
    EXPECT_EQ(Colour_HSVToRGB({c.hue, c.saturation, c.value}), c.colour);
}

// Traced for hue 300: 300 * 360 / 255 / 60 is about 7.06, so segment 7 with fraction 0.06, and q =
// 1 - 0.06 = 0.94, which times 255 is 240. A saturation of 600 makes p = 1 - 2.35 negative, and
// that channel ends at 0.
const ToRgbCase kToRgb[] = {
    {"Black", 0, 0, 0, 0},
    {"GreyWithoutSaturation", 100, 0, 128, Rgb(128, 128, 128)},
    {"White", 0, 0, 255, 0xFFFFFF},
    {"Red", 0, 255, 255, 0x0000FF},
    {"Hue255IsRed", 255, 255, 255, 0x0000FF},
    {"Yellow", 42.5f, 255, 255, Rgb(255, 255, 0)},
    {"Green", 85, 255, 255, 0x00FF00},
    {"Cyan", 127.5f, 255, 255, Rgb(0, 255, 255)},
    {"Blue", 170, 255, 255, 0xFF0000},
    {"Magenta", 212.5f, 255, 255, Rgb(255, 0, 255)},
    {"HalfValueRoundsUp", 0, 255, 127.5f, Rgb(128, 0, 0)},
    {"Orange", 21.25f, 255, 255, Rgb(255, 128, 0)},                       // 30 degrees: 127.5 + 0.5 truncated
    {"BeyondTheCircleIsTheLastSegment", 300, 255, 255, Rgb(255, 0, 240)}, // segment 7: (v, p, q)
    {"ChannelsAboveOneSaturate", 0, 255, 600, Rgb(255, 0, 0)},
    {"NegativeChannelsGiveZero", 85, 600, 255, Rgb(0, 255, 0)},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsColourToRgb, ::testing::ValuesIn(kToRgb),
                         [](const auto& info) { return std::string(info.param.name); });

// Hue 255 is 360 degrees, six whole segments, and has to land on segment 0 again. The duller and
// darker triples check that this holds away from full saturation and value too.
TEST(GraphicsColour, Hue255GivesTheColourOfHue0)
{
    for (float s : {255.0f, 128.0f, 40.0f})
        for (float v : {255.0f, 200.0f, 7.0f})
            EXPECT_EQ(Colour_HSVToRGB({255, s, v}), Colour_HSVToRGB({0, s, v})) << s << " " << v;
}

TEST(GraphicsColour, HsvRoundTripOfEveryPrimaryAndSecondary)
{
    // The mixed colours have fractional hues, and Rgb(250, 20, 140) also takes the path where a
    // negative hue gets 360 added. They come back exactly because the triple stays unrounded until
    // the last step.
    for (int32_t colour : {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0,
                           Rgb(10, 200, 90), Rgb(250, 20, 140), Rgb(33, 33, 34)})
    {
        const ColourHSV hsv = Colour_ToHSV(colour);
        EXPECT_EQ(Colour_HSVToRGB(hsv), colour) << std::hex << colour;
    }
}

TEST(GraphicsColour, NotANumberHueGivesAColourWithoutFaulting)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The segment of a not-a-number hue is none of the six: red = value, green = p, blue = q
    // (q is not a number and becomes 0).
    EXPECT_EQ(Colour_HSVToRGB(Colour_HSVClamped(nan, 255, 255)), Rgb(255, 0, 0));
    // Here the value is not a number, which spoils every channel, so all three become 0 and not
    // just blue.
    EXPECT_EQ(Colour_HSVToRGB({0, 255, nan}), 0);
    // C++ leaves the conversion of a float beyond the integer's range undefined, so this row pins
    // down the colour for a hue whose segment number fits no int.
    EXPECT_EQ(Colour_HSVToRGB({1e30f, 255, 255}), Rgb(255, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Merge

struct MergeCase
{
    const char* name;
    int32_t c1, c2;
    // Not limited to 0 to 1: the table also runs 2 and -1, where the mix leaves the byte range and
    // wraps.
    float amount;
    int32_t result;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsColourMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(GraphicsColourMerge, GivesTheMix)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(Colour_Merge(c.c1, c.c2, c.amount), c.result);
}

// Each channel is c1 + (c2 - c1) * amount. Quarter gives 0 + 25, 100 + 25 and 200 - 50. Ties go to
// the even number, unlike Colour_HSVToRGB, which adds 0.5 and truncates: 2.5 is 2 here but would
// be 3 there.
const MergeCase kMerge[] = {
    {"HalfWayRoundsToEvenUp", 0, 0xFFFFFF, 0.5f, 0x808080},           // 127.5 -> 128
    {"HalfWayRoundsToEvenDown", 0, Rgb(1, 5, 3), 0.5f, Rgb(0, 2, 2)}, // 0.5 -> 0, 2.5 -> 2, 1.5 -> 2
    {"AmountZeroIsFirst", Rgb(10, 20, 30), Rgb(200, 100, 50), 0.0f, Rgb(10, 20, 30)},
    {"AmountOneIsSecond", Rgb(10, 20, 30), Rgb(200, 100, 50), 1.0f, Rgb(200, 100, 50)},
    {"Quarter", Rgb(0, 100, 200), Rgb(100, 200, 0), 0.25f, Rgb(25, 125, 150)},
    {"AmountTwoKeepsTheLow8Bits", 0, 0xFFFFFF, 2.0f, 0xFEFEFE},                  // 510 -> 0xFE
    {"NegativeAmountWrapsBelowZero", 0, Rgb(255, 1, 0), -1.0f, Rgb(1, 0xFF, 0)}, // -255 -> 1, -1 -> 0xFF
    {"TopBytesIgnored", static_cast<int32_t>(0xFF000000u), static_cast<int32_t>(0x7F0000FFu), 1.0f, 0xFF},
    {"ResultHasNoTopByte", 0xFFFFFF, 0xFFFFFF, 0.3f, 0xFFFFFF},
};
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsColourMerge, ::testing::ValuesIn(kMerge),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsColour, MergeWithoutANumberGivesZeroBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The result is 0 and not the first colour, though neither input is black.
    EXPECT_EQ(Colour_Merge(0x123456, 0x654321, nan), 0);
    // Far beyond the 32-bit range every channel that is not 0 becomes 0.
    EXPECT_EQ(Colour_Merge(0, 0xFF, 1e30f), 0);
}

// ---------------------------------------------------------------------------------------------
// Byte triples

TEST(GraphicsColour, Rgb3StoresBlueGreenRed)
{
    // Zeroed first, so a byte that Colour_RGB3Set failed to write would show up as 0.
    ColourRGB3 rgb{};
    Colour_RGB3Set(rgb, 0x11, 0x22, 0x33);
    EXPECT_EQ(rgb.bytes[0], 0x33);
    EXPECT_EQ(rgb.bytes[1], 0x22);
    EXPECT_EQ(rgb.bytes[2], 0x11);
    // The bytes run blue first, but the packed integer has red lowest, so the conversion has to
    // turn the order round.
    EXPECT_EQ(Colour_RGB3ToInt(rgb), Rgb(0x11, 0x22, 0x33));
}

TEST(GraphicsColour, Rgb3RoundTrip)
{
    for (int32_t colour : {0, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x123456})
    {
        ColourRGB3 rgb{};
        Colour_RGB3Set(rgb, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        EXPECT_EQ(Colour_RGB3ToInt(rgb), colour);
    }
}

TEST(GraphicsColour, Rgb3KeepsTheLowByteOfEachPart)
{
    ColourRGB3 rgb{};
    // Parts are cut to their low byte, not clamped: 0x1FF leaves 0xFF, -1 leaves 0xFF, and 256
    // leaves 0 where clamping would give 255.
    Colour_RGB3Set(rgb, 0x1FF, -1, 256);
    EXPECT_EQ(Colour_RGB3ToInt(rgb), Rgb(0xFF, 0xFF, 0));
}
} // namespace
