// ShaderM: GLSL text of the default shader pairs; the game's shader table, its selection and
// the engine's uniforms.
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Code/Code_AssetNames.h"

#include <cstring>

#include "Files/Graphics_3D/Function_D3D_Family.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Files/Support/Support_GameDataChunk.h"
#include "Pondrel.h"

namespace
{
// Every program starts with one of two heads. GR_INTERP qualifies what the vertex program
// hands to the pixel program: perspective-correct interpolation in general, or plain linear
// interpolation while every vertex has w = 1 (an affine world x view x projection, as every
// orthographic 2D view has), where both give the same values and the linear one saves a
// division and products per pixel.
#define GR_HEAD_PERSPECTIVE "#version 330 core\n#define GR_INTERP smooth\n"
#define GR_HEAD_AFFINE "#version 330 core\n#define GR_INTERP noperspective\n"

// Constant buffers as the state manager fills them. Matrices are stored row by row for row
// vectors; read as GLSL's column-major matrices they are transposed, so M * v here is the
// engine's v x M. Clip depth is moved from the 0..1 range of the engine's projections to
// GL's -1..1, so that near and far clipping match.
#define GR_VS_COMMON                                                                         \
    "layout(std140) uniform vs_cb0 { mat4 u_world; mat4 u_worldView; mat4 u_worldViewProj; };\n" \
    "layout(std140) uniform vs_cb1 { int u_lightingEnabled; int u_fogEnabled; float u_fogStart; float u_fogScale; };\n" \
    "vec4 ToClip(vec4 p) { vec4 c = u_worldViewProj * p; c.z = c.z * 2.0 - c.w; return c; }\n" \
    "float FogAmount(vec4 p) {\n"                                                            \
    "  if (u_fogEnabled == 0) return 0.0;\n"                                                 \
    "  float depth = (u_worldView * p).z;\n"                                                 \
    "  return clamp((depth - u_fogStart) * u_fogScale, 0.0, 1.0);\n"                         \
    "}\n"

#define GR_PS_COMMON                                                                         \
    "layout(std140) uniform ps_cb0 { int p_fogEnabled; float p_fogR; float p_fogG; float p_fogB;\n" \
    "  int p_alphaTest; float p_alphaRef; float p_pad0; float p_pad1; };\n"                  \
    "out vec4 o_colour;\n"

// The pixel programs come in four forms, with and without the alpha test and the fog, and the
// batch draws with the one that matches the state manager's settings: a software rasterizer
// runs both sides of a branch for every pixel, so a test or a fog that is off would still cost
// its work and its interpolated fog amount. The form with both keeps the checks of the
// constants and serves as the pair's general program.
#define GR_PS_FINISH_BOTH                                                                    \
    "GR_INTERP in float v_fog;\n"                                                            \
    "vec4 Finish(vec4 c) {\n"                                                                \
    "  if (p_alphaTest != 0 && !(c.a > p_alphaRef)) discard;\n"                            \
    "  if (p_fogEnabled != 0) c.rgb = mix(c.rgb, vec3(p_fogR, p_fogG, p_fogB), v_fog);\n"   \
    "  return c;\n"                                                                          \
    "}\n"

#define GR_PS_FINISH_TEST                                                                    \
    "vec4 Finish(vec4 c) {\n"                                                                \
    "  if (!(c.a > p_alphaRef)) discard;\n"                                                  \
    "  return c;\n"                                                                          \
    "}\n"

#define GR_PS_FINISH_FOG                                                                     \
    "GR_INTERP in float v_fog;\n"                                                            \
    "vec4 Finish(vec4 c) {\n"                                                                \
    "  c.rgb = mix(c.rgb, vec3(p_fogR, p_fogG, p_fogB), v_fog);\n"                          \
    "  return c;\n"                                                                          \
    "}\n"

#define GR_PS_FINISH_NONE "vec4 Finish(vec4 c) { return c; }\n"

#define GR_PS_COLOUR_BODY                                                                    \
    "GR_INTERP in vec4 v_colour;\n"                                                          \
    "void main() { o_colour = Finish(v_colour); }\n"

#define GR_PS_TEXTURED_BODY                                                                  \
    "uniform sampler2D ps_tex0;\n"                                                           \
    "GR_INTERP in vec4 v_colour;\n"                                                          \
    "GR_INTERP in vec2 v_uv;\n"                                                              \
    "void main() { o_colour = Finish(v_colour * texture(ps_tex0, v_uv)); }\n"

// Every form of a pixel program, indexed by the variant bits.
#define GR_PS_FORMS(HEAD, BODY)                                                              \
    HEAD GR_PS_COMMON GR_PS_FINISH_NONE BODY, HEAD GR_PS_COMMON GR_PS_FINISH_TEST BODY,      \
        HEAD GR_PS_COMMON GR_PS_FINISH_FOG BODY, HEAD GR_PS_COMMON GR_PS_FINISH_BOTH BODY

const char* const kColourPS[GR_VARIANT_COUNT] = {
    GR_PS_FORMS(GR_HEAD_PERSPECTIVE, GR_PS_COLOUR_BODY),
    GR_PS_FORMS(GR_HEAD_AFFINE, GR_PS_COLOUR_BODY),
};
const char* const kTexturedPS[GR_VARIANT_COUNT] = {
    GR_PS_FORMS(GR_HEAD_PERSPECTIVE, GR_PS_TEXTURED_BODY),
    GR_PS_FORMS(GR_HEAD_AFFINE, GR_PS_TEXTURED_BODY),
};

#define GR_VS_COLOUR                                                                         \
    "in vec3 in_POSITION0;\n"                                                                \
    "in vec4 in_COLOR0;\n"                                                                   \
    "GR_INTERP out vec4 v_colour;\n"                                                         \
    "GR_INTERP out float v_fog;\n"                                                           \
    "void main() {\n"                                                                        \
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"                                                  \
    "  gl_Position = ToClip(p);\n"                                                           \
    "  v_colour = in_COLOR0;\n"                                                              \
    "  v_fog = FogAmount(p);\n"                                                              \
    "}\n"

#define GR_VS_TEXTURED                                                                       \
    "in vec2 in_TEXCOORD0;\n"                                                                \
    "in vec4 in_COLOR0;\n"                                                                   \
    "in vec3 in_POSITION0;\n"                                                                \
    "GR_INTERP out vec4 v_colour;\n"                                                         \
    "GR_INTERP out vec2 v_uv;\n"                                                             \
    "GR_INTERP out float v_fog;\n"                                                           \
    "void main() {\n"                                                                        \
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"                                                  \
    "  gl_Position = ToClip(p);\n"                                                           \
    "  v_colour = in_COLOR0;\n"                                                              \
    "  v_uv = in_TEXCOORD0;\n"                                                               \
    "  v_fog = FogAmount(p);\n"                                                              \
    "}\n"

// Lights: ambient, then eight directional slots and eight point slots of two vectors each:
// (x, y, z, range) and the colour. Directions point the way the light travels.
#define GR_VS_LIT                                                                            \
    "layout(std140) uniform vs_cb2 { vec4 u_ambient; vec4 u_lights[32]; };\n"                \
    "in vec3 in_POSITION0;\n"                                                                \
    "in vec3 in_NORMAL0;\n"                                                                  \
    "in vec4 in_COLOR0;\n"                                                                   \
    "in vec2 in_TEXCOORD0;\n"                                                                \
    "GR_INTERP out vec4 v_colour;\n"                                                         \
    "GR_INTERP out vec2 v_uv;\n"                                                             \
    "GR_INTERP out float v_fog;\n"                                                           \
    "void main() {\n"                                                                        \
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"                                                  \
    "  gl_Position = ToClip(p);\n"                                                           \
    "  vec3 n = (u_world * vec4(in_NORMAL0, 0.0)).xyz;\n"                                    \
    "  float len = length(n);\n"                                                             \
    "  if (len > 0.0) n /= len;\n"                                                           \
    "  vec3 wp = (u_world * p).xyz;\n"                                                       \
    "  vec3 light = u_ambient.rgb;\n"                                                        \
    "  for (int i = 0; i < 8; ++i) {\n"                                                      \
    "    vec3 dir = u_lights[i * 2].xyz;\n"                                                  \
    "    light += u_lights[i * 2 + 1].rgb * max(dot(n, -dir), 0.0);\n"                       \
    "  }\n"                                                                                  \
    "  for (int i = 0; i < 8; ++i) {\n"                                                      \
    "    vec4 pr = u_lights[16 + i * 2];\n"                                                  \
    "    vec3 d = pr.xyz - wp;\n"                                                            \
    "    float dist = length(d);\n"                                                          \
    "    if (dist <= 0.0 || dist >= pr.w) continue;\n"                                       \
    "    float att = 1.0 - dist / pr.w;\n"                                                   \
    "    light += u_lights[17 + i * 2].rgb * max(dot(n, d / dist), 0.0) * att;\n"            \
    "  }\n"                                                                                  \
    "  v_colour = vec4(in_COLOR0.rgb * clamp(light, 0.0, 1.0), in_COLOR0.a);\n"              \
    "  v_uv = in_TEXCOORD0;\n"                                                               \
    "  v_fog = FogAmount(p);\n"                                                              \
    "}\n"

// Perspective, then affine. The unlit pair passes colour and texture coordinates exactly as
// the textured one does.
const char* const kColourVS[2] = {GR_HEAD_PERSPECTIVE GR_VS_COMMON GR_VS_COLOUR,
                                  GR_HEAD_AFFINE GR_VS_COMMON GR_VS_COLOUR};
const char* const kTexturedVS[2] = {GR_HEAD_PERSPECTIVE GR_VS_COMMON GR_VS_TEXTURED,
                                    GR_HEAD_AFFINE GR_VS_COMMON GR_VS_TEXTURED};
const char* const kLitVS[2] = {GR_HEAD_PERSPECTIVE GR_VS_COMMON GR_VS_LIT, GR_HEAD_AFFINE GR_VS_COMMON GR_VS_LIT};
} // namespace

const char* GR_DefaultShader_VertexSource(int pair) { return GR_DefaultShader_VertexVariantSource(pair, 0); }

const char* GR_DefaultShader_VertexVariantSource(int pair, int variant)
{
    if (variant < 0 || variant >= GR_VARIANT_COUNT) return nullptr;
    int form = (variant & GR_VARIANT_AFFINE) ? 1 : 0;
    switch (pair)
    {
    case GR_PAIR_UNLIT:
    case GR_PAIR_TEXTURED: return kTexturedVS[form];
    case GR_PAIR_LIT: return kLitVS[form];
    case GR_PAIR_COLOUR: return kColourVS[form];
    default: return nullptr;
    }
}

const char* GR_DefaultShader_PixelSource(int pair)
{
    return GR_DefaultShader_PixelVariantSource(pair, GR_VARIANT_ALPHATEST | GR_VARIANT_FOG);
}

const char* GR_DefaultShader_PixelVariantSource(int pair, int variant)
{
    if (variant < 0 || variant >= GR_VARIANT_COUNT) return nullptr;
    switch (pair)
    {
    case GR_PAIR_UNLIT:
    case GR_PAIR_LIT:
    case GR_PAIR_TEXTURED: return kTexturedPS[variant];
    case GR_PAIR_COLOUR: return kColourPS[variant];
    default: return nullptr;
    }
}

// ---- The shader table --------------------------------------------------------------------

namespace
{
std::vector<CShader*> s_shaders;
CShader* s_requested = nullptr;
CShader* s_applied = nullptr;
bool s_pending = false;
int32_t s_baseTextureStage = 0;

const char* const kEngineUniforms[6] = {"pn_Matrices",      "pn_Lights_Direction", "pn_Lights_PosRange",
                                        "pn_Lights_Colour", "pn_AmbientColour",    "pn_LightingEnabled"};
enum
{
    kMatrices = 0,
    kLightsDirection = 1,
    kLightsPosRange = 2,
    kLightsColour = 3,
    kAmbientColour = 4,
    kLightingEnabled = 5,
};

bool EntryDamaged(uint32_t entry, const char* what)
{
    GameData_Damaged("shader entry %u: %s", entry, what);
    return false;
}

// A program offset of an entry: the bytes from it to the end of the game data. 0 is absent.
bool ProgramAt(const GameDataReader& image, uint32_t offset, const uint8_t** at, size_t* available)
{
    *at = nullptr;
    *available = 0;
    if (offset == 0) return true;
    if (!image.Has(offset, 1)) return false;
    *at = image.base + offset;
    *available = image.size - offset;
    return true;
}

// Reads one entry into a new record (added to the table).
bool ReadEntry(const GameDataReader& image, uint32_t entryIndex, uint32_t at)
{
    ResourceNames_Touch();
    uint32_t nameOffset = 0, typeWord = 0, vertexOffset = 0, pixelOffset = 0, attributeCount = 0;
    uint32_t data[6] = {};
    const char* name = nullptr;
    if (!image.U32(at, &nameOffset) || !image.U32(at + 4, &typeWord) || !image.U32(at + 32, &vertexOffset) ||
        !image.U32(at + 36, &pixelOffset) || !image.U32(at + 40, &attributeCount))
        return EntryDamaged(entryIndex, "its record lies outside the file");
    for (int i = 0; i < 6; ++i) image.U32(at + 8 + 4ull * i, &data[i]);
    if (!image.String(nameOffset, &name)) return EntryDamaged(entryIndex, "its name lies outside the file");
    if (!image.Table(at + 44, attributeCount)) return EntryDamaged(entryIndex, "its attribute list lies outside the file");
    auto* shader = new CShader();
    shader->name = name;
    shader->type = static_cast<int32_t>(typeWord & 0x7FFFFFFFu);
    std::memcpy(shader->data, data, sizeof data);
    for (uint32_t i = 0; i < attributeCount; ++i)
    {
        uint32_t offset = 0;
        const char* attribute = nullptr;
        image.U32(at + 44 + 4ull * i, &offset);
        if (!image.String(offset, &attribute))
        {
            delete shader;
            return EntryDamaged(entryIndex, "an attribute name lies outside the file");
        }
        shader->attributes.push_back(attribute);
    }
    if (typeWord & 0x80000000u)
    {
        // The extended form: a version word, then blobs A to D (v >= 1) and E, F (v >= 2).
        uint64_t tail = at + 44 + 4ull * attributeCount;
        uint32_t version = 0;
        bool ok = image.U32(tail, &version);
        for (int i = 0; ok && version >= 1 && i < 4; ++i)
            ok = image.U32(tail + 4 + 8ull * i, &shader->blobs[i]) && image.U32(tail + 8 + 8ull * i, &shader->blobSizes[i]);
        for (int i = 0; ok && version >= 2 && i < 2; ++i)
            ok = image.U32(tail + 36 + 8ull * i, &shader->blobs[4 + i]) && image.Has(tail + 40 + 8ull * i, 4);
        if (!ok)
        {
            delete shader;
            return EntryDamaged(entryIndex, "its extended fields lie outside the file");
        }
    }
    if (!ProgramAt(image, vertexOffset, &shader->vertex, &shader->vertexAvailable) ||
        !ProgramAt(image, pixelOffset, &shader->pixel, &shader->pixelAvailable))
    {
        delete shader;
        return EntryDamaged(entryIndex, "a program lies outside the file");
    }
    // A lone program is an error text: it must end inside the file.
    const char* text = nullptr;
    if ((vertexOffset != 0) != (pixelOffset != 0) && !image.String(vertexOffset ? vertexOffset : pixelOffset, &text))
    {
        delete shader;
        return EntryDamaged(entryIndex, "its error text runs past the end of the file");
    }
    shader->index = static_cast<int32_t>(s_shaders.size());
    s_shaders.push_back(shader);
    return true;
}

// The light uniforms of the applied shader, from the script's light table (the one that
// draw_light_get reads back), not from the device table the default shaders light with.
void WriteLightUniforms(const CShader* s)
{
    LightUniformValues v;
    D3D_Lights_UniformValues(&v);
    GR_Shader_SetUniformF(s->handles[kAmbientColour], 4, v.ambient);
    GR_Shader_SetUniformFArray(s->handles[kLightsDirection], 32, v.direction);
    GR_Shader_SetUniformFArray(s->handles[kLightsColour], 32, v.colour);
    GR_Shader_SetUniformFArray(s->handles[kLightsPosRange], 32, v.posRange);
    GR_Shader_SetUniformI(s->handles[kLightingEnabled], 1, &v.lighting);
}

void WriteMatrices(const CShader* s)
{
    float matrices[5 * 16];
    for (int slot = 0; slot < 5; ++slot) GR_GetMatrix(slot, matrices + 16 * slot);
    GR_Shader_SetUniformMatrixArray(s->handles[kMatrices], 5, matrices);
}
} // namespace

bool Shader_LoadChunk(const uint8_t* chunk, uint32_t size)
{
    ResourceNames_Touch();
    Shader_Release();
    const GameDataReader& image = GameDataView;
    if (chunk > image.base + image.size) return false;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t entry = 0;
        image.U32(at + 4 + 4ull * i, &entry);
        if (entry == 0) continue;
        if (!ReadEntry(image, i, entry)) return false;
        CShader* shader = s_shaders.back();
        if (!Shader_CreateDeviceShader(shader) && !shader->hasError)
        {
            DebugConsole->Printf("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                 shader->name ? shader->name : "");
            shader->errorText = "Invalid shader";
            shader->hasError = true;
        }
    }
    return true;
}

int32_t Shader_Count() { return static_cast<int32_t>(s_shaders.size()); }

CShader* Shader_Get(int32_t index) { return index >= 0 && index < Shader_Count() ? s_shaders[index] : nullptr; }

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (CShader* s : s_shaders)
        if (s != nullptr && s->name != nullptr && std::strcmp(s->name, name) == 0) return s->index;
    return -1;
}

bool Shader_CreateDeviceShader(CShader* shader)
{
    if (shader == nullptr) return false;
    auto fail = [shader](std::string text, uint8_t stage) {
        shader->errorText = std::move(text);
        shader->hasError = true;
        shader->errorStage = stage;
        shader->deviceShader = -1;
        return false;
    };
    if (shader->vertex != nullptr && shader->pixel != nullptr)
    {
        int32_t index = GR_Shader_Create(shader->vertex, shader->vertexAvailable, shader->pixel, shader->pixelAvailable);
        if (index == -1) return fail("Vertex shader not compatible with this device", 0);
        if (index == -2) return fail("Pixel shader not compatible with this device", 1);
        shader->deviceShader = index;
        shader->baseTextureSampler = GR_Shader_FindSampler(shader, "pn_BaseTexture");
        for (int i = 0; i < 6; ++i) shader->handles[i] = GR_Shader_FindUniform(shader, kEngineUniforms[i]);
        return true;
    }
    if (shader->vertex != nullptr) return fail(reinterpret_cast<const char*>(shader->vertex), 0);
    if (shader->pixel != nullptr) return fail(reinterpret_cast<const char*>(shader->pixel), 1);
    shader->deviceShader = -1;
    return false;
}

void Shader_ReportError(CShader* shader)
{
    // Once per shader and run: a broken shader applied every frame would report every frame.
    if (shader == nullptr || !shader->hasError || shader->errorReported) return;
    shader->errorReported = true;
    // The report names the shader and its stage; the running event's context comes back after.
    const int32_t type = CurrentEventType, object = CurrentEventObject;
    const bool wasVertex = ShaderErrorIsVertex;
    const char* wasName = ShaderErrorName;
    CurrentEventType = EVENT_TYPE_SHADER;
    CurrentEventObject = -1;
    ShaderErrorIsVertex = shader->errorStage == 0;
    ShaderErrorName = shader->name;
    // Not fatal: the game draws on with the default shaders; like every report it leaves the
    // exit code at 1 unless the game ends with its own. The held keys and buttons stay: the game
    // goes on drawing and reading its input.
    Error_ReportAction(shader->errorText.c_str(), false, false);
    CurrentEventType = type;
    CurrentEventObject = object;
    ShaderErrorIsVertex = wasVertex;
    ShaderErrorName = wasName;
}

void Shader_Release()
{
    ResourceNames_Touch();
    Shader_ResetSelection();
    for (CShader* s : s_shaders) delete s;
    s_shaders.clear();
}

// ---- Selection ---------------------------------------------------------------------------

int32_t Shader_GetRequested() { return s_requested != nullptr ? s_requested->index : -1; }
int32_t Shader_GetApplied() { return s_applied != nullptr ? s_applied->index : -1; }
CShader* Shader_AppliedShader() { return s_applied; }
bool Shader_ChangePending() { return s_pending; }

void Shader_Apply()
{
    GR_Batch_Flush();
    s_applied = s_requested;
    s_pending = false;
    Shader_ReportError(s_applied);
    if (s_applied == nullptr)
    {
        s_baseTextureStage = 0;
        return;
    }
    WriteMatrices(s_applied);
    // A shader that failed to build draws with the default shaders, which read their texture
    // at stage 0.
    s_baseTextureStage =
        GR_Shader_Device(s_applied->deviceShader) != nullptr ? s_applied->baseTextureSampler : 0;
    WriteLightUniforms(s_applied);
}

void Shader_Set(int32_t index)
{
    if (index != -1 && (index < 0 || index >= Shader_Count()))
    {
        // The runtime-error report of the running code, not fatal.
        Error_ReportAction("Illegal shader handle", false);
        return;
    }
    s_requested = index == -1 ? nullptr : s_shaders[index];
    s_pending = s_requested != s_applied;
    if (s_pending) Shader_Apply();
}

void Shader_Reset()
{
    GR_Batch_Flush();
    Shader_Set(-1);
}

void Shader_SetPending(CShader* shader)
{
    if (shader == s_requested) return;
    s_requested = shader;
    s_pending = s_requested != s_applied;
}

void Shader_ResetSelection()
{
    s_requested = nullptr;
    s_applied = nullptr;
    s_pending = false;
    s_baseTextureStage = 0;
}

bool GR_Shader_UserCurrent() { return s_applied != nullptr && GR_Shader_Device(s_applied->deviceShader) != nullptr; }

int32_t GR_Shader_BaseTextureStage() { return s_baseTextureStage; }

void GR_Shader_MatricesChanged()
{
    if (s_applied != nullptr) WriteMatrices(s_applied);
}
