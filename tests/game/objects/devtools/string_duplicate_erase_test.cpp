// The glyph-list tool on the test stage: made with a source file in the save area, it writes
// each distinct character once, in the order of first appearance, to "font.txt" there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestStandin.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GlyphListTool : public TestHudStage
{
  protected:
    void SetUp() override { BootHud(); }
    // Runs the tool over the source text; the bytes of the "font.txt" it leaves.
    std::string Run(const std::string& source)
    {
        TestStandin_WriteText(harness.SaveArea() + "/data/font_source.txt", source);
        tool = harness.Create("string_duplicate_erase", 0, 0);
        EXPECT_NE(tool, NOONE);
        return TestStandin_ReadBytes(harness.SaveArea() + "/font.txt");
    }
    int32_t tool = NOONE;
};

TEST_F(GlyphListTool, KeepsEachCharacterOnceInTheOrderOfItsFirstAppearance)
{
    const struct
    {
        const char* source;
        const char* glyphs;
    } cases[] = {
        {"abca\nbd\n", "abcd"},
        {"aAa", "aA"},              // case matters
        {"a b\r\n b a\r\n", "a b"}, // a space is a character, line ends are not
        {"", ""},
        {"\n\r\n\n", ""},
        {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x84\xE3\x81\x82",
         "\xE3\x81\x82\xE3\x81\x84"}, // three-byte characters stay whole
        {"\xEF\xBB\xBFxyx", "xy"},    // the byte-order mark is skipped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Run(c.source), c.glyphs);
    }
}

TEST_F(GlyphListTool, KeepsTheLinesAndTheirJoinAndReplacesAnEarlierList)
{
    TestStandin_WriteText(harness.SaveArea() + "/font.txt", "old list");
    EXPECT_EQ(Run("abca\nbd"), "abcd");
    EXPECT_EQ(harness.Call("variable_instance_get", {tool, "set_string"}).text, "abcabd");
    CInstance* instance = Instance_FindByID(tool);
    ASSERT_NE(instance, nullptr);
    const GameValue lines = Game_Var(instance, VAR_load_txt);
    ASSERT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, lines).Int(), 2);
    EXPECT_STREQ(Game_Element(lines, 0).Text(), "abca");
    EXPECT_STREQ(Game_Element(lines, 1).Text(), "bd");
}

TEST_F(GlyphListTool, WithoutASourceItWritesAnEmptyList)
{
    TestStandin_WriteText(harness.SaveArea() + "/font.txt", "old list");
    ASSERT_NE(harness.Create("string_duplicate_erase", 0, 0), NOONE);
    EXPECT_TRUE(std::filesystem::exists(harness.SaveArea() + "/font.txt"));
    EXPECT_EQ(TestStandin_ReadBytes(harness.SaveArea() + "/font.txt"), "");
}
} // namespace
#endif
