// ShaderM: GLSL text of the default shader pairs; the game-shader selection seen by the batch.
#include "Files/Graphics_API/ShaderM.h"

#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Error.h"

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

bool GR_Shader_UserCurrent() { return false; }
int32_t GR_Shader_BaseTextureStage() { return 0; }

int32_t Shader_FindByName(const char*) { return -1; }

namespace
{
int32_t s_shaderRequested = -1;
int32_t s_shaderApplied = -1;
} // namespace

int32_t Shader_Count() { return 0; }
int32_t Shader_GetRequested() { return s_shaderRequested; }
int32_t Shader_GetApplied() { return s_shaderApplied; }

void Shader_Apply()
{
    if (s_shaderRequested == s_shaderApplied) return;
    GR_Batch_Flush();
    s_shaderApplied = s_shaderRequested;
}

void Shader_Set(int32_t index)
{
    if (index != -1 && (index < 0 || index >= Shader_Count()))
    {
        Error_Report("Illegal shader handle", false);
        return;
    }
    s_shaderRequested = index;
    if (s_shaderRequested != s_shaderApplied) Shader_Apply();
}

void Shader_Reset()
{
    GR_Batch_Flush();
    Shader_Set(-1);
}

void Shader_ResetSelection()
{
    s_shaderRequested = -1;
    s_shaderApplied = -1;
}
