// Graphics_Support tests: alpha bytes and vertex colour words.
#include "Files/Graphics/Graphics_Support.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(GraphicsSupport, AlphaToByte)
{
    struct Case
    {
        float alpha;
        int32_t byte;
    };
    // Inside the range the byte is alpha * 255 with the fraction cut off: 0.999 gives 254.745 and
    // so 254. The infinities clamp to the ends and NaN gives 0, a case to keep in mind because
    // converting NaN to an integer is undefined in C++.
    const Case cases[] = {
        {1.5f, 255},
        {1.0f, 255},
        {-0.2f, 0},
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f, 127}, // 127.5 truncated
        {0.999f, 254},
        {1.0f / 255.0f, 1},
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Colour_AlphaToByte(c.alpha), c.byte) << c.alpha;
}

TEST(GraphicsSupport, WithAlphaPutsTheAlphaOnTop)
{
    struct Case
    {
        int32_t colour, alpha;
        uint32_t word;
    };
    // The colour contributes its low 24 bits: -1 has every bit set, yet with alpha 0 the word is
    // 0x00FFFFFF.
    const Case cases[] = {
        {0x123456, 255, 0xFF123456u},
        {static_cast<int32_t>(0xAB123456u), 128, 0x80123456u}, // the top byte is replaced
        {-1, 0, 0x00FFFFFFu},
        {0, 0x1FF, 0xFF000000u}, // only the low 8 bits of the alpha survive the shift
        {0x0000FF, 1, 0x010000FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Colour_WithAlpha(c.colour, c.alpha), c.word) << std::hex << c.colour << " " << c.alpha;
}

TEST(GraphicsSupport, AlphaByteAndColourMakeTheDrawColour)
{
    EXPECT_EQ(Colour_WithAlpha(0, Colour_AlphaToByte(1.0f)), 0xFF000000u);
    // 0.5 becomes 127, which is 0x7F in the top byte above white.
    EXPECT_EQ(Colour_WithAlpha(0xFFFFFF, Colour_AlphaToByte(0.5f)), 0x7FFFFFFFu);
}
} // namespace
