// GL device: clears, uploads, copies, draws and read-back on a real context (offscreen).
#include "host/gfx/gfx_device.h"

#include <gtest/gtest.h>

// This must be defined before SDL_opengl.h is included, since that header declares functions such
// as glBindFramebuffer, called directly further down, only when it sees the macro.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/window/window.h"
#include "tests/support/TestLeakCheck.h"

using namespace gfx;

namespace
{

// Gives each test a device of its own, with a windowless 8x8 swap chain already in place. A test
// that needs a window calls CreateSwapChain again with one.
class GLDeviceTest : public ::testing::Test
{
protected:
    // Both the skip and a failed ASSERT in here keep the test body from running, so the bodies use
    // `dev` without checking it.
    void SetUp() override
    {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // device is made. The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        dev.reset(CreateGLDevice());
        const int32_t levels[] = {kFeatureLevel_11_0, kFeatureLevel_10_0, kFeatureLevel_9_1};
        if (Failed(dev->CreateDevice(GfxDriver::Hardware, levels, 3, nullptr)))
            GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
        ASSERT_EQ(dev->CreateSwapChain(nullptr, 8, 8, false), kOk);
    }

    // Makes a texture that can be drawn to and also sampled. It checks with EXPECT because ASSERT
    // can't be used in a function that returns a value; on failure the caller still gets a handle
    // and the test goes on.
    GfxTexture Target(int w, int h)
    {
        GfxTextureDesc d;
        d.width = w;
        d.height = h;
        d.bindFlags = kBindRenderTarget | kBindShaderResource;
        GfxTexture t;
        EXPECT_EQ(dev->CreateTexture(d, nullptr, 0, &t), kOk);
        return t;
    }

    // Returns the rectangle as tightly packed rows of 4 bytes a pixel, so the pixel at column x
    // and row y starts at (y * w + x) * 4.
    std::vector<uint8_t> Read(GfxTexture t, int x, int y, int w, int h)
    {
        // The filler 0xCD keeps a read that wrote nothing from passing as black or transparent
        // pixels. The cast comes first so that the product is worked out in size_t.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0xCD);
        EXPECT_EQ(dev->ReadTexture(t, x, y, w, h, px.data(), static_cast<uint32_t>(w) * 4), kOk);
        return px;
    }

    std::unique_ptr<GfxDevice> dev;
};

// `index` counts pixels, not bytes, along the rows from the first one read. The margin of 2
// absorbs rounding: a channel of 0.5 is 127.5 and may be stored as 127 or 128.
void ExpectPixel(const std::vector<uint8_t>& px, size_t index, int r, int g, int b, int a)
{
    const uint8_t* p = &px[index * 4];
    EXPECT_NEAR(p[0], r, 2) << "pixel " << index;
    EXPECT_NEAR(p[1], g, 2) << "pixel " << index;
    EXPECT_NEAR(p[2], b, 2) << "pixel " << index;
    EXPECT_NEAR(p[3], a, 2) << "pixel " << index;
}

TEST_F(GLDeviceTest, ClearedBackBufferReadsBackTheColour)
{
    const float red[4] = {1, 0, 0, 1};
    dev->ClearRenderTarget(dev->BackBuffer(), red);
    auto px = Read(dev->BackBuffer(), 0, 0, 8, 8);
    for (size_t i = 0; i < 64; ++i)
        ExpectPixel(px, i, 255, 0, 0, 255);
}

TEST_F(GLDeviceTest, UploadedTextureReadsBackTopRowFirst)
{
    // 4x3 image, every pixel distinct; then a 2x2 box replaced in the middle.
    std::vector<uint8_t> image(4 * 3 * 4);
    // The largest value is 47 * 3 + 1 = 142, so nothing wraps and all 48 bytes differ. A swapped
    // row, column or channel therefore shows up in the exact comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 3 + 1);
    GfxTextureDesc d;
    d.width = 4;
    d.height = 3;
    GfxTexture t;
    // 16 is the distance between rows in bytes: 4 pixels of 4 bytes.
    ASSERT_EQ(dev->CreateTexture(d, image.data(), 16, &t), kOk);
    EXPECT_EQ(Read(t, 0, 0, 4, 3), image);
    // A sub-rectangle read keeps the orientation.
    auto part = Read(t, 1, 2, 2, 1);
    // The read began at column 1 of row 2, which is byte (2 * 4 + 1) * 4 = 36 of the image, and
    // took two pixels, 8 bytes.
    EXPECT_EQ(0, std::memcmp(part.data(), &image[(2 * 4 + 1) * 4], 8));

    const uint8_t box[2 * 2 * 4] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
    ASSERT_EQ(dev->UpdateTexture(t, 0, 1, 1, 2, 2, box, 8), kOk);
    auto after = Read(t, 0, 0, 4, 3);
    // The same box is applied to the expected image by hand: its first row lands at byte 20 (row
    // 1, column 1), its second at byte 36. Comparing the whole image afterwards also proves that
    // pixels around the box kept their values.
    std::memcpy(&image[(1 * 4 + 1) * 4], box, 8);
    std::memcpy(&image[(2 * 4 + 1) * 4], box + 8, 8);
    EXPECT_EQ(after, image);
}

TEST_F(GLDeviceTest, ANewRenderTargetIsFullyTransparentEvenWhereAnEarlierOneWasPainted)
{
    GfxTexture old = Target(64, 64);
    const float green[4] = {0, 1, 0, 1};
    dev->ClearRenderTarget(old, green);
    dev->ReleaseTexture(old);
    // Same size and flags as the one just released, so the driver may well hand back the same
    // memory. OpenGL leaves new storage undefined when no data is given, so without a clear by the
    // device the green could still be there.
    GfxTexture fresh = Target(64, 64);
    const std::vector<uint8_t> px = Read(fresh, 0, 0, 64, 64);
    EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0));
}

TEST_F(GLDeviceTest, CopyRegionMovesPixelsBetweenTextures)
{
    GfxTexture a = Target(4, 4), b = Target(4, 4);
    const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    dev->ClearRenderTarget(a, green);
    dev->ClearRenderTarget(b, blue);
    // The destination and its corner come first, then the source, its corner and the size: two
    // pixels of one row go from (2, 2) in `a` to (0, 0) in `b`.
    ASSERT_EQ(dev->CopyTextureRegion(b, 0, 0, a, 2, 2, 2, 1), kOk);
    auto px = Read(b, 0, 0, 4, 4);
    ExpectPixel(px, 0, 0, 255, 0, 255);
    ExpectPixel(px, 1, 0, 255, 0, 255);
    // Pixel 2 lies just right of the copied pair and pixel 4 just below it, so a copy that is too
    // wide or too tall fails here.
    ExpectPixel(px, 2, 0, 0, 255, 255);
    ExpectPixel(px, 4, 0, 0, 255, 255);
}

TEST_F(GLDeviceTest, ResolveCopiesAMultisampledTargetIntoAPlainOne)
{
    GfxTexture plain = Target(4, 4), other = Target(4, 2);
    const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    dev->ClearRenderTarget(plain, blue);
    GfxTexture samples = Target(4, 4);
    if (dev->CheckMultisampleQualityLevels(GfxFormat::RGBA8, 4) > 0)
    {
        // A four-sample target when the context has them, a plain one otherwise.
        dev->ReleaseTexture(samples);
        GfxTextureDesc d;
        d.width = 4;
        d.height = 4;
        d.sampleCount = 4;
        d.bindFlags = kBindRenderTarget;
        ASSERT_EQ(dev->CreateTexture(d, nullptr, 0, &samples), kOk);
    }
    dev->ClearRenderTarget(samples, green);
    // `plain` was cleared to blue and `samples` to green, so green in all 16 pixels can only have
    // come from the resolve.
    ASSERT_EQ(dev->ResolveTexture(plain, samples), kOk);
    auto px = Read(plain, 0, 0, 4, 4);
    for (size_t i = 0; i < 16; ++i)
        ExpectPixel(px, i, 0, 255, 0, 255);

    // Textures of different sizes, or one that is gone, are refused and change nothing.
    dev->ClearRenderTarget(other, blue);
    // 4x4 against 4x2 is tried in both directions, then once more with `other` already released.
    EXPECT_EQ(dev->ResolveTexture(other, plain), kErrInvalidArg);
    EXPECT_EQ(dev->ResolveTexture(plain, other), kErrInvalidArg);
    dev->ReleaseTexture(other);
    EXPECT_EQ(dev->ResolveTexture(plain, other), kErrInvalidArg);
    // `plain` was the destination of the last two refused calls, while `other` held blue. Green in
    // the last pixel shows that they wrote nothing there.
    px = Read(plain, 0, 0, 4, 4);
    ExpectPixel(px, 15, 0, 255, 0, 255);
    dev->ReleaseTexture(samples);
    dev->ReleaseTexture(plain);
}

TEST_F(GLDeviceTest, ReadOutsideTheTextureFails)
{
    GfxTexture t = Target(4, 4);
    uint8_t px[64];
    // In turn: left of the texture, above it, past the right edge (3 + 2 = 5 of 4 columns), past
    // the bottom edge (3 + 2 = 5 of 4 rows), and an empty width. The buffer has room for the full
    // 4x4 texture at 16 bytes a row.
    const struct { int x, y, w, h; } cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 1}, {0, 3, 1, 2}, {0, 0, 0, 1}};
    for (auto c : cases)
        EXPECT_TRUE(Failed(dev->ReadTexture(t, c.x, c.y, c.w, c.h, px, 16))) << c.x << "," << c.y;
}

// The input names match the layout elements below, name and index joined: "POSITION" with index 0
// feeds in_POSITION0. Renaming one side means renaming the other.
const char* kVS = "#version 330 core\n"
                  "in vec2 in_POSITION0;\n"
                  "in vec4 in_COLOR0;\n"
                  "out vec4 colour;\n"
                  "void main() { colour = in_COLOR0; gl_Position = vec4(in_POSITION0, 0.0, 1.0); }\n";
// The block ps_cb0 is filled by the buffer bound to pixel shader slot 0. Under std140 its single
// vec4 takes 16 bytes, the size MakeWhiteTint allocates.
const char* kPS = "#version 330 core\n"
                  "in vec4 colour;\n"
                  "layout(std140) uniform ps_cb0 { vec4 tint; };\n"
                  "out vec4 result;\n"
                  "void main() { result = colour * tint; }\n";

// The layout depends on this order of fields: two floats put `colour` at byte 8, and
// sizeof(Vertex), 12, is the stride given when the buffer is bound.
struct Vertex
{
    float x, y;
    uint32_t colour;
};

// A white strip over the whole target.
const Vertex kWhiteStrip[] = {
    {-1, -1, 0xFFFFFFFFu}, {-1, 1, 0xFFFFFFFFu}, {1, -1, 0xFFFFFFFFu}, {1, 1, 0xFFFFFFFFu}};
const float kWhiteTint[4] = {1, 1, 1, 1};

// The colour program (kVS and kPS) with its layout of a Vertex's position and colour.
const GfxInputElement kColourElements[] = {{"POSITION", 0, GfxVertexFormat::Float2, 0},
                                           {"COLOR", 0, GfxVertexFormat::UByte4Norm, 8}};
struct ColourProgram
{
    GfxVertexShader vs;
    GfxPixelShader ps;
    GfxInputLayout layout;
};

// A failed ASSERT returns only from this helper, not from the test that called it. Callers wrap
// the call in ASSERT_NO_FATAL_FAILURE so that they stop too. The same goes for the other Make
// helpers.
void MakeColourProgram(GfxDevice* dev, ColourProgram* program)
{
    ASSERT_EQ(dev->CreateVertexShader(kVS, strlen(kVS), &program->vs), kOk) << dev->LastShaderLog();
    ASSERT_EQ(dev->CreatePixelShader(kPS, strlen(kPS), &program->ps), kOk) << dev->LastShaderLog();
    // Comes after the shaders because the layout is checked against the inputs of the vertex
    // shader it is given.
    ASSERT_EQ(dev->CreateInputLayout(kColourElements, 2, program->vs, &program->layout), kOk);
}

// The pixel shader's tint of white as its constant buffer.
void MakeWhiteTint(GfxDevice* dev, GfxBuffer* cb)
{
    GfxBufferDesc cd;
    cd.byteWidth = 16;
    cd.bindFlags = kBindConstantBuffer;
    ASSERT_EQ(dev->CreateBuffer(cd, kWhiteTint, cb), kOk);
}

// The white strip as a vertex buffer.
void MakeWhiteStrip(GfxDevice* dev, GfxBuffer* vb)
{
    GfxBufferDesc bd;
    bd.byteWidth = sizeof kWhiteStrip;
    ASSERT_EQ(dev->CreateBuffer(bd, kWhiteStrip, vb), kOk);
}

// A rasterizer state of cull mode 1 (with the scissor test when `scissor`) and a depth state
// with the depth test off.
void MakeStatesWithoutDepth(GfxDevice* dev, bool scissor, GfxRasterizerState* rs, GfxDepthStencilState* ds)
{
    GfxRasterizerDesc rd;
    rd.cullMode = 1;
    rd.scissorEnable = scissor;
    ASSERT_EQ(dev->CreateRasterizerState(rd, rs), kOk);
    GfxDepthStencilDesc dd;
    dd.depthEnable = false;
    ASSERT_EQ(dev->CreateDepthStencilState(dd, ds), kOk);
}

// The program, its tint and the vertices bound for drawing as `primitive`.
void BindColourDraw(GfxDevice* dev, const ColourProgram& program, GfxBuffer cb, GfxBuffer vb,
                    GfxPrimitive primitive)
{
    dev->SetVertexShader(program.vs);
    dev->SetPixelShader(program.ps);
    dev->SetInputLayout(program.layout);
    dev->SetPSConstantBuffer(0, cb);
    dev->SetVertexBuffer(vb, sizeof(Vertex), 0);
    dev->SetPrimitive(primitive);
}

TEST_F(GLDeviceTest, RenderTargetDrawsTopHalfAtTopRows)
{
    ColourProgram program;
    ASSERT_NO_FATAL_FAILURE(MakeColourProgram(dev.get(), &program));
    // A layout lacking the colour the program reads is refused.
    GfxInputLayout partial;
    // Passing a count of 1 offers only the position, so in_COLOR0 has nothing to feed it.
    EXPECT_TRUE(Failed(dev->CreateInputLayout(kColourElements, 1, program.vs, &partial)));

    // Clip-space top half (y from 0 to 1), colour red in the low byte, as a fan and a strip.
    const Vertex fan[] = {{-1, 0, 0xFF0000FFu}, {-1, 1, 0xFF0000FFu}, {1, 1, 0xFF0000FFu}, {1, 0, 0xFF0000FFu}};
    GfxBufferDesc bd;
    bd.byteWidth = sizeof fan;
    bd.usage = GfxUsage::Dynamic;
    GfxBuffer vb;
    // Created without data; the contents arrive through Map, which also tests that path. Unmap has
    // to come before the draw, since OpenGL does not normally draw from a buffer that is still
    // mapped.
    ASSERT_EQ(dev->CreateBuffer(bd, nullptr, &vb), kOk);
    void* p = dev->Map(vb, GfxMap::WriteDiscard);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, fan, sizeof fan);
    dev->Unmap(vb);

    GfxBuffer cb;
    ASSERT_NO_FATAL_FAILURE(MakeWhiteTint(dev.get(), &cb));

    GfxRasterizerState rs;
    GfxDepthStencilState ds;
    ASSERT_NO_FATAL_FAILURE(MakeStatesWithoutDepth(dev.get(), false, &rs, &ds));

    GfxTexture rt = Target(8, 8);
    const float black[4] = {0, 0, 0, 1};
    dev->ClearRenderTarget(rt, black);
    dev->SetRenderTargets(&rt, 1, GfxTexture{});
    dev->SetViewport(GfxViewport{0, 0, 8, 8, 0, 1});
    dev->SetRasterizerState(rs);
    dev->SetDepthStencilState(ds, 0);
    BindColourDraw(dev.get(), program, cb, vb, GfxPrimitive::TriangleFan);
    dev->Draw(4, 0);
    // The clear, the buffer upload and the state calls before it must not be counted as draws.
    EXPECT_EQ(dev->Stats().draws, 1u);

    auto px = Read(rt, 0, 0, 8, 8);
    // Clip y from 0 to 1 covers rows 0 to 3 of the 8. Pixel 31 is the end of row 3 and pixel 32
    // the start of row 4, so an image upside down or one row off is caught.
    ExpectPixel(px, 0, 255, 0, 0, 255);          // top-left
    ExpectPixel(px, 3 * 8 + 7, 255, 0, 0, 255);  // last row of the top half
    ExpectPixel(px, 4 * 8, 0, 0, 0, 255);        // first row of the bottom half
    ExpectPixel(px, 63, 0, 0, 0, 255);

    // A tint of half green through the constant buffer, drawn as a strip over everything.
    const float half[4] = {0, 0.5f, 0, 1};
    // `cb` stays bound while its contents change, so the next draw has to pick up the new tint
    // without another SetPSConstantBuffer.
    ASSERT_EQ(dev->UpdateBuffer(cb, half, 16), kOk);
    p = dev->Map(vb, GfxMap::WriteDiscard);
    ASSERT_NE(p, nullptr);
    // Four vertices of 12 bytes again, 48 in all, so the strip fits the buffer that was sized for
    // the fan.
    std::memcpy(p, kWhiteStrip, sizeof kWhiteStrip);
    dev->Unmap(vb);
    dev->SetPrimitive(GfxPrimitive::TriangleStrip);
    dev->Draw(4, 0);
    px = Read(rt, 0, 0, 8, 8);
    // White times the tint is 0, 127.5, 0, so green may come out as 127 or 128. Pixel 63 was black
    // after the fan and shows that the strip reached the bottom half.
    ExpectPixel(px, 0, 0, 128, 0, 255);
    ExpectPixel(px, 63, 0, 128, 0, 255);
}

// Each blend factor and operation: a strip of one colour drawn over a target cleared to
// another, the colour channels blended as the row says and the alpha taken from the strip.
TEST_F(GLDeviceTest, BlendFactorsAndOperationsMixTheStripWithTheTarget)
{
    ColourProgram program;
    ASSERT_NO_FATAL_FAILURE(MakeColourProgram(dev.get(), &program));
    GfxBuffer cb;
    ASSERT_NO_FATAL_FAILURE(MakeWhiteTint(dev.get(), &cb));
    // The strip's colour: red 64, green 128, blue 192, alpha 128 (red in the low byte).
    const uint32_t colour = 0x80C08040u;
    const Vertex strip[] = {{-1, -1, colour}, {-1, 1, colour}, {1, -1, colour}, {1, 1, colour}};
    GfxBufferDesc bd;
    bd.byteWidth = sizeof strip;
    GfxBuffer vb;
    ASSERT_EQ(dev->CreateBuffer(bd, strip, &vb), kOk);
    GfxRasterizerState rs;
    GfxDepthStencilState ds;
    ASSERT_NO_FATAL_FAILURE(MakeStatesWithoutDepth(dev.get(), false, &rs, &ds));
    GfxTexture rt = Target(4, 4);
    // The target's colour: red 128, green 64, blue 255, alpha 64.
    const float under[4] = {128 / 255.0f, 64 / 255.0f, 1, 64 / 255.0f};
    const float factor[4] = {0.5f, 0.25f, 0.75f, 1};

    // The expected colours are in 0 to 255. For "src colour" the strip is multiplied by itself and
    // the target adds nothing: 64 * 64 / 255 = 16, 128 * 128 / 255 = 64, 192 * 192 / 255 = 145.
    // For "subtract" it is strip minus target, held at 0: 64 - 128 gives 0, 128 - 64 gives 64, 192
    // - 255 gives 0.
    struct Case
    {
        const char* name;
        int32_t src, dest, op;
        int r, g, b;
    } cases[] = {
        {"src colour", 3, 1, 1, 16, 64, 145},
        {"inverse src colour", 4, 1, 1, 48, 64, 47},
        {"dest alpha", 7, 1, 1, 16, 32, 48},
        {"inverse dest alpha", 8, 1, 1, 48, 96, 144},
        {"dest colour", 9, 1, 1, 32, 32, 192},
        {"inverse dest colour", 10, 1, 1, 32, 96, 0},
        {"src alpha saturate", 11, 1, 1, 32, 64, 96},
        {"blend factor", 14, 1, 1, 32, 32, 144},
        {"inverse blend factor", 15, 1, 1, 32, 96, 48},
        {"subtract", 2, 2, 2, 0, 64, 0},
        {"reverse subtract", 2, 2, 3, 64, 0, 63},
        {"min", 2, 2, 4, 64, 64, 192},
        {"max", 2, 2, 5, 128, 128, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxBlendDesc blend;
        blend.blendEnable = true;
        blend.srcBlend = c.src;
        blend.destBlend = c.dest;
        blend.blendOp = c.op;
        // Alpha has the same settings in every row: the strip's alpha in full and none of the
        // target's. That is why the check below expects 128 each time, whatever the colour
        // channels do.
        blend.srcBlendAlpha = 2;
        blend.destBlendAlpha = 1;
        blend.blendOpAlpha = 1;
        GfxBlendState bs;
        ASSERT_EQ(dev->CreateBlendState(blend, &bs), kOk);
        // Blending reads what is in the target, so it has to be cleared in each round or a row
        // would mix with the previous row's result.
        dev->ClearRenderTarget(rt, under);
        dev->SetRenderTargets(&rt, 1, GfxTexture{});
        dev->SetViewport(GfxViewport{0, 0, 4, 4, 0, 1});
        dev->SetRasterizerState(rs);
        dev->SetDepthStencilState(ds, 0);
        // `factor` matters only to the two "blend factor" rows. For them red is 64 * 0.5 = 32 and
        // green 128 * 0.25 = 32, or 128 * 0.75 = 96 when inverted.
        dev->SetBlendState(bs, factor, 0xFFFFFFFFu);
        BindColourDraw(dev.get(), program, cb, vb, GfxPrimitive::TriangleStrip);
        dev->Draw(4, 0);
        auto px = Read(rt, 0, 0, 4, 4);
        ExpectPixel(px, 5, c.r, c.g, c.b, 128);
        // The default state is bound again before `bs` is released, so the device is not left with
        // a released state as the current one.
        dev->SetBlendState(GfxBlendState{}, factor, 0xFFFFFFFFu);
        dev->ReleaseBlendState(bs);
    }
}

// Targets attached for drawing are cleared in place: only the one named, the whole of it
// whatever the scissor, and drawing afterwards sees the cleared depth.
TEST_F(GLDeviceTest, ClearsOfAttachedTargetsReachOnlyThatTarget)
{
    GfxTexture targets[2] = {Target(4, 4), Target(4, 4)};
    GfxTextureDesc dd;
    dd.width = dd.height = 4;
    dd.format = GfxFormat::D24S8;
    dd.bindFlags = kBindDepthStencil;
    GfxTexture depth;
    ASSERT_EQ(dev->CreateTexture(dd, nullptr, 0, &depth), kOk);
    // Attached before the clears on purpose: clearing a target that is bound together with others
    // is the case under test.
    dev->SetRenderTargets(targets, 2, depth);
    GfxRasterizerDesc rd;
    rd.cullMode = 1;
    rd.scissorEnable = true;
    GfxRasterizerState rs;
    ASSERT_EQ(dev->CreateRasterizerState(rd, &rs), kOk);
    dev->SetRasterizerState(rs);
    // An OpenGL clear obeys the scissor, so with this 1x1 rectangle a plain clear would reach one
    // pixel only. Pixel 15, the far corner, is checked below for that reason.
    dev->SetScissorRect({0, 0, 1, 1});
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    dev->ClearRenderTarget(targets[0], red);
    dev->ClearRenderTarget(targets[1], blue);
    auto a = Read(targets[0], 0, 0, 4, 4), b = Read(targets[1], 0, 0, 4, 4);
    for (size_t i : {0u, 15u})
    {
        ExpectPixel(a, i, 255, 0, 0, 255);
        ExpectPixel(b, i, 0, 0, 255, 255);
    }

    // A white strip at depth 0 over target 0 with the test "less": hidden behind a depth of
    // 0, drawn over a depth of 1.
    ColourProgram program;
    ASSERT_NO_FATAL_FAILURE(MakeColourProgram(dev.get(), &program));
    GfxBuffer vb, cb;
    ASSERT_NO_FATAL_FAILURE(MakeWhiteStrip(dev.get(), &vb));
    ASSERT_NO_FATAL_FAILURE(MakeWhiteTint(dev.get(), &cb));
    GfxDepthStencilDesc dsd;
    dsd.depthEnable = true;
    // With depth writes off the strip leaves the depth buffer alone, so it holds just what
    // ClearDepthStencil put there.
    dsd.depthWrite = false;
    dsd.depthFunc = 2; // less
    GfxDepthStencilState ds;
    ASSERT_EQ(dev->CreateDepthStencilState(dsd, &ds), kOk);
    // Only target 0 stays attached with the depth, matching the single output of the pixel shader.
    dev->SetRenderTargets(targets, 1, depth);
    dev->SetViewport(GfxViewport{0, 0, 4, 4, 0, 1});
    // The rasterizer state with the scissor test is still bound, so the 1x1 rectangle has to be
    // widened or the strip would never reach pixel 5.
    dev->SetScissorRect({0, 0, 4, 4});
    dev->SetDepthStencilState(ds, 0);
    BindColourDraw(dev.get(), program, cb, vb, GfxPrimitive::TriangleStrip);
    for (float z : {0.0f, 1.0f})
    {
        dev->ClearRenderTarget(targets[0], red);
        dev->ClearDepthStencil(depth, 3, z, 0);
        dev->Draw(4, 0);
        // Red is 255 both in the cleared target and in the white strip, so green and blue tell
        // them apart: 0 means the strip was rejected, 255 that it was drawn.
        int g = z > 0.5f ? 255 : 0;
        ExpectPixel(Read(targets[0], 0, 0, 4, 4), 5, 255, g, g, 255);
    }
}

TEST_F(GLDeviceTest, ScissorLimitsDrawingToTheRectangleFromTheTop)
{
    ColourProgram program;
    ASSERT_NO_FATAL_FAILURE(MakeColourProgram(dev.get(), &program));
    GfxBuffer vb, cb;
    ASSERT_NO_FATAL_FAILURE(MakeWhiteStrip(dev.get(), &vb));
    ASSERT_NO_FATAL_FAILURE(MakeWhiteTint(dev.get(), &cb));
    GfxRasterizerState rs;
    GfxDepthStencilState ds;
    ASSERT_NO_FATAL_FAILURE(MakeStatesWithoutDepth(dev.get(), true, &rs, &ds));

    GfxTexture rt = Target(8, 8);
    const float black[4] = {0, 0, 0, 1};
    dev->ClearRenderTarget(rt, black);
    dev->SetRenderTargets(&rt, 1, GfxTexture{});
    dev->SetViewport(GfxViewport{0, 0, 8, 8, 0, 1});
    // Right and bottom are exclusive: 4 - 2 = 2 columns and 3 - 1 = 2 rows. The rows are off
    // centre on purpose: counted from the bottom they would land on rows 5 and 6, and the check of
    // all 64 pixels would fail.
    dev->SetScissorRect(GfxRect{2, 1, 4, 3}); // columns 2..3, rows 1..2 from the top
    dev->SetRasterizerState(rs);
    dev->SetDepthStencilState(ds, 0);
    BindColourDraw(dev.get(), program, cb, vb, GfxPrimitive::TriangleStrip);
    dev->Draw(4, 0);
    auto px = Read(rt, 0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
            ExpectPixel(px, static_cast<size_t>(y * 8 + x), inside ? 255 : 0, inside ? 255 : 0, inside ? 255 : 0, 255);
        }
}

TEST_F(GLDeviceTest, BadProgramFailsWithALog)
{
    // `nonsense` is never declared, so compilation fails. The handle must then stay empty and the
    // log must say something.
    const char* bad = "#version 330 core\nvoid main() { nonsense; }\n";
    GfxPixelShader ps;
    EXPECT_TRUE(Failed(dev->CreatePixelShader(bad, strlen(bad), &ps)));
    EXPECT_FALSE(ps);
    EXPECT_STRNE(dev->LastShaderLog(), "");
}

TEST_F(GLDeviceTest, ResizeKeepsAWorkingBackBuffer)
{
    ASSERT_EQ(dev->ResizeBuffers(16, 4), kOk);
    GfxTextureDesc d;
    // The back buffer is asked for again after the resize, because a handle taken earlier need not
    // name the new one.
    ASSERT_TRUE(dev->GetTextureDesc(dev->BackBuffer(), &d));
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, 4);
    const float c[4] = {0, 0, 1, 1};
    dev->ClearRenderTarget(dev->BackBuffer(), c);
    // Column 15 lies outside the old 8x8 size, so this pixel exists only if the buffer really
    // grew.
    auto px = Read(dev->BackBuffer(), 15, 3, 1, 1);
    ExpectPixel(px, 0, 0, 0, 255, 255);
    // Still the windowless swap chain from SetUp: a present has to succeed there too.
    EXPECT_EQ(dev->Present(0), kOk);
}

// Render targets may have any sample count up to the context's largest (the display's
// anti-aliasing levels are those counts), and none above it.
TEST_F(GLDeviceTest, MultisampleCountsReachTheContextsLargest)
{
    GLint most = 0;
    // Asks OpenGL directly, using the context that SetUp made current. If the call failed, `most`
    // would stay 0 and the next line would stop the test.
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    ASSERT_GE(most, 1);
    EXPECT_EQ(dev->CheckMultisampleQualityLevels(GfxFormat::RGBA8, 1), 1u);
    EXPECT_EQ(dev->CheckMultisampleQualityLevels(GfxFormat::RGBA8, most), 1u);
    EXPECT_EQ(dev->CheckMultisampleQualityLevels(GfxFormat::D24S8, most), 1u);
    EXPECT_EQ(dev->CheckMultisampleQualityLevels(GfxFormat::RGBA8, most + 1), 0u);
}

TEST_F(GLDeviceTest, VerticalBlankCannotBeWaitedFor)
{
    // The swap chain from SetUp has no window, and both calls have to report failure instead of
    // waiting or filling in made-up data.
    GfxOutputInfo info;
    EXPECT_TRUE(Failed(dev->GetContainingOutput(&info)));
    EXPECT_TRUE(Failed(dev->WaitForVBlank()));
}

TEST_F(GLDeviceTest, PresentShowsTheBackBuffersTopRowAtTheWindowsTop)
{
    // The window system's driver keeps allocations of its own for the process's life (in
    // libraries the leak checker cannot name): they are not checked.
    PONDREL_LSAN_DISABLE();
    bool video = hostwin::VideoInit();
    // Each step runs only if the one before it worked, and `made` is a failure when there is no
    // window. The skip below can then undo just what was done: VideoQuit is called only after a
    // successful VideoInit.
    SDL_Window* window = video ? hostwin::WindowCreate("flip", 8, 8) : nullptr;
    GfxResult made = window ? dev->CreateSwapChain(window, 8, 8, false) : kErrFail;
    PONDREL_LSAN_ENABLE();
    if (!window)
    {
        if (video)
            hostwin::VideoQuit();
        GTEST_SKIP() << "no window can be made";
    }
    ASSERT_EQ(made, kOk);
    // Top two rows red, the rest blue: a red texture copied into rows 0 and 1.
    const float blue[4] = {0, 0, 1, 1}, red[4] = {1, 0, 0, 1};
    dev->ClearRenderTarget(dev->BackBuffer(), blue);
    GfxTexture top = Target(8, 2);
    dev->ClearRenderTarget(top, red);
    ASSERT_EQ(dev->CopyTextureRegion(dev->BackBuffer(), 0, 0, top, 0, 0, 8, 2), kOk);
    PONDREL_LSAN_DISABLE();
    // The result is kept and checked after the leak checker is back on. An ASSERT between the two
    // macros could return from the test and leave checking off.
    GfxResult presented = dev->Present(0);
    PONDREL_LSAN_ENABLE();
    ASSERT_EQ(presented, kOk);
    // The window's framebuffer counts rows from the bottom: its last rows are the window's top.
    int dw = 0, dh = 0;
    // The drawable size is in pixels and can differ from the window size on scaled displays. The
    // fixed 8x8 read and the row numbers below hold only if they are equal.
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    ASSERT_EQ(dw, 8);
    ASSERT_EQ(dh, 8);
    // Framebuffer 0 is the window's own. Reading it with plain OpenGL calls checks what was
    // presented, without going through ReadTexture and its row order.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint8_t> px(8 * 8 * 4);
    glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Row 7 here is the window's top and row 6 the one below it, both red; row 5 is the first blue
    // one. Without the flip on present, red would be in rows 0 and 1.
    ExpectPixel(px, 7 * 8, 255, 0, 0, 255); // window top row
    ExpectPixel(px, 6 * 8 + 3, 255, 0, 0, 255);
    ExpectPixel(px, 5 * 8, 0, 0, 255, 255);
    ExpectPixel(px, 0, 0, 0, 255, 255); // window bottom row
    PONDREL_LSAN_DISABLE();
    // The swap chain goes before the window it presents to, and the video part is shut down last.
    dev->ReleaseSwapChain();
    hostwin::WindowDestroy(window);
    hostwin::VideoQuit();
    PONDREL_LSAN_ENABLE();
}

// A resize whose back buffer cannot be made leaves the one the swap chain had, still shown by
// a present; a present once the back buffer is gone (released through its handle) is refused.
TEST_F(GLDeviceTest, AFailedResizeKeepsTheBackBufferAndAPresentWithoutOneIsRefused)
{
    PONDREL_LSAN_DISABLE();
    bool video = hostwin::VideoInit();
    SDL_Window* window = video ? hostwin::WindowCreate("resize", 8, 8) : nullptr;
    GfxResult made = window ? dev->CreateSwapChain(window, 8, 8, false) : kErrFail;
    PONDREL_LSAN_ENABLE();
    if (!window)
    {
        if (video) hostwin::VideoQuit();
        GTEST_SKIP() << "no window can be made";
    }
    // EXPECT and not ASSERT, here and to the end of the test, so that a failure still reaches the
    // teardown of the window and of SDL's video part.
    EXPECT_EQ(made, kOk);
    const struct
    {
        // One past the limit in width, then one past it in height, so each dimension is tested on
        // its own.
        int32_t width, height;
    } sizes[] = {{dev->MaxTextureSize() + 1, 4}, {4, dev->MaxTextureSize() + 1}};
    for (const auto& size : sizes)
    {
        // After the refused resize the handle must be the same, still name a live texture and
        // still be 8x8, the size from before.
        const GfxTexture kept = dev->BackBuffer();
        EXPECT_TRUE(Failed(dev->ResizeBuffers(size.width, size.height))) << size.width;
        EXPECT_EQ(dev->BackBuffer(), kept) << size.width;
        GfxTextureDesc d;
        EXPECT_TRUE(dev->GetTextureDesc(dev->BackBuffer(), &d)) << size.width;
        EXPECT_EQ(d.width, 8);
        EXPECT_EQ(d.height, 8);
        PONDREL_LSAN_DISABLE();
        EXPECT_EQ(dev->Present(0), kOk) << size.width;
        PONDREL_LSAN_ENABLE();
    }
    // Releases the back buffer behind the swap chain's back; the swap chain itself remains, so the
    // present has to notice that its texture is gone.
    dev->ReleaseTexture(dev->BackBuffer());
    PONDREL_LSAN_DISABLE();
    EXPECT_EQ(dev->Present(0), kErrInvalidCall);
    dev->ReleaseSwapChain();
    hostwin::WindowDestroy(window);
    hostwin::VideoQuit();
    PONDREL_LSAN_ENABLE();
}

const char* kTexVS = "#version 330 core\n"
                     "in vec2 in_POSITION0;\n"
                     "in vec2 in_TEXCOORD0;\n"
                     "out vec2 uv;\n"
                     "void main() { uv = in_TEXCOORD0; gl_Position = vec4(in_POSITION0, 0.0, 1.0); }\n";
// The sampler's name ends in the slot number: SetTexture and SetSamplers below use slot 0 for
// ps_tex0.
const char* kTexPS = "#version 330 core\n"
                     "in vec2 uv;\n"
                     "uniform sampler2D ps_tex0;\n"
                     "out vec4 result;\n"
                     "void main() { result = texture(ps_tex0, uv); }\n";

TEST_F(GLDeviceTest, BlockCompressedTextureSamplesAsItsColours)
{
    // One BC1 block: red and blue, the top row of pixels red, the rest blue.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x55, 0x55};
    GfxTextureDesc td;
    td.width = 4;
    td.height = 4;
    td.format = GfxFormat::BC1;
    GfxTexture tex;
    // For a block format the row distance counts a row of blocks: one 4x4 block of 8 bytes, not 4
    // pixels of 4 bytes.
    ASSERT_EQ(dev->CreateTexture(td, block, 8, &tex), kOk);
    GfxVertexShader vs;
    GfxPixelShader ps;
    ASSERT_EQ(dev->CreateVertexShader(kTexVS, strlen(kTexVS), &vs), kOk) << dev->LastShaderLog();
    ASSERT_EQ(dev->CreatePixelShader(kTexPS, strlen(kTexPS), &ps), kOk) << dev->LastShaderLog();
    const GfxInputElement elems[] = {{"POSITION", 0, GfxVertexFormat::Float2, 0},
                                     {"TEXCOORD", 0, GfxVertexFormat::Float2, 8}};
    GfxInputLayout layout;
    ASSERT_EQ(dev->CreateInputLayout(elems, 2, vs, &layout), kOk);
    // Texture row 0 (v = 0) at the target's top (clip y = 1).
    const float strip[] = {-1, -1, 0, 1, -1, 1, 0, 0, 1, -1, 1, 1, 1, 1, 1, 0};
    GfxBufferDesc bd;
    bd.byteWidth = sizeof strip;
    GfxBuffer vb;
    ASSERT_EQ(dev->CreateBuffer(bd, strip, &vb), kOk);
    GfxSamplerDesc sd;
    sd.filter = 0;
    sd.addressU = sd.addressV = 3;
    GfxSamplerState sampler;
    ASSERT_EQ(dev->CreateSamplerState(sd, &sampler), kOk);
    GfxRasterizerState rs;
    GfxDepthStencilState ds;
    ASSERT_NO_FATAL_FAILURE(MakeStatesWithoutDepth(dev.get(), false, &rs, &ds));

    // The target is as large as the texture, so each pixel centre falls on a texel centre: row 0
    // samples v = 0.125, the middle of texel row 0. The colours therefore come out unmixed.
    GfxTexture rt = Target(4, 4);
    dev->SetRenderTargets(&rt, 1, GfxTexture{});
    dev->SetViewport(GfxViewport{0, 0, 4, 4, 0, 1});
    dev->SetRasterizerState(rs);
    dev->SetDepthStencilState(ds, 0);
    // Bound by hand because BindColourDraw assumes the 12-byte Vertex and a constant buffer, and
    // this program has neither.
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    dev->SetInputLayout(layout);
    dev->SetTexture(0, tex);
    dev->SetSamplers(0, 1, &sampler);
    dev->SetVertexBuffer(vb, 16, 0);
    dev->SetPrimitive(GfxPrimitive::TriangleStrip);
    dev->Draw(4, 0);
    auto px = Read(rt, 0, 0, 4, 4);
    ExpectPixel(px, 0, 255, 0, 0, 255);
    ExpectPixel(px, 3, 255, 0, 0, 255);
    // Pixels 0 and 3 are the ends of row 0 and pixel 4 begins row 1, so the change from red to
    // blue must fall exactly between the first two rows.
    ExpectPixel(px, 4, 0, 0, 255, 255);
    ExpectPixel(px, 15, 0, 0, 255, 255);
}

} // namespace
