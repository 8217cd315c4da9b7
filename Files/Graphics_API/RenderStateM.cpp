// RenderStateM: render-state block, GPU state stack, state built-in cores and frame entry points.
#include "Files/Graphics_API/RenderStateM.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Console.h"

GR_RenderStateBlock g_RenderStates;

namespace
{
constexpr int32_t kRenderDefaults[GR_RENDER_STATE_COUNT] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4,                   // 0..9
    0, 5, 1, 0, 0, 0, 1, 0x00000000, 0x3F800000, 0, // 10..19 (17 = 0.0f, 18 = 1.0f)
    0, 0, 0, 3, 15, 0, 1, 1, 1, 8,                  // 20..29
    0, -1, -1, 0, 5, 6,                             // 30..35
};
constexpr int32_t kSamplerDefaults[GR_SAMPLER_STATES_PER_STAGE] = {
    1, 1, 0, 0, 1, 0x00000000, 0x41800000, 0x00000000, 16, 2, // 5 = 0.0f, 6 = 16.0f, 7 = 0.0f
};

struct StageFlags
{
    uint8_t interpolation[GR_SAMPLER_STAGES];
    uint8_t repeat[GR_SAMPLER_STAGES];
};

StageFlags s_stages;
bool s_perspective = true;
bool s_hidden = true;
GR_FogSettings s_fog = {false, 0, 0.0f, 1.0f};
bool s_defaultInterpolation = false;
GR_FlagSource s_threeD = nullptr;
GR_FlagSource s_device = nullptr;
GR_FrameHooks s_frame = {};
int64_t s_lastPresent = 0;

void RecomputeCombined()
{
    GR_RenderStateBlock& b = g_RenderStates;
    b.combinedDirty = b.renderDirty | b.samplerDirty[0] | b.samplerDirty[1];
}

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
    if (value == b.requestedRender[id]) return;
    uint64_t bit = uint64_t{1} << id;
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

bool ValidStage(int stage) { return static_cast<unsigned>(stage) < GR_SAMPLER_STAGES; }
bool ValidState(int state) { return static_cast<unsigned>(state) < GR_SAMPLER_STATES_PER_STAGE; }
} // namespace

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

int32_t GR_RenderState_Get(int id)
{
    return static_cast<unsigned>(id) < GR_RENDER_STATE_COUNT ? g_RenderStates.requestedRender[id] : 0;
}

int32_t GR_SamplerState_Get(int stage, int state)
{
    if (!ValidStage(stage) || !ValidState(state)) return 0;
    return g_RenderStates.requestedSampler[stage * GR_SAMPLER_STATES_PER_STAGE + state];
}

int32_t GR_SamplerState_GetApplied(int stage, int state)
{
    if (!ValidStage(stage) || !ValidState(state)) return 0;
    return g_RenderStates.appliedSampler[stage * GR_SAMPLER_STATES_PER_STAGE + state];
}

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
            StateManager_SetSamplerState(i / GR_SAMPLER_STATES_PER_STAGE, i % GR_SAMPLER_STATES_PER_STAGE,
                                         b.requestedSampler[i]);
            b.appliedSampler[i] = b.requestedSampler[i];
        }
        b.samplerDirty[0] = b.samplerDirty[1] = 0;
    }
    b.combinedDirty = 0;
}

void GR_RenderState_ApplyAll()
{
    GR_RenderStateBlock& b = g_RenderStates;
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
    b.renderDirty = (uint64_t{1} << GR_RENDER_STATE_COUNT) - 1;
    b.samplerDirty[0] = ~uint64_t{0};
    b.samplerDirty[1] = (uint64_t{1} << (GR_SAMPLER_STATE_COUNT - 64)) - 1;
    RecomputeCombined();
    for (int id = 1; id < GR_RENDER_STATE_COUNT; ++id) b.appliedRender[id] = kRenderDefaults[id];
    for (int i = 0; i < GR_SAMPLER_STATE_COUNT; ++i)
        b.appliedSampler[i] = kSamplerDefaults[i % GR_SAMPLER_STATES_PER_STAGE];
    std::memcpy(b.requestedRender, b.appliedRender, sizeof b.requestedRender);
    std::memcpy(b.requestedSampler, b.appliedSampler, sizeof b.requestedSampler);
    b.depth = 0;
}

void GR_RenderState_Restore()
{
    if (!GR_RenderState_HasDevice()) return;
    GR_Batch_ForgetTexture();
    StateManager_ResetCache();
    GR_RenderState_Set(GR_RS_BLENDENABLE, 1);
    GR_RenderState_Set(GR_RS_ZENABLE, (GR_RenderState_ThreeD() && s_hidden) ? 1 : 0);
    GR_FogSettings fog = s_fog;
    GR_SetFog(fog.enable, fog.colour, static_cast<int16_t>(static_cast<int32_t>(fog.start)),
              static_cast<int16_t>(static_cast<int32_t>(fog.end)));
    GR_Batch_SetStageTexture(0, nullptr);
    GR_SetTextureInterpolation(s_defaultInterpolation);
    GR_Batch_Flush();
    GR_SetTextureRepeat(s_stages.repeat[0] != 0);
    GR_RenderState_ApplyAll();
}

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
    for (int id = 0; id < GR_RENDER_STATE_COUNT; ++id) RequestRender(id, level[id]);
    for (int i = 0; i < GR_SAMPLER_STATE_COUNT; ++i) RequestSampler(i, level[GR_RENDER_STATE_COUNT + i]);
    RecomputeCombined();
}

int32_t GR_RenderState_WriteToBuffer(IBuffer* buffer)
{
    if (buffer == nullptr) return 35;
    for (int id = 1; id < GR_RENDER_STATE_COUNT; ++id)
    {
        ScriptValue v{};
        ScriptValue_SetReal(&v, static_cast<double>(g_RenderStates.requestedRender[id]));
        buffer->Write(buffer_s32, &v);
    }
    return 35;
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

void GR_SetBlendModeExt(int32_t src, int32_t dest)
{
    GR_RenderState_Set(GR_RS_SRCBLEND, src);
    GR_RenderState_Set(GR_RS_SRCBLENDALPHA, src);
    GR_RenderState_Set(GR_RS_DESTBLEND, dest);
    GR_RenderState_Set(GR_RS_DESTBLENDALPHA, dest);
}

void GR_SetAlphaTestEnable(bool on)
{
    if (GR_RenderState_HasDevice()) GR_RenderState_Set(GR_RS_ALPHATESTENABLE, on ? 1 : 0);
}

void GR_SetAlphaTestRef(int32_t ref) { GR_RenderState_Set(GR_RS_ALPHAREF, ref); }
bool GR_GetAlphaTestEnable() { return g_RenderStates.requestedRender[GR_RS_ALPHATESTENABLE] != 0; }
int32_t GR_GetAlphaTestRef() { return g_RenderStates.requestedRender[GR_RS_ALPHAREF]; }

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha)
{
    GR_RenderState_Set(GR_RS_COLORWRITEENABLE, (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
}

void GR_SetCulling(bool on) { GR_RenderState_Set(GR_RS_CULLMODE, on ? 2 : 0); }
void GR_SetZWriteEnable(bool on) { GR_RenderState_Set(GR_RS_ZWRITEENABLE, on ? 1 : 0); }

void GR_SetHidden(bool on)
{
    s_hidden = on;
    GR_RenderState_Set(GR_RS_ZENABLE, (GR_RenderState_ThreeD() && on) ? 1 : 0);
}

void GR_SetShading(bool smooth) { GR_RenderState_Set(GR_RS_SHADEMODE, smooth ? 2 : 1); }
void GR_SetLighting(bool on) { GR_RenderState_Set(GR_RS_LIGHTING, on ? 1 : 0); }
void GR_SetPerspective(bool on) { s_perspective = on; }
bool GR_GetPerspective() { return s_perspective; }
bool GR_GetHidden() { return s_hidden; }

void GR_SetFog(bool enable, int32_t colour, int16_t start, int16_t end)
{
    s_fog.enable = enable;
    s_fog.colour = static_cast<int32_t>(static_cast<uint32_t>(colour) | 0xFF000000u);
    s_fog.start = static_cast<float>(start);
    s_fog.end = static_cast<float>(end);
    if (enable)
    {
        GR_RenderState_Set(GR_RS_FOGENABLE, 1);
        GR_RenderState_Set(GR_RS_FOGTABLEMODE, 3);
        GR_RenderState_Set(GR_RS_FOGCOLOR, s_fog.colour);
        GR_RenderState_Set(GR_RS_FOGSTART, GR_FloatBits(s_fog.start));
        GR_RenderState_Set(GR_RS_FOGEND, GR_FloatBits(s_fog.end));
    }
    else
    {
        GR_RenderState_Set(GR_RS_FOGENABLE, 0);
    }
}

const GR_FogSettings& GR_GetFogSettings() { return s_fog; }

void GR_SetTextureBlending(bool) { GR_Batch_Flush(); }

void GR_SetTextureInterpolation(bool on)
{
    for (int s = 0; s < GR_SAMPLER_STAGES; ++s) GR_SetTextureInterpolationExt(s, on);
}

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
    GR_SamplerState_Set(stage, GR_SS_ADDRESSU, on ? 0 : 1);
    GR_SamplerState_Set(stage, GR_SS_ADDRESSV, on ? 0 : 1);
}

bool GR_GetTextureInterpolation() { return s_stages.interpolation[0] != 0; }
bool GR_GetTextureRepeat() { return s_stages.repeat[0] != 0; }

// ---- Frames ------------------------------------------------------------------------------

bool Start_Frame()
{
    if (!GR_RenderState_HasDevice()) return false;
    if (s_frame.beginFrame) s_frame.beginFrame();
    return true;
}

bool End_Frame(bool present)
{
    if (!GR_RenderState_HasDevice()) return false;
    if (s_frame.endFrame) s_frame.endFrame();
    if (present)
    {
        int64_t start = s_frame.timeMicros ? s_frame.timeMicros() : 0;
        if (s_frame.flip) s_frame.flip();
        int64_t elapsed = (s_frame.timeMicros ? s_frame.timeMicros() : 0) - start;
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
bool GR_RenderState_HasDevice() { return s_device ? s_device() : GR_Render_HasDevice(); }
void GR_RenderState_SetDefaultInterpolation(bool on) { s_defaultInterpolation = on; }
void GR_RenderState_SetFrameHooks(const GR_FrameHooks& hooks) { s_frame = hooks; }

void GR_RenderState_Reset()
{
    g_RenderStates = GR_RenderStateBlock{};
    GR_RenderState_SetDefaults();
    s_defaultInterpolation = false;
    s_lastPresent = 0;
}

namespace
{
// The block holds its defaults from process start.
struct StartDefaults
{
    StartDefaults() { GR_RenderState_SetDefaults(); }
} s_startDefaults;
} // namespace
