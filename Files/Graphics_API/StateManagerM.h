// StateManagerM: the render settings in device terms, the dirty mask of the device state
// objects they touch, the state objects themselves and the four constant buffers that the
// default shaders read (matrices, fog and lighting, lights, pixel constants).
#pragma once

#include <cstdint>

#include "host/gfx/gfx_device.h"

// The device every renderer module draws with (set by the display at device creation and
// cleared at release; null = none).
void GR_Render_SetDevice(gfx::GfxDevice* device);
gfx::GfxDevice* GR_Render_Device();
bool GR_Render_HasDevice();

// Dirty bits.
enum : uint32_t
{
    SM_DIRTY_MATRICES = 0x1,
    SM_DIRTY_BLEND = 0x2,
    SM_DIRTY_DEPTHSTENCIL = 0x4,
    SM_DIRTY_RASTERIZER = 0x8,
    SM_DIRTY_SAMPLERS = 0xFF0, // 0x10 << stage
    SM_DIRTY_PIXELCONSTANTS = 0x1000,
    SM_DIRTY_FOGCONSTANTS = 0x2000,
    SM_DIRTY_LIGHTCONSTANTS = 0x4000,
};

struct StateManagerStage
{
    int32_t magFilter, minFilter, mipFilter, addressU, addressV;
    float minMip, maxMip, mipBias;
    int32_t maxAniso;
};

// Everything save and restore copy whole.
struct StateManagerSettings
{
    int32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, colourWriteMask;
    uint8_t blendEnable;
    uint8_t depthEnable;
    int32_t depthFunc;
    uint8_t depthWrite;
    uint8_t lightingEnable;
    int32_t cullMode, fillMode;
    StateManagerStage stages[8];
    uint8_t alphaTestEnable;
    int32_t alphaRef;
    uint8_t fogEnable;
    int32_t fogColour;
    float fogStart, fogEnd;
    uint8_t stencilEnable;
    int32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc, stencilFail, stencilDepthFail,
        stencilPass;
};

struct StateManager
{
    uint32_t dirty;
    StateManagerSettings settings;
    StateManagerSettings saved;
    // Shader-visible copies, equal to the settings after every change.
    uint8_t shaderDepthEnable, shaderFogEnable, shaderLightingEnable;
    int32_t shaderCullMode;
    gfx::GfxBlendState blend;
    gfx::GfxRasterizerState rasterizer;
    gfx::GfxDepthStencilState depthStencil;
    gfx::GfxSamplerState samplers[8];
    gfx::GfxBuffer matrixBuffer, lightBuffer, pixelBuffer, fogBuffer;
};
extern StateManager g_StateManager;

// The device side of the lights (eight lights and the ambient colour). The light built-ins
// write it and set SM_DIRTY_LIGHTCONSTANTS; all lights start disabled.
struct DeviceLightTable
{
    float colour[8][4];
    int32_t kind[8]; // 0 directional, 1 point
    float vector[8][3];
    float range[8];
    uint8_t enabled[8];
    float ambient[4];
};
extern DeviceLightTable g_DeviceLights;

// Whether a texture is bound at a stage decides when a sampler change takes effect. Set by
// the texture-binding service; without it every stage counts as empty.
using StageBoundQuery = bool (*)(int stage);
void StateManager_SetStageBoundQuery(StageBoundQuery query);
// Game data older than version 2: the depth test also sets the depth write.
void StateManager_SetOldGameData(bool older);

void StateManager_SetRenderState(int id, int32_t value);
void StateManager_SetSamplerState(int stage, int state, int32_t value);
void StateManager_ResetCache();
void StateManager_SaveSettings();
void StateManager_RestoreSettings();
void StateManager_Apply(bool withConstants);
void StateManager_ReleaseStates();
void StateManager_Release();
// Back to the start state of the process (settings zeroed, mask all ones, objects forgotten).
void StateManager_Reset();

// Translations of engine values to device values.
int32_t StateManager_TranslateBlend(int32_t factor);
int32_t StateManager_TranslateBlendAlpha(int32_t factor);
int32_t StateManager_TranslateCompare(int32_t func);
int32_t StateManager_TranslateStencilOp(int32_t op);
int32_t StateManager_TranslateFill(int32_t fill);
int32_t StateManager_TranslateCull(int32_t cull);
int32_t StateManager_TranslateFilter(const StateManagerStage& stage);
int32_t StateManager_TranslateAddress(int32_t address);

// The constant-buffer images, in the layouts the default shaders read.
void StateManager_FillMatrixConstants(float out[48]);                 // 192 bytes
void StateManager_FillFogConstants(uint8_t out[16]);                  // 16 bytes
void StateManager_FillPixelConstants(uint8_t out[32]);                // 32 bytes
void StateManager_FillLightConstants(float out[132]);                 // 528 bytes
gfx::GfxBlendDesc StateManager_BlendDesc();
gfx::GfxDepthStencilDesc StateManager_DepthStencilDesc();
gfx::GfxRasterizerDesc StateManager_RasterizerDesc();
gfx::GfxSamplerDesc StateManager_SamplerDesc(int stage);
