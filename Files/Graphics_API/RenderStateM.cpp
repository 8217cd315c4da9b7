// RenderStateM: render-state block, GPU state stack, state built-in cores and frame entry points.
#include "Files/Graphics_API/RenderStateM.h"

#include <cmath>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Support/Support_Console.h"

// Keeps a requested and an applied copy of the render and sampler state words, and sends only the
// words whose dirty bit is set. Setters change the requested copy, and GR_RenderState_Apply pushes
// the differences through the StateManager calls and then marks them applied. The push and pop
// stack saves and restores requested words, so a pop also reaches the device only at the next
// apply. Around this sit the frame entry points, display set-up and reset, and the view code,
// which derives projection, view bounds and culling rectangle from one view area. Optional hooks
// and flag sources, held in file statics, supply the outside services.
GR_RenderStateBlock g_RenderStates;

namespace
{
// Indexed by state id. Float states are held as their bit patterns, so one int32_t array serves
// them all.
constexpr int32_t kRenderDefaults[GR_RENDER_STATE_COUNT] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4,                   // 0..9
    0, 5, 1, 0, 0, 0, 1, 0x00000000, 0x3F800000, 0, // 10..19 (17 = 0.0f, 18 = 1.0f)
    0, 0, 0, 3, 15, 0, 1, 1, 1, 8,                  // 20..29
    0, -1, -1, 0, 5, 6,                             // 30..35
};
// One stage's worth of defaults; GR_RenderState_SetDefaults repeats it for every stage by taking
// the flat index modulo GR_SAMPLER_STATES_PER_STAGE.
constexpr int32_t kSamplerDefaults[GR_SAMPLER_STATES_PER_STAGE] = {
    1, 1, 0, 0, 1, 0x00000000, 0x41800000, 0x00000000, 16, 2, // 5 = 0.0f, 6 = 16.0f, 7 = 0.0f
};

// On/off form of the filter and address settings for each stage. The getters and
// GR_RenderState_Restore read these flags, not the sampler words, and a state push or pop does not
// touch them.
struct StageFlags
{
    uint8_t interpolation[GR_SAMPLER_STAGES];
    uint8_t repeat[GR_SAMPLER_STAGES];
};

StageFlags s_stages;
bool s_perspective = true;
// The caller's wish for depth testing, kept even while the 3D flag is off, when GR_RS_ZENABLE is
// requested as 0.
bool s_hidden = true;
GR_FogSettings s_fog = {false, 0, 0.0f, 1.0f};
bool s_defaultInterpolation = false;
GR_FlagSource s_threeD = nullptr;
GR_FlagSource s_device = nullptr;
GR_FrameHooks s_frame = {};
// Microseconds the last flip took without its pacing; 0 after a frame that was not presented.
int64_t s_lastPresent = 0;
GR_SetupServices s_setup = {};

// Screen area, viewport, view area and culling rectangle.
int32_t s_screenW = 0, s_screenH = 0;
int32_t s_viewport[4] = {0, 0, 0, 0};
GR_ViewArea s_view = {};
// Starts stale, so the first GR_UpdateCullRect computes it.
GR_CullRect s_cull = {0, 0, 0, 0, true};
// -1 means no texture has been created.
int32_t s_whiteTexture = -1;
CTexture* s_whiteEntry = nullptr;

// Scope guard for a profiler section: pushes on construction, pops on every way out of the scope.
struct ProfilerRegion
{
    // Decided once at construction, so the pop matches the push even if the profiler is switched
    // on or off inside the region. Both callbacks must be present, or neither is used.
    bool open;
    ProfilerRegion(int32_t group, int32_t label, const char* name)
        : open(s_setup.profilerActive && s_setup.profilerActive() && s_setup.profilerPush && s_setup.profilerPop)
    {
        if (open) s_setup.profilerPush(group, label, name);
    }
    ~ProfilerRegion()
    {
        if (open) s_setup.profilerPop();
    }
};

// The reported window size bounds the screen area once the display knows it (before the
// device exists it is 0 and bounds nothing).
int32_t ClampToReported(int32_t value, int32_t reported) { return (reported > 0 && value > reported) ? reported : value; }

// Remembers the rectangle for GR_GetViewport and passes it to the device. Callers check for a
// device and flush the batch first, so that geometry already queued is drawn with the old
// rectangle.
void SetViewportAndScissor(int32_t x, int32_t y, int32_t w, int32_t h)
{
    s_viewport[0] = x;
    s_viewport[1] = y;
    s_viewport[2] = w;
    s_viewport[3] = h;
    GR_D3D_SetViewportScissor(x, y, w, h);
}

// The three dirty words are simply ORed together, so a bit in the result does not identify a
// state; only zero or non-zero has a meaning. It must run after any change to the dirty words.
void RecomputeCombined()
{
    GR_RenderStateBlock& b = g_RenderStates;
    b.combinedDirty = b.renderDirty | b.samplerDirty[0] | b.samplerDirty[1];
}

// The flat index is stage * states per stage + state. Index 70, for example, is bit 6 of word 1.
bool SamplerDirty(int index) { return (g_RenderStates.samplerDirty[index >> 6] >> (index & 63)) & 1u; }

void SetSamplerDirty(int index, bool on)
{
    uint64_t bit = uint64_t{1} << (index & 63);
    if (on)
        g_RenderStates.samplerDirty[index >> 6] |= bit;
    else
        g_RenderStates.samplerDirty[index >> 6] &= ~bit;
}

// The setters' rule: requested becomes value; dirty exactly when it differs from applied.
void RequestRender(int id, int32_t value)
{
    GR_RenderStateBlock& b = g_RenderStates;
    // Comparing with the requested value is enough here, because the dirty bit was already settled
    // when that value was requested.
    if (value == b.requestedRender[id]) return;
    uint64_t bit = uint64_t{1} << id;
    // Going back to the applied value cancels the pending change: with 5 applied, a request for 2
    // sets the bit and a following request for 5 clears it, so nothing is sent. The combined word
    // is left to the caller, which lets GR_StatePop recompute it once after all its requests.
    if (value != b.appliedRender[id])
        b.renderDirty |= bit;
    else
        b.renderDirty &= ~bit;
    b.requestedRender[id] = value;
}

void RequestSampler(int index, int32_t value)
{
    GR_RenderStateBlock& b = g_RenderStates;
    if (value == b.requestedSampler[index]) return;
    SetSamplerDirty(index, value != b.appliedSampler[index]);
    b.requestedSampler[index] = value;
}

// The cast turns a negative number into a very large one, so a single comparison rejects both ends
// of the range.
bool ValidStage(int stage) { return static_cast<unsigned>(stage) < GR_SAMPLER_STAGES; }
bool ValidState(int state) { return static_cast<unsigned>(state) < GR_SAMPLER_STATES_PER_STAGE; }
} // namespace

// Copies the bits without converting the number, as the state words need it: 1.0f gives
// 0x3F800000. memcpy avoids the undefined behaviour of reading a float through an integer pointer.
int32_t GR_FloatBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float GR_BitsFloat(int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t GR_RenderState_Default(int id)
{
    return static_cast<unsigned>(id) < GR_RENDER_STATE_COUNT ? kRenderDefaults[id] : 0;
}

int32_t GR_SamplerState_Default(int state) { return ValidState(state) ? kSamplerDefaults[state] : 0; }

// Only records the request; the device sees it at the next GR_RenderState_Apply. Ids out of range
// are ignored.
void GR_RenderState_Set(int id, int32_t value)
{
    if (static_cast<unsigned>(id) >= GR_RENDER_STATE_COUNT) return;
    RequestRender(id, value);
    RecomputeCombined();
}

void GR_SamplerState_Set(int stage, int state, int32_t value)
{
    if (!ValidStage(stage) || !ValidState(state)) return;
    RequestSampler(stage * GR_SAMPLER_STATES_PER_STAGE + state, value);
    RecomputeCombined();
}

// Answers the requested value, which may not have been sent yet; 0 for an id out of range.
int32_t GR_RenderState_Get(int id)
{
    return static_cast<unsigned>(id) < GR_RENDER_STATE_COUNT ? g_RenderStates.requestedRender[id] : 0;
}

int32_t GR_SamplerState_Get(int stage, int state)
{
    if (!ValidStage(stage) || !ValidState(state)) return 0;
    return g_RenderStates.requestedSampler[stage * GR_SAMPLER_STATES_PER_STAGE + state];
}

// Answers the value last recorded as sent, or the default that GR_RenderState_SetDefaults put
// there, whatever has been requested since.
int32_t GR_SamplerState_GetApplied(int stage, int state)
{
    if (!ValidStage(stage) || !ValidState(state)) return 0;
    return g_RenderStates.appliedSampler[stage * GR_SAMPLER_STATES_PER_STAGE + state];
}

// Sends pending render states in rising id order, then pending sampler states by stage. Each sent
// word is copied to the applied set, because later requests decide their dirty bit against it.
// With nothing dirty both loops are skipped.
void GR_RenderState_Apply()
{
    GR_RenderStateBlock& b = g_RenderStates;
    if (b.renderDirty != 0)
    {
        for (int id = 0; id < GR_RENDER_STATE_COUNT; ++id)
        {
            if (!((b.renderDirty >> id) & 1u)) continue;
            StateManager_SetRenderState(id, b.requestedRender[id]);
            b.appliedRender[id] = b.requestedRender[id];
        }
        b.renderDirty = 0;
    }
    if ((b.samplerDirty[0] | b.samplerDirty[1]) != 0)
    {
        for (int i = 0; i < GR_SAMPLER_STATE_COUNT; ++i)
        {
            if (!SamplerDirty(i)) continue;
            // Splits the flat index again: with 10 states per stage, index 23 is stage 2, state 3.
            StateManager_SetSamplerState(i / GR_SAMPLER_STATES_PER_STAGE, i % GR_SAMPLER_STATES_PER_STAGE,
                                         b.requestedSampler[i]);
            b.appliedSampler[i] = b.requestedSampler[i];
        }
        b.samplerDirty[0] = b.samplerDirty[1] = 0;
    }
    b.combinedDirty = 0;
}

// Sends every render state again even where requested and applied agree, for use when the device
// may no longer hold them. Of the samplers, only stage 0 is forced; other stages go out only if
// they were already dirty.
void GR_RenderState_ApplyAll()
{
    GR_RenderStateBlock& b = g_RenderStates;
    // The 64-bit one is needed because there are more than 32 states: 36 of them give a mask of
    // bits 0 to 35.
    b.renderDirty = (uint64_t{1} << GR_RENDER_STATE_COUNT) - 1;
    b.samplerDirty[0] |= (uint64_t{1} << GR_SAMPLER_STATES_PER_STAGE) - 1;
    RecomputeCombined();
    GR_RenderState_Apply();
}

void GR_RenderState_SetDefaults()
{
    GR_RenderStateBlock& b = g_RenderStates;
    s_perspective = true;
    s_hidden = true;
    for (int s = 0; s < GR_SAMPLER_STAGES; ++s)
    {
        s_stages.interpolation[s] = 1;
        s_stages.repeat[s] = 0;
    }
    s_fog = {false, 0, 0.0f, 1.0f};
    // All bits are set although requested and applied are about to become equal: the applied copy
    // is only assumed here, and the bits make the next apply really send the defaults.
    b.renderDirty = (uint64_t{1} << GR_RENDER_STATE_COUNT) - 1;
    b.samplerDirty[0] = ~uint64_t{0};
    // The sampler states need more than 64 bits, so word 0 is filled whole and word 1 holds just
    // the remainder. Bits above the count stay clear, otherwise the combined word would report
    // states that do not exist.
    b.samplerDirty[1] = (uint64_t{1} << (GR_SAMPLER_STATE_COUNT - 64)) - 1;
    RecomputeCombined();
    // Starts at 1, so state 0 keeps its applied value, and the copy below carries that into the
    // requested set.
    for (int id = 1; id < GR_RENDER_STATE_COUNT; ++id) b.appliedRender[id] = kRenderDefaults[id];
    for (int i = 0; i < GR_SAMPLER_STATE_COUNT; ++i)
        b.appliedSampler[i] = kSamplerDefaults[i % GR_SAMPLER_STATES_PER_STAGE];
    std::memcpy(b.requestedRender, b.appliedRender, sizeof b.requestedRender);
    std::memcpy(b.requestedSampler, b.appliedSampler, sizeof b.requestedSampler);
    // Drops all pushed levels.
    b.depth = 0;
}

// Rebuilds the working state after the device was created or reset. The remembered texture and the
// state cache are dropped first, then the states are requested from the file's own settings, and
// the closing GR_RenderState_ApplyAll sends them. Does nothing without a device.
void GR_RenderState_Restore()
{
    if (!GR_RenderState_HasDevice()) return;
    GR_Batch_ForgetTexture();
    StateManager_ResetCache();
    GR_RenderState_Set(GR_RS_BLENDENABLE, 1);
    // Worked out afresh from both flags, since the 3D flag comes from a callback and can change
    // without a state request.
    GR_RenderState_Set(GR_RS_ZENABLE, (GR_RenderState_ThreeD() && s_hidden) ? 1 : 0);
    GR_FogSettings fog = s_fog;
    // The stored distances came from int16_t values through GR_SetFog, so the conversion back
    // loses nothing.
    GR_SetFog(fog.enable, fog.colour, static_cast<int16_t>(static_cast<int32_t>(fog.start)),
              static_cast<int16_t>(static_cast<int32_t>(fog.end)));
    GR_Batch_SetStageTexture(0, nullptr);
    // Gives every stage the default interpolation, replacing what was set for single stages.
    GR_SetTextureInterpolation(s_defaultInterpolation);
    GR_Batch_Flush();
    // Stage 0's repeat flag is spread to all stages.
    GR_SetTextureRepeat(s_stages.repeat[0] != 0);
    GR_RenderState_ApplyAll();
}

// Saves the requested words, sent or not: the render states first, the sampler states right behind
// them. GR_StatePop relies on that layout. Fog settings, stage flags and the hidden and
// perspective flags are not part of a level. When the stack is full a message is printed and
// nothing is saved.
void GR_StatePush()
{
    GR_RenderStateBlock& b = g_RenderStates;
    if (b.depth >= GR_STATE_STACK_LEVELS)
    {
        DebugConsole->Printf("%s", "GPU state stack has run out of space\n");
        return;
    }
    int32_t* level = b.stack[b.depth];
    std::memcpy(level, b.requestedRender, sizeof b.requestedRender);
    std::memcpy(level + GR_RENDER_STATE_COUNT, b.requestedSampler, sizeof b.requestedSampler);
    ++b.depth;
}

void GR_StatePop()
{
    GR_RenderStateBlock& b = g_RenderStates;
    if (b.depth > 0)
        --b.depth;
    else
        DebugConsole->Printf("%s", "Attempting to drop below bottom of GPU state stack\n");
    const int32_t* level = b.stack[b.depth];
    // Going through the request functions, and not copying the array, keeps the dirty bits right:
    // a word that equals the applied value ends up clean and is not sent again.
    for (int id = 0; id < GR_RENDER_STATE_COUNT; ++id) RequestRender(id, level[id]);
    for (int i = 0; i < GR_SAMPLER_STATE_COUNT; ++i) RequestSampler(i, level[GR_RENDER_STATE_COUNT + i]);
    RecomputeCombined();
}

// Writes the requested render states from id 1 on as 4-byte words and answers their count. With a
// null buffer it only answers the count, so a caller can learn the size first.
int32_t GR_RenderState_WriteToBuffer(IBuffer* buffer)
{
    constexpr int32_t kWords = GR_RENDER_STATE_COUNT - 1; // the states 1 to 35
    if (buffer == nullptr) return kWords;
    // A grow buffer doubles until the words fit, as its typed writes grow it, so that a long
    // debugger reply is not copied to an exact size for them.
    if (buffer->kind == buffer_grow)
        buffer->GrowToFit(static_cast<int64_t>(buffer->position < 0 ? 0 : buffer->position) + 4 * kWords);
    buffer->WriteBytes(&g_RenderStates.requestedRender[1], 4, kWords);
    return kWords;
}

// ---- Cores of built-ins ------------------------------------------------------------------

void GR_SetBlendModePreset(int mode)
{
    int32_t src = 5, dest = 6;
    switch (mode)
    {
    case 1: dest = 2; break;
    case 2: dest = 4; break;
    case 3: src = 1; dest = 4; break;
    default: break;
    }
    GR_SetBlendModeExt(src, dest);
}

// Sets the alpha factors along with the colour factors, so both blend alike.
void GR_SetBlendModeExt(int32_t src, int32_t dest)
{
    GR_RenderState_Set(GR_RS_SRCBLEND, src);
    GR_RenderState_Set(GR_RS_SRCBLENDALPHA, src);
    GR_RenderState_Set(GR_RS_DESTBLEND, dest);
    GR_RenderState_Set(GR_RS_DESTBLENDALPHA, dest);
}

// Ignored while there is no device, unlike the reference value below, which is recorded either
// way.
void GR_SetAlphaTestEnable(bool on)
{
    if (GR_RenderState_HasDevice()) GR_RenderState_Set(GR_RS_ALPHATESTENABLE, on ? 1 : 0);
}

void GR_SetAlphaTestRef(int32_t ref) { GR_RenderState_Set(GR_RS_ALPHAREF, ref); }
bool GR_GetAlphaTestEnable() { return g_RenderStates.requestedRender[GR_RS_ALPHATESTENABLE] != 0; }
int32_t GR_GetAlphaTestRef() { return g_RenderStates.requestedRender[GR_RS_ALPHAREF]; }

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha)
{
    // One bit per channel: red and blue alone give 1 + 4 = 5, all four give 15.
    GR_RenderState_Set(GR_RS_COLORWRITEENABLE, (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
}

void GR_SetCulling(bool on) { GR_RenderState_Set(GR_RS_CULLMODE, on ? 2 : 0); }
void GR_SetZWriteEnable(bool on) { GR_RenderState_Set(GR_RS_ZWRITEENABLE, on ? 1 : 0); }

// Remembers the wish even when 3D is off, so that GR_RenderState_Restore can act on it later.
void GR_SetHidden(bool on)
{
    s_hidden = on;
    GR_RenderState_Set(GR_RS_ZENABLE, (GR_RenderState_ThreeD() && on) ? 1 : 0);
}

void GR_SetShading(bool smooth) { GR_RenderState_Set(GR_RS_SHADEMODE, smooth ? 2 : 1); }
void GR_SetLighting(bool on) { GR_RenderState_Set(GR_RS_LIGHTING, on ? 1 : 0); }
// Only stored: it takes effect at the next GR_SetViewProjection, and there only while the 3D flag
// is on.
void GR_SetPerspective(bool on) { s_perspective = on; }
bool GR_GetPerspective() { return s_perspective; }
bool GR_GetHidden() { return s_hidden; }

void GR_SetFog(bool enable, int32_t colour, int16_t start, int16_t end)
{
    s_fog.enable = enable;
    // Forces the top byte to 255: 0x00102030 is stored as 0xFF102030.
    s_fog.colour = static_cast<int32_t>(static_cast<uint32_t>(colour) | 0xFF000000u);
    s_fog.start = static_cast<float>(start);
    s_fog.end = static_cast<float>(end);
    if (enable)
    {
        GR_RenderState_Set(GR_RS_FOGENABLE, 1);
        GR_RenderState_Set(GR_RS_FOGTABLEMODE, 3);
        GR_RenderState_Set(GR_RS_FOGCOLOR, s_fog.colour);
        // Distances travel as float bit patterns, because the state words are integers.
        GR_RenderState_Set(GR_RS_FOGSTART, GR_FloatBits(s_fog.start));
        GR_RenderState_Set(GR_RS_FOGEND, GR_FloatBits(s_fog.end));
    }
    else
    {
        // Turning fog off changes this one state. The other fog words keep their earlier requests,
        // while s_fog already holds the new colour and distances.
        GR_RenderState_Set(GR_RS_FOGENABLE, 0);
    }
}

const GR_FogSettings& GR_GetFogSettings() { return s_fog; }

// The argument is not used; the call only flushes the batch.
void GR_SetTextureBlending(bool) { GR_Batch_Flush(); }

void GR_SetTextureInterpolation(bool on)
{
    for (int s = 0; s < GR_SAMPLER_STAGES; ++s) GR_SetTextureInterpolationExt(s, on);
}

// Keeps the flag and requests the same value for both the magnifying and the minifying filter. A
// stage out of range is ignored.
void GR_SetTextureInterpolationExt(int stage, bool on)
{
    if (!ValidStage(stage)) return;
    s_stages.interpolation[stage] = on ? 1 : 0;
    GR_SamplerState_Set(stage, GR_SS_MAGFILTER, on ? 1 : 0);
    GR_SamplerState_Set(stage, GR_SS_MINFILTER, on ? 1 : 0);
}

void GR_SetTextureRepeat(bool on)
{
    for (int s = 0; s < GR_SAMPLER_STAGES; ++s) GR_SetTextureRepeatExt(s, on);
}

void GR_SetTextureRepeatExt(int stage, bool on)
{
    if (!ValidStage(stage)) return;
    s_stages.repeat[stage] = on ? 1 : 0;
    // The address value is the inverse of the flag: 0 when repeating, 1 when not.
    GR_SamplerState_Set(stage, GR_SS_ADDRESSU, on ? 0 : 1);
    GR_SamplerState_Set(stage, GR_SS_ADDRESSV, on ? 0 : 1);
}

// Stage 0 answers for all stages, even if another was set separately.
bool GR_GetTextureInterpolation() { return s_stages.interpolation[0] != 0; }
bool GR_GetTextureRepeat() { return s_stages.repeat[0] != 0; }

// ---- Frames ------------------------------------------------------------------------------

bool Start_Frame()
{
    if (!GR_RenderState_HasDevice()) return false;
    ProfilerRegion region(6, 25, "Start_Frame");
    if (s_frame.beginFrame) s_frame.beginFrame();
    return true;
}

// Closes the frame, then either flips and times it or only paces it. Every hook is optional, a
// missing one counting as no work or 0 microseconds. False, with no hook called, when there is no
// device.
bool End_Frame(bool present)
{
    if (!GR_RenderState_HasDevice()) return false;
    ProfilerRegion region(6, 26, "End_Frame");
    if (s_frame.endFrame) s_frame.endFrame();
    if (present)
    {
        int64_t start = s_frame.timeMicros ? s_frame.timeMicros() : 0;
        if (s_frame.flip) s_frame.flip();
        int64_t elapsed = (s_frame.timeMicros ? s_frame.timeMicros() : 0) - start;
        // Takes the deliberate waiting out of the measured time: a flip of 16000 microseconds with
        // 12000 of pacing is recorded as 4000.
        s_lastPresent = elapsed - (s_frame.lastPacingMicros ? s_frame.lastPacingMicros() : 0);
    }
    else
    {
        if (s_frame.vsyncPace) s_frame.vsyncPace();
        s_lastPresent = 0;
    }
    return true;
}

int64_t GR_GetLastPresentTime() { return s_lastPresent; }

// ---- Values of other services ------------------------------------------------------------

void GR_RenderState_SetThreeDSource(GR_FlagSource source) { s_threeD = source; }
bool GR_RenderState_ThreeD() { return s_threeD ? s_threeD() : false; }
void GR_RenderState_SetDeviceSource(GR_FlagSource source) { s_device = source; }
// An installed source overrides the renderer's own answer.
bool GR_RenderState_HasDevice() { return s_device ? s_device() : GR_Render_HasDevice(); }
void GR_RenderState_SetDefaultInterpolation(bool on) { s_defaultInterpolation = on; }
void GR_RenderState_SetFrameHooks(const GR_FrameHooks& hooks) { s_frame = hooks; }
const GR_FrameHooks& GR_RenderState_FrameHooks() { return s_frame; }

// ---- Graphics set-up, tear-down and display reset -----------------------------------------

bool GR_D3D_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t displayFlags)
{
    // A request for 1920 on a window reported as 1280 becomes 1280.
    s_screenW = ClampToReported(width, GR_Display_GetWindowWidth());
    s_screenH = ClampToReported(height, GR_Display_GetWindowHeight());
    int32_t depth = Display_GetColourDepth();
    if (depth != 16 && depth != 32)
    {
        ShowMessageBox("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
                       "your display properties and run again.");
        return false;
    }
    bool ok = GR_Display_Init(window, s_screenW, s_screenH, displayFlags);
    float identity[16];
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; ++i) identity[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    GR_SetMatrix(GR_MATRIX_WORLD, identity);
    GR_Texture_ClearTable();
    s_whiteTexture = -1; // the table no longer holds it
    s_whiteEntry = nullptr;
    // Must come before GR_RenderState_Restore, which builds on these flags and words.
    GR_RenderState_SetDefaults();
    GR_RenderState_Restore();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    // Read again after GR_Display_Init, so that viewport and projection follow the size the
    // display reports now.
    int32_t ww = GR_Display_GetWindowWidth(), wh = GR_Display_GetWindowHeight();
    if (GR_RenderState_HasDevice())
    {
        GR_Batch_Flush();
        SetViewportAndScissor(0, 0, ww, wh);
    }
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh), 0.0f);
    if (s_setup.initDebugOverlay) s_setup.initDebugOverlay();
    if (s_whiteTexture < 0)
    {
        // All four bytes are 255, so the channel order makes no difference.
        const uint32_t white = 0xFFFFFFFFu;
        s_whiteTexture = GR_Texture_CreateFromData(1, 1, &white, 4);
        s_whiteEntry = GR_Texture_GetEntry(s_whiteTexture);
    }
    return ok;
}

// Textures, surfaces and vertex buffers are released first, and GR_D3D_Shutdown comes last.
void GR_D3D_End()
{
    GR_Texture_Free(s_whiteTexture);
    s_whiteTexture = -1;
    s_whiteEntry = nullptr;
    if (s_setup.surfacesFreeAllTextures) s_setup.surfacesFreeAllTextures();
    if (s_setup.vertexBuffersFree) s_setup.vertexBuffersFree();
    GR_D3D_Shutdown();
}

bool GR_ResetDisplay()
{
    if (s_setup.surfacesFreeAllTextures) s_setup.surfacesFreeAllTextures();
    GR_Display_Reset();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    // In camera mode the requested states are sent again as they stand; otherwise
    // GR_RenderState_Restore also puts blending, interpolation and fog back to its own settings.
    if (g_CameraMode)
        GR_RenderState_ApplyAll();
    else
        GR_RenderState_Restore();
    return true;
}

void GR_ApplyPendingWindowSize() { GR_Display_ApplyPendingWindowSize(); }

int32_t GR_GetWhiteTexture() { return s_whiteTexture; }

// ---- Screen area, viewport, view ----------------------------------------------------------

void GR_SetScreenArea(int32_t width, int32_t height)
{
    width = ClampToReported(width, GR_Display_GetWindowWidth());
    height = ClampToReported(height, GR_Display_GetWindowHeight());
    // An unchanged size returns early, which leaves a viewport or projection set in the meantime
    // alone.
    if (width == s_screenW && height == s_screenH) return;
    s_screenW = width;
    s_screenH = height;
    if (GR_RenderState_HasDevice())
    {
        GR_Batch_Flush();
        SetViewportAndScissor(0, 0, width, height);
    }
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void GR_GetScreenArea(int32_t* width, int32_t* height)
{
    *width = s_screenW;
    *height = s_screenH;
}

// Changes only the viewport and scissor; the screen area and the projection stay as they are.
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!GR_RenderState_HasDevice()) return;
    GR_Batch_Flush();
    SetViewportAndScissor(x, y, width, height);
}

void GR_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = s_viewport[0];
    *y = s_viewport[1];
    *width = s_viewport[2];
    *height = s_viewport[3];
}

// Builds view and projection for an area w by h at x, y, turned by angle degrees about its centre.
// It also refreshes the view bounds and marks the culling rectangle stale, since that is derived
// from them.
void GR_SetViewProjection(float x, float y, float w, float h, float angle)
{
    s_view.x = x;
    s_view.y = y;
    s_view.width = w;
    s_view.height = h;
    s_view.angle = angle;
    GR_SetViewArea(x, y, w, h, angle);
    float cx = x + 0.5f * w, cy = y + 0.5f * h;
    // Degrees to radians, with the sign turned: an angle of 90 makes the up vector (-1, 0, 0).
    float a = angle * -0.017453292f;
    Vector3 up{Matrix_Sin(a), Matrix_Cos(a), 0.0f};
    Matrix4 view, projection;
    bool threeD = GR_RenderState_ThreeD();
    if (threeD && s_perspective)
    {
        // The eye stands w away from the z = 0 plane. With a view 1 wide and h / w high at
        // distance 1, the plane shows w by h units: for 640 x 480, 1 by 0.75 grows to 640 by 480
        // at distance 640.
        Matrix_BuildLookAt(view, Vector3{cx, cy, -w}, Vector3{cx, cy, 0.0f}, up);
        Matrix_BuildPerspective(projection, 1.0f, h / w, 1.0f, 32000.0f);
        GR_SetProjectionRecord(false, 1.0f, 32000.0f);
    }
    else
    {
        // From z = -16000, near 1 and far 32000 cover depths from -15999 to 16000.
        Matrix_BuildLookAt(view, Vector3{cx, cy, -16000.0f}, Vector3{cx, cy, 0.0f}, up);
        // The negated height in 2D flips the vertical axis, so y grows downwards.
        Matrix_BuildOrtho(projection, w, threeD ? h : -h, 1.0f, 32000.0f);
        GR_SetProjectionRecord(true, 1.0f, 32000.0f);
    }
    GR_SetMatrices(nullptr, view.m, projection.m);
    GR_InvalidateCullRect();
}

// Works out the whole-number bounds that enclose the view. Position, size and angle in s_view are
// left to GR_SetViewProjection.
void GR_SetViewArea(float x, float y, float w, float h, float angle)
{
    // NaN and values beyond the 32-bit range saturate instead of overflowing the conversion.
    auto toInt = [](float f) { return Real_SaturateToInt32(f); };
    if (std::fabs(angle) < 0.001f)
    {
        // Nearly one unit is added on each side before the conversion, so that partly covered edge
        // pixels stay inside.
        s_view.left = toInt(x - 0.999f);
        s_view.top = toInt(y - 0.999f);
        s_view.right = toInt(x + w + 0.999f);
        s_view.bottom = toInt(y + h + 0.999f);
        return;
    }
    float a = angle * 0.017453292f;
    float sn = std::fabs(Matrix_Sin(a)), cs = std::fabs(Matrix_Cos(a));
    // Size of the upright box around the turned area, the absolute values making the direction of
    // turn irrelevant. At 90 degrees 640 x 480 becomes 480 x 640; placed about the same centre
    // with x and y 0, it runs from 80 to 560 across and from -80 to 560 down.
    float bw = cs * w + sn * h, bh = sn * w + cs * h;
    s_view.left = toInt((w - bw) * 0.5f + x);
    s_view.right = toInt((bw + w) * 0.5f + x);
    s_view.top = toInt((h - bh) * 0.5f + y);
    s_view.bottom = toInt((bh + h) * 0.5f + y);
}

const GR_ViewArea& GR_GetViewArea() { return s_view; }

void GR_InvalidateCullRect() { s_cull.stale = true; }

// Carries the view bounds back through the world matrix, giving a rectangle in the coordinates
// things are drawn in. Done only when stale, so repeated calls are cheap. A world matrix that
// scales by 2 turns a view from 0 to 640 into 0 to 320.
void GR_UpdateCullRect()
{
    if (!s_cull.stale) return;
    Matrix4 inverse;
    GR_GetMatrix(GR_MATRIX_WORLD, inverse.m);
    Matrix_Invert(inverse); // a singular world matrix is used as it is
    const float corners[4][2] = {{static_cast<float>(s_view.left), static_cast<float>(s_view.top)},
                                 {static_cast<float>(s_view.right), static_cast<float>(s_view.top)},
                                 {static_cast<float>(s_view.right), static_cast<float>(s_view.bottom)},
                                 {static_cast<float>(s_view.left), static_cast<float>(s_view.bottom)}};
    // Starts inside out, with the largest minimum and smallest maximum, so the first corner sets
    // all four sides. The last member clears the stale mark when r is stored.
    GR_CullRect r = {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1, false};
    for (const auto& c : corners)
    {
        // Row-vector product with z = 0, so row 2 drops out and row 3 adds the translation. All
        // four corners are needed because a rotation can make any of them the extreme.
        float fx = c[0] * inverse(0, 0) + c[1] * inverse(1, 0) + inverse(3, 0);
        float fy = c[0] * inverse(0, 1) + c[1] * inverse(1, 1) + inverse(3, 1);
        // Out-of-range values saturate instead of overflowing the conversion.
        int32_t ix = Real_SaturateToInt32(fx), iy = Real_SaturateToInt32(fy);
        if (ix < r.minX) r.minX = ix;
        if (iy < r.minY) r.minY = iy;
        if (ix > r.maxX) r.maxX = ix;
        if (iy > r.maxY) r.maxY = iy;
    }
    s_cull = r;
}

const GR_CullRect& GR_GetCullRect() { return s_cull; }

// Reads a part of the screen into a new bitmap, cut to the size of the view bounds. Null when
// nothing is left of the rectangle or the read fails.
TBitmap* GR_GrabScreenRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // 64-bit sums keep large coordinates from overflowing.
    int64_t areaW = static_cast<int64_t>(s_view.right) - s_view.left;
    int64_t areaH = static_cast<int64_t>(s_view.bottom) - s_view.top;
    // In an area 640 wide, x = 600 with w = 100 is cut to 40. An x beyond the area gives a
    // negative width, which the check below refuses.
    if (static_cast<int64_t>(x) + w > areaW) w = static_cast<int32_t>(areaW - x);
    if (static_cast<int64_t>(y) + h > areaH) h = static_cast<int32_t>(areaH - y);
    if (w < 1 || h < 1) return nullptr;
    int32_t rw = w, rh = h;
    uint8_t* read = GR_ReadScreenPixels(s_screenW, s_screenH, x, y, rw, rh);
    if (read == nullptr) return nullptr;
    TBitmap* bitmap = Bitmap_FromRGBA(read, w, h);
    delete[] read;
    return bitmap;
}

// Packs the pixel with red in the lowest byte and alpha in the highest: bytes 10, 20, 30, FF give
// 0xFF302010. A failed read answers 0, the same as a fully zero pixel.
uint32_t GR_GetScreenPixel(int32_t x, int32_t y)
{
    int32_t w = 1, h = 1;
    uint8_t* read = GR_ReadScreenPixels(s_screenW, s_screenH, x, y, w, h);
    if (read == nullptr) return 0;
    uint32_t pixel = static_cast<uint32_t>(read[0]) | (static_cast<uint32_t>(read[1]) << 8) |
                     (static_cast<uint32_t>(read[2]) << 16) | (static_cast<uint32_t>(read[3]) << 24);
    delete[] read;
    return pixel;
}

void GR_RenderState_SetSetupServices(const GR_SetupServices& services) { s_setup = services; }

void GR_RenderState_Reset()
{
    // Clears the whole block first, because GR_RenderState_SetDefaults does not write state 0 or
    // the saved stack levels. Frame hooks and the two flag sources stay installed.
    g_RenderStates = GR_RenderStateBlock{};
    GR_RenderState_SetDefaults();
    s_defaultInterpolation = false;
    s_lastPresent = 0;
    s_setup = {};
    s_screenW = s_screenH = 0;
    std::memset(s_viewport, 0, sizeof s_viewport);
    s_view = {};
    s_cull = {0, 0, 0, 0, true};
    s_whiteTexture = -1;
    s_whiteEntry = nullptr;
}

namespace
{
// The block holds its defaults from process start.
struct StartDefaults
{
    StartDefaults() { GR_RenderState_SetDefaults(); }
} s_startDefaults;
} // namespace
