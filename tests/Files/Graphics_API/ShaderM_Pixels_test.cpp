// Game shaders drawing offscreen on the OpenGL device: the stand-in game's time-stop grey
// (shader 1) between shader_set and shader_reset, a user shader's uniform surviving a device
// reset, a shader draw without an input layout, a shader that failed to build, and a shader
// whose base texture is at sampler 1.
#include "Files/Graphics_API/ShaderM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "host/gfx/gfx_device.h"
#include "host/window/window.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// A shader that paints every pixel in the colour of its uniform u_tint (pixel buffer 0) and
// reads only positions.
GDShader ShaderPixelsTint()
{
    GDShader s;
    s.name = "shd_tint";
    s.vertex.buffers = {{"vs_cb0", 0, 320}};
    s.vertex.uniforms = {{"pn_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    s.vertex.inputs = {{"POSITION", 0}};
    s.vertex.code = "#version 330 core\n"
                    "layout(std140) uniform vs_cb0 { mat4 pn_Matrices[5]; };\n"
                    "in vec3 in_POSITION0;\n"
                    "void main() {\n"
                    "  vec4 c = pn_Matrices[4] * vec4(in_POSITION0, 1.0);\n"
                    "  c.z = c.z * 2.0 - c.w;\n"
                    "  gl_Position = c;\n"
                    "}\n";
    s.pixel.buffers = {{"ps_cb0", 0, 16}};
    s.pixel.uniforms = {{"u_tint", 0, 0, 16, 3, 4, 1, 0}};
    s.pixel.code = "#version 330 core\n"
                   "layout(std140) uniform ps_cb0 { vec4 u_tint; };\n"
                   "out vec4 o_colour;\n"
                   "void main() { o_colour = u_tint; }\n";
    return s;
}

// A shader that reads only normals, which no built-in vertex format has: every draw with it
// finds no input layout. Its vertex buffer sits where the default shaders keep their matrices,
// and holds zeros.
GDShader ShaderPixelsNormalsOnly()
{
    GDShader s = ShaderPixelsTint();
    s.name = "shd_normals";
    s.vertex.buffers = {{"vs_cb0", 0, 320}};
    s.vertex.uniforms = {};
    s.vertex.inputs = {{"NORMAL", 0}};
    s.vertex.code = "#version 330 core\n"
                    "layout(std140) uniform vs_cb0 { mat4 u_unused[5]; };\n"
                    "in vec3 in_NORMAL0;\n"
                    "void main() { gl_Position = u_unused[0] * vec4(in_NORMAL0, 1.0); }\n";
    return s;
}

// A shader whose build failed: the build tools' error text in place of its pixel program.
GDShader ShaderPixelsBroken()
{
    GDShader s;
    s.name = "shd_broken";
    s.hasVertex = false;
    s.pixelError = "error at line 1";
    return s;
}

// Shader 0 of the stand-in game data with its base texture at sampler 1 (ps_tex1).
GDShader ShaderPixelsBaseAtStage1()
{
    GDShader s = GameData_StandInShaders()[0];
    s.name = "shd_stage1";
    s.pixel.samplers = {{"pn_BaseTexture", 1}};
    s.pixel.code = "#version 330 core\n"
                   "uniform sampler2D ps_tex1;\n"
                   "in vec4 v_colour;\n"
                   "in vec2 v_uv;\n"
                   "out vec4 o_colour;\n"
                   "void main() { o_colour = texture(ps_tex1, v_uv) * v_colour; }\n";
    return s;
}

constexpr int kShaderNormals = 3;
constexpr int kShaderBroken = 4;
constexpr int kShaderBaseAtStage1 = 5;

class ShaderPixels : public OffscreenGLFixture
{
  protected:
    void BeforeDeviceInit() override
    {
        GR_DisplayServices services = GR_Display_Services();
        services.shadersRecreateAll = GR_Shader_RecreateAll;
        services.shadersRelease = GR_Shader_ReleaseAll;
        GR_Display_SetServices(services);
    }
    void SetUp() override
    {
        OffscreenGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Shader_RegisterBuiltins();
        GameDataDescription d = TestGameData::Describe();
        d.shaders = GameData_StandInShaders();
        d.shaders.push_back(ShaderPixelsTint());
        d.shaders.push_back(ShaderPixelsNormalsOnly());
        d.shaders.push_back(ShaderPixelsBroken());
        d.shaders.push_back(ShaderPixelsBaseAtStage1());
        image = GameData_Write(d);
        data = std::make_unique<TestGameData>();
        ASSERT_TRUE(data->Load(image));
        ASSERT_EQ(Shader_Count(), 6);
    }
    void TearDown() override
    {
        data.reset();
        OffscreenGLFixture::TearDown();
    }

    void ExpectPixel(int x, int y, int r, int g, int b)
    {
        const int colour = static_cast<int>(Call("draw_getpixel", {Real(x), Real(y)}));
        EXPECT_NEAR(colour & 0xFF, r, 2) << x << "," << y;
        EXPECT_NEAR((colour >> 8) & 0xFF, g, 2) << x << "," << y;
        EXPECT_NEAR((colour >> 16) & 0xFF, b, 2) << x << "," << y;
    }

    // A 4 x 4 surface cleared to the colour (BGR).
    int32_t FilledSurface(int colour)
    {
        int32_t s = Surface_Create(4, 4, -1);
        EXPECT_GE(s, 0);
        EXPECT_TRUE(Surface_SetTarget(0, s));
        Call("draw_clear", {Real(colour)});
        EXPECT_TRUE(Surface_ResetTarget());
        return s;
    }

    TestCode code;
    std::unique_ptr<TestGameData> data;
    std::vector<uint8_t> image;
};

TEST_F(ShaderPixels, TheTimeStopShaderDrawsGreyAndTheNextDrawIsPlain)
{
    EXPECT_EQ(Call("shader_is_compiled", {Real(1)}), 1);
    Call("draw_clear", {Real(0x000000)});
    int32_t s = Surface_Create(4, 4, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(Surface_SetTarget(0, s));
    Call("draw_clear", {Real(0x0000FF)}); // red
    ASSERT_TRUE(Surface_ResetTarget());

    Call("shader_set", {Real(1)});
    ASSERT_TRUE(Surface_Draw(s, 0, 0));
    Call("shader_reset");
    ASSERT_TRUE(Surface_Draw(s, 8, 0));
    // Grey = 0.299 x 255 of the red, times the white vertex colour.
    ExpectPixel(1, 1, 76, 76, 76);
    ExpectPixel(9, 1, 255, 0, 0);
    ExpectPixel(20, 20, 0, 0, 0);
}

TEST_F(ShaderPixels, AUniformSetBeforeADeviceResetIsUploadedAgainAfterIt)
{
    Call("draw_clear", {Real(0x000000)});
    Call("shader_set", {Real(2)});
    const double tint = Call("shader_get_uniform", {Real(2), Str("u_tint")});
    ASSERT_GE(tint, 0);
    Call("shader_set_uniform_f", {Real(tint), Real(0), Real(1), Real(0), Real(1)});
    Call("draw_rectangle", {Real(0), Real(0), Real(3), Real(3), Real(0)});
    Call("shader_reset");
    ExpectPixel(1, 1, 0, 255, 0);

    // The device is lost and made again: every device object goes, then comes back new, the
    // uniform's value from its CPU copy.
    GR_D3D_RecreateDevice();
    Call("draw_clear", {Real(0x000000)});
    Call("shader_set", {Real(2)});
    Call("draw_rectangle", {Real(5), Real(5), Real(8), Real(8), Real(0)});
    Call("shader_reset");
    ExpectPixel(6, 6, 0, 255, 0);
    ExpectPixel(1, 1, 0, 0, 0);
}
// A game-shader draw that finds no input layout draws nothing and leaves the default
// shaders' constants in place: what is drawn after it in the frame still shows.
TEST_F(ShaderPixels, ADrawWithoutAnInputLayoutLeavesTheLaterDefaultDrawsVisible)
{
    CapturedConsole console;
    const int32_t red = FilledSurface(0x0000FF);
    Call("draw_clear", {Real(0x000000)});
    // A default draw first, which sends every constant of the default shaders.
    Call("draw_set_colour", {Real(0x00FF00)});
    Call("draw_rectangle", {Real(20), Real(20), Real(23), Real(23), Real(0)});
    Call("shader_set", {Real(kShaderNormals)});
    Call("draw_rectangle", {Real(0), Real(0), Real(3), Real(3), Real(0)});
    Call("shader_reset");
    EXPECT_TRUE(console.Contains("Draw failed due to invalid input layout\n")) << console.Text();
    ASSERT_TRUE(Surface_Draw(red, 8, 8));
    Call("draw_rectangle", {Real(26), Real(26), Real(29), Real(29), Real(0)});
    ExpectPixel(1, 1, 0, 0, 0);
    ExpectPixel(21, 21, 0, 255, 0);
    ExpectPixel(9, 9, 255, 0, 0);
    ExpectPixel(27, 27, 0, 255, 0);
}

// A shader that failed to build draws with the default shaders, and its sprites keep their own
// texture: as the first draw of a frame and after a draw of another page.
TEST_F(ShaderPixels, AShaderThatFailedToBuildDrawsSpritesWithTheirTexture)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(Call("shader_is_compiled", {Real(kShaderBroken)}), 0);
    const int32_t red = FilledSurface(0x0000FF);
    const int32_t green = FilledSurface(0x00FF00);
    Call("draw_clear", {Real(0x000000)});
    Call("shader_set", {Real(kShaderBroken)});
    ASSERT_TRUE(Surface_Draw(red, 0, 0));
    Call("shader_reset");
    ASSERT_TRUE(Surface_Draw(green, 8, 0));
    Call("shader_set", {Real(kShaderBroken)});
    ASSERT_TRUE(Surface_Draw(red, 16, 0));
    Call("shader_reset");
    ExpectPixel(1, 1, 255, 0, 0);
    ExpectPixel(9, 1, 0, 255, 0);
    ExpectPixel(17, 1, 255, 0, 0);
}

// A game shader whose base texture is its sampler 1 reads a sprite's texture at stage 1: a red
// surface drawn with it shows red, not what stage 0 last held (a green surface drawn before).
TEST_F(ShaderPixels, AShaderReadsItsBaseTextureAtItsOwnSamplerStage)
{
    EXPECT_EQ(Call("shader_is_compiled", {Real(kShaderBaseAtStage1)}), 1);
    const int32_t red = FilledSurface(0x0000FF);
    const int32_t green = FilledSurface(0x00FF00);
    Call("draw_clear", {Real(0x000000)});
    ASSERT_TRUE(Surface_Draw(green, 8, 0));
    Call("shader_set", {Real(kShaderBaseAtStage1)});
    ASSERT_TRUE(Surface_Draw(red, 0, 0));
    Call("shader_reset");
    ExpectPixel(1, 1, 255, 0, 0);
    ExpectPixel(9, 1, 0, 255, 0);
}
} // namespace
