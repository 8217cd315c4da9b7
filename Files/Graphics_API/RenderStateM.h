// RenderStateM: the engine's picture of the GPU's fixed-function settings (36 render states,
// 8 stages of 10 sampler states, requested and applied values with dirty flags), the GPU state
// stack, the cores of the state built-ins, and the frame entry points.
#pragma once

class TBitmap;

#include <cstdint>
#include <memory>

class IBuffer;
struct SDL_Window;

constexpr int GR_RENDER_STATE_COUNT = 36;
constexpr int GR_SAMPLER_STAGES = 8;
constexpr int GR_SAMPLER_STATES_PER_STAGE = 10;
constexpr int GR_SAMPLER_STATE_COUNT = GR_SAMPLER_STAGES * GR_SAMPLER_STATES_PER_STAGE;
constexpr int GR_STATE_STACK_LEVELS = 32;

// Render-state ids.
enum GR_RenderStateId : int
{
    GR_RS_ZENABLE = 1,
    GR_RS_FILLMODE = 2,
    GR_RS_SHADEMODE = 3,
    GR_RS_ZWRITEENABLE = 4,
    GR_RS_ALPHATESTENABLE = 5,
    GR_RS_SRCBLEND = 6,
    GR_RS_DESTBLEND = 7,
    GR_RS_CULLMODE = 8,
    GR_RS_ZFUNC = 9,
    GR_RS_ALPHAREF = 10,
    GR_RS_ALPHAFUNC = 11,
    GR_RS_BLENDENABLE = 12,
    GR_RS_FOGENABLE = 13,
    GR_RS_FOGCOLOR = 15,
    GR_RS_FOGTABLEMODE = 16,
    GR_RS_FOGSTART = 17,
    GR_RS_FOGEND = 18,
    GR_RS_LIGHTING = 21,
    GR_RS_COLORWRITEENABLE = 24,
    GR_RS_STENCILENABLE = 25,
    GR_RS_STENCILFAIL = 26,
    GR_RS_STENCILZFAIL = 27,
    GR_RS_STENCILPASS = 28,
    GR_RS_STENCILFUNC = 29,
    GR_RS_STENCILREF = 30,
    GR_RS_STENCILMASK = 31,
    GR_RS_STENCILWRITEMASK = 32,
    GR_RS_SEPARATEALPHABLEND = 33,
    GR_RS_SRCBLENDALPHA = 34,
    GR_RS_DESTBLENDALPHA = 35,
};

// Sampler states of one stage.
enum GR_SamplerStateId : int
{
    GR_SS_MAGFILTER = 0,
    GR_SS_MINFILTER = 1,
    GR_SS_ADDRESSU = 2,
    GR_SS_ADDRESSV = 3,
    GR_SS_MIPFILTER = 4,
    GR_SS_MINMIP = 5,
    GR_SS_MAXMIP = 6,
    GR_SS_MIPBIAS = 7,
    GR_SS_MAXANISO = 8,
    GR_SS_MIPENABLE = 9,
};

// The block: one global record.
struct GR_RenderStateBlock
{
    uint64_t renderDirty;       // bit i: render state i
    uint64_t samplerDirty[2];   // bit i of the 80: sampler index stage * 10 + state
    uint64_t combinedDirty;     // render mask OR sampler mask; the batch tests only this
    int32_t appliedRender[GR_RENDER_STATE_COUNT];
    int32_t appliedSampler[GR_SAMPLER_STATE_COUNT];
    int32_t requestedRender[GR_RENDER_STATE_COUNT];
    int32_t requestedSampler[GR_SAMPLER_STATE_COUNT];
    int32_t stack[GR_STATE_STACK_LEVELS][GR_RENDER_STATE_COUNT + GR_SAMPLER_STATE_COUNT];
    int32_t depth;
};
extern GR_RenderStateBlock g_RenderStates;

// Default values of the tables.
int32_t GR_RenderState_Default(int id);
int32_t GR_SamplerState_Default(int state);

// Block operations. Out-of-range ids, stages or states are ignored by the setters.
void GR_RenderState_Set(int id, int32_t value);
void GR_SamplerState_Set(int stage, int state, int32_t value);
int32_t GR_RenderState_Get(int id);
int32_t GR_SamplerState_Get(int stage, int state);
int32_t GR_SamplerState_GetApplied(int stage, int state);
inline bool GR_RenderState_AnyDirty() { return g_RenderStates.combinedDirty != 0; }
void GR_RenderState_Apply();
void GR_RenderState_ApplyAll();
void GR_RenderState_SetDefaults();
void GR_RenderState_Restore();
void GR_StatePush();
void GR_StatePop();
int32_t GR_RenderState_WriteToBuffer(IBuffer* buffer);

// Float states hold the bits of a 32-bit float.
int32_t GR_FloatBits(float value);
float GR_BitsFloat(int32_t bits);

// Cores of built-ins.
void GR_SetBlendModePreset(int mode);
void GR_SetBlendModeExt(int32_t src, int32_t dest);
void GR_SetAlphaTestEnable(bool on);
void GR_SetAlphaTestRef(int32_t ref);
bool GR_GetAlphaTestEnable();
int32_t GR_GetAlphaTestRef();
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetCulling(bool on);
void GR_SetZWriteEnable(bool on);
void GR_SetHidden(bool on);
void GR_SetShading(bool smooth);
void GR_SetLighting(bool on);
void GR_SetPerspective(bool on);
bool GR_GetPerspective();
bool GR_GetHidden();
void GR_SetFog(bool enable, int32_t colour, int16_t start, int16_t end);
void GR_SetTextureBlending(bool on);
void GR_SetTextureInterpolation(bool on);
void GR_SetTextureInterpolationExt(int stage, bool on);
void GR_SetTextureRepeat(bool on);
void GR_SetTextureRepeatExt(int stage, bool on);
bool GR_GetTextureInterpolation();
bool GR_GetTextureRepeat();

// The fog settings kept apart from the states.
struct GR_FogSettings
{
    bool enable;
    int32_t colour; // with alpha byte 255
    float start;
    float end;
};
const GR_FogSettings& GR_GetFogSettings();

// Frame entry points: false without a device.
bool Start_Frame();
bool End_Frame(bool present);

// Values read from other services, with their start values until those services set them.
// The 3D-drawing flag (d3d_start / d3d_end): false at start.
using GR_FlagSource = bool (*)();
void GR_RenderState_SetThreeDSource(GR_FlagSource source);
bool GR_RenderState_ThreeD();
// Whether a graphics device exists: by default, whether the renderer's device has one.
void GR_RenderState_SetDeviceSource(GR_FlagSource source);
bool GR_RenderState_HasDevice();
// The default-interpolation flag of the display flags: false at start.
void GR_RenderState_SetDefaultInterpolation(bool on);

// Frame services of the display (begin, end, flip, pacing); all null at start.
struct GR_FrameHooks
{
    void (*beginFrame)();
    void (*endFrame)();
    void (*flip)();
    void (*vsyncPace)();
    int64_t (*timeMicros)();
    int64_t (*lastPacingMicros)();
};
void GR_RenderState_SetFrameHooks(const GR_FrameHooks& hooks);
// The frame services in use, for a caller that wraps one of them.
const GR_FrameHooks& GR_RenderState_FrameHooks();
int64_t GR_GetLastPresentTime();

// ---- Graphics set-up, tear-down and display reset -----------------------------------------

// Sets up the device for the window at the size (clamped to the reported window size once
// that is known) and puts every state to its default. False when the display's colour depth
// is neither 16 nor 32 bits (after the message box) or when the display set-up fails.
bool GR_D3D_Init(SDL_Window* window, int32_t width, int32_t height, uint32_t displayFlags);
// Frees the white texture, the surfaces' textures and the vertex buffers, then the device.
void GR_D3D_End();
// Re-applies the window mode and swap chain; the game's states survive in camera mode, else
// they are restored. Returns true.
bool GR_ResetDisplay();
// Resizes the window to the pending size request (the main loop, while a reset is due).
void GR_ApplyPendingWindowSize();
// The 1 x 1 white texture made at set-up (-1 before).
int32_t GR_GetWhiteTexture();

// ---- Screen area, viewport, view ----------------------------------------------------------

void GR_SetScreenArea(int32_t width, int32_t height);
void GR_GetScreenArea(int32_t* width, int32_t* height);
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// View and projection of a view area (room pixels, angle in degrees).
void GR_SetViewProjection(float x, float y, float width, float height, float angle);
// Stores the view area's axis-aligned bounding rectangle.
void GR_SetViewArea(float x, float y, float width, float height, float angle);

struct GR_ViewArea
{
    float x, y, width, height, angle; // as last given to GR_SetViewProjection
    int32_t left, top, right, bottom; // bounding rectangle in room pixels
};
const GR_ViewArea& GR_GetViewArea();

// The culling rectangle sprite drawing tests against: the view area mapped back through the
// inverse world matrix. Marked stale after every matrix, view, camera or target change.
struct GR_CullRect
{
    int32_t minX, minY, maxX, maxY;
    bool stale;
};
void GR_InvalidateCullRect();
void GR_UpdateCullRect();
const GR_CullRect& GR_GetCullRect();

// The rectangle clamped to the view area as a new 32-bit bitmap (R, G, B, A bytes, top row
// first); null when nothing is left. The caller deletes it.
TBitmap* GR_GrabScreenRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The 32-bit RGBA value at (x, y) of the screen (red in the low byte), 0 when nothing was read.
uint32_t GR_GetScreenPixel(int32_t x, int32_t y);

// ---- Services of later steps, with their start values (null: nothing done) -----------------

struct GR_SetupServices
{
    // The profiler (regions around frame begin and end); inactive when null.
    bool (*profilerActive)();
    void (*profilerPush)(int32_t group, int32_t label, const char* name);
    void (*profilerPop)();
    void (*surfacesFreeAllTextures)(); // every surface's texture
    void (*vertexBuffersFree)();       // the game's vertex buffers
    void (*initDebugOverlay)();        // the debug overlay
};
void GR_RenderState_SetSetupServices(const GR_SetupServices& services);

// Back to the start state of the process (block defaulted, flags at their start values).
void GR_RenderState_Reset();
