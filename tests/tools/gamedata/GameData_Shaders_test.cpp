// The writer's shaders chunk: the entry and container layouts, error texts in place of
// programs, the stand-in shaders, and the JSON form matching the description in code.
#include "tools/gamedata/GameData_Writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/gamedata/GameData_Json.h"
#include "tests/support/TestGameImage.h"

namespace
{
// The text runs from offset at to its first zero byte, so it works only where the writer has put a
// terminator. Texts without a known end must be compared by length instead.
std::string ShaderWriterText(const std::vector<uint8_t>& image, size_t at)
{
    return std::string(reinterpret_cast<const char*>(&image[at]));
}

// Walks the raw image word by word. Offsets in the chunk's table and in the entry count from the
// start of the image, while those inside a program's container count from the container itself,
// which is why c is added to them further down.
TEST(GameDataShaders, EntriesAndContainersHoldTheirTables)
{
    GameDataDescription d;
    GDShader s;
    s.name = "shd_a";
    s.type = 1;
    s.extended = true;
    s.version = 1;
    s.attributes = {"in_Position"};
    s.vertex.buffers = {{"vs_cb0", 3, 32}};
    // After the name come buffer, offset, size, type and columns, then two more words. Offset 16
    // and size 12 differ from their neighbours, so swapped fields would show.
    s.vertex.uniforms = {{"u_v", 0, 16, 12, 3, 3, 1, 0}};
    s.vertex.inputs = {{"TEXCOORD", 2}};
    s.vertex.code = "#version 330 core\n";
    s.hasPixel = false;
    s.pixelError = "no pixel program";
    // An absent shader placed first shows that it still takes up index 0: the count is 2 and its
    // table slot holds offset 0.
    GDShader empty;
    empty.present = false;
    d.shaders = {empty, s};
    const std::vector<uint8_t> image = GameData_Write(d);
    const size_t chunk = TestChunkData(image, "SHDR");
    ASSERT_NE(chunk, 0u);
    ASSERT_EQ(TestImageWord(image, chunk), 2u);
    EXPECT_EQ(TestImageWord(image, chunk + 4), 0u);
    const size_t entry = TestImageWord(image, chunk + 8);
    EXPECT_EQ(ShaderWriterText(image, TestImageWord(image, entry)), "shd_a");
    // The type, 1, sits in the low bits and the extended form sets the top bit, giving 0x80000001.
    EXPECT_EQ(TestImageWord(image, entry + 4), 0x80000001u);
    EXPECT_EQ(TestImageWord(image, entry + 40), 1u);
    EXPECT_EQ(ShaderWriterText(image, TestImageWord(image, entry + 44)), "in_Position");
    EXPECT_EQ(TestImageWord(image, entry + 48), 1u); // extended form, version 1
    EXPECT_EQ(ShaderWriterText(image, TestImageWord(image, entry + 36)), "no pixel program");

    const size_t c = TestImageWord(image, entry + 32);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(TestImageWord(image, c + 4), 1u);  // buffers
    EXPECT_EQ(TestImageWord(image, c + 8), 1u);  // uniforms
    EXPECT_EQ(TestImageWord(image, c + 12), 0u); // samplers
    EXPECT_EQ(TestImageWord(image, c + 20), 1u); // inputs
    // The length leaves out any terminator: this source has 18 characters, newline included.
    EXPECT_EQ(TestImageWord(image, c + 24), s.vertex.code.size());
    const size_t buffer = c + TestImageWord(image, c + 28);
    EXPECT_EQ(ShaderWriterText(image, c + TestImageWord(image, buffer)), "vs_cb0");
    EXPECT_EQ(TestImageWord(image, buffer + 4), 3u);
    EXPECT_EQ(TestImageWord(image, buffer + 16), 32u);
    const size_t uniform = c + TestImageWord(image, c + 32);
    EXPECT_EQ(ShaderWriterText(image, c + TestImageWord(image, uniform)), "u_v");
    // Starts at 1 because word 0 is the name's offset, checked just above. The first 0 in the
    // expected list only keeps its indices in step with k.
    for (uint32_t k = 1; k < 8; ++k)
        EXPECT_EQ(TestImageWord(image, uniform + 4 * k), (std::vector<uint32_t>{0, 0, 16, 12, 3, 3, 1, 0}[k]))
            << k;
    const size_t input = c + TestImageWord(image, c + 44);
    EXPECT_EQ(ShaderWriterText(image, c + TestImageWord(image, input)), "TEXCOORD");
    EXPECT_EQ(TestImageWord(image, input + 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[c + TestImageWord(image, c + 48)]),
                          s.vertex.code.size()),
              s.vertex.code);
}

TEST(GameDataShaders, JsonFormAndStandInSetWriteTheSameAsInCode)
{
    // The reader runs only when parsing succeeds, and both steps share error, so the caller sees
    // the message of whichever step failed.
    auto fromJson = [](const char* text, GameDataDescription* d, std::string* error) {
        JsonValue root;
        return Json_Parse(text, &root, error) && GameData_ReadDescription(root, d, error);
    };
    std::string error;
    GameDataDescription json;
    // A plain word in place of the list selects the built-in set, which must write the same bytes
    // as the set fetched in code.
    ASSERT_TRUE(fromJson(R"({"shaders": "standin"})", &json, &error)) << error;
    GameDataDescription code;
    code.shaders = GameData_StandInShaders();
    ASSERT_EQ(code.shaders.size(), 2u);
    EXPECT_EQ(code.shaders[1].name, "shd_timestop");
    EXPECT_NE(code.shaders[1].pixel.code.find("0.299, 0.587, 0.114"), std::string::npos);
    EXPECT_EQ(GameData_Write(json), GameData_Write(code));

    GameDataDescription listed;
    ASSERT_TRUE(fromJson(R"({"shaders": [null, {"name": "shd_x", "type": 1, "pixelError": "bad",
        "vertex": {"glsl": "#version 330 core\n", "buffers": [{"name": "vs_cb0", "slot": 0, "size": 16}],
                   "uniforms": [{"name": "u", "buffer": 0, "offset": 0, "size": 16, "type": 3, "columns": 4}],
                   "samplers": [{"name": "s", "register": 1}], "inputs": [{"semantic": "COLOR", "index": 0}]}}]})",
                         &listed, &error))
        << error;
    GameDataDescription inCode;
    GDShader none;
    none.present = false;
    GDShader x;
    x.name = "shd_x";
    x.type = 1;
    x.hasPixel = false;
    x.pixelError = "bad";
    x.vertex.code = "#version 330 core\n";
    x.vertex.buffers = {{"vs_cb0", 0, 16}};
    // The last two values, 1 and 0, have no member in the JSON above, so the comparison also holds
    // the reader to these defaults.
    x.vertex.uniforms = {{"u", 0, 0, 16, 3, 4, 1, 0}};
    x.vertex.samplers = {{"s", 1}};
    x.vertex.inputs = {{"COLOR", 0}};
    inCode.shaders = {none, x};
    EXPECT_EQ(GameData_Write(listed), GameData_Write(inCode));

    // An unknown set name, a number as a shader and a number as a uniform: a wrong type must be
    // refused at each depth, not skipped.
    for (const char* bad : {R"({"shaders": "other"})", R"({"shaders": [3]})",
                            R"({"shaders": [{"vertex": {"uniforms": [1]}}]})"})
    {
        GameDataDescription d;
        EXPECT_FALSE(fromJson(bad, &d, &error)) << bad;
    }
}
} // namespace
