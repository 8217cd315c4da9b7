// Null graphics device: keeps textures and buffers in memory, clears and copies them, draws
// nothing and counts. Tests steer its swap chain's output and vertical-blank wait here.
#pragma once

#include "host/gfx/gfx_device.h"

namespace gfx
{

struct NullDeviceOptions
{
    // Result of CreateDevice per driver kind (kOk = available).
    GfxResult hardwareResult = kOk;
    GfxResult warpResult = kOk;
    // The highest feature level the device knows; lists holding a higher level are refused
    // with kErrInvalidArg, as a runtime that does not know that level does.
    int32_t highestKnownLevel = kFeatureLevel_11_1;
    // GetContainingOutput: kOk gives output 0, anything else is returned as the failure.
    GfxResult containingOutputResult = kErrUnsupported;
    // Called by WaitForVBlank (for instance to move a test clock); null = return at once.
    void (*onWaitForVBlank)(void* user) = nullptr;
    void* waitUser = nullptr;
    // Results Present returns, one per call, then kOk.
    const GfxResult* presentResults = nullptr;
    int presentResultCount = 0;
    // Output 0's desktop size and refresh rate.
    int32_t desktopWidth = 1920;
    int32_t desktopHeight = 1080;
    float refreshRate = 60.0f;
    int32_t maxSamples = 8;
};

GfxDevice* CreateNullDevice(const NullDeviceOptions& options);
// The options of a device made by CreateNullDevice (null for any other device).
NullDeviceOptions* NullDevice_Options(GfxDevice* device);

// What the null device last recorded, for tests of the callers.
struct NullDrawRecord
{
    GfxPrimitive primitive = GfxPrimitive::PointList;
    uint32_t vertexCount = 0;
    uint32_t firstVertex = 0;
    GfxBuffer vertexBuffer;
    uint32_t stride = 0;
    uint32_t byteOffset = 0;
    GfxTexture textures[8];
    GfxTexture renderTargets[4];
    GfxTexture depth;
    GfxViewport viewport;
    GfxRect scissor;
    GfxVertexShader vertexShader;
    GfxPixelShader pixelShader;
    GfxInputLayout inputLayout;
};
const NullDrawRecord* NullDevice_LastDraw(GfxDevice* device);
// Contents of a buffer (null for an unknown handle); size in *bytes.
const uint8_t* NullDevice_BufferData(GfxDevice* device, GfxBuffer buffer, uint32_t* bytes);
int32_t NullDevice_SyncInterval(GfxDevice* device); // interval of the last Present
// The stored bytes of a texture level (block formats: the packed block rows); null when none.
// A clear made after the call shows in the bytes when they are asked for again.
const uint8_t* NullDevice_TextureData(GfxDevice* device, GfxTexture texture, int32_t level, size_t* bytes);

} // namespace gfx
