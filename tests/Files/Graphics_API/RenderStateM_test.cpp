// The render-state block: requested and applied values, dirty flags, the stack and the cores
// of the state built-ins.
#include "Files/Graphics_API/RenderStateM.h"

#include <gtest/gtest.h>

#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "tests/support/TestConsole.h"

namespace
{
// Each test starts from a block that was reset and then applied, so requested and applied values
// agree and a dirty flag seen later comes from the test's own calls. The block and g_StateManager
// are process-wide, and tests both call setters and read or write these globals directly. No
// window or device is needed: sources and hooks are replaced by small lambdas.
class RenderState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GR_RenderState_Reset();
        GR_RenderState_Apply(); // no device: the state manager only stores
    }
    void TearDown() override
    {
        // SetUp does not install these three, so whatever a test leaves here would reach the next
        // one. A device source still answering true would break the tests that begin by expecting
        // a refusal.
        GR_RenderState_SetThreeDSource(&GR_Get3DMode); // the wiring the process starts with
        GR_RenderState_SetDeviceSource(nullptr);
        GR_RenderState_SetFrameHooks({});
    }
};

TEST_F(RenderState, DefaultsOfTheTables)
{
    struct Case
    {
        int id;
        int32_t value;
    };
    // At least one element must name Case, because the loop deduces the list's type from it; the
    // bare pairs then convert.
    for (Case c : {Case{1, 0}, {2, 3}, {3, 2}, {4, 1}, {6, 5}, {7, 6}, {9, 4}, {11, 5}, {12, 1}, {16, 1},
                   {17, 0}, {18, 0x3F800000}, {23, 3}, {24, 15}, {26, 1}, {29, 8}, {31, -1}, {32, -1}, {34, 5}, {35, 6}})
        EXPECT_EQ(GR_RenderState_Get(c.id), c.value) << c.id;
    for (int stage = 0; stage < 8; ++stage)
    {
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAGFILTER), 1);
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_ADDRESSU), 0);
        // The block holds int32_t only, so a float state is stored as its bit pattern and must be
        // turned back before comparing.
        EXPECT_EQ(GR_BitsFloat(GR_SamplerState_Get(stage, GR_SS_MAXMIP)), 16.0f);
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MAXANISO), 16);
        EXPECT_EQ(GR_SamplerState_Get(stage, GR_SS_MIPENABLE), 2);
    }
}

TEST_F(RenderState, GettersAnswerZeroOutsideTheirBounds)
{
    // Stage 7 and state 9 are the last valid indices, so this pair shows the bounds are not one
    // too tight; 8 and 10 below are the first ones outside.
    GR_SamplerState_Set(7, 9, 5);
    EXPECT_EQ(GR_SamplerState_Get(7, 9), 5);
    // The valid write above left a dirty flag. Applying clears it, so the final check sees only
    // the effect of the three ignored sets.
    GR_RenderState_Apply();
    // Zero is also a legal stored value (state 1 defaults to 0), so a caller cannot tell a bad id
    // from a real zero.
    EXPECT_EQ(GR_RenderState_Get(36), 0);
    EXPECT_EQ(GR_RenderState_Get(-1), 0);
    EXPECT_EQ(GR_SamplerState_Get(8, 0), 0);
    EXPECT_EQ(GR_SamplerState_Get(0, 10), 0);
    EXPECT_EQ(GR_SamplerState_GetApplied(-1, 0), 0);
    GR_RenderState_Set(36, 7); // ignored, nothing else touched
    GR_SamplerState_Set(8, 0, 7);
    GR_SamplerState_Set(0, 10, 7);
    EXPECT_FALSE(GR_RenderState_AnyDirty());
}

TEST_F(RenderState, SettingBackCancelsTheChange)
{
    GR_RenderState_Set(GR_RS_SRCBLEND, 2);
    EXPECT_TRUE(GR_RenderState_AnyDirty());
    // 5 is the value already applied. The setter compares with the applied value and drops the
    // flag on a match, rather than marking every call as a change.
    GR_RenderState_Set(GR_RS_SRCBLEND, 5);
    EXPECT_FALSE(GR_RenderState_AnyDirty());
    GR_SamplerState_Set(5, GR_SS_ADDRESSV, 1);
    EXPECT_TRUE(GR_RenderState_AnyDirty());
    GR_SamplerState_Set(5, GR_SS_ADDRESSV, 0);
    EXPECT_FALSE(GR_RenderState_AnyDirty());
}

TEST_F(RenderState, ApplySendsRequestedValuesToTheStateManager)
{
    GR_RenderState_Set(GR_RS_DESTBLEND, 2);
    GR_RenderState_Set(GR_RS_ALPHAREF, 77);
    GR_SamplerState_Set(3, GR_SS_MINFILTER, 0);
    GR_SamplerState_Set(7, GR_SS_MAXANISO, 4); // a state of the second dirty word
    // A set changes only the requested value: the applied one stays at the default 6 until the
    // apply below makes it 2.
    EXPECT_EQ(g_RenderStates.appliedRender[GR_RS_DESTBLEND], 6);
    GR_RenderState_Apply();
    EXPECT_FALSE(GR_RenderState_AnyDirty());
    EXPECT_EQ(g_RenderStates.appliedRender[GR_RS_DESTBLEND], 2);
    EXPECT_EQ(g_StateManager.settings.destBlend, 2);
    EXPECT_EQ(g_StateManager.settings.alphaRef, 77);
    EXPECT_EQ(g_StateManager.settings.stages[3].minFilter, 0);
    EXPECT_EQ(GR_SamplerState_GetApplied(3, GR_SS_MINFILTER), 0);
    EXPECT_EQ(g_StateManager.settings.stages[7].maxAniso, 4);
    EXPECT_EQ(GR_SamplerState_GetApplied(7, GR_SS_MAXANISO), 4);
}

TEST_F(RenderState, ThirtyThirdPushIsRefused)
{
    CapturedConsole console;
    // The saved levels hold 0 to 31, each pushed right after its value is set.
    for (int i = 0; i < 32; ++i)
    {
        GR_RenderState_Set(GR_RS_ALPHAREF, i);
        GR_StatePush();
    }
    EXPECT_EQ(console.Text(), "");
    GR_RenderState_Set(GR_RS_ALPHAREF, 99);
    GR_StatePush();
    EXPECT_EQ(console.Text(), "GPU state stack has run out of space\n");
    EXPECT_EQ(g_RenderStates.depth, 32);
    // The refused push stored nothing and left the depth at 32, so this pop finds 31, not 99.
    GR_StatePop(); // the level of the 32nd push
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ALPHAREF), 31);
}

TEST_F(RenderState, PopBelowTheBottomRestoresLevelZero)
{
    CapturedConsole console;
    // The last round sets 33 and its push is refused, so the levels hold 1 to 32. The console is
    // cleared afterwards to drop that message.
    for (int i = 0; i < 33; ++i)
    {
        GR_RenderState_Set(GR_RS_ALPHAREF, i + 1);
        GR_StatePush();
    }
    console.Clear();
    for (int i = 0; i < 32; ++i) GR_StatePop();
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ALPHAREF), 1);
    GR_RenderState_Set(GR_RS_ALPHAREF, 50);
    // The depth is already 0 here. The pop reports it, yet still reloads level 0, whose contents
    // outlive the earlier pop: 50 goes back to 1 and the depth does not turn negative.
    GR_StatePop();
    EXPECT_EQ(console.Text(), "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ALPHAREF), 1);
    EXPECT_EQ(g_RenderStates.depth, 0);
}

TEST_F(RenderState, PopMarksOnlyValuesThatDifferFromTheDevice)
{
    GR_StatePush(); // defaults, all applied
    GR_RenderState_Set(GR_RS_CULLMODE, 2);
    GR_SamplerState_Set(2, GR_SS_MAGFILTER, 0);
    // Neither change was applied, so the restored values equal the applied ones and both flags are
    // cancelled.
    GR_StatePop();
    EXPECT_FALSE(GR_RenderState_AnyDirty());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_CULLMODE), 0);

    GR_RenderState_Set(GR_RS_CULLMODE, 2);
    GR_StatePush();
    GR_RenderState_Apply();
    GR_RenderState_Set(GR_RS_CULLMODE, 0);
    // This apply makes the difference: applied becomes 0 while the saved level holds 2, so the pop
    // must mark the state. Without it applied would still be 2 and nothing would be dirty.
    GR_RenderState_Apply();
    GR_StatePop();
    EXPECT_TRUE(GR_RenderState_AnyDirty());
    EXPECT_EQ(GR_RenderState_Get(GR_RS_CULLMODE), 2);
}

TEST_F(RenderState, BlendPresets)
{
    struct Case
    {
        int mode;
        int32_t src, dest;
    };
    // Modes 4 and -1 are outside the presets and take the pair of mode 0. As 4 follows mode 3,
    // which left 1 and 4, the fallback must really write 5 and 6.
    for (Case c : {Case{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {4, 5, 6}, {-1, 5, 6}})
    {
        GR_SetBlendModePreset(c.mode);
        EXPECT_EQ(GR_RenderState_Get(GR_RS_SRCBLEND), c.src) << c.mode;
        EXPECT_EQ(GR_RenderState_Get(GR_RS_SRCBLENDALPHA), c.src) << c.mode;
        EXPECT_EQ(GR_RenderState_Get(GR_RS_DESTBLEND), c.dest) << c.mode;
        EXPECT_EQ(GR_RenderState_Get(GR_RS_DESTBLENDALPHA), c.dest) << c.mode;
    }
}

TEST_F(RenderState, ColourWriteMaskSumsTheChannels)
{
    // The arguments weigh 1, 2, 4 and 8 in order: first and third give 1 + 4 = 5. The second call
    // gives 2 + 8 = 10, so a call replaces the mask and does not add to it.
    GR_SetColourWriteEnable(true, false, true, false);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 5);
    GR_SetColourWriteEnable(false, true, false, true);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_COLORWRITEENABLE), 10);
}

TEST_F(RenderState, SmallSettersWriteTheirStates)
{
    GR_SetCulling(true);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_CULLMODE), 2);
    GR_SetShading(false);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_SHADEMODE), 1);
    GR_SetLighting(true);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_LIGHTING), 1);
    GR_SetZWriteEnable(false);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZWRITEENABLE), 0);
}

TEST_F(RenderState, AlphaTestEnableNeedsADevice)
{
    GR_SetAlphaTestEnable(true);
    EXPECT_FALSE(GR_GetAlphaTestEnable());
    GR_RenderState_SetDeviceSource([] { return true; });
    GR_SetAlphaTestEnable(true);
    EXPECT_TRUE(GR_GetAlphaTestEnable());
    GR_SetAlphaTestRef(128);
    EXPECT_EQ(GR_GetAlphaTestRef(), 128);
}

TEST_F(RenderState, HiddenEnablesDepthOnlyIn3D)
{
    GR_SetHidden(true);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 0);
    GR_RenderState_SetThreeDSource([] { return true; });
    // The 3D source is asked during the call, so the setter has to run again after the source
    // changes.
    GR_SetHidden(true);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 1);
    GR_SetHidden(false);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_ZENABLE), 0);
    EXPECT_FALSE(GR_GetHidden());
}

TEST_F(RenderState, FogSetsItsStates)
{
    GR_SetFog(true, 0x123456, -5, 300);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_FOGENABLE), 1);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_FOGTABLEMODE), 3);
    // The setter fills the top byte with 0xFF, so 0x123456 is stored as 0xFF123456.
    EXPECT_EQ(static_cast<uint32_t>(GR_RenderState_Get(GR_RS_FOGCOLOR)), 0xFF123456u);
    EXPECT_EQ(GR_BitsFloat(GR_RenderState_Get(GR_RS_FOGSTART)), -5.0f);
    EXPECT_EQ(GR_BitsFloat(GR_RenderState_Get(GR_RS_FOGEND)), 300.0f);
    // Turning fog off clears the enable state but still records the arguments: the settings report
    // 0xFF0000FF and end 2, while the colour state keeps its earlier value.
    GR_SetFog(false, 0xFF, 1, 2);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_FOGENABLE), 0);
    EXPECT_EQ(static_cast<uint32_t>(GR_RenderState_Get(GR_RS_FOGCOLOR)), 0xFF123456u); // untouched when off
    EXPECT_EQ(static_cast<uint32_t>(GR_GetFogSettings().colour), 0xFF0000FFu);
    EXPECT_EQ(GR_GetFogSettings().end, 2.0f);
}

TEST_F(RenderState, InterpolationAndRepeatCoverEveryStage)
{
    GR_SetTextureInterpolation(false);
    GR_SetTextureRepeat(true);
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ(GR_SamplerState_Get(s, GR_SS_MAGFILTER), 0);
        EXPECT_EQ(GR_SamplerState_Get(s, GR_SS_MINFILTER), 0);
        // The address states run opposite to the flag: repeat on is 0 and off is 1, whereas
        // interpolation on is 1.
        EXPECT_EQ(GR_SamplerState_Get(s, GR_SS_ADDRESSU), 0);
        EXPECT_EQ(GR_SamplerState_Get(s, GR_SS_ADDRESSV), 0);
    }
    EXPECT_FALSE(GR_GetTextureInterpolation());
    EXPECT_TRUE(GR_GetTextureRepeat());
    GR_SetTextureRepeat(false);
    EXPECT_EQ(GR_SamplerState_Get(6, GR_SS_ADDRESSU), 1);
    EXPECT_EQ(GR_SamplerState_Get(6, GR_SS_ADDRESSV), 1);
    GR_SetTextureInterpolationExt(2, true);
    GR_SetTextureRepeatExt(8, true); // ignored
    EXPECT_EQ(GR_SamplerState_Get(2, GR_SS_MAGFILTER), 1);
    EXPECT_EQ(GR_SamplerState_Get(1, GR_SS_MAGFILTER), 0);
    // Stage 2 now interpolates, but the getter without a stage still answers false, so one stage
    // does not change its answer.
    EXPECT_FALSE(GR_GetTextureInterpolation());
}

TEST_F(RenderState, ApplyAllResendsRenderStatesAndStageZero)
{
    GR_RenderState_Apply();
    // Writing straight into the state manager bypasses the block, so no dirty flag is raised.
    // ApplyAll must resend regardless of flags; stage 1 keeps its 0 because only stage 0 is
    // included.
    g_StateManager.settings.srcBlend = 0;
    g_StateManager.settings.stages[0].maxAniso = 0;
    g_StateManager.settings.stages[1].maxAniso = 0;
    GR_RenderState_ApplyAll();
    EXPECT_EQ(g_StateManager.settings.srcBlend, 5);
    EXPECT_EQ(g_StateManager.settings.stages[0].maxAniso, 16);
    EXPECT_EQ(g_StateManager.settings.stages[1].maxAniso, 0);
}

TEST_F(RenderState, FramesNeedADevice)
{
    // Static storage lets the lambdas count without capturing anything. It outlives a run of the
    // test, hence the reset by hand.
    static int s_calls[4];
    s_calls[0] = s_calls[1] = s_calls[2] = s_calls[3] = 0;
    GR_FrameHooks hooks{};
    hooks.beginFrame = [] { ++s_calls[0]; };
    hooks.endFrame = [] { ++s_calls[1]; };
    hooks.flip = [] { ++s_calls[2]; };
    hooks.vsyncPace = [] { ++s_calls[3]; };
    GR_RenderState_SetFrameHooks(hooks);
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(true));
    GR_RenderState_SetDeviceSource([] { return true; });
    EXPECT_TRUE(Start_Frame());
    EXPECT_TRUE(End_Frame(true));
    EXPECT_TRUE(End_Frame(false));
    // The two refused calls ran no hook. Of the accepted ones, both End_Frame calls end the frame,
    // but only the one given true flips and paces.
    EXPECT_EQ(s_calls[0], 1);
    EXPECT_EQ(s_calls[1], 2);
    EXPECT_EQ(s_calls[2], 1);
    EXPECT_EQ(s_calls[3], 1);
    EXPECT_EQ(GR_GetLastPresentTime(), 0);
}

// The present time of a frame is the time the flip took less the pacing wait inside it, read
// from the frame services' clock.
TEST_F(RenderState, PresentTimeLeavesOutThePacingWait)
{
    static int64_t s_renderStateClock;
    s_renderStateClock = 1000;
    GR_FrameHooks hooks{};
    // The fake clock moves only inside the flip, from 1000 to 1700. Less the 250 of pacing, that
    // leaves 450. The begin, end and pacing hooks stay empty, and End_Frame must still succeed.
    hooks.flip = [] { s_renderStateClock += 700; };
    hooks.timeMicros = [] { return s_renderStateClock; };
    hooks.lastPacingMicros = [] { return int64_t{250}; };
    GR_RenderState_SetFrameHooks(hooks);
    GR_RenderState_SetDeviceSource([] { return true; });
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(GR_GetLastPresentTime(), 450);
    ASSERT_TRUE(End_Frame(false)); // no present: nothing measured
    EXPECT_EQ(GR_GetLastPresentTime(), 0);
}
} // namespace
