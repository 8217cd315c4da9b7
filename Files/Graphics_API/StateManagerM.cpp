// StateManagerM: render settings in device terms, state objects built on demand, constant buffers.
#include "Files/Graphics_API/StateManagerM.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>

#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/VertexBuilderM.h"

// Keeps one global record of render settings and turns it into device state objects and constant
// buffers only when something needs them. The setters store raw engine values and raise bits in a
// shared dirty mask. Apply reads that mask, translates the settings into device descriptions,
// rebuilds the flagged objects, binds them and clears the bits it served. Constant contents come
// from the settings, the current matrices and the light table. A device pointer must be set before
// Apply has any effect. Save and restore copy the whole settings block, and release empties the
// handles.
StateManager g_StateManager;
DeviceLightTable g_DeviceLights;

namespace
{
// Null until the display sets it. Apply then returns early with the dirty bits kept, so changes
// made before a device exists are served by the first Apply after it is set.
gfx::GfxDevice* s_device = nullptr;
StageBoundQuery s_stageBound = nullptr;
bool s_oldGameData = false;

// Device failures go to the display's report of failed device calls, with the call's text and
// the line it is reported under.
void CheckResult(gfx::GfxResult result, const char* call, int line)
{
    if (gfx::Failed(result)) GR_CheckHResult(result, call, __FILE__, line);
}

// Must follow each write to the settings, or the shader-visible copies go stale. SetRenderState,
// ResetCache and RestoreSettings all end with it.
void RefreshShaderCopies()
{
    StateManager& sm = g_StateManager;
    sm.shaderDepthEnable = sm.settings.depthEnable;
    sm.shaderFogEnable = sm.settings.fogEnable;
    sm.shaderLightingEnable = sm.settings.lightingEnable;
    sm.shaderCullMode = sm.settings.cullMode;
}

// Offsets are in bytes. memcpy is used because the byte buffers carry no alignment guarantee for a
// 4-byte store.
void PutInt(uint8_t* out, int offset, int32_t v) { std::memcpy(out + offset, &v, 4); }
void PutFloat(uint8_t* out, int offset, float v) { std::memcpy(out + offset, &v, 4); }

// Creates the constant buffer on first use and writes its contents.
void UploadConstants(gfx::GfxBuffer& buffer, const void* data, uint32_t bytes)
{
    // Not checked for null here; Apply, the caller, has already returned if there is no device.
    gfx::GfxDevice* dev = s_device;
    if (!buffer)
    {
        gfx::GfxBufferDesc desc;
        // The size is fixed by the first upload, so a given buffer must be filled with the same
        // byte count each time.
        desc.byteWidth = bytes;
        desc.bindFlags = gfx::kBindConstantBuffer;
        desc.usage = gfx::GfxUsage::Default;
        CheckResult(dev->CreateBuffer(desc, nullptr, &buffer), "GR_D3D_Device->CreateBuffer", __LINE__);
        // A failed creation has been reported by now; the upload is skipped because there is
        // nothing to write to.
        if (!buffer) return;
    }
    dev->UpdateBuffer(buffer, data, bytes);
}

// Picks one byte of a packed colour and scales it to 0..1: 0x80 gives 128 / 255, about 0.502.
float ByteUnit(int32_t colour, int shift) { return static_cast<float>((static_cast<uint32_t>(colour) >> shift) & 0xFF) / 255.0f; }
} // namespace

void GR_Render_SetDevice(gfx::GfxDevice* device) { s_device = device; }
gfx::GfxDevice* GR_Render_Device() { return s_device; }
// Needs both a pointer and the device object's own agreement, so a non-null pointer alone does not
// count as having a device.
bool GR_Render_HasDevice() { return s_device != nullptr && s_device->HasDevice(); }

void StateManager_SetStageBoundQuery(StageBoundQuery query) { s_stageBound = query; }
void StateManager_SetOldGameData(bool older) { s_oldGameData = older; }

// Stores the value untranslated and flags the objects built from it; nothing reaches the device
// before Apply. The bit is raised even if the value is unchanged. On/off settings reduce any
// non-zero value to 1, and an unknown id leaves settings and mask untouched.
void StateManager_SetRenderState(int id, int32_t value)
{
    StateManager& sm = g_StateManager;
    StateManagerSettings& s = sm.settings;
    uint8_t on = value != 0 ? 1 : 0;
    switch (id)
    {
    case 1:
        s.depthEnable = on;
        // With older data the last call wins: id 4 can still change the depth write after id 1 has
        // set it.
        if (s_oldGameData) s.depthWrite = on;
        sm.dirty |= SM_DIRTY_DEPTHSTENCIL;
        break;
    case 2: s.fillMode = value; sm.dirty |= SM_DIRTY_RASTERIZER; break;
    case 4: s.depthWrite = on; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 5: s.alphaTestEnable = on; sm.dirty |= SM_DIRTY_PIXELCONSTANTS; break;
    case 6: s.srcBlend = value; sm.dirty |= SM_DIRTY_BLEND; break;
    case 7: s.destBlend = value; sm.dirty |= SM_DIRTY_BLEND; break;
    case 34: s.srcBlendAlpha = value; sm.dirty |= SM_DIRTY_BLEND; break;
    case 35: s.destBlendAlpha = value; sm.dirty |= SM_DIRTY_BLEND; break;
    case 8: s.cullMode = value; sm.dirty |= SM_DIRTY_RASTERIZER; break;
    case 9: s.depthFunc = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 10: s.alphaRef = value; sm.dirty |= SM_DIRTY_PIXELCONSTANTS; break;
    case 12: s.blendEnable = on; sm.dirty |= SM_DIRTY_BLEND; break;
    // Fog on/off appears in both the vertex-side fog buffer and the pixel buffer, so both must be
    // refilled.
    case 13: s.fogEnable = on; sm.dirty |= SM_DIRTY_PIXELCONSTANTS | SM_DIRTY_FOGCONSTANTS; break;
    case 15: s.fogColour = value; sm.dirty |= SM_DIRTY_PIXELCONSTANTS; break;
    case 17: s.fogStart = GR_BitsFloat(value); sm.dirty |= SM_DIRTY_FOGCONSTANTS; break;
    case 18: s.fogEnd = GR_BitsFloat(value); sm.dirty |= SM_DIRTY_FOGCONSTANTS; break;
    case 21: s.lightingEnable = on; sm.dirty |= SM_DIRTY_FOGCONSTANTS; break;
    case 24: s.colourWriteMask = value; sm.dirty |= SM_DIRTY_BLEND; break;
    case 25: s.stencilEnable = on; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 26: s.stencilFail = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 27: s.stencilDepthFail = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 28: s.stencilPass = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 29: s.stencilFunc = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    // The reference value is not part of the state description but is passed when the state is
    // bound, so it needs this bit to reach the device.
    case 30: s.stencilRef = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 31: s.stencilReadMask = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    case 32: s.stencilWriteMask = value; sm.dirty |= SM_DIRTY_DEPTHSTENCIL; break;
    default: return;
    }
    RefreshShaderCopies();
}

void StateManager_SetSamplerState(int stage, int state, int32_t value)
{
    // The unsigned cast turns a negative stage into a huge number, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(stage) >= 8) return;
    StateManagerStage& st = g_StateManager.settings.stages[stage];
    switch (state)
    {
    case 0: st.magFilter = value; break;
    case 1: st.minFilter = value; break;
    case 2: st.addressU = value; break;
    case 3: st.addressV = value; break;
    case 4: st.mipFilter = value; break;
    case 5: st.minMip = GR_BitsFloat(value); break;
    case 6: st.maxMip = GR_BitsFloat(value); break;
    case 7: st.mipBias = GR_BitsFloat(value); break;
    case 8: st.maxAniso = value; break;
    default: return; // mipenable and above have no place here
    }
    // The value is stored even when no texture is bound, but the stage is not flagged; it takes
    // effect once something else raises that bit. Stage 3 maps to 0x10 << 3 = 0x80.
    if (s_stageBound != nullptr && s_stageBound(stage)) g_StateManager.dirty |= 0x10u << stage;
}

// Resets just the settings assigned below. Others, such as depth write, fog, stencil and samplers,
// keep their values, though their objects are rebuilt too.
void StateManager_ResetCache()
{
    StateManager& sm = g_StateManager;
    StateManagerSettings& s = sm.settings;
    // Covers blend, depth-stencil, rasterizer, all eight samplers, and the pixel and fog
    // constants. Matrices (0x1) and lights (0x4000) are left out because their data does not live
    // in the settings.
    sm.dirty |= 0x3FFE;
    s.srcBlend = s.srcBlendAlpha = 2;
    s.destBlend = s.destBlendAlpha = 1;
    s.blendEnable = 0;
    s.depthEnable = 1;
    s.lightingEnable = 1;
    s.fillMode = 3;
    s.cullMode = 0;
    RefreshShaderCopies();
}

// There is one save slot, so a second save overwrites the first and pairs cannot be nested.
void StateManager_SaveSettings() { g_StateManager.saved = g_StateManager.settings; }

void StateManager_RestoreSettings()
{
    g_StateManager.settings = g_StateManager.saved;
    // The whole block may have changed, so everything derived from it is flagged. This includes
    // all sampler stages, without asking whether a texture is bound.
    g_StateManager.dirty |= 0x3FFE;
    RefreshShaderCopies();
}

// ---- Translations ------------------------------------------------------------------------

int32_t StateManager_TranslateBlend(int32_t f)
{
    if ((f >= 2 && f <= 11) || f == 14 || f == 15) return f;
    return 1;
}

// Direct3D does not accept colour factors in the alpha half of a blend, so each becomes its alpha
// counterpart: 3 (source colour) gives 5 (source alpha), and 10 gives 8. Unknown values become 1,
// as in the colour version.
int32_t StateManager_TranslateBlendAlpha(int32_t f)
{
    switch (f)
    {
    case 2: return 2;
    case 3: case 5: return 5;
    case 4: case 6: return 6;
    case 7: case 9: return 7;
    case 8: case 10: return 8;
    case 11: case 14: case 15: return f;
    default: return 1;
    }
}

// Anything outside 1 to 7, including the 0 of zeroed settings, becomes 8, the comparison that
// always passes.
int32_t StateManager_TranslateCompare(int32_t f) { return (f >= 1 && f <= 7) ? f : 8; }
int32_t StateManager_TranslateStencilOp(int32_t op) { return (op >= 2 && op <= 8) ? op : 1; }
int32_t StateManager_TranslateFill(int32_t fill) { return (fill == 1 || fill == 2) ? 2 : 3; }
// Engine values sit one below the device's: 1 gives 2, 2 gives 3, and anything else, including 0,
// gives 1, no culling.
int32_t StateManager_TranslateCull(int32_t cull) { return cull == 1 ? 2 : cull == 2 ? 3 : 1; }

int32_t StateManager_TranslateFilter(const StateManagerStage& st)
{
    // A mip filter of 2 selects anisotropic filtering as a whole, so the min and mag settings are
    // ignored.
    if (st.mipFilter == 2) return 0x55;
    // Each linear filter adds its own bit: min 1, mag 1 and mip 0 give 0x10 + 0x4 = 0x14.
    return (st.minFilter == 1 ? 0x10 : 0) + (st.magFilter == 1 ? 0x4 : 0) + (st.mipFilter == 1 ? 0x1 : 0);
}

int32_t StateManager_TranslateAddress(int32_t a) { return a == 0 ? 1 : 3; }

// ---- Descriptions ------------------------------------------------------------------------

gfx::GfxBlendDesc StateManager_BlendDesc()
{
    const StateManagerSettings& s = g_StateManager.settings;
    gfx::GfxBlendDesc d;
    d.blendEnable = s.blendEnable != 0;
    d.srcBlend = StateManager_TranslateBlend(s.srcBlend);
    d.destBlend = StateManager_TranslateBlend(s.destBlend);
    d.blendOp = 1;
    d.srcBlendAlpha = StateManager_TranslateBlendAlpha(s.srcBlendAlpha);
    d.destBlendAlpha = StateManager_TranslateBlendAlpha(s.destBlendAlpha);
    d.blendOpAlpha = 1;
    // Four bits, one per colour channel; higher bits of the setting are dropped.
    d.writeMask = static_cast<uint8_t>(s.colourWriteMask & 0xF);
    return d;
}

gfx::GfxDepthStencilDesc StateManager_DepthStencilDesc()
{
    const StateManagerSettings& s = g_StateManager.settings;
    gfx::GfxDepthStencilDesc d;
    d.depthEnable = s.depthEnable != 0;
    d.depthWrite = s.depthWrite != 0;
    d.depthFunc = StateManager_TranslateCompare(s.depthFunc);
    d.stencilEnable = s.stencilEnable != 0;
    d.stencilReadMask = static_cast<uint8_t>(s.stencilReadMask & 0xFF);
    d.stencilWriteMask = static_cast<uint8_t>(s.stencilWriteMask & 0xFF);
    gfx::GfxDepthStencilOp op;
    op.failOp = StateManager_TranslateStencilOp(s.stencilFail);
    op.depthFailOp = StateManager_TranslateStencilOp(s.stencilDepthFail);
    op.passOp = StateManager_TranslateStencilOp(s.stencilPass);
    op.func = StateManager_TranslateCompare(s.stencilFunc);
    // Both faces share one set of stencil operations, as the settings hold no separate back-face
    // values.
    d.front = op;
    d.back = op;
    return d;
}

gfx::GfxRasterizerDesc StateManager_RasterizerDesc()
{
    const StateManagerSettings& s = g_StateManager.settings;
    gfx::GfxRasterizerDesc d;
    d.fillMode = StateManager_TranslateFill(s.fillMode);
    d.cullMode = StateManager_TranslateCull(s.cullMode);
    d.frontCounterClockwise = false;
    d.depthBias = 0;
    d.depthBiasClamp = 0.0f;
    d.slopeScaledDepthBias = 0.0f;
    d.depthClipEnable = true;
    // Scissoring is on in every rasterizer state built here, so drawing is limited to the device's
    // current scissor rectangle.
    d.scissorEnable = true;
    d.multisampleEnable = false;
    d.antialiasedLineEnable = false;
    return d;
}

gfx::GfxSamplerDesc StateManager_SamplerDesc(int stage)
{
    // The mask keeps the index inside the eight stages by wrapping: 8 reads stage 0.
    const StateManagerStage& st = g_StateManager.settings.stages[stage & 7];
    gfx::GfxSamplerDesc d;
    d.filter = StateManager_TranslateFilter(st);
    d.addressU = StateManager_TranslateAddress(st.addressU);
    d.addressV = StateManager_TranslateAddress(st.addressV);
    d.addressW = 3;
    d.mipLodBias = st.mipBias;
    d.maxAnisotropy = st.maxAniso;
    d.comparisonFunc = 1;
    for (float& c : d.borderColour) c = 0.0f;
    d.minLod = st.minMip;
    d.maxLod = st.maxMip;
    // Direct3D feature levels up to 9_3 accept no upper mip limit, so the stage's own maximum is
    // replaced there.
    if (s_device != nullptr && s_device->FeatureLevel() <= gfx::kFeatureLevel_9_3) d.maxLod = FLT_MAX;
    return d;
}

// ---- Constant-buffer images --------------------------------------------------------------

void StateManager_FillMatrixConstants(float out[48])
{
    Matrix4 world, view, projection, worldView, wvp;
    GR_GetMatrix(GR_MATRIX_WORLD, world.m);
    GR_GetMatrix(GR_MATRIX_VIEW, view.m);
    GR_GetMatrix(GR_MATRIX_PROJECTION, projection.m);
    // The order matters: world times view first, then that product times projection. The three
    // results go out as 16 floats each, at float offsets 0, 16 and 32.
    Matrix_Multiply(worldView, world, view);
    Matrix_Multiply(wvp, worldView, projection);
    std::memcpy(out, world.m, 64);
    std::memcpy(out + 16, worldView.m, 64);
    std::memcpy(out + 32, wvp.m, 64);
}

void StateManager_FillFogConstants(uint8_t out[16])
{
    const StateManagerSettings& s = g_StateManager.settings;
    PutInt(out, 0, s.lightingEnable ? 1 : 0);
    PutInt(out, 4, s.fogEnable ? 1 : 0);
    PutFloat(out, 8, s.fogStart);
    float range = s.fogEnd - s.fogStart;
    // Stores the reciprocal of the fog range: start 100 and end 300 give 1 / 200 = 0.005. An end
    // at or before the start gives 1, which avoids dividing by zero.
    PutFloat(out, 12, range > 0.0f ? 1.0f / range : 1.0f);
}

void StateManager_FillPixelConstants(uint8_t out[32])
{
    const StateManagerSettings& s = g_StateManager.settings;
    PutInt(out, 0, s.fogEnable ? 1 : 0);
    // Red is the lowest byte: colour 0x00FF8000 gives red 0, green about 0.502 and blue 1. The top
    // byte is not used.
    PutFloat(out, 4, ByteUnit(s.fogColour, 0));
    PutFloat(out, 8, ByteUnit(s.fogColour, 8));
    PutFloat(out, 12, ByteUnit(s.fogColour, 16));
    PutInt(out, 16, s.alphaTestEnable ? 1 : 0);
    PutFloat(out, 20, static_cast<float>(s.alphaRef) / 255.0f);
    // Fills the block out to 32 bytes. Apply passes an uninitialised array, so without these
    // writes stray stack bytes would be uploaded.
    PutInt(out, 24, 0);
    PutInt(out, 28, 0);
}

// Layout in floats: 4 of ambient colour, then 16 slots of 8, which makes 132. A slot holds a
// vector, a range and a colour.
void StateManager_FillLightConstants(float out[132])
{
    const DeviceLightTable& t = g_DeviceLights;
    std::memcpy(out, t.ambient, 16);
    static const float kEmpty[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    // Every slot is first reset to vector (0, 1, 0), range 1 and zero colour, so a light that was
    // disabled or changed kind leaves nothing behind in its old slot.
    for (int slot = 0; slot < 16; ++slot) std::memcpy(out + 4 + slot * 8, kEmpty, 32);
    for (int i = 0; i < 8; ++i)
    {
        // The kind check also protects the buffer: kind 2 with light 0 would give slot 16, which
        // starts at float 132, just past the end.
        if (!t.enabled[i] || (t.kind[i] != 0 && t.kind[i] != 1)) continue;
        // Kind 0 uses slots 0 to 7 and kind 1 slots 8 to 15, with the light's index kept. Light 2
        // of kind 1 lands in slot 10, at float 4 + 80 = 84.
        float* slot = out + 4 + (t.kind[i] * 8 + i) * 8;
        slot[0] = t.vector[i][0];
        slot[1] = t.vector[i][1];
        slot[2] = t.vector[i][2];
        slot[3] = t.range[i];
        std::memcpy(slot + 4, t.colour[i], 16);
    }
}

// ---- Apply ---------------------------------------------------------------------------------

void StateManager_Apply(bool withConstants)
{
    StateManager& sm = g_StateManager;
    gfx::GfxDevice* dev = s_device;
    if (sm.dirty == 0 || dev == nullptr) return;
    if (withConstants)
    {
        if (sm.dirty & SM_DIRTY_MATRICES)
        {
            float m[48];
            StateManager_FillMatrixConstants(m);
            UploadConstants(sm.matrixBuffer, m, sizeof m);
            dev->SetVSConstantBuffer(0, sm.matrixBuffer);
        }
        if (sm.dirty & SM_DIRTY_FOGCONSTANTS)
        {
            uint8_t f[16];
            StateManager_FillFogConstants(f);
            UploadConstants(sm.fogBuffer, f, sizeof f);
            dev->SetVSConstantBuffer(1, sm.fogBuffer);
        }
        if (sm.dirty & SM_DIRTY_LIGHTCONSTANTS)
        {
            float l[132];
            StateManager_FillLightConstants(l);
            UploadConstants(sm.lightBuffer, l, sizeof l);
            dev->SetVSConstantBuffer(2, sm.lightBuffer);
        }
        if (sm.dirty & SM_DIRTY_PIXELCONSTANTS)
        {
            uint8_t p[32];
            StateManager_FillPixelConstants(p);
            UploadConstants(sm.pixelBuffer, p, sizeof p);
            dev->SetPSConstantBuffer(0, sm.pixelBuffer);
        }
    }
    if (sm.dirty & SM_DIRTY_BLEND)
    {
        if (sm.blend) dev->ReleaseBlendState(sm.blend);
        // Emptied before creation so that a failed call cannot leave the released handle in place
        // to be used or released again.
        sm.blend = {};
        CheckResult(dev->CreateBlendState(StateManager_BlendDesc(), &sm.blend),
                    "GR_D3D_Device->CreateBlendState", 467);
        static const float kFactor[4] = {0, 0, 0, 0};
        // The all-ones sample mask lets every sample be written.
        dev->SetBlendState(sm.blend, kFactor, 0xFFFFFFFFu);
    }
    if (sm.dirty & SM_DIRTY_DEPTHSTENCIL)
    {
        if (sm.depthStencil) dev->ReleaseDepthStencilState(sm.depthStencil);
        sm.depthStencil = {};
        CheckResult(dev->CreateDepthStencilState(StateManager_DepthStencilDesc(), &sm.depthStencil),
                    "GR_D3D_Device->CreateDepthStencilState", 505);
        dev->SetDepthStencilState(sm.depthStencil, static_cast<uint32_t>(sm.settings.stencilRef));
    }
    if (sm.dirty & SM_DIRTY_RASTERIZER)
    {
        if (sm.rasterizer) dev->ReleaseRasterizerState(sm.rasterizer);
        sm.rasterizer = {};
        CheckResult(dev->CreateRasterizerState(StateManager_RasterizerDesc(), &sm.rasterizer),
                    "GR_D3D_Device->CreateRasterizerState", 532);
        dev->SetRasterizerState(sm.rasterizer);
    }
    if (sm.dirty & SM_DIRTY_SAMPLERS)
    {
        int built = 0;
        for (int stage = 0; stage < 8; ++stage)
        {
            uint32_t bit = 0x10u << stage;
            if (!(sm.dirty & bit)) continue;
            if (sm.samplers[stage]) dev->ReleaseSamplerState(sm.samplers[stage]);
            sm.samplers[stage] = {};
            CheckResult(dev->CreateSamplerState(StateManager_SamplerDesc(stage), &sm.samplers[stage]), "",
                        __LINE__);
            // Cleared per stage as it is served, so no sampler bit is left by the time the final
            // mask is applied.
            sm.dirty &= ~bit;
            built = stage + 1;
        }
        // Binds one run from stage 0 to the highest rebuilt stage. If stages 0 and 3 changed,
        // built is 4, and stages 1 and 2 are bound again with the samplers they already had.
        if (built > 0) dev->SetSamplers(0, built, sm.samplers);
    }
    // 0x7001 keeps the matrix, pixel, fog and light bits, whose buffers were not written in this
    // mode.
    sm.dirty &= withConstants ? SM_DIRTY_SAMPLERS : 0x7001u;
}

// Leaves the constant buffers and the dirty mask alone, so objects come back only for bits that
// are raised separately, for example by ResetCache.
void StateManager_ReleaseStates()
{
    StateManager& sm = g_StateManager;
    gfx::GfxDevice* dev = s_device;
    if (dev != nullptr)
    {
        if (sm.blend) dev->ReleaseBlendState(sm.blend);
        if (sm.depthStencil) dev->ReleaseDepthStencilState(sm.depthStencil);
        if (sm.rasterizer) dev->ReleaseRasterizerState(sm.rasterizer);
        for (gfx::GfxSamplerState& s : sm.samplers)
            if (s) dev->ReleaseSamplerState(s);
    }
    sm.blend = {};
    sm.depthStencil = {};
    sm.rasterizer = {};
    for (gfx::GfxSamplerState& s : sm.samplers) s = {};
}

// Call while the device is still set; with a null device the handles are emptied without being
// released.
void StateManager_Release()
{
    StateManager& sm = g_StateManager;
    gfx::GfxDevice* dev = s_device;
    if (dev != nullptr && sm.matrixBuffer) dev->ReleaseBuffer(sm.matrixBuffer);
    sm.matrixBuffer = {};
    StateManager_ReleaseStates();
    for (gfx::GfxBuffer* b : {&sm.pixelBuffer, &sm.fogBuffer, &sm.lightBuffer})
    {
        if (dev != nullptr && *b) dev->ReleaseBuffer(*b);
        *b = {};
    }
    // No object or buffer is left, so every bit is raised and the next full Apply creates them all
    // anew.
    sm.dirty = 0xFFFFFFFFu;
}

namespace
{
// Until graphics set-up runs, everything counts as changed.
struct StartMask
{
    // Runs during static initialisation. It relies on g_StateManager being defined earlier in the
    // same source, which fixes the order in which the two are set up.
    StartMask() { g_StateManager.dirty = 0xFFFFFFFFu; }
} s_startMask;
} // namespace

void StateManager_Reset()
{
    // Overwrites the handles without releasing them, so any live objects must go through
    // StateManager_Release first. The device pointer is kept.
    g_StateManager = StateManager{};
    g_StateManager.dirty = 0xFFFFFFFFu;
    g_DeviceLights = DeviceLightTable{};
    s_stageBound = nullptr;
    s_oldGameData = false;
}
