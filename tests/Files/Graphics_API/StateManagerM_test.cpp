// The state manager: translations, dirty bits, constant-buffer images and what Apply binds.
#include "Files/Graphics_API/StateManagerM.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Graphics_API/RenderStateM.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestGameData.h"

namespace
{
// Reads a value at a byte offset. Copying the bytes avoids alignment and aliasing trouble that a
// pointer cast into the byte array could cause.
int32_t IntAt(const uint8_t* p, int offset)
{
    int32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}
float FloatAt(const uint8_t* p, int offset)
{
    float v;
    std::memcpy(&v, p + offset, 4);
    return v;
}

// The state manager is one global, so it is reset before a test and after it; neither earlier
// tests nor later ones see leftover settings.
class StateManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { StateManager_Reset(); }
    void TearDown() override { StateManager_Reset(); }
};

TEST_F(StateManagerTest, BlendTranslations)
{
    struct Case
    {
        int32_t in, colour, alpha;
    };
    // The two columns differ only for 3, 4, 9 and 10, which become 5, 6, 7 and 8 in the alpha
    // column. The values with no translation, 0, 12, 13, 16 and the negative one, fall back to 1.
    for (Case c : {Case{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 5}, {4, 4, 6}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7},
                   {8, 8, 8}, {9, 9, 7}, {10, 10, 8}, {11, 11, 11}, {12, 1, 1}, {13, 1, 1}, {14, 14, 14},
                   {15, 15, 15}, {16, 1, 1}, {-3, 1, 1}})
    {
        EXPECT_EQ(StateManager_TranslateBlend(c.in), c.colour) << c.in;
        EXPECT_EQ(StateManager_TranslateBlendAlpha(c.in), c.alpha) << c.in;
    }
}

TEST_F(StateManagerTest, OtherTranslations)
{
    // The loop goes past both ends of the valid ranges. Comparisons outside 1 to 7 become 8 and
    // stencil operations outside 2 to 8 become 1.
    for (int32_t f = -1; f <= 9; ++f)
    {
        EXPECT_EQ(StateManager_TranslateCompare(f), (f >= 1 && f <= 7) ? f : 8);
        EXPECT_EQ(StateManager_TranslateStencilOp(f), (f >= 2 && f <= 8) ? f : 1);
    }
    EXPECT_EQ(StateManager_TranslateFill(1), 2);
    EXPECT_EQ(StateManager_TranslateFill(2), 2);
    EXPECT_EQ(StateManager_TranslateFill(3), 3);
    EXPECT_EQ(StateManager_TranslateFill(0), 3);
    // Cull modes move up by one, and 3, which is past the last, falls back to the result for 0.
    EXPECT_EQ(StateManager_TranslateCull(0), 1);
    EXPECT_EQ(StateManager_TranslateCull(1), 2);
    EXPECT_EQ(StateManager_TranslateCull(2), 3);
    EXPECT_EQ(StateManager_TranslateCull(3), 1);
    EXPECT_EQ(StateManager_TranslateAddress(0), 1);
    EXPECT_EQ(StateManager_TranslateAddress(1), 3);
    EXPECT_EQ(StateManager_TranslateAddress(2), 3);
}

TEST_F(StateManagerTest, FilterCodes)
{
    struct Case
    {
        int32_t mag, min, mip, code;
    };
    // The parts add up: mip gives 0x1, mag 0x4 and min 0x10, so all three make 0x15. A mip filter
    // of 2 gives 0x55 whatever the others are, and a 2 in mag or min counts as 0.
    for (Case c : {Case{0, 0, 0, 0x0}, {1, 0, 0, 0x4}, {0, 1, 0, 0x10}, {0, 0, 1, 0x1}, {1, 1, 1, 0x15},
                   {1, 1, 2, 0x55}, {0, 0, 2, 0x55}, {2, 2, 0, 0x0}})
    {
        StateManagerStage st{};
        st.magFilter = c.mag;
        st.minFilter = c.min;
        st.mipFilter = c.mip;
        EXPECT_EQ(StateManager_TranslateFilter(st), c.code) << c.mag << c.min << c.mip;
    }
}

TEST_F(StateManagerTest, RenderStatesMarkTheirObjects)
{
    struct Case
    {
        int id;
        uint32_t bits;
    };
    // State 13 marks two bits, 0x1000 and 0x2000, because its value goes into both the pixel
    // constants and the fog constants. The ids paired with 0 must leave the mask alone.
    for (Case c : {Case{1, 0x4}, {2, 0x8}, {4, 0x4}, {5, 0x1000}, {6, 0x2}, {7, 0x2}, {8, 0x8}, {9, 0x4},
                   {10, 0x1000}, {12, 0x2}, {13, 0x3000}, {15, 0x1000}, {17, 0x2000}, {18, 0x2000}, {21, 0x2000},
                   {24, 0x2}, {25, 0x4}, {29, 0x4}, {32, 0x4}, {34, 0x2}, {35, 0x2}, {0, 0}, {3, 0}, {11, 0},
                   {14, 0}, {16, 0}, {33, 0}})
    {
        // Cleared for each id, so the mask holds only what this one call marked.
        g_StateManager.dirty = 0;
        StateManager_SetRenderState(c.id, 1);
        EXPECT_EQ(g_StateManager.dirty, c.bits) << c.id;
    }
}

TEST_F(StateManagerTest, SamplerChangeWaitsForABoundTexture)
{
    // Static because the query lambda captures nothing and can only reach the array this way.
    static bool s_bound[8];
    std::fill(std::begin(s_bound), std::end(s_bound), false); // each run starts with nothing bound
    StateManager_SetStageBoundQuery([](int stage) { return s_bound[stage]; });
    g_StateManager.dirty = 0;
    StateManager_SetSamplerState(2, GR_SS_ADDRESSU, 1);
    // The value is stored even though nothing is marked; only the rebuilding of the sampler is put
    // off while the stage has no texture.
    EXPECT_EQ(g_StateManager.dirty, 0u);
    EXPECT_EQ(g_StateManager.settings.stages[2].addressU, 1);
    s_bound[2] = true;
    StateManager_SetSamplerState(2, GR_SS_ADDRESSV, 1);
    // Stage bits start at 0x10, so stage 2 is 0x10 << 2 = 0x40.
    EXPECT_EQ(g_StateManager.dirty, 0x40u);
    StateManager_SetSamplerState(2, GR_SS_MIPENABLE, 1); // no place in the settings
    // There are eight stages, 0 to 7, so stage 8 is one past the end and must change nothing.
    StateManager_SetSamplerState(8, 0, 1);
    EXPECT_EQ(g_StateManager.dirty, 0x40u);
}

TEST_F(StateManagerTest, OldGameDataDepthTestOverridesDepthWrite)
{
    // Depth write goes off first, so that a later 1 can only come from the depth test call.
    StateManager_SetRenderState(4, 0);
    StateManager_SetRenderState(1, 1);
    EXPECT_EQ(g_StateManager.settings.depthWrite, 0);
    // From here on state 1 sets depth write along with the depth test, in both directions: 1 turns
    // it on and 0 turns it off.
    StateManager_SetOldGameData(true);
    StateManager_SetRenderState(1, 1);
    EXPECT_EQ(g_StateManager.settings.depthWrite, 1);
    StateManager_SetRenderState(1, 0);
    EXPECT_EQ(g_StateManager.settings.depthWrite, 0);
}

TEST_F(StateManagerTest, LoadedGameDataBeforeVersionTwoTiesDepthWriteToTheDepthTest)
{
    struct Case
    {
        uint32_t major;
        uint8_t depthWrite; // after depth write off, then the depth test on
    };
    for (Case c : {Case{1, 1}, {2, 0}})
    {
        TestGameHeader header(c.major);
        ASSERT_TRUE(header.loaded) << c.major;
        // Settings are not reset between the cases. Turning depth write off here keeps the 1 left
        // by the first case from showing up in the second.
        StateManager_SetRenderState(4, 0);
        StateManager_SetRenderState(1, 1);
        EXPECT_EQ(g_StateManager.settings.depthWrite, c.depthWrite) << c.major;
    }
}

TEST_F(StateManagerTest, FogConstants)
{
    struct Case
    {
        float start, end, scale;
    };
    // The scale is 1 / (end - start), so 10 to 20 gives 0.1. An empty range (5 to 5) or a reversed
    // one (30 to 20) gives 1 in place of a division by zero or a negative scale.
    for (Case c : {Case{0, 1, 1.0f}, {10, 20, 0.1f}, {5, 5, 1.0f}, {30, 20, 1.0f}})
    {
        StateManager_SetRenderState(21, 1);
        StateManager_SetRenderState(13, 1);
        // Render states are integers, so the floats travel as their bit patterns.
        StateManager_SetRenderState(17, GR_FloatBits(c.start));
        StateManager_SetRenderState(18, GR_FloatBits(c.end));
        uint8_t f[16];
        StateManager_FillFogConstants(f);
        EXPECT_EQ(IntAt(f, 0), 1);
        EXPECT_EQ(IntAt(f, 4), 1);
        // The image holds the start and the scale; the end is present only through the scale.
        EXPECT_EQ(FloatAt(f, 8), c.start);
        EXPECT_FLOAT_EQ(FloatAt(f, 12), c.scale);
    }
}

TEST_F(StateManagerTest, PixelConstants)
{
    StateManager_SetRenderState(13, 1);
    StateManager_SetRenderState(15, static_cast<int32_t>(0xFF3366FFu)); // red 255, green 102, blue 51
    StateManager_SetRenderState(5, 1);
    StateManager_SetRenderState(10, 51);
    uint8_t p[32];
    StateManager_FillPixelConstants(p);
    EXPECT_EQ(IntAt(p, 0), 1);
    EXPECT_FLOAT_EQ(FloatAt(p, 4), 1.0f);
    // Channels are divided by 255 and stored red first: 102 / 255 = 0.4 and 51 / 255 = 0.2. The
    // alpha reference of 51 is scaled the same way.
    EXPECT_FLOAT_EQ(FloatAt(p, 8), 0.4f);
    EXPECT_FLOAT_EQ(FloatAt(p, 12), 0.2f);
    EXPECT_EQ(IntAt(p, 16), 1);
    EXPECT_FLOAT_EQ(FloatAt(p, 20), 0.2f);
    // The last eight bytes carry no setting but are still written as zero, so the whole 32 bytes
    // are defined.
    EXPECT_EQ(IntAt(p, 24), 0);
    EXPECT_EQ(IntAt(p, 28), 0);
}

TEST_F(StateManagerTest, LightConstantsPlaceEnabledLightsByKind)
{
    g_DeviceLights.ambient[0] = 0.5f;
    g_DeviceLights.enabled[1] = 1;
    g_DeviceLights.kind[1] = 0;
    g_DeviceLights.vector[1][2] = 1.0f;
    g_DeviceLights.colour[1][0] = 1.0f;
    g_DeviceLights.enabled[3] = 1;
    g_DeviceLights.kind[3] = 1;
    g_DeviceLights.vector[3][0] = 7.0f;
    g_DeviceLights.range[3] = 40.0f;
    g_DeviceLights.colour[3][1] = 1.0f;
    g_DeviceLights.kind[4] = 1; // defined but disabled
    g_DeviceLights.range[4] = 9.0f;
    // Four floats of ambient, then 16 slots of 8 floats: 4 + 16 * 8 = 132.
    float l[132];
    StateManager_FillLightConstants(l);
    EXPECT_EQ(l[0], 0.5f);
    // A light keeps its own index within its kind: directional lights take slots 0 to 7 and point
    // lights 8 to 15. Directional light 1 therefore starts at float 12 and point light 3, in slot
    // 11, at float 92.
    const float* dir1 = l + 4 + 1 * 8;
    EXPECT_EQ(dir1[2], 1.0f);
    // The fourth float is the range for a point light and zero for a directional one.
    EXPECT_EQ(dir1[3], 0.0f);
    EXPECT_EQ(dir1[4], 1.0f);
    const float* point3 = l + 4 + (8 + 3) * 8;
    EXPECT_EQ(point3[0], 7.0f);
    EXPECT_EQ(point3[3], 40.0f);
    EXPECT_EQ(point3[5], 1.0f);
    // What an unused slot holds. Slot 12 belongs to light 4, whose range of 9 must not leak
    // through while it is disabled. The comparison is by bytes, so even a negative zero would
    // count as a difference.
    const float kEmpty[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    for (int slot : {0, 2, 3, 7, 8, 9, 12, 15}) // directional 0, 2, 3, 7; point 0, 1, 4, 7
        EXPECT_EQ(std::memcmp(l + 4 + slot * 8, kEmpty, 32), 0) << slot;
}

TEST_F(StateManagerTest, ResetCacheAndSaveRestore)
{
    g_StateManager.dirty = 0;
    StateManager_ResetCache();
    // Bits 1 to 13 are set; bits 0 and 14 are not part of a cache reset.
    EXPECT_EQ(g_StateManager.dirty, 0x3FFEu);
    const StateManagerSettings& s = g_StateManager.settings;
    EXPECT_EQ(s.srcBlend, 2);
    EXPECT_EQ(s.destBlend, 1);
    EXPECT_EQ(s.srcBlendAlpha, 2);
    EXPECT_EQ(s.destBlendAlpha, 1);
    EXPECT_EQ(s.blendEnable, 0);
    EXPECT_EQ(s.depthEnable, 1);
    EXPECT_EQ(g_StateManager.shaderLightingEnable, 1);
    StateManager_SaveSettings();
    StateManager_SetRenderState(8, 2);
    EXPECT_EQ(g_StateManager.shaderCullMode, 2);
    // Cleared so that the mask checked below comes from the restore alone. A restore marks the
    // same bits as a cache reset, since objects built from the replaced settings may no longer
    // fit.
    g_StateManager.dirty = 0;
    StateManager_RestoreSettings();
    EXPECT_EQ(g_StateManager.settings.cullMode, 0);
    EXPECT_EQ(g_StateManager.shaderCullMode, 0);
    EXPECT_EQ(g_StateManager.dirty, 0x3FFEu);
}

using StateManagerApply = RendererTest;

TEST_F(StateManagerApply, WithoutConstantsTheBuffersStayPending)
{
    // Bit 1 stands for an ordinary state object, while 0x7001 holds the four constant-buffer bits.
    // Applying without constants clears only the first and leaves the buffers for a later call.
    g_StateManager.dirty = 0x7003;
    StateManager_Apply(false);
    EXPECT_EQ(g_StateManager.dirty, 0x7001u);
    StateManager_Apply(true);
    EXPECT_EQ(g_StateManager.dirty, 0u);
    EXPECT_TRUE(g_StateManager.matrixBuffer);
    EXPECT_TRUE(g_StateManager.lightBuffer);
    EXPECT_TRUE(g_StateManager.pixelBuffer);
    EXPECT_TRUE(g_StateManager.fogBuffer);
}

TEST_F(StateManagerApply, BuffersHaveTheirSizes)
{
    // Existing buffers would be reused, so they are released to make Apply create them again, and
    // the record is emptied to hold only those.
    StateManager_Release();
    device.buffersCreated.clear();
    g_StateManager.dirty = 0x7001;
    StateManager_Apply(true);
    std::vector<uint32_t> sizes;
    for (const gfx::GfxBufferDesc& d : device.buffersCreated)
    {
        EXPECT_EQ(d.bindFlags, gfx::kBindConstantBuffer);
        sizes.push_back(d.byteWidth);
    }
    // The sizes appear in order of creation. 528 is the 132 floats of the light constants, 16 and
    // 32 are the fog and pixel images, and 192 has room for three 4x4 float matrices.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{192, 16, 528, 32}));
}

TEST_F(StateManagerApply, SamplersBoundUpToTheLastDirtyStage)
{
    device.samplerBinds = 0;
    // Stage 3 is 0x80. One bind call is enough, and no sampler is made for stage 4, which lies
    // beyond the last dirty stage.
    g_StateManager.dirty = 0x10u << 3;
    StateManager_Apply(true);
    EXPECT_EQ(device.samplerBinds, 1);
    EXPECT_EQ(g_StateManager.dirty, 0u);
    EXPECT_TRUE(g_StateManager.samplers[3]);
    EXPECT_FALSE(g_StateManager.samplers[4]);
}

// An object the device refuses when a draw builds it is reported as every failed device call
// is, in a message box naming the call, its result and its line; the draw still happens.
TEST_F(StateManagerApply, RefusedObjectsAreReportedInAMessageBox)
{
    struct Case
    {
        // A pointer to the member holding the result of one kind of creation, so a single loop can
        // make each kind fail in turn.
        gfx::GfxResult RecordingDevice::*refusal;
        const char* call;
        int line; // 0: any line
        size_t boxes;
    };
    // The line numbers are those of the calls inside StateManagerM.cpp, so moving these calls
    // there means updating this table.
    const Case cases[] = {
        {&RecordingDevice::blendResult, "GR_D3D_Device->CreateBlendState", 467, 1},
        {&RecordingDevice::depthStencilResult, "GR_D3D_Device->CreateDepthStencilState", 505, 1},
        {&RecordingDevice::rasterizerResult, "GR_D3D_Device->CreateRasterizerState", 532, 1},
        {&RecordingDevice::constantBufferResult, "GR_D3D_Device->CreateBuffer", 0, 4}, // the four buffers
    };
    RecordedMessageBoxes boxes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        boxes.texts.clear();
        StateManager_Release(); // every object is made again at the next draw
        device.draws.clear();
        device.*c.refusal = gfx::kErrInvalidArg;
        Quad(nullptr, 0xFFFFFFFFu);
        GR_Batch_Flush();
        // The device accepts the call again before the next case; otherwise that case would count
        // boxes from this refusal as well.
        device.*c.refusal = gfx::kOk;
        EXPECT_EQ(device.draws.size(), 1u);
        ASSERT_EQ(boxes.texts.size(), c.boxes);
        // 0x80070057 is the standard HRESULT for an invalid argument, matching the result set
        // above.
        std::string head =
            std::string("Win32 function failed: HRESULT: 0x80070057\n\nCall: ") + c.call + " at line ";
        if (c.line != 0) head += std::to_string(c.line);
        for (const std::string& box : boxes.texts)
        {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. When any line is accepted the prefix stops just before the number.
            EXPECT_EQ(box.rfind(head, 0), 0u) << box;
            EXPECT_NE(box.find(" in file /StateManagerM.cpp"), std::string::npos) << box;
        }
    }
}
} // namespace
