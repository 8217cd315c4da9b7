// ShaderM (device side): compiled-shader containers, device shaders with their constant
// buffers, uniforms, samplers and vertex inputs, uniform writes and input layouts per format.
#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Console.h"

namespace
{
// The position in this table is the semantic code, and the field tables of the built-in layouts
// use the numbers directly (1 POSITION, 2 COLOR, 3 NORMAL, 4 TEXCOORD), so entries can't be
// reordered. Input descriptions keep pointers to these strings, which works because the literals
// live as long as the program.
const char* const kSemantics[] = {"INVALID",     "POSITION",     "COLOR", "NORMAL",  "TEXCOORD",
                                  "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                  "TESSFACTOR",  "POSITIONT",    "FOG",   "DEPTH"};
constexpr int32_t kSemanticCount = static_cast<int32_t>(sizeof kSemantics / sizeof kSemantics[0]);
// A constant buffer holds at most 4096 registers of 16 bytes; a container that names a larger
// one is damaged, and its CPU copy is never made.
constexpr int32_t kMaxConstantBufferBytes = 4096 * 16;

// The position here is the number that CShader::deviceShader holds, so single entries are never
// removed. Holding each shader through a unique_ptr keeps its address the same while the vector
// grows.
std::vector<std::unique_ptr<CDeviceShader>> s_devices;

// Header words of a container.
enum : uint64_t
{
    // These are byte offsets. The parser reads the header as 13 words (52 / 4) and divides an
    // offset by 4 to index them, so the uniform table's offset, at byte 32, is h[8].
    kFirstWord = 0,
    kBufferCount = 4,
    kUniformCount = 8,
    kSamplerCount = 12,
    kInputCount = 20,
    kBytecodeSize = 24,
    kBufferTable = 28,
    kUniformTable = 32,
    kSamplerTable = 36,
    kInputTable = 44,
    kBytecode = 48,
    kHeaderBytes = 52,
};

// A name stored at an offset inside the container; absent (0) gives "".
bool ReadName(const GameDataReader& r, uint32_t offset, std::string* out)
{
    const char* text = nullptr;
    if (!r.String(offset, &text)) return false;
    out->assign(text ? text : "");
    return true;
}

// count entries of entrySize bytes at the table offset; an empty table needs no offset.
bool TableFits(const GameDataReader& r, uint32_t offset, uint32_t count, uint64_t entrySize)
{
    // The product is taken in 64 bits because a damaged count could wrap in 32: 0x10000000 entries
    // of 32 bytes would come out as 0 and seem to fit.
    return count == 0 || (offset != 0 && r.Has(offset, static_cast<uint64_t>(count) * entrySize));
}

// Drops what lives on the device and keeps the reflections and the CPU copies, from which
// CreateDeviceObjects can build everything again. It tests each handle, so it also works on a
// shader whose creation stopped halfway.
void ReleaseDeviceObjects(CDeviceShader* s)
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev != nullptr)
    {
        if (s->vertexShader) dev->ReleaseVertexShader(s->vertexShader);
        if (s->pixelShader) dev->ReleasePixelShader(s->pixelShader);
        for (ShaderConstantBuffer& b : s->buffers)
            if (b.buffer) dev->ReleaseBuffer(b.buffer);
        for (InputLayoutCacheEntry& e : s->layouts)
            if (e.layout) dev->ReleaseInputLayout(e.layout);
    }
    // The handles are emptied even without a device, so a second call releases nothing twice. The
    // layouts go too, because each was made against the vertex program released above.
    s->vertexShader = {};
    s->pixelShader = {};
    for (ShaderConstantBuffer& b : s->buffers) b.buffer = {};
    s->layouts.clear();
    s->lastLayout = -1;
}

// Compiles one program; a refusal prints the compiler's log to the debug console.
template <typename Handle, typename Make>
bool CreateProgram(gfx::GfxDevice* dev, const std::vector<uint8_t>& code, Handle* out, Make make)
{
    // The creating method comes in as a member pointer, so vertex and pixel programs share this
    // one path for failures and the log.
    gfx::GfxResult r = (dev->*make)(code.data(), code.size(), out);
    if (gfx::Failed(r))
    {
        const char* log = dev->LastShaderLog();
        if (log != nullptr && *log) DebugConsole->Printf("%s\n", log);
        return false;
    }
    return true;
}

// The samplers, uniforms and inputs of both reflections (vertex first). A pixel uniform's
// buffer index counts on from the vertex buffers, and the index is checked after that, so a
// pixel index of -1 names the last vertex buffer. Uniforms whose buffer does not exist or whose
// bytes overrun their buffer are dropped.
void BuildTables(CDeviceShader* s)
{
    // Starting from empty tables lets this run again after a device loss. The reflections and
    // buffer sizes haven't changed by then, so the same uniforms land at the same positions and
    // handles held by game code still fit.
    s->samplers.clear();
    s->uniforms.clear();
    s->inputs.clear();
    const int32_t vertexBuffers = static_cast<int32_t>(s->vertexReflection.buffers.size());
    for (int stage = 0; stage < 2; ++stage)
    {
        const ShaderReflection& r = stage == 0 ? s->vertexReflection : s->pixelReflection;
        for (const ShaderSamplerInfo& info : r.samplers) s->samplers.push_back({info.name, info.reg, stage});
        for (const ShaderUniformInfo& info : r.uniforms)
        {
            // With two vertex buffers, a pixel uniform in its container's buffer 0 gets index 2.
            // This relies on GR_Shader_Create adding the vertex buffers first. The sum is 64-bit
            // so that a damaged index can't overflow.
            const int64_t index = static_cast<int64_t>(info.buffer) + (stage == 1 ? vertexBuffers : 0);
            if (index < 0 || index >= static_cast<int64_t>(s->buffers.size())) continue;
            const int32_t buffer = static_cast<int32_t>(index);
            const int64_t end = static_cast<int64_t>(info.offset) + info.size;
            // GR_Shader_WriteUniform relies on this check and copies without looking at the
            // buffer's size again. In a 64-byte buffer, offset 48 with size 16 is kept and with
            // size 32 is dropped. A dropped uniform takes no position, so handles count the kept
            // uniforms and not the container's entries.
            if (info.offset < 0 || info.size < 0 || end > s->buffers[buffer].size) continue;
            s->uniforms.push_back({info.name, buffer, info.offset, info.size, info.type, info.columns, info.rows,
                                   info.arrayElements});
        }
    }
    // Only the vertex program's inputs are fed from vertex data, so the pixel container's inputs
    // are left out.
    for (const ShaderInputInfo& info : s->vertexReflection.inputs)
        s->inputs.push_back({GR_Shader_SemanticCode(info.semantic.c_str()), info.index});
}

// The device objects of a device shader: -1 when the vertex program is refused, -2 the pixel
// one, else 0. Without a device nothing is made (the objects come with the device).
int32_t CreateDeviceObjects(CDeviceShader* s)
{
    // Without a device the tables are still built below, so uniforms can be found and written into
    // the CPU copies before any device object exists.
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev != nullptr)
    {
        if (!CreateProgram(dev, s->vertexReflection.bytecode, &s->vertexShader, &gfx::GfxDevice::CreateVertexShader))
            return -1;
        // On this return the vertex program already exists. Both callers answer a negative result
        // with ReleaseDeviceObjects, which frees it.
        if (!CreateProgram(dev, s->pixelReflection.bytecode, &s->pixelShader, &gfx::GfxDevice::CreatePixelShader))
            return -2;
        for (ShaderConstantBuffer& b : s->buffers)
        {
            gfx::GfxBufferDesc desc;
            desc.byteWidth = static_cast<uint32_t>(b.size);
            desc.bindFlags = gfx::kBindConstantBuffer;
            desc.usage = gfx::GfxUsage::Default;
            // A buffer of no bytes is not created and counts as success. Its handle stays empty,
            // which BindConstantBuffers tests before uploading.
            gfx::GfxResult r = b.size > 0 ? dev->CreateBuffer(desc, nullptr, &b.buffer) : gfx::kOk;
            if (gfx::Failed(r)) GR_CheckHResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
            // The new device buffer was created without initial data, so the CPU copy has to be
            // uploaded before the next draw. After a device loss this is what brings earlier
            // uniform values back.
            b.dirty = 1;
        }
    }
    BuildTables(s);
    return 0;
}

// Name lookups compare with the name and with a prefixed name, built in a buffer of 1024 bytes
// like the prefixed names the containers hold; a name too long for it is compared unprefixed.
bool MatchesPrefixed(const std::string& entry, const char* prefix, const char* name)
{
    // The buffer is shared by all calls, so its text is only good until the next one. The length
    // test leaves room for the terminator: after the 9 characters of "sampler__", a name may have
    // up to 1014.
    static char buffer[1024];
    const size_t prefixLength = std::strlen(prefix), nameLength = std::strlen(name);
    if (prefixLength + nameLength >= sizeof buffer) return false;
    std::memcpy(buffer, prefix, prefixLength);
    std::memcpy(buffer + prefixLength, name, nameLength + 1);
    return entry == buffer;
}

CDeviceShader* DeviceOf(const CShader* shader)
{
    return shader != nullptr ? GR_Shader_Device(shader->deviceShader) : nullptr;
}

// The applied shader's device shader when the handle names one of its uniforms.
CDeviceShader* Target(int32_t handle)
{
    // A handle is a bare position and doesn't say which shader it came from; it is checked only
    // against the applied shader's table. While GR_Shader_ReleaseAll has the tables emptied, no
    // handle passes.
    if (handle < 0) return nullptr;
    CDeviceShader* d = DeviceOf(Shader_AppliedShader());
    if (d == nullptr || handle >= static_cast<int32_t>(d->uniforms.size())) return nullptr;
    return d;
}

// An input description for each shader input a built-in layout feeds.
int32_t BuiltInDescriptions(int32_t format, const ShaderInputElement* inputs, int32_t count,
                            gfx::GfxInputElement* out)
{
    struct Field
    {
        int32_t semantic;
        gfx::GfxVertexFormat type;
        uint32_t offset;
    };
    // Each entry is semantic code, data type and byte offset. The offsets must match the vertices
    // the batch writes: in the 24-byte form, texture coordinates take bytes 0 to 7, colour 8 to 11
    // and position 12 to 23.
    static const Field k16[] = {{1, gfx::GfxVertexFormat::Float3, 0}, {2, gfx::GfxVertexFormat::UByte4Norm, 12}};
    static const Field k24[] = {{4, gfx::GfxVertexFormat::Float2, 0},
                                {2, gfx::GfxVertexFormat::UByte4Norm, 8},
                                {1, gfx::GfxVertexFormat::Float3, 12}};
    static const Field k36[] = {{1, gfx::GfxVertexFormat::Float3, 0},
                                {3, gfx::GfxVertexFormat::Float3, 12},
                                {2, gfx::GfxVertexFormat::UByte4Norm, 24},
                                {4, gfx::GfxVertexFormat::Float2, 28}};
    // A format that is none of the three leaves no fields, so the result is 0 and the caller ends
    // up with an empty layout.
    const Field* fields = nullptr;
    int32_t fieldCount = 0;
    if (format == GR_FORMAT_COLOUR) fields = k16, fieldCount = 2;
    if (format == GR_FORMAT_TEXTURED) fields = k24, fieldCount = 3;
    if (format == GR_FORMAT_NORMAL) fields = k36, fieldCount = 4;
    int32_t n = 0;
    // The limit of 32 is the size of the caller's description array. Only the semantic is compared
    // here, so inputs COLOR 0 and COLOR 1 both read the vertex's single colour, each under its own
    // index.
    for (int32_t i = 0; i < count && n < 32; ++i)
        for (int32_t f = 0; f < fieldCount; ++f)
            if (fields[f].semantic == inputs[i].semantic)
            {
                out[n++] = {kSemantics[inputs[i].semantic], static_cast<uint32_t>(inputs[i].index), fields[f].type,
                            fields[f].offset};
                break;
            }
    return n;
}

// An input description for each shader input a user format feeds: the first element of the
// same usage and semantic index.
int32_t UserDescriptions(int32_t format, const ShaderInputElement* inputs, int32_t count, gfx::GfxInputElement* out)
{
    // The format's elements and inputElements are read in parallel: entry e of one gives the usage
    // code, entry e of the other the device description.
    const VertexFormat* f = VertexFormat_Find(format);
    if (f == nullptr || f->inputElements == nullptr) return 0;
    const gfx::GfxInputElement* elements = f->inputElements;
    const int32_t elementCount = f->elementCount;
    int32_t n = 0;
    // Matched by the element's usage code, not by its semantic name: a depth or sample element
    // (no shader semantic of its own) feeds no texture-coordinate input.
    for (int32_t i = 0; i < count && n < 32; ++i)
        for (int32_t e = 0; e < elementCount; ++e)
        {
            const gfx::GfxInputElement& element = elements[e];
            if (f->elements[e].usage != inputs[i].semantic ||
                element.semanticIndex != static_cast<uint32_t>(inputs[i].index))
                continue;
            // The description is copied whole for its type and offset, then renamed to the
            // semantic the shader declares so that the two match by name.
            out[n] = element;
            out[n].semantic = kSemantics[inputs[i].semantic];
            ++n;
            break;
        }
    return n;
}
} // namespace

const char* GR_Shader_SemanticName(int32_t code)
{
    return code >= 0 && code < kSemanticCount ? kSemantics[code] : kSemantics[0];
}

// Null, unknown names and "DEPTH" all fall back to 4 (TEXCOORD). The result is thus a valid index
// into kSemantics, which the description builders use unchecked.
int32_t GR_Shader_SemanticCode(const char* name)
{
    if (name == nullptr) return 4;
    for (int32_t code = 1; code <= 12; ++code)
        if (strcasecmp(name, kSemantics[code]) == 0) return code;
    return 4;
}

bool GR_Shader_ParseReflection(const uint8_t* data, size_t available, ShaderReflection* out)
{
    *out = ShaderReflection{};
    // Everything is collected in a local result and moved to the caller at the end, so a failure
    // in any table leaves the output as the empty reflection set above.
    GameDataReader r(data, available);
    uint32_t h[kHeaderBytes / 4];
    for (uint64_t i = 0; i < kHeaderBytes / 4; ++i)
        if (!r.U32(i * 4, &h[i])) return false;
    ShaderReflection result;
    result.firstWord = h[kFirstWord / 4];
    const uint32_t buffers = h[kBufferCount / 4], uniforms = h[kUniformCount / 4], samplers = h[kSamplerCount / 4];
    const uint32_t inputs = h[kInputCount / 4], bytecodeSize = h[kBytecodeSize / 4];
    // The tables are checked as a whole before the loops, so a huge damaged count is refused
    // before anything is allocated for it. The last number of each call is the entry's stride in
    // bytes.
    if (!TableFits(r, h[kBufferTable / 4], buffers, 20) || !TableFits(r, h[kUniformTable / 4], uniforms, 32) ||
        !TableFits(r, h[kSamplerTable / 4], samplers, 12) || !TableFits(r, h[kInputTable / 4], inputs, 20) ||
        !TableFits(r, h[kBytecode / 4], bytecodeSize, 1))
        return false;
    for (uint32_t i = 0; i < buffers; ++i)
    {
        uint64_t at = h[kBufferTable / 4] + 20ull * i;
        uint32_t name;
        ShaderConstantBufferInfo b;
        // The size is limited here because GR_Shader_Create allocates a CPU copy of that many
        // bytes. Bytes 8 to 15 of the entry are not read.
        if (!r.U32(at, &name) || !ReadName(r, name, &b.name) || !r.I32(at + 4, &b.slot) || !r.I32(at + 16, &b.size) ||
            b.size < 0 || b.size > kMaxConstantBufferBytes)
            return false;
        result.buffers.push_back(std::move(b));
    }
    for (uint32_t i = 0; i < uniforms; ++i)
    {
        // Buffer index, offset and size are taken as stored. BuildTables judges them later, once
        // the buffers of both stages are known.
        uint64_t at = h[kUniformTable / 4] + 32ull * i;
        uint32_t name;
        ShaderUniformInfo u;
        if (!r.U32(at, &name) || !ReadName(r, name, &u.name) || !r.I32(at + 4, &u.buffer) ||
            !r.I32(at + 8, &u.offset) || !r.I32(at + 12, &u.size) || !r.I32(at + 16, &u.type) ||
            !r.I32(at + 20, &u.columns) || !r.I32(at + 24, &u.rows) || !r.I32(at + 28, &u.arrayElements))
            return false;
        result.uniforms.push_back(std::move(u));
    }
    for (uint32_t i = 0; i < samplers; ++i)
    {
        uint64_t at = h[kSamplerTable / 4] + 12ull * i;
        uint32_t name;
        ShaderSamplerInfo s;
        if (!r.U32(at, &name) || !ReadName(r, name, &s.name) || !r.I32(at + 4, &s.reg)) return false;
        result.samplers.push_back(std::move(s));
    }
    for (uint32_t i = 0; i < inputs; ++i)
    {
        uint64_t at = h[kInputTable / 4] + 20ull * i;
        uint32_t name;
        ShaderInputInfo in;
        if (!r.U32(at, &name) || !ReadName(r, name, &in.semantic) || !r.I32(at + 4, &in.index)) return false;
        result.inputs.push_back(std::move(in));
    }
    if (bytecodeSize > 0) result.bytecode.assign(data + h[kBytecode / 4], data + h[kBytecode / 4] + bytecodeSize);
    *out = std::move(result);
    return true;
}

int32_t GR_Shader_DeviceCount() { return static_cast<int32_t>(s_devices.size()); }

// The table keeps ownership, and the pointer holds until GR_Shader_DeleteAll. An index of -1, as
// in a CShader without a device shader, gives null.
CDeviceShader* GR_Shader_Device(int32_t index)
{
    return index >= 0 && index < GR_Shader_DeviceCount() ? s_devices[index].get() : nullptr;
}

int32_t GR_Shader_Create(const uint8_t* vertex, size_t vertexAvailable, const uint8_t* pixel, size_t pixelAvailable)
{
    auto s = std::make_unique<CDeviceShader>();
    // A container that cannot be read is refused as its program would be.
    if (!GR_Shader_ParseReflection(vertex, vertexAvailable, &s->vertexReflection)) return -1;
    if (!GR_Shader_ParseReflection(pixel, pixelAvailable, &s->pixelReflection)) return -2;
    // Vertex buffers must come before pixel buffers, since BuildTables shifts pixel indices by the
    // number of vertex buffers.
    for (int stage = 0; stage < 2; ++stage)
        for (const ShaderConstantBufferInfo& info : (stage == 0 ? s->vertexReflection : s->pixelReflection).buffers)
        {
            ShaderConstantBuffer b;
            b.slot = info.slot;
            b.size = info.size;
            b.stage = stage;
            b.cpu.assign(static_cast<size_t>(info.size), 0);
            s->buffers.push_back(std::move(b));
        }
    int32_t result = CreateDeviceObjects(s.get());
    if (result < 0)
    {
        // CDeviceShader has no destructor that frees device objects, so they are released by hand
        // before the unique_ptr drops the record.
        ReleaseDeviceObjects(s.get());
        return result;
    }
    s_devices.push_back(std::move(s));
    return GR_Shader_DeviceCount() - 1;
}

int32_t GR_Shader_FindSampler(const CShader* shader, const char* name)
{
    CDeviceShader* d = DeviceOf(shader);
    if (d == nullptr || name == nullptr) return -1;
    // The result is the sampler's register, not its position. Vertex samplers come first in the
    // table, so one wins over a pixel sampler of the same name.
    for (const ShaderSampler& s : d->samplers)
        if (s.name == name || MatchesPrefixed(s.name, "sampler__", name)) return s.reg;
    return -1;
}

int32_t GR_Shader_FindUniform(const CShader* shader, const char* name)
{
    CDeviceShader* d = DeviceOf(shader);
    if (d == nullptr || name == nullptr) return -1;
    for (size_t i = 0; i < d->uniforms.size(); ++i)
        if (d->uniforms[i].name == name || MatchesPrefixed(d->uniforms[i].name, "_", name))
            return static_cast<int32_t>(i);
    return -1;
}

bool GR_Shader_SetUniformI(int32_t handle, int32_t count, const int32_t* values)
{
    CDeviceShader* d = Target(handle);
    if (d == nullptr) return false;
    count = std::clamp(count, 0, 4);
    // True only means that the handle was found: GR_Shader_WriteUniform may still refuse the data
    // with a console message.
    GR_Shader_WriteUniform(d, handle, values, 4 * count);
    return true;
}

bool GR_Shader_SetUniformF(int32_t handle, int32_t count, const float* values)
{
    CDeviceShader* d = Target(handle);
    if (d == nullptr) return false;
    count = std::clamp(count, 0, 4);
    GR_Shader_WriteUniform(d, handle, values, 4 * count);
    return true;
}

bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values)
{
    CDeviceShader* d = Target(handle);
    // The limit keeps the byte count within an int32: 4 * 2^28 is 2^30. The matrix setter's limit
    // gives the same, 64 * 2^24.
    if (d == nullptr || count < 0 || count > (1 << 28)) return false;
    GR_Shader_WriteUniform(d, handle, values, 4 * count);
    return true;
}

bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values)
{
    CDeviceShader* d = Target(handle);
    if (d == nullptr || count < 0 || count > (1 << 28)) return false;
    GR_Shader_WriteUniform(d, handle, values, 4 * count);
    return true;
}

bool GR_Shader_SetUniformMatrixArray(int32_t handle, int32_t count, const float* matrices)
{
    CDeviceShader* d = Target(handle);
    if (d == nullptr || count < 0 || count > (1 << 24)) return false;
    GR_Shader_WriteUniform(d, handle, matrices, 64 * count);
    return true;
}

void GR_Shader_WriteUniform(CDeviceShader* shader, int32_t handle, const void* data, int32_t bytes)
{
    if (shader == nullptr || handle < 0 || handle >= static_cast<int32_t>(shader->uniforms.size()) || bytes < 0)
        return;
    const ShaderUniform& u = shader->uniforms[handle];
    uint8_t* dest = shader->UniformData(u);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (bytes > 0 && src == nullptr) return;
    // For an array of three-column elements e is 12, so 36 bytes make k = 3 elements, copied to
    // offsets 0, 16 and 32. The last one ends at 44, which must not pass the uniform's size. Too
    // much data is refused whole here, while the plain copy further down cuts it to size.
    if (u.columns != 4 && u.arrayElements != 0 && u.rows == 1)
    {
        // Each element of a narrow array starts a new 16-byte register.
        const int64_t e = 4ll * u.columns;
        const int64_t k = e > 0 ? bytes / e : 0;
        if (k < 1)
        {
            ReleaseConsole->Printf("Trying to set too little data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        if (16 * k - 16 + e > u.size)
        {
            ReleaseConsole->Printf("Trying to set too much data for shader uniform %s...\n", u.name.c_str());
            return;
        }
        for (int64_t i = 0; i < k; ++i) std::memcpy(dest + 16 * i, src + e * i, static_cast<size_t>(e));
        // The bytes after the last whole element go into the next register, as far as the
        // uniform reaches.
        int64_t rest = bytes - k * e;
        // With 12-byte elements, 28 bytes give two whole elements and a rest of 4, which goes to
        // offset 32 if the uniform is longer than 32 bytes.
        int64_t room = u.size - 16 * k;
        if (rest > 0 && room > 0) std::memcpy(dest + 16 * k, src + e * k, static_cast<size_t>(std::min(rest, room)));
    }
    else if (Shader_AppliedShader() != nullptr && Shader_AppliedShader()->type == 1 && u.type == 5 &&
             u.columns == 4 && u.rows == 4)
    {
        // Only whole matrices are written, as many as both the data and the uniform hold; 100
        // bytes write one. Rows and columns swap, so in[1] lands in out[4].
        for (int64_t m = 0; 64 * (m + 1) <= bytes && 64 * (m + 1) <= u.size; ++m)
        {
            float in[16], out[16];
            std::memcpy(in, src + 64 * m, 64);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) out[r * 4 + c] = in[c * 4 + r];
            std::memcpy(dest + 64 * m, out, 64);
        }
    }
    else
    {
        // A uniform of no bytes (possibly in a buffer of none, whose copy has no storage) takes
        // nothing.
        const int64_t n = std::min<int64_t>(bytes, u.size);
        if (n > 0) std::memcpy(dest, src, static_cast<size_t>(n));
    }
    shader->buffers[u.buffer].dirty = 1;
}

void CDeviceShader::BindConstantBuffers()
{
    gfx::GfxDevice* dev = GR_Render_Device();
    if (dev == nullptr) return;
    for (ShaderConstantBuffer& b : buffers)
    {
        // Several uniform writes between two draws cost one upload of the whole copy. A buffer
        // that has no device object stays dirty.
        if (b.dirty && b.buffer)
        {
            dev->UpdateBuffer(b.buffer, b.cpu.data(), static_cast<uint32_t>(b.cpu.size()));
            b.dirty = 0;
        }
        // Binding happens even for unchanged buffers, because the slots belong to the device and
        // may hold another shader's buffers by now.
        if (b.stage == 1)
            dev->SetPSConstantBuffer(b.slot, b.buffer);
        else
            dev->SetVSConstantBuffer(b.slot, b.buffer);
    }
}

gfx::GfxInputLayout CDeviceShader::GetInputLayout(int32_t format)
{
    return GR_D3D_FindOrCreateInputLayout(format, &lastLayout, &layouts, inputs.data(),
                                          static_cast<int32_t>(inputs.size()), vertexShader);
}

gfx::GfxInputLayout GR_D3D_FindOrCreateInputLayout(int32_t format, int32_t* lastIndex,
                                                   std::vector<InputLayoutCacheEntry>* cache,
                                                   const ShaderInputElement* inputs, int32_t inputCount,
                                                   gfx::GfxVertexShader vertexShader)
{
    // Without a vertex program nothing is cached, so the format can still get a real layout once
    // the program exists.
    if (lastIndex == nullptr || cache == nullptr || inputs == nullptr || !vertexShader) return {};
    const int32_t size = static_cast<int32_t>(cache->size());
    // Consecutive draws mostly share a format, so the last hit is tried before the search. The
    // range test covers an index left from a longer cache.
    if (*lastIndex >= 0 && *lastIndex < size && (*cache)[*lastIndex].format == format)
        return (*cache)[*lastIndex].layout;
    for (int32_t i = 0; i < size; ++i)
        if ((*cache)[i].format == format)
        {
            *lastIndex = i;
            return (*cache)[i].layout;
        }
    InputLayoutCacheEntry entry;
    entry.format = format;
    gfx::GfxInputElement descriptions[32];
    int32_t n = (format & GR_FORMAT_USER_BIT) ? UserDescriptions(format, inputs, inputCount, descriptions)
                                              : BuiltInDescriptions(format, inputs, inputCount, descriptions);
    gfx::GfxDevice* dev = GR_Render_Device();
    if (n > 0 && dev != nullptr && gfx::Failed(dev->CreateInputLayout(descriptions, n, vertexShader, &entry.layout)))
    {
        entry.layout = {};
        DebugConsole->Printf("Could not generate input layout (is there a mismatch between your shader and vertex "
                             "format?)\n");
    }
    // An empty layout is cached as well. A format that failed is therefore not tried again, nor
    // its message repeated, until ReleaseDeviceObjects clears the cache.
    cache->push_back(entry);
    *lastIndex = static_cast<int32_t>(cache->size()) - 1;
    return entry.layout;
}

void GR_Shader_ReleaseAll()
{
    for (auto& s : s_devices)
    {
        ReleaseDeviceObjects(s.get());
        // With the tables empty, uniform writes are refused until GR_Shader_RecreateAll builds
        // them again. The constant buffers stay, since their CPU copies hold the values to upload.
        s->samplers.clear();
        s->uniforms.clear();
        s->inputs.clear();
    }
}

void GR_Shader_RecreateAll()
{
    for (auto& s : s_devices)
    {
        // Objects that still exist are released first, since creation would overwrite their
        // handles. A shader refused this time stays in the table without programs, so the indices
        // of the others don't move.
        if (s->vertexShader || s->pixelShader) ReleaseDeviceObjects(s.get());
        if (CreateDeviceObjects(s.get()) < 0) ReleaseDeviceObjects(s.get());
    }
}

// Every device shader's objects released and the table emptied (the game ends).
void GR_Shader_DeleteAll()
{
    // The device objects must go before the records that hold their handles. Indices still kept in
    // CShader records give null from GR_Shader_Device afterwards.
    GR_Shader_ReleaseAll();
    s_devices.clear();
}
