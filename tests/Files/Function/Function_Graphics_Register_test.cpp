// The drawing family's registration: every name in its fixed order with its argument count,
// and the names that share one implementation bound to the same function.
#include "Files/Function/Function_Graphics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "tests/support/TestGraphicsFamily.h"

namespace
{
// Each test starts from a table holding just this family, so a row's id is also its position in
// kGraphicsFamilyRows.
class GraphicsRegistration : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Graphics_Register();
    }
    void TearDown() override { Function_Clear(); }

    // A missing name fails the test without stopping it and yields null, so two missing names
    // compare equal but are still reported.
    BuiltinFunction FunctionOf(const std::string& name)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name.c_str(), &id)) << name;
        return id >= 0 ? BuiltinFunctions[id].function : nullptr;
    }
};

TEST_F(GraphicsRegistration, TheTableHoldsTheFamilyInOrderWithItsArgumentCounts)
{
    const int32_t expected = static_cast<int32_t>(sizeof kGraphicsFamilyRows / sizeof kGraphicsFamilyRows[0]);
    // Stops here on a mismatch, because the loop indexes both tables up to this count.
    ASSERT_EQ(BuiltinFunctionCount, expected);
    std::map<std::string, int> prefixes;
    for (int32_t i = 0; i < expected; ++i)
    {
        const BuiltinFunctionEntry& row = BuiltinFunctions[i];
        EXPECT_STREQ(row.name, kGraphicsFamilyRows[i].name) << "row " << i;
        EXPECT_EQ(row.argumentCount, kGraphicsFamilyRows[i].argumentCount) << row.name;
        EXPECT_NE(row.function, nullptr) << row.name;
        const std::string name = row.name;
        // "draw_set_alpha" gives "draw_". Without an underscore, npos + 1 wraps to 0, so the
        // prefix is empty and lands in "others".
        std::string prefix = name.substr(0, name.find('_') + 1);
        if (prefix != "draw_" && prefix != "window_" && prefix != "skeleton_" && prefix != "tile_" &&
            prefix != "display_" && prefix != "surface_" && prefix != "texture_")
            prefix = "others";
        ++prefixes[prefix];
    }
    // The counts add up to 325 rows. Comparing whole maps also catches a prefix that is absent.
    const std::map<std::string, int> counts = {{"draw_", 119},   {"window_", 43},  {"skeleton_", 37},
                                               {"tile_", 35},    {"display_", 23}, {"surface_", 22},
                                               {"texture_", 12}, {"others", 34}};
    EXPECT_EQ(prefixes, counts);
}

TEST_F(GraphicsRegistration, SharedNamesAreBoundToOneFunction)
{
    // Every colour name has its color spelling on the same function, and the reverse.
    int pairs = 0;
    for (const GraphicsFamilyRow& row : kGraphicsFamilyRows)
    {
        std::string name = row.name;
        const size_t at = name.find("colour");
        if (at == std::string::npos) continue;
        std::string other = name;
        other.replace(at, 6, "color");
        EXPECT_EQ(FunctionOf(name), FunctionOf(other)) << name;
        ++pairs;
    }
    // Guards against the loop passing because it matched nothing.
    EXPECT_GT(pairs, 0);
    for (const GraphicsFamilyRow& row : kGraphicsFamilyRows)
    {
        std::string name = row.name;
        const size_t at = name.find("color");
        // "colour" does not contain "color", so British names are skipped here; colordepth names
        // are exempt from the pairing.
        if (at == std::string::npos || name.find("colordepth") != std::string::npos) continue;
        std::string other = name;
        other.replace(at, 5, "colour");
        // Existence is enough: the loop above already compared the functions for each colour row.
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(other.c_str(), &id)) << name;
    }
    const char* const sameFunction[][2] = {
        {"make_colour", "make_colour_rgb"},
        {"make_color", "make_colour_rgb"},
        {"skeleton_animation_get", "skeleton_animation_get_ext"},
    };
    for (const auto& p : sameFunction)
        EXPECT_EQ(FunctionOf(p[0]), FunctionOf(p[1])) << p[0];
    // Shows that the equalities above don't hold merely because all names share one function.
    EXPECT_NE(FunctionOf("make_colour_rgb"), FunctionOf("make_colour_hsv"));
}
} // namespace
