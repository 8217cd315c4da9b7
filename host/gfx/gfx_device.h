// Graphics device layer: one device interface (device, swap chain, textures, render targets,
// state objects, buffers, shaders, input layouts, draws, read-back) with a GL 3.3 back end and
// a null back end that draws nothing and counts.
//
// Conventions shared by every back end:
// - Results are 32-bit HRESULT-style codes (`GfxResult`): negative = failure, 0 = success,
//   positive = a success status. The engine reports failures with their hexadecimal value.
// - Images are top-down: row 0 is the top row of a texture, of a render target and of the
//   back buffer, for uploads, copies and read-back alike. Pixel bytes are R, G, B, A.
// - Handles are small numbers; 0 is "none". A handle of a released object is stale and
//   every call ignores it (reads return failure, binds bind nothing).
// - State descriptions take the numeric codes the engine's state manager produces (blend
//   factors 1..17, compare functions 1..8, stencil operations 1..8, fill 2/3, cull 1/2/3,
//   filter codes, address modes 1..5), so a state block travels unchanged to either back end.
// - Block-compressed textures (BC1..BC3) keep their bytes on the null device; the GL device
//   uploads them compressed where the context has S3TC and decodes them to RGBA8 otherwise.
// - Shaders are program text for the back end: GLSL 3.30 for the GL device (any text for the
//   null device). Vertex inputs are matched by name: input element (semantic S, index i) feeds
//   the vertex-program input `in_S` + i (e.g. `in_POSITION0`, `in_COLOR0`, `in_TEXCOORD0`).
//   Program text must begin with "#version" and hold no NUL byte; anything else (compiled
//   bytecode of another API, for example) is refused by every back end with kErrInvalidArg.
//   Constant buffer slot n of the vertex stage is the std140 uniform block `vs_cb<n>`, of the
//   pixel stage `ps_cb<n>`; texture stage n is the sampler uniform `ps_tex<n>`.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace gfx
{

using GfxResult = int32_t;

// Result codes (the numbers the engine prints and compares).
constexpr GfxResult kOk = 0;
constexpr GfxResult kStatusOccluded = 0x087A0001;                        // present/fullscreen hidden
constexpr GfxResult kErrFail = static_cast<int32_t>(0x80004005u);         // unspecified failure
constexpr GfxResult kErrInvalidArg = static_cast<int32_t>(0x80070057u);   // bad argument
constexpr GfxResult kErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);  // allocation failed
constexpr GfxResult kErrUnsupported = static_cast<int32_t>(0x80004001u);  // not implemented here
constexpr GfxResult kErrInvalidCall = static_cast<int32_t>(0x887A0001u);  // call not valid now
constexpr GfxResult kErrNotFound = static_cast<int32_t>(0x887A0002u);     // no such output
constexpr GfxResult kErrDeviceRemoved = static_cast<int32_t>(0x887A0005u);
constexpr GfxResult kErrDeviceReset = static_cast<int32_t>(0x887A0007u);
constexpr GfxResult kErrNotCurrentlyAvailable = static_cast<int32_t>(0x887A0022u);
constexpr bool Failed(GfxResult r) { return r < 0; }

// Driver kinds tried in order at device creation.
enum class GfxDriver : int32_t { Hardware = 1, Warp = 5 };

// Feature levels (numbers as the engine compares them).
constexpr int32_t kFeatureLevel_9_1 = 0x9100;
constexpr int32_t kFeatureLevel_9_2 = 0x9200;
constexpr int32_t kFeatureLevel_9_3 = 0x9300;
constexpr int32_t kFeatureLevel_10_0 = 0xa000;
constexpr int32_t kFeatureLevel_10_1 = 0xa100;
constexpr int32_t kFeatureLevel_11_0 = 0xb000;
constexpr int32_t kFeatureLevel_11_1 = 0xb100;

// Pixel formats (texture and render-target storage).
enum class GfxFormat : int32_t
{
    Unknown = 0,
    RGBA8 = 28,     // 8-bit R, G, B, A, normalised
    BGRA8 = 87,     // swap-chain format; stored and read back as RGBA8 by the layer
    R16F = 54,
    R32F = 41,
    B5G6R5 = 85,    // 16-bit pixels, blue in the low 5 bits
    BC1 = 71,
    BC2 = 74,
    BC3 = 77,
    D24S8 = 45,     // depth 24 bits + stencil 8 bits
};

// Bind flags of textures and buffers.
enum : uint32_t
{
    kBindVertexBuffer = 0x1,
    kBindConstantBuffer = 0x4,
    kBindShaderResource = 0x8,
    kBindRenderTarget = 0x20,
    kBindDepthStencil = 0x40,
};

enum class GfxUsage : int32_t { Default = 0, Immutable = 1, Dynamic = 2, Staging = 3 };

struct GfxTextureDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 1; // levels stored (>= 1)
    GfxFormat format = GfxFormat::RGBA8;
    int32_t sampleCount = 1; // > 1: multisampled (render target or depth only)
    uint32_t bindFlags = kBindShaderResource;
    GfxUsage usage = GfxUsage::Default;
};

struct GfxBufferDesc
{
    uint32_t byteWidth = 0;
    uint32_t bindFlags = kBindVertexBuffer; // kBindVertexBuffer or kBindConstantBuffer
    GfxUsage usage = GfxUsage::Default;     // Dynamic = mappable for writing
};

enum class GfxMap : int32_t { WriteDiscard = 4, WriteNoOverwrite = 5 };

// Primitive kinds: the engine's numbering (1 points .. 6 fan).
enum class GfxPrimitive : int32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

struct GfxBlendDesc
{
    bool blendEnable = false;
    int32_t srcBlend = 2;      // 1 zero, 2 one, 3 src colour, 4 inv src colour, 5 src alpha,
    int32_t destBlend = 1;     // 6 inv src alpha, 7 dest alpha, 8 inv dest alpha, 9 dest colour,
    int32_t blendOp = 1;       // 10 inv dest colour, 11 src alpha saturate, 14 blend factor,
    int32_t srcBlendAlpha = 2; // 15 inv blend factor. Operations: 1 add, 2 subtract,
    int32_t destBlendAlpha = 1; // 3 reverse subtract, 4 min, 5 max.
    int32_t blendOpAlpha = 1;
    uint8_t writeMask = 0xF; // bit 0 red, 1 green, 2 blue, 3 alpha
};

struct GfxDepthStencilOp
{
    int32_t failOp = 1;      // 1 keep, 2 zero, 3 replace, 4 incr sat, 5 decr sat, 6 invert, 7 incr, 8 decr
    int32_t depthFailOp = 1;
    int32_t passOp = 1;
    int32_t func = 8;        // 1 never, 2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal, 7 greater-equal, 8 always
};

struct GfxDepthStencilDesc
{
    bool depthEnable = true;
    bool depthWrite = true;
    int32_t depthFunc = 2; // compare codes as above
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    GfxDepthStencilOp front;
    GfxDepthStencilOp back;
};

struct GfxRasterizerDesc
{
    int32_t fillMode = 3; // 2 wireframe, 3 solid
    int32_t cullMode = 3; // 1 none, 2 front, 3 back
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

struct GfxSamplerDesc
{
    // Filter code: 0x1 linear mip, 0x4 linear mag, 0x10 linear min (point otherwise);
    // 0x55 anisotropic.
    int32_t filter = 0x15;
    int32_t addressU = 1; // 1 wrap, 2 mirror, 3 clamp, 4 border, 5 mirror once
    int32_t addressV = 1;
    int32_t addressW = 1;
    float mipLodBias = 0.0f;
    int32_t maxAnisotropy = 1;
    int32_t comparisonFunc = 1;
    float borderColour[4] = {0, 0, 0, 0};
    float minLod = 0.0f;
    float maxLod = 3.402823466e38f;
};

// Vertex element data formats.
enum class GfxVertexFormat : int32_t
{
    Float1 = 1,
    Float2 = 2,
    Float3 = 3,
    Float4 = 4,
    UByte4Norm = 5, // 4 bytes, 0..255 -> 0..1 (colours: red in the lowest byte)
    UByte4 = 6,     // 4 bytes as integers (as floats 0..255 in the program)
};

struct GfxInputElement
{
    const char* semantic = "POSITION"; // copied at creation
    uint32_t semanticIndex = 0;
    GfxVertexFormat format = GfxVertexFormat::Float3;
    uint32_t byteOffset = 0;
};

struct GfxViewport
{
    float x = 0, y = 0, width = 0, height = 0;
    float minDepth = 0, maxDepth = 1;
};

struct GfxRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Handles (0 = none).
struct GfxTexture { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxBuffer { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxBlendState { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxDepthStencilState { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxRasterizerState { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxSamplerState { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxVertexShader { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxPixelShader { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
struct GfxInputLayout { uint32_t id = 0; explicit operator bool() const { return id != 0; } };
inline bool operator==(GfxTexture a, GfxTexture b) { return a.id == b.id; }

// Counters every back end keeps; tests and the debug overlay read them.
struct GfxStats
{
    uint64_t draws = 0;           // Draw calls that reached the device
    uint64_t verticesDrawn = 0;
    uint64_t clears = 0;          // colour and depth clears
    uint64_t presents = 0;
    uint64_t blendStateSets = 0;
    uint64_t depthStencilStateSets = 0;
    uint64_t rasterizerStateSets = 0;
    uint64_t samplerSets = 0;     // sampler objects bound (one per slot)
    uint64_t textureSets = 0;     // texture stage binds
    uint64_t renderTargetSets = 0;
    uint64_t viewportSets = 0;
    uint64_t scissorSets = 0;
    uint64_t shaderSets = 0;      // vertex or pixel program binds
    uint64_t constantBufferSets = 0;
    uint64_t bufferUploads = 0;   // maps and buffer updates
    uint64_t textureUploads = 0;
    uint64_t liveTextures = 0;    // created and not released
    uint64_t liveBuffers = 0;
    uint64_t liveStates = 0;      // state objects, shaders and input layouts
};

// The swap-chain's output (monitor) as far as pacing needs it.
struct GfxOutputInfo
{
    int32_t desktopRight = 0;  // right and bottom edges of the output's desktop rectangle
    int32_t desktopBottom = 0;
    float refreshRate = 0.0f;  // Hz, 0 when unknown
    int32_t index = 0;         // display index the window is on
};

// One device with its immediate context and one swap chain for a window.
class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    // --- device ---------------------------------------------------------------------------
    // Creates the device for the driver kind, taking the first of the feature levels it
    // supports. kErrInvalidArg when the list holds a level this device cannot express
    // (the caller retries with a shorter list); other failures when the driver kind is absent.
    virtual GfxResult CreateDevice(GfxDriver driver, const int32_t* levels, int count,
                                   int32_t* obtainedLevel) = 0;
    virtual bool HasDevice() const = 0;
    // Releases every object and the device itself; handles become stale.
    virtual void ReleaseDevice() = 0;
    virtual int32_t FeatureLevel() const = 0;
    virtual int32_t MaxTextureSize() const = 0;
    // Number of quality levels for the format at the sample count (0 = not supported).
    virtual uint32_t CheckMultisampleQualityLevels(GfxFormat format, int32_t samples) = 0;
    // Short adapter text ("llvmpipe ...", "null device").
    virtual const char* AdapterDescription() const = 0;
    virtual GfxResult DeviceRemovedReason() const = 0; // kOk while the device is fine
    // Makes the device's context current on this thread (GL); no-op elsewhere.
    virtual void MakeCurrent() = 0;

    // --- swap chain -----------------------------------------------------------------------
    // The back buffer is a render target of width x height in RGBA8 (BGRA8 on request).
    // `window` may be null (headless: the back buffer is an off-screen target).
    virtual GfxResult CreateSwapChain(SDL_Window* window, int32_t width, int32_t height,
                                      bool fullscreen) = 0;
    virtual bool HasSwapChain() const = 0;
    virtual void ReleaseSwapChain() = 0;
    virtual GfxResult ResizeBuffers(int32_t width, int32_t height) = 0;
    virtual GfxResult SetFullscreenState(bool fullscreen) = 0;
    virtual bool GetFullscreenState() const = 0;
    // The back buffer as a render-target texture (valid until the swap chain goes).
    virtual GfxTexture BackBuffer() const = 0;
    // Shows the back buffer; interval 0 = immediately, 1 = on the next vertical blank.
    virtual GfxResult Present(int32_t syncInterval) = 0;
    // Sets the swap interval that Present(1) uses where the platform decides (vsync).
    virtual void SetVSync(bool on) = 0;
    // The output that holds the window. Fails (kErrUnsupported, kErrNotFound) where it
    // cannot be known or cannot wait for a vertical blank.
    virtual GfxResult GetContainingOutput(GfxOutputInfo* info) = 0;
    // Waits for the output's next vertical blank; fails where the layer cannot wait.
    virtual GfxResult WaitForVBlank() = 0;
    // Output 0's desktop rectangle (right, bottom) and refresh rate.
    virtual GfxResult GetOutputInfo(int32_t output, GfxOutputInfo* info) = 0;

    // --- textures -------------------------------------------------------------------------
    // `initialData` (may be null): mipLevels images, each level row-packed at `rowPitch`
    // bytes for level 0 and halved pitch for the next levels (not used for render targets).
    // A render target starts with every byte zero (fully transparent).
    virtual GfxResult CreateTexture(const GfxTextureDesc& desc, const void* initialData,
                                    uint32_t rowPitch, GfxTexture* out) = 0;
    virtual void ReleaseTexture(GfxTexture texture) = 0;
    virtual bool GetTextureDesc(GfxTexture texture, GfxTextureDesc* out) const = 0;
    // Writes a box of one mip level; rows of `rowPitch` bytes, top row first.
    virtual GfxResult UpdateTexture(GfxTexture texture, int32_t level, int32_t x, int32_t y,
                                    int32_t width, int32_t height, const void* data,
                                    uint32_t rowPitch) = 0;
    // Copies a region of level 0 between two single-sample textures of the same format.
    virtual GfxResult CopyTextureRegion(GfxTexture dest, int32_t dx, int32_t dy, GfxTexture src,
                                        int32_t sx, int32_t sy, int32_t width, int32_t height) = 0;
    // Resolves a multisampled texture into a single-sample one of the same size.
    virtual GfxResult ResolveTexture(GfxTexture dest, GfxTexture src) = 0;
    // Reads a rectangle of level 0 (RGBA8 or BGRA8 storage; always delivered R, G, B, A)
    // into `dest`, rows of `rowPitch` bytes, top row first. The rectangle must lie inside.
    virtual GfxResult ReadTexture(GfxTexture texture, int32_t x, int32_t y, int32_t width,
                                  int32_t height, void* dest, uint32_t rowPitch) = 0;

    // --- buffers --------------------------------------------------------------------------
    virtual GfxResult CreateBuffer(const GfxBufferDesc& desc, const void* initialData,
                                   GfxBuffer* out) = 0;
    virtual void ReleaseBuffer(GfxBuffer buffer) = 0;
    // Dynamic buffers: a write pointer to the whole buffer; Discard gives fresh storage,
    // NoOverwrite keeps the contents (the caller writes only parts not in use).
    virtual void* Map(GfxBuffer buffer, GfxMap mode) = 0;
    virtual void Unmap(GfxBuffer buffer) = 0;
    // Default buffers: replaces the first `bytes` bytes (at most the buffer's size).
    virtual GfxResult UpdateBuffer(GfxBuffer buffer, const void* data, uint32_t bytes) = 0;

    // --- state objects --------------------------------------------------------------------
    virtual GfxResult CreateBlendState(const GfxBlendDesc& desc, GfxBlendState* out) = 0;
    virtual GfxResult CreateDepthStencilState(const GfxDepthStencilDesc& desc,
                                              GfxDepthStencilState* out) = 0;
    virtual GfxResult CreateRasterizerState(const GfxRasterizerDesc& desc,
                                            GfxRasterizerState* out) = 0;
    virtual GfxResult CreateSamplerState(const GfxSamplerDesc& desc, GfxSamplerState* out) = 0;
    virtual void ReleaseBlendState(GfxBlendState state) = 0;
    virtual void ReleaseDepthStencilState(GfxDepthStencilState state) = 0;
    virtual void ReleaseRasterizerState(GfxRasterizerState state) = 0;
    virtual void ReleaseSamplerState(GfxSamplerState state) = 0;

    // --- programs and input layouts -------------------------------------------------------
    // `code` is program text of `size` bytes (need not be terminated). Failure leaves *out 0;
    // the compiler's log is kept for LastShaderLog().
    virtual GfxResult CreateVertexShader(const void* code, size_t size, GfxVertexShader* out) = 0;
    virtual GfxResult CreatePixelShader(const void* code, size_t size, GfxPixelShader* out) = 0;
    virtual void ReleaseVertexShader(GfxVertexShader shader) = 0;
    virtual void ReleasePixelShader(GfxPixelShader shader) = 0;
    virtual const char* LastShaderLog() const = 0;
    // Fails (kErrInvalidArg) when the vertex program reads an input the elements lack.
    virtual GfxResult CreateInputLayout(const GfxInputElement* elements, int count,
                                        GfxVertexShader forShader, GfxInputLayout* out) = 0;
    virtual void ReleaseInputLayout(GfxInputLayout layout) = 0;

    // --- pipeline binding -----------------------------------------------------------------
    virtual void SetVertexBuffer(GfxBuffer buffer, uint32_t stride, uint32_t byteOffset) = 0;
    virtual void SetPrimitive(GfxPrimitive kind) = 0;
    virtual void SetInputLayout(GfxInputLayout layout) = 0;
    virtual void SetVertexShader(GfxVertexShader shader) = 0;
    virtual void SetPixelShader(GfxPixelShader shader) = 0;
    virtual void SetVSConstantBuffer(int slot, GfxBuffer buffer) = 0;
    virtual void SetPSConstantBuffer(int slot, GfxBuffer buffer) = 0;
    // Stages 0..7; a render target or depth texture reads its current contents.
    virtual void SetTexture(int stage, GfxTexture texture) = 0;
    virtual void SetSamplers(int firstSlot, int count, const GfxSamplerState* samplers) = 0;
    virtual void SetBlendState(GfxBlendState state, const float factor[4], uint32_t sampleMask) = 0;
    virtual void SetDepthStencilState(GfxDepthStencilState state, uint32_t stencilRef) = 0;
    virtual void SetRasterizerState(GfxRasterizerState state) = 0;
    // Up to 4 colour targets (null entries = none) and a depth texture (0 = none). With no
    // colour target and no depth the back buffer is not bound implicitly: bind BackBuffer().
    virtual void SetRenderTargets(const GfxTexture* colour, int count, GfxTexture depth) = 0;
    virtual void SetViewport(const GfxViewport& viewport) = 0;
    virtual void SetScissorRect(const GfxRect& rect) = 0;

    // --- drawing --------------------------------------------------------------------------
    virtual void ClearRenderTarget(GfxTexture target, const float rgba[4]) = 0;
    // flags: 1 depth, 2 stencil.
    virtual void ClearDepthStencil(GfxTexture depth, uint32_t flags, float z, uint8_t stencil) = 0;
    virtual void Draw(uint32_t vertexCount, uint32_t firstVertex) = 0;
    // Waits until the device is idle (context Flush).
    virtual void Flush() = 0;

    const GfxStats& Stats() const { return m_stats; }
    void ResetStats() { m_stats = GfxStats{}; }

protected:
    GfxStats m_stats;
};

// The back ends. Each returns a new device (no device objects made yet).
GfxDevice* CreateNullDevice();
GfxDevice* CreateGLDevice();

// Whether size bytes of code are program text the back ends take (see the conventions above).
bool IsProgramText(const void* code, size_t size);
// Bytes per pixel of a format for uploads (block formats: 0).
int32_t FormatBytesPerPixel(GfxFormat format);
// Block-compressed formats (BC1, BC2, BC3) store 4 x 4 pixel blocks of 8 or 16 bytes; uploads
// of them give the row pitch as the bytes of one row of blocks. 0 for other formats.
int32_t FormatBlockBytes(GfxFormat format);
uint32_t BlockRowPitch(GfxFormat format, int32_t width);
size_t BlockImageBytes(GfxFormat format, int32_t width, int32_t height);
// Decodes width x height pixels of block data (rows of blocks rowPitch bytes apart) into
// R, G, B, A bytes, top row first, rows of width x 4 bytes. False for a non-block format.
bool DecodeBlockImage(GfxFormat format, const uint8_t* blocks, uint32_t rowPitch, int32_t width,
                      int32_t height, uint8_t* rgba);
// Whether the rectangle (x, y, w, h) is non-empty and lies inside the texture's top level.
bool RectInsideTexture(const GfxTextureDesc& desc, int32_t x, int32_t y, int32_t w, int32_t h);
// The width or height of a mip level (at least 1).
int32_t LevelSize(int32_t size, int32_t level);
// Whether the level exists and the rectangle is non-empty and lies inside it.
bool LevelRegionValid(const GfxTextureDesc& desc, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h);
// Whether a buffer of the description can be made from data (immutable buffers need it).
bool BufferDescValid(const GfxBufferDesc& desc, const void* data);
// Whether whole-buffer updates are allowed: dynamic buffers are mapped, immutable ones fixed.
bool BufferUpdatable(const GfxBufferDesc& desc);
// The description of a swap chain's back buffer of that size (at least 1 x 1).
GfxTextureDesc BackBufferDesc(int32_t width, int32_t height, uint32_t bindFlags);

} // namespace gfx
