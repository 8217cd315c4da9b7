// VertexBuilderM: the vertex batch, its ring of dynamic buffers, the draw call and the matrices.
#include "Files/Graphics_API/VertexBuilderM.h"

#include <cstring>
#include <vector>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
// Gathers vertices in main memory and draws them in as few calls as it can, and also holds the
// matrices and the clear. GR_Batch_Reserve hands out room while primitive kind, texture, format
// and render states stay the same; otherwise GR_Batch_Flush copies the pending vertices into a
// ring of dynamic buffers, draws them and only then applies the changed states.
// GR_D3D_DrawVertices picks the shaders and input layout for a draw. Anything that affects pending
// vertices, such as a matrix change, has to flush first. GR_Batch_EndFrame makes the ring's
// buffers reusable.
struct Batch
{
    // -1 means no batch is open; a flush then only applies render states.
    int32_t kind = -1;
    DeviceTexture* texture = nullptr;
    int32_t format = 0;
    int32_t stride = 1;
    // Set for strips and fans, which are never extended: vertices added behind one would join on
    // to its last triangle or line.
    bool strip = false;
    int32_t count = 0;
    uint8_t* memory = nullptr;
    // The byte capacity is the true size of the memory. The vertex capacity is derived from it and
    // has to be worked out again whenever the stride changes.
    int64_t capacityBytes = 0;
    int64_t capacityVertices = 0;
};

// The pixel programs are shared: the colour pair has its own, the three others draw with the
// textured ones.
constexpr int kPixelFamilies = 2;
// The index into the first dimension of DeviceObjects::ps, used both when the programs are made
// and when they are drawn with.
int PixelFamily(int pair) { return pair == GR_PAIR_COLOUR ? 0 : 1; }

struct DeviceObjects
{
    gfx::GfxVertexShader vs[GR_PAIR_COUNT][2]; // perspective, affine
    gfx::GfxPixelShader ps[kPixelFamilies][GR_VARIANT_COUNT];
    gfx::GfxInputLayout layout[GR_PAIR_COUNT]; // each pair's built-in layout
    std::vector<InputLayoutCacheEntry> userLayouts[GR_PAIR_COUNT]; // user formats, per pair
    // Handed to the layout lookup together with the matching cache, so it goes back to -1 whenever
    // that cache is emptied.
    int32_t userLast[GR_PAIR_COUNT] = {-1, -1, -1, -1};
};

// The inputs of each pair's vertex program, as semantic codes (1 position, 2 colour, 3 normal,
// 4 texture coordinate) and indices.
struct PairInputs
{
    ShaderInputElement inputs[4];
    int32_t count;
};
const PairInputs kPairInputs[GR_PAIR_COUNT] = {
    {{{4, 0}, {2, 0}, {1, 0}}, 3},         // unlit: the textured pair's program
    {{{1, 0}, {3, 0}, {2, 0}, {4, 0}}, 4}, // lit
    {{{1, 0}, {2, 0}}, 2},                 // colour
    {{{4, 0}, {2, 0}, {1, 0}}, 3},         // textured
};

Batch s_batch;
// The records are owned here and deleted on release or reset. Each one's next pointer also links
// it to the record made after it.
std::vector<GR_VertexBuffer*> s_ring; // creation order
GR_VertexBuffer* s_current = nullptr;
// Position of s_current in the ring, -1 when there is none. The search in ChooseRecord starts one
// past it, so -1 leads to record 0.
int s_currentIndex = -1;
DeviceObjects s_objects;
// Three matrices that callers set and two products made from them, world x view and world x view x
// projection. The products must be renewed with each change of the three.
float s_matrices[5][16];
GR_BatchCounters s_counters = {};
GR_TextureBinder s_binder = nullptr;
GR_VertexFormatLookup s_formatLookup = nullptr;

void SetIdentity(float* m)
{
    // In a 4 by 4 matrix the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Its one object runs the constructor at program start, so the matrices are identity before anyone
// sets them.
struct StartMatrices
{
    StartMatrices()
    {
        for (float* m : s_matrices) SetIdentity(m);
    }
} s_startMatrices;

// Stride of a format id; unknown user formats print the message and give 1.
int32_t StrideOf(int32_t format, uint32_t* usageMask = nullptr)
{
    if (usageMask) *usageMask = 0;
    // A built-in format id is its own stride in bytes: format 24 has vertices of 24 bytes. Ids of
    // 0 or below give 1, since callers divide by the result.
    if (!(format & GR_FORMAT_USER_BIT)) return format > 0 ? format : 1;
    int32_t stride = 0;
    uint32_t usage = 0;
    if (s_formatLookup != nullptr && s_formatLookup(format, &stride, &usage) && stride > 0)
    {
        if (usageMask) *usageMask = usage;
        return stride;
    }
    DebugConsole->Printf("Invalid vertex format: 0x%x\n", static_cast<unsigned>(format));
    return 1;
}

// Gives 1 for 0 and 1, and 128 for 100; a power of two comes back unchanged.
uint64_t NextPowerOfTwo(uint64_t n)
{
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Finds room for b bytes in the ring: the current record, else a record not used this frame,
// else a new one. Returns null when no record can be had.
GR_VertexBuffer* ChooseRecord(int64_t bytes, int32_t stride, int32_t format, int32_t* offset)
{
    if (s_current != nullptr)
    {
        int64_t off = s_current->offset;
        // Moves the offset up to a whole number of vertices of the new stride. After 100 bytes, a
        // stride of 24 leaves a remainder of 4, so the next batch starts at 120.
        if (off % stride != 0) off += stride - off % stride;
        s_current->offset = static_cast<int32_t>(off);
        if (off + bytes <= s_current->capacity)
        {
            *offset = static_cast<int32_t>(off);
            return s_current;
        }
    }
    int n = static_cast<int>(s_ring.size());
    // Starts behind the current record and tries that one last, so the records are used in turn.
    for (int step = 1; step <= n; ++step)
    {
        int i = (s_currentIndex + step) % n;
        GR_VertexBuffer* r = s_ring[i];
        // A record already drawn from in this frame is passed over, because starting it again at
        // offset 0 would discard contents that belong to this frame's draws.
        if (r->capacity >= bytes && r->lastFrame < s_counters.frame)
        {
            s_current = r;
            s_currentIndex = i;
            *offset = 0;
            return r;
        }
    }
    // The size is at least the configured minimum, so that small batches share a record. Dividing
    // by the stride rounds down but still leaves room: bytes is a whole number of vertices, so the
    // rounded size is never below it.
    int64_t size = bytes > GR_Batch_MinDynamicBufferBytes() ? bytes : GR_Batch_MinDynamicBufferBytes();
    auto* r = new GR_VertexBuffer{};
    // The buffer is tested below in place of the return value, because without a device
    // GR_VertexBuffer_Create returns true and leaves the buffer empty.
    GR_VertexBuffer_Create(r, format, static_cast<int32_t>(size / stride), 2);
    if (!r->buffer)
    {
        // A record without a buffer is not kept: as the current one, or as a record never used
        // in any frame, it would take every later flush and draw nothing. The next flush that
        // needs room asks the device again.
        delete r;
        return nullptr;
    }
    if (!s_ring.empty()) s_ring.back()->next = r;
    s_ring.push_back(r);
    s_current = r;
    s_currentIndex = static_cast<int>(s_ring.size()) - 1;
    *offset = 0;
    return r;
}

// Clears the handle even when there is no device to release it on, so a second call does nothing.
void ReleaseRecordBuffer(GR_VertexBuffer* r)
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev != nullptr && r->buffer) dev->ReleaseBuffer(r->buffer);
    r->buffer = {};
}

// Multiplies in the order world, view, projection. Matrix multiplication does not commute, so the
// order of the arguments matters. Each copy is 64 bytes, 16 floats of 4 bytes.
void RecomputeProducts()
{
    Matrix4 world, view, projection, wv, wvp;
    std::memcpy(world.m, s_matrices[GR_MATRIX_WORLD], 64);
    std::memcpy(view.m, s_matrices[GR_MATRIX_VIEW], 64);
    std::memcpy(projection.m, s_matrices[GR_MATRIX_PROJECTION], 64);
    Matrix_Multiply(wv, world, view);
    Matrix_Multiply(wvp, wv, projection);
    std::memcpy(s_matrices[GR_MATRIX_WORLDVIEW], wv.m, 64);
    std::memcpy(s_matrices[GR_MATRIX_WORLDVIEWPROJ], wvp.m, 64);
}

// Offsets follow the order of the fields in the vertex: three floats take 12 bytes and the colour
// 4, 16 in all, which is also the format id.
constexpr gfx::GfxInputElement kLayout16[] = {
    {"POSITION", 0, gfx::GfxVertexFormat::Float3, 0},
    {"COLOR", 0, gfx::GfxVertexFormat::UByte4Norm, 12},
};
constexpr gfx::GfxInputElement kLayout24[] = {
    {"TEXCOORD", 0, gfx::GfxVertexFormat::Float2, 0},
    {"COLOR", 0, gfx::GfxVertexFormat::UByte4Norm, 8},
    {"POSITION", 0, gfx::GfxVertexFormat::Float3, 12},
};
// The position is followed by the normal at 12, the colour at 24 and two texture coordinates at
// 28, which ends at 36. Both the lit and the unlit pair use it.
constexpr gfx::GfxInputElement kLayout36[] = {
    {"POSITION", 0, gfx::GfxVertexFormat::Float3, 0},
    {"NORMAL", 0, gfx::GfxVertexFormat::Float3, 12},
    {"COLOR", 0, gfx::GfxVertexFormat::UByte4Norm, 24},
    {"TEXCOORD", 0, gfx::GfxVertexFormat::Float2, 28},
};

// True when world x view x projection gives every vertex w = 1 (its w column is 0, 0, 0, 1),
// as orthographic views do; perspective-correct interpolation then equals the linear one.
bool ClipIsAffine()
{
    const float* m = s_matrices[GR_MATRIX_WORLDVIEWPROJ];
    // The comparison is exact on purpose of correctness: a value off by rounding only selects the
    // perspective form, which handles any w.
    return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

// Device failures go to the display's report of failed device calls.
void ReportFailure(gfx::GfxResult result, const char* call, int line)
{
    // Successful results pass silently, so callers can hand over each result without testing it.
    if (gfx::Failed(result)) GR_CheckHResult(result, call, __FILE__, line);
}
} // namespace

// ---- The batch ---------------------------------------------------------------------------

void* GR_Batch_Reserve(int32_t kind, DeviceTexture* texture, int32_t format, int32_t count)
{
    Batch& b = s_batch;
    ++s_counters.reservations;
    if (count < 0) count = 0;
    // Pending state changes also end the batch: the vertices gathered so far must still be drawn
    // with the old states, and the flush applies the new ones after the draw.
    if (texture == b.texture && kind == b.kind && format == b.format && !GR_RenderState_AnyDirty() && !b.strip &&
        static_cast<int64_t>(b.count) + count <= b.capacityVertices)
    {
        uint8_t* p = b.memory + static_cast<int64_t>(b.count) * b.stride;
        b.count += count;
        return p;
    }
    // Read before the flush, which sets the count back to 0.
    int64_t k = b.count;
    GR_Batch_Flush();
    b.kind = kind;
    b.texture = texture;
    b.format = format;
    // Saved in the old stride, because it is compared with a count of vertices in that stride.
    int64_t oldCapacityVertices = b.capacityVertices;
    b.stride = StrideOf(format);
    b.strip = kind == GR_PRIM_LINESTRIP || kind == GR_PRIM_TRIANGLESTRIP || kind == GR_PRIM_TRIANGLEFAN;
    // The capacity in vertices always follows the stride now in use.
    b.capacityVertices = b.capacityBytes / b.stride;
    // Used for sizing only; no old vertices are kept. When the batch ended for lack of room, the
    // memory grows to hold the old and new vertices together. With 4096 bytes and a stride of 24
    // there is room for 170: after 168 vertices, 6 more need 174 x 24 = 4176 bytes, so 8192 are
    // allocated and later batches can reach 341.
    int64_t kept = (k + count > oldCapacityVertices) ? k : 0;
    // Beyond the vertex limit only the new request counts. A single request above the limit still
    // gets its full room.
    if (kept + count > GR_Batch_GetMaxVertices()) kept = 0;
    int64_t need = (kept + count) * b.stride;
    if (need > b.capacityBytes)
    {
        uint64_t capacity = NextPowerOfTwo(static_cast<uint64_t>(need));
        b.memory = static_cast<uint8_t*>(MemoryManager::Realloc(b.memory, capacity, MM_HERE));
        b.capacityBytes = static_cast<int64_t>(capacity);
        b.capacityVertices = b.capacityBytes / b.stride;
    }
    b.count = count;
    return b.memory;
}

// Gives back the last vertices of the open batch, for a caller that reserved more than it filled.
// The next matching reservation starts there. Taking back more than there is leaves 0.
void GR_Batch_Unreserve(int32_t count)
{
    if (count <= 0) return;
    s_batch.count = count >= s_batch.count ? 0 : s_batch.count - count;
}

// Draws what is pending with the states applied so far, then applies the pending states. The batch
// is closed even when nothing could be drawn, so without a device or a buffer its vertices are
// dropped.
void GR_Batch_Flush()
{
    Batch& b = s_batch;
    if (b.kind == -1)
    {
        GR_RenderState_Apply();
        return;
    }
    int32_t drawKind = b.kind;
    int64_t c = b.count;
    if (b.kind == GR_PRIM_TRIANGLEFAN)
    {
        drawKind = GR_PRIM_TRIANGLELIST;
        // A fan of 5 vertices makes 3 triangles, so 9 vertices are written as a list.
        c = b.count >= 3 ? (static_cast<int64_t>(b.count) - 2) * 3 : 0; // fewer than 3 vertices: nothing
    }
    gfx::GfxDevice* dev = GR_Render_Device();
    if (c > 0 && dev != nullptr)
    {
        int64_t bytes = c * b.stride;
        int32_t offset = 0;
        // May move to another record or make one, so the offset it sets belongs to the record it
        // returns.
        GR_VertexBuffer* r = ChooseRecord(bytes, b.stride, b.format, &offset);
        uint8_t* dest = nullptr;
        if (r != nullptr)
            dest = static_cast<uint8_t*>(
                dev->Map(r->buffer, offset == 0 ? gfx::GfxMap::WriteDiscard : gfx::GfxMap::WriteNoOverwrite));
        if (dest != nullptr)
        {
            // Marks the record as used in this frame, which keeps ChooseRecord from starting it
            // over before the next one.
            r->lastFrame = s_counters.frame;
            // The mapping begins at the start of the buffer, so the batch's own offset is added
            // here.
            dest += offset;
            if (b.kind == GR_PRIM_TRIANGLEFAN)
            {
                const uint8_t* v = b.memory;
                // Each triangle is the first vertex and two neighbours: 5 vertices give 0 1 2, 0 2
                // 3 and 0 3 4. The second copy takes both neighbours at once, as they lie side by
                // side.
                for (int32_t i = 1; i + 1 < b.count; ++i)
                {
                    std::memcpy(dest, v, b.stride);
                    std::memcpy(dest + b.stride, v + static_cast<int64_t>(i) * b.stride, 2 * static_cast<size_t>(b.stride));
                    dest += 3 * b.stride;
                }
            }
            else
            {
                std::memcpy(dest, b.memory, static_cast<size_t>(bytes));
            }
            // Has to come before the draw, since the device may not read a buffer that is still
            // mapped.
            dev->Unmap(r->buffer);
            GR_Batch_SetStageTexture(GR_Shader_BaseTextureStage(), b.texture);
            GR_D3D_DrawVertices(drawKind, static_cast<int32_t>(c), offset, b.format, r->buffer);
            // Moves past the written bytes, so the next batch is appended behind them and can be
            // mapped without overwriting.
            r->offset = static_cast<int32_t>(offset + bytes);
            s_counters.frameVertices += c;
            ++s_counters.drawCalls;
        }
    }
    b.kind = -1;
    b.count = 0;
    GR_RenderState_Apply();
}

// Drops pending vertices without drawing them, so a flush has to come before it. Raising the frame
// number is what lets ChooseRecord start the ring's records over.
void GR_Batch_EndFrame()
{
    ++s_counters.frame;
    s_counters.frameVertices = 0;
    s_batch.kind = -1;
    s_batch.count = 0;
}

// Keeps the batch from holding a pointer to a texture that is going away; null forgets whichever
// texture is set. Vertices still pending would then be drawn with no texture.
void GR_Batch_ForgetTexture(DeviceTexture* texture)
{
    if (texture == nullptr || s_batch.texture == texture) s_batch.texture = nullptr;
}

void GR_Batch_SetStageTexture(int stage, DeviceTexture* texture)
{
    if (s_binder != nullptr) s_binder(stage, texture);
}

GR_BatchInfo GR_Batch_Info()
{
    const Batch& b = s_batch;
    return {b.kind, b.texture, b.format, b.stride, b.count, static_cast<int32_t>(b.capacityBytes),
            static_cast<int32_t>(b.capacityVertices), b.strip};
}

GR_BatchCounters GR_Batch_Counters()
{
    GR_BatchCounters c = s_counters;
    // The number of records is taken from the ring when asked for, as s_counters does not follow
    // it.
    c.ringRecords = static_cast<int32_t>(s_ring.size());
    return c;
}

// Leaves the frame number alone: ring records remember the frame they were last used in, and
// setting it back would make them look busy.
void GR_Batch_ResetCounters()
{
    s_counters.reservations = 0;
    s_counters.drawCalls = 0;
    s_counters.clears = 0;
}

// ---- Drawing -----------------------------------------------------------------------------

void GR_D3D_DrawVertices(int32_t kind, int32_t count, int32_t byteOffset, int32_t format, gfx::GfxBuffer buffer)
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev == nullptr) return;
    uint32_t usage = 0;
    int32_t stride = StrideOf(format, &usage);
    // Kinds outside this range fall back to points. That includes the fan, which GR_Batch_Flush
    // turns into a triangle list before it gets here.
    bool listed = kind >= GR_PRIM_LINELIST && kind <= GR_PRIM_TRIANGLESTRIP;
    gfx::GfxPrimitive topology = listed ? static_cast<gfx::GfxPrimitive>(kind) : gfx::GfxPrimitive::PointList;
    // A game shader draws with its own programs, constant buffers and input layout; the state
    // manager's constant buffers are sent again once the default shaders come back. A draw that
    // has no input layout binds nothing of the shader, so the default draws after it still find
    // the state manager's buffers in their slots.
    CShader* shader = Shader_AppliedShader();
    CDeviceShader* user = shader != nullptr ? GR_Shader_Device(shader->deviceShader) : nullptr;
    if (user != nullptr)
    {
        gfx::GfxInputLayout userLayout = user->GetInputLayout(format);
        if (!userLayout)
        {
            DebugConsole->Printf("%s", "Draw failed due to invalid input layout\n");
            return;
        }
        user->BindConstantBuffers();
        dev->SetVertexBuffer(buffer, static_cast<uint32_t>(stride), static_cast<uint32_t>(byteOffset));
        dev->SetPrimitive(topology);
        dev->SetInputLayout(userLayout);
        dev->SetVertexShader(user->vertexShader);
        dev->SetPixelShader(user->pixelShader);
        // Marks the default shaders' constants as stale, because the game shader's own buffers now
        // occupy the slots.
        g_StateManager.dirty |= SM_DIRTY_MATRICES | SM_DIRTY_PIXELCONSTANTS | SM_DIRTY_FOGCONSTANTS |
                                SM_DIRTY_LIGHTCONSTANTS;
        StateManager_Apply(false);
        dev->Draw(static_cast<uint32_t>(count), 0);
        return;
    }
    // The colour pair is the fallback for every format not matched below, including user formats
    // with another usage mask.
    int pair = GR_PAIR_COLOUR;
    bool builtIn = !(format & GR_FORMAT_USER_BIT);
    bool lit = g_StateManager.shaderLightingEnable != 0;
    // The 36-byte format carries a normal, so the lighting switch decides between the lit and the
    // unlit pair.
    if (builtIn)
    {
        if (format == GR_FORMAT_TEXTURED)
            pair = GR_PAIR_TEXTURED;
        else if (format == GR_FORMAT_NORMAL)
            pair = lit ? GR_PAIR_LIT : GR_PAIR_UNLIT;
    }
    else if (usage == 22)
        pair = GR_PAIR_TEXTURED;
    else if (usage == 30)
        pair = lit ? GR_PAIR_LIT : GR_PAIR_UNLIT;
    // A user format's layout is made from its elements for the pair's vertex program, once.
    gfx::GfxInputLayout layout;
    // A built-in id with another value gets no layout and ends in the message below, before
    // anything is bound.
    if (builtIn && (format == 16 || format == 24 || format == 36))
        layout = s_objects.layout[pair];
    else if (!builtIn)
        layout = GR_D3D_FindOrCreateInputLayout(format, &s_objects.userLast[pair], &s_objects.userLayouts[pair],
                                                kPairInputs[pair].inputs, kPairInputs[pair].count,
                                                s_objects.vs[pair][0]);
    if (!layout)
    {
        DebugConsole->Printf("%s", "Draw failed due to invalid input layout\n");
        return;
    }
    dev->SetVertexBuffer(buffer, static_cast<uint32_t>(stride), static_cast<uint32_t>(byteOffset));
    dev->SetPrimitive(topology);
    dev->SetInputLayout(layout);
    // The programs that do just the alpha test and fog the settings ask for, interpolating
    // without perspective while the clip-space w is 1 everywhere; the general ones (they read
    // the test and fog from the constants) when such a form is missing.
    const StateManagerSettings& settings = g_StateManager.settings;
    bool affine = ClipIsAffine();
    // Adds up one bit per feature, so each combination has its own program: alpha test on, fog off
    // and an orthographic view give the alpha-test bit plus the affine bit.
    int variant = (settings.alphaTestEnable ? GR_VARIANT_ALPHATEST : 0) | (settings.fogEnable ? GR_VARIANT_FOG : 0) |
                  (affine ? GR_VARIANT_AFFINE : 0);
    gfx::GfxVertexShader vs = s_objects.vs[pair][affine ? 1 : 0];
    gfx::GfxPixelShader ps = s_objects.ps[PixelFamily(pair)][variant];
    // Both programs are replaced together, since the affine and the perspective forms must not be
    // mixed in one draw.
    if (!vs || !ps)
    {
        vs = s_objects.vs[pair][0];
        ps = s_objects.ps[PixelFamily(pair)][GR_VARIANT_ALPHATEST | GR_VARIANT_FOG];
    }
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    StateManager_Apply(true);
    dev->Draw(static_cast<uint32_t>(count), 0);
}

// ---- Device vertex buffers ---------------------------------------------------------------

bool GR_VertexBuffer_Create(GR_VertexBuffer* r, int32_t format, int32_t count, int32_t flags)
{
    r->format = format;
    r->flags = flags;
    r->stride = StrideOf(format);
    r->capacity = count * r->stride;
    r->offset = 0;
    r->buffer = {};
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev == nullptr) return true;
    gfx::GfxBufferDesc desc;
    desc.byteWidth = static_cast<uint32_t>(r->capacity);
    desc.bindFlags = gfx::kBindVertexBuffer;
    // Bit 2 of the flags asks for a buffer that can be mapped for writing, as the ring needs.
    // Others are filled through GR_VertexBuffer_Upload.
    desc.usage = (flags & 2) ? gfx::GfxUsage::Dynamic : gfx::GfxUsage::Default;
    const gfx::GfxResult made = dev->CreateBuffer(desc, nullptr, &r->buffer);
    ReportFailure(made, "GR_D3D_Device->CreateBuffer", __LINE__);
    // A refused buffer is a failure, so that a caller keeps the data it would have moved into it.
    if (gfx::Failed(made) || !r->buffer)
    {
        if (r->buffer) dev->ReleaseBuffer(r->buffer);
        r->buffer = {};
        return false;
    }
    return true;
}

// Writes from the start of the buffer and cuts the data to the capacity. Without a record, device
// or buffer it does nothing.
void GR_VertexBuffer_Upload(GR_VertexBuffer* r, const void* data, int32_t bytes)
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (r == nullptr || dev == nullptr || !r->buffer || bytes <= 0) return;
    dev->UpdateBuffer(r->buffer, data, static_cast<uint32_t>(bytes < r->capacity ? bytes : r->capacity));
}

// Releases the device buffer only; the record itself stays with the caller.
void GR_VertexBuffer_Release(GR_VertexBuffer* r)
{
    if (r != nullptr) ReleaseRecordBuffer(r);
}

void GR_VertexBuffer_Draw(int32_t kind, int32_t count, int32_t byteOffset, int32_t format, DeviceTexture* texture,
                          GR_VertexBuffer* r)
{
    if (r == nullptr) return;
    // Draws the batched vertices first, so that things appear in the order in which they were
    // submitted.
    GR_Batch_Flush();
    GR_Batch_SetStageTexture(GR_Shader_BaseTextureStage(), texture);
    GR_D3D_DrawVertices(kind, count, byteOffset, format, r->buffer);
    ++s_counters.drawCalls;
}

// ---- Input elements of user formats -------------------------------------------------------

const char* GR_VertexUsage_SemanticName(int32_t usage)
{
    static const char* const kNames[] = {"INVALID",   "POSITION", "COLOR",      "NORMAL",    "TEXCOORD",
                                         "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT",   "BINORMAL",
                                         "TESSFACTOR", "POSITIONT", "FOG",        "DEPTH"};
    return (usage >= 0 && usage < static_cast<int32_t>(sizeof kNames / sizeof kNames[0])) ? kNames[usage] : kNames[0];
}

// Turns a user format's elements into device input elements; out must have room for count of them.
void GR_VertexFormat_BuildInputElements(const GR_VertexElement* elements, int32_t count, gfx::GfxInputElement* out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const GR_VertexElement& e = elements[i];
        // Numbers elements of the same usage in the order they appear: usages 1, 4, 4 become
        // POSITION 0, TEXCOORD 0 and TEXCOORD 1.
        uint32_t index = 0;
        for (int32_t j = 0; j < i; ++j)
            if (elements[j].usage == e.usage) ++index;
        gfx::GfxVertexFormat format;
        switch (e.type)
        {
        case 1: format = gfx::GfxVertexFormat::Float1; break;
        case 2: format = gfx::GfxVertexFormat::Float2; break;
        case 3: format = gfx::GfxVertexFormat::Float3; break;
        case 5: format = gfx::GfxVertexFormat::UByte4Norm; break;
        case 6: format = gfx::GfxVertexFormat::UByte4; break;
        // Type 4 and every unlisted type are taken as four floats.
        default: format = gfx::GfxVertexFormat::Float4; break;
        }
        out[i] = gfx::GfxInputElement{GR_VertexUsage_SemanticName(e.usage), index, format,
                                      static_cast<uint32_t>(e.offset)};
    }
}

// ---- Device objects ----------------------------------------------------------------------

void GR_VertexBuilder_ReleaseDeviceObjects()
{
    gfx::GfxDevice* dev = GR_Render_Device();
    for (GR_VertexBuffer* r : s_ring)
    {
        ReleaseRecordBuffer(r);
        delete r;
    }
    s_ring.clear();
    // The current record has just been deleted, so the pointer must not outlive the loop.
    s_current = nullptr;
    s_currentIndex = -1;
    for (int p = 0; p < GR_PAIR_COUNT; ++p)
    {
        if (dev != nullptr)
        {
            if (s_objects.layout[p]) dev->ReleaseInputLayout(s_objects.layout[p]);
            for (const InputLayoutCacheEntry& e : s_objects.userLayouts[p])
                if (e.layout) dev->ReleaseInputLayout(e.layout);
            for (gfx::GfxVertexShader vs : s_objects.vs[p])
                if (vs) dev->ReleaseVertexShader(vs);
        }
        s_objects.layout[p] = {};
        s_objects.userLayouts[p].clear();
        s_objects.userLast[p] = -1;
        for (gfx::GfxVertexShader& vs : s_objects.vs[p]) vs = {};
    }
    for (auto& family : s_objects.ps)
        for (gfx::GfxPixelShader& ps : family)
        {
            if (dev != nullptr && ps) dev->ReleasePixelShader(ps);
            ps = {};
        }
}

// Makes the shaders and built-in layouts, releasing older ones first so that it can also run
// again. A program that fails is logged and left empty, and drawing then falls back to the general
// form where that exists.
void GR_VertexBuilder_CreateDeviceObjects()
{
    GR_VertexBuilder_ReleaseDeviceObjects();
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev == nullptr) return;
    for (int p = 0; p < GR_PAIR_COUNT; ++p)
    {
        for (int form = 0; form < 2; ++form)
        {
            const char* vs = GR_DefaultShader_VertexVariantSource(p, form ? GR_VARIANT_AFFINE : 0);
            const gfx::GfxResult made = dev->CreateVertexShader(vs, std::strlen(vs), &s_objects.vs[p][form]);
            if (gfx::Failed(made)) DebugConsole->Printf("%s\n", dev->LastShaderLog());
            ReportFailure(made, "", __LINE__);
        }
        // One pair from each pixel family is enough; the lit and unlit pairs draw with the
        // textured family's programs.
        if (p == GR_PAIR_COLOUR || p == GR_PAIR_TEXTURED)
            for (int v = 0; v < GR_VARIANT_COUNT; ++v)
            {
                const char* ps = GR_DefaultShader_PixelVariantSource(p, v);
                const gfx::GfxResult made =
                    dev->CreatePixelShader(ps, std::strlen(ps), &s_objects.ps[PixelFamily(p)][v]);
                if (gfx::Failed(made)) DebugConsole->Printf("%s\n", dev->LastShaderLog());
                ReportFailure(made, "", __LINE__);
            }
        const gfx::GfxInputElement* elements = kLayout36;
        int count = 4;
        if (p == GR_PAIR_COLOUR)
            elements = kLayout16, count = 2;
        else if (p == GR_PAIR_TEXTURED)
            elements = kLayout24, count = 3;
        // An input layout is checked against a vertex program, so it is made after the program and
        // skipped when that is missing. The affine form shares it and must take the same inputs.
        if (s_objects.vs[p][0])
            ReportFailure(dev->CreateInputLayout(elements, count, s_objects.vs[p][0], &s_objects.layout[p]),
                          "GR_D3D_Device->CreateInputLayout", __LINE__);
    }
}

// ---- Matrices ----------------------------------------------------------------------------

void GR_GetMatrix(int slot, float out[16])
{
    // The cast turns a negative slot into a large number, so one comparison covers both ends. A
    // bad slot leaves out untouched.
    if (static_cast<unsigned>(slot) >= 5) return;
    std::memcpy(out, s_matrices[slot], 64);
}

void GR_SetMatrix(int slot, const float matrix[16])
{
    if (static_cast<unsigned>(slot) >= 5 || matrix == nullptr || !GR_Render_HasDevice()) return;
    // Pending vertices belong to the old matrix, so they are drawn before it changes. Without a
    // device nothing is stored at all.
    GR_Batch_Flush();
    std::memcpy(s_matrices[slot], matrix, 64);
    // Both products are written anew, so a matrix placed in a product slot is replaced at once. To
    // change the transformation, set one of the three source matrices.
    RecomputeProducts();
    GR_Shader_MatricesChanged();
    g_StateManager.dirty |= SM_DIRTY_MATRICES;
}

// Sets up to three matrices with a single flush; null keeps the present one.
void GR_SetMatrices(const float* world, const float* view, const float* projection)
{
    if (!GR_Render_HasDevice()) return;
    GR_Batch_Flush();
    if (world) std::memcpy(s_matrices[GR_MATRIX_WORLD], world, 64);
    if (view) std::memcpy(s_matrices[GR_MATRIX_VIEW], view, 64);
    if (projection) std::memcpy(s_matrices[GR_MATRIX_PROJECTION], projection, 64);
    // When only the projection changes, the stored world x view is still right and is used again
    // below.
    if (world || view)
    {
        Matrix4 w, v, wv;
        std::memcpy(w.m, s_matrices[GR_MATRIX_WORLD], 64);
        std::memcpy(v.m, s_matrices[GR_MATRIX_VIEW], 64);
        Matrix_Multiply(wv, w, v);
        std::memcpy(s_matrices[GR_MATRIX_WORLDVIEW], wv.m, 64);
    }
    Matrix4 wv, p, wvp;
    std::memcpy(wv.m, s_matrices[GR_MATRIX_WORLDVIEW], 64);
    std::memcpy(p.m, s_matrices[GR_MATRIX_PROJECTION], 64);
    Matrix_Multiply(wvp, wv, p);
    std::memcpy(s_matrices[GR_MATRIX_WORLDVIEWPROJ], wvp.m, 64);
    GR_Shader_MatricesChanged();
    g_StateManager.dirty |= SM_DIRTY_MATRICES;
}

// ---- Clear -------------------------------------------------------------------------------

namespace
{
// Drawing into a multisampled texture goes to its multisampled surface, so that is the one to
// clear. The result is empty while the texture has no resources.
gfx::GfxTexture ColourView(const DeviceTexture* t)
{
    if (t->resources == nullptr) return {};
    return (t->resources->flags & DTR_MULTISAMPLED) ? t->resources->multisampled : t->resources->texture;
}

// Draws a full-viewport strip at the depth in the colour into each colour target in turn;
// the viewport limits what is cleared. The stencil is left alone.
void ClearByDrawing(DeviceTexture* const* targets, int count, uint32_t colour, float depth, uint32_t flags)
{
    // Matrices, settings, shader and targets are all saved here and put back at the end, so the
    // clear leaves the caller's drawing state as it was.
    float saved[3][16];
    const int slots[3] = {GR_MATRIX_WORLD, GR_MATRIX_VIEW, GR_MATRIX_PROJECTION};
    float identity[16];
    SetIdentity(identity);
    for (int i = 0; i < 3; ++i) GR_GetMatrix(slots[i], saved[i]);
    // With identity matrices the corner positions of -1 and 1 are already clip coordinates and
    // span the whole viewport.
    GR_SetMatrices(identity, identity, identity);
    StateManager_SaveSettings();
    StateManager_SetRenderState(GR_RS_CULLMODE, 0);
    StateManager_SetRenderState(GR_RS_ALPHATESTENABLE, 0);
    StateManager_SetRenderState(GR_RS_BLENDENABLE, 0);
    // Fog would tint the strip toward the fog colour: the cleared viewport shows the clear's
    // own colour, as a clear of the whole target does.
    StateManager_SetRenderState(GR_RS_FOGENABLE, 0);
    // With a depth-only clear the strip still has to be drawn, so its colour writes are switched
    // off.
    StateManager_SetRenderState(GR_RS_COLORWRITEENABLE, (flags & 1) ? 15 : 0);
    if (flags & 2)
    {
        StateManager_SetRenderState(GR_RS_ZENABLE, 1);
        StateManager_SetRenderState(GR_RS_ZFUNC, 8);
        StateManager_SetRenderState(GR_RS_ZWRITEENABLE, 1);
    }
    else
        StateManager_SetRenderState(GR_RS_ZENABLE, 0);
    // The strip is drawn with the default shaders; the game shader comes back afterwards.
    CShader* previousShader = Shader_Get(Shader_GetRequested());
    Shader_SetPending(nullptr);
    if (Shader_ChangePending()) Shader_Apply();
    bool several = count > 1;
    GR_KeptRenderTargets kept;
    if (several) kept = GR_D3D_KeepRenderTargets();
    // With no colour target the strip is drawn once into whatever is bound, and a single target is
    // already in place.
    int passes = count > 0 ? count : 1;
    for (int i = 0; i < passes; ++i)
    {
        if (several)
        {
            // Each target in turn becomes slot 0 with the others unbound, so every pass writes to
            // just one.
            GR_D3D_SetRenderTarget(0, targets[i]);
            for (int slot = 1; slot < 4; ++slot) GR_D3D_SetRenderTarget(slot, nullptr);
        }
        auto* v = static_cast<GR_VertexColour*>(GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, nullptr, GR_FORMAT_COLOUR, 4));
        v[0] = GR_VertexColour{-1.0f, -1.0f, depth, colour};
        v[1] = GR_VertexColour{-1.0f, 1.0f, depth, colour};
        v[2] = GR_VertexColour{1.0f, -1.0f, depth, colour};
        v[3] = GR_VertexColour{1.0f, 1.0f, depth, colour};
        // Each strip is drawn before the targets change, or it would land in the wrong one.
        GR_Batch_Flush();
    }
    if (several) GR_D3D_RestoreRenderTargets(kept);
    GR_SetMatrices(saved[0], saved[1], saved[2]);
    StateManager_RestoreSettings();
    Shader_SetPending(previousShader);
    if (Shader_ChangePending()) Shader_Apply();
}
} // namespace

// Clears colour with bit 1 of flags and depth with bit 2. A viewport that covers the whole target
// uses the device's clear; a smaller one is cleared by drawing, because the device's clear ignores
// the viewport.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags)
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev == nullptr || !dev->HasDevice() || flags == 0) return;
    GR_Batch_Flush(); // pending drawing and dirty states go first
    // The targets of the current render-target level, their resources made first.
    DeviceTexture* targets[4];
    // Empty slots are skipped, so the list has no gaps and its first element is the first target
    // bound, whichever slot it is in.
    int count = 0;
    for (int slot = 0; slot < 4; ++slot)
    {
        DeviceTexture* t = GR_D3D_GetRenderTarget(slot);
        if (t == nullptr) continue;
        if (t->resources == nullptr) SetupD3DTexture(t, 0);
        if (t->resources != nullptr) targets[count++] = t;
    }
    DeviceTexture* depthTarget = GR_D3D_GetDepthTarget();
    if (depthTarget != nullptr && depthTarget->resources == nullptr) SetupD3DTexture(depthTarget, 0);
    gfx::GfxTexture depthView = (depthTarget != nullptr && depthTarget->resources != nullptr)
                                    ? depthTarget->resources->depth
                                    : gfx::GfxTexture{};
    // The size to compare the viewport with is the first target's, or the window's when drawing
    // goes to the back buffer.
    int32_t tw = count > 0 ? targets[0]->width : g_Display.windowWidth;
    int32_t th = count > 0 ? targets[0]->height : g_Display.windowHeight;
    int32_t vx, vy, vw, vh;
    GR_D3D_GetViewportScissor(&vx, &vy, &vw, &vh);
    // For a target of 640 by 480, a viewport of 0, 0, 640, 480 passes, while 0, 0, 320, 480 goes
    // to the strip.
    if (vx == 0 && vy == 0 && vw == tw && vh == th)
    {
        StateManager_SaveSettings();
        g_StateManager.settings.colourWriteMask = 15;
        if (flags & 1)
        {
            float rgba[4];
            // Red is the lowest byte and alpha the highest: 0x00FF8000 gives red 0, green 128 /
            // 255, blue 1 and alpha 0.
            for (int i = 0; i < 4; ++i) rgba[i] = static_cast<float>((colour >> (8 * i)) & 0xFF) / 255.0f;
            if (count == 0)
            {
                gfx::GfxTexture back = dev->BackBuffer();
                if (back) dev->ClearRenderTarget(back, rgba);
            }
            for (int i = 0; i < count; ++i)
                if (gfx::GfxTexture view = ColourView(targets[i])) dev->ClearRenderTarget(view, rgba);
        }
        // The stencil value takes effect here only, and only together with a depth clear; a clear
        // by drawing does not touch it.
        if ((flags & 2) && depthView) dev->ClearDepthStencil(depthView, 3, depth, static_cast<uint8_t>(stencil));
        StateManager_RestoreSettings();
    }
    else
    {
        ClearByDrawing(targets, count, colour, depth, flags);
    }
    ++s_counters.clears;
}

// ---- Services of other modules -----------------------------------------------------------

void GR_Batch_SetTextureBinder(GR_TextureBinder binder) { s_binder = binder; }
void GR_Batch_SetVertexFormatLookup(GR_VertexFormatLookup lookup) { s_formatLookup = lookup; }

// Returns the module to its starting state. Device handles are forgotten and not released, so
// GR_VertexBuilder_ReleaseDeviceObjects has to run beforehand while the device is still there. The
// texture binder and the format lookup must be installed again afterwards.
void GR_VertexBuilder_Reset()
{
    for (GR_VertexBuffer* r : s_ring) delete r;
    s_ring.clear();
    s_current = nullptr;
    s_currentIndex = -1;
    s_objects = DeviceObjects{};
    if (s_batch.memory != nullptr) MemoryManager::Free(s_batch.memory);
    s_batch = Batch{};
    for (float* m : s_matrices) SetIdentity(m);
    s_counters = {};
    s_binder = nullptr;
    s_formatLookup = nullptr;
}
