// ShaderM: GLSL text of the default shader pairs; the game-shader selection seen by the batch.
#include "Files/Graphics_API/ShaderM.h"

namespace
{
// Constant buffers as the state manager fills them. Matrices are stored row by row for row
// vectors; read as GLSL's column-major matrices they are transposed, so M * v here is the
// engine's v x M. Clip depth is moved from the 0..1 range of the engine's projections to
// GL's -1..1, so that near and far clipping match.
#define GR_VS_COMMON                                                                         \
    "#version 330 core\n"                                                                    \
    "layout(std140) uniform vs_cb0 { mat4 u_world; mat4 u_worldView; mat4 u_worldViewProj; };\n" \
    "layout(std140) uniform vs_cb1 { int u_lightingEnabled; int u_fogEnabled; float u_fogStart; float u_fogScale; };\n" \
    "vec4 ToClip(vec4 p) { vec4 c = u_worldViewProj * p; c.z = c.z * 2.0 - c.w; return c; }\n" \
    "float FogAmount(vec4 p) {\n"                                                            \
    "  if (u_fogEnabled == 0) return 0.0;\n"                                                 \
    "  float depth = (u_worldView * p).z;\n"                                                 \
    "  return clamp((depth - u_fogStart) * u_fogScale, 0.0, 1.0);\n"                         \
    "}\n"

#define GR_PS_HEAD                                                                           \
    "#version 330 core\n"                                                                    \
    "layout(std140) uniform ps_cb0 { int p_fogEnabled; float p_fogR; float p_fogG; float p_fogB;\n" \
    "  int p_alphaTest; float p_alphaRef; float p_pad0; float p_pad1; };\n"                  \
    "out vec4 o_colour;\n"

#define GR_PS_COMMON                                                                         \
    GR_PS_HEAD                                                                               \
    "vec4 Finish(vec4 c, float fog) {\n"                                                     \
    "  if (p_alphaTest != 0 && !(c.a > p_alphaRef)) discard;\n"                              \
    "  if (p_fogEnabled != 0) c.rgb = mix(c.rgb, vec3(p_fogR, p_fogG, p_fogB), fog);\n"     \
    "  return c;\n"                                                                          \
    "}\n"

// The same programs without the alpha test, drawn with while it is off: a program that can
// discard pixels costs more per pixel on some drivers even when it never does.
#define GR_PS_UNTESTED                                                                       \
    GR_PS_HEAD                                                                               \
    "vec4 Finish(vec4 c, float fog) {\n"                                                     \
    "  if (p_fogEnabled != 0) c.rgb = mix(c.rgb, vec3(p_fogR, p_fogG, p_fogB), fog);\n"     \
    "  return c;\n"                                                                          \
    "}\n"

#define GR_PS_COLOUR_BODY                                                                    \
    "in vec4 v_colour;\n"                                                                    \
    "in float v_fog;\n"                                                                      \
    "void main() { o_colour = Finish(v_colour, v_fog); }\n"

#define GR_PS_TEXTURED_BODY                                                                  \
    "uniform sampler2D ps_tex0;\n"                                                           \
    "in vec4 v_colour;\n"                                                                    \
    "in vec2 v_uv;\n"                                                                        \
    "in float v_fog;\n"                                                                      \
    "void main() { o_colour = Finish(v_colour * texture(ps_tex0, v_uv), v_fog); }\n"

const char kColourVS[] = GR_VS_COMMON
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "out vec4 v_colour;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"
    "  gl_Position = ToClip(p);\n"
    "  v_colour = in_COLOR0;\n"
    "  v_fog = FogAmount(p);\n"
    "}\n";

const char kColourPS[] = GR_PS_COMMON GR_PS_COLOUR_BODY;
const char kColourPSUntested[] = GR_PS_UNTESTED GR_PS_COLOUR_BODY;

const char kTexturedVS[] = GR_VS_COMMON
    "in vec2 in_TEXCOORD0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec3 in_POSITION0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"
    "  gl_Position = ToClip(p);\n"
    "  v_colour = in_COLOR0;\n"
    "  v_uv = in_TEXCOORD0;\n"
    "  v_fog = FogAmount(p);\n"
    "}\n";

const char kTexturedPS[] = GR_PS_COMMON GR_PS_TEXTURED_BODY;
const char kTexturedPSUntested[] = GR_PS_UNTESTED GR_PS_TEXTURED_BODY;

// The unlit pair passes colour and texture coordinates exactly as the textured one does.
const char* const kUnlitVS = kTexturedVS;

// Lights: ambient, then eight directional slots and eight point slots of two vectors each:
// (x, y, z, range) and the colour. Directions point the way the light travels.
const char kLitVS[] = GR_VS_COMMON
    "layout(std140) uniform vs_cb2 { vec4 u_ambient; vec4 u_lights[32]; };\n"
    "in vec3 in_POSITION0;\n"
    "in vec3 in_NORMAL0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "  vec4 p = vec4(in_POSITION0, 1.0);\n"
    "  gl_Position = ToClip(p);\n"
    "  vec3 n = (u_world * vec4(in_NORMAL0, 0.0)).xyz;\n"
    "  float len = length(n);\n"
    "  if (len > 0.0) n /= len;\n"
    "  vec3 wp = (u_world * p).xyz;\n"
    "  vec3 light = u_ambient.rgb;\n"
    "  for (int i = 0; i < 8; ++i) {\n"
    "    vec3 dir = u_lights[i * 2].xyz;\n"
    "    light += u_lights[i * 2 + 1].rgb * max(dot(n, -dir), 0.0);\n"
    "  }\n"
    "  for (int i = 0; i < 8; ++i) {\n"
    "    vec4 pr = u_lights[16 + i * 2];\n"
    "    vec3 d = pr.xyz - wp;\n"
    "    float dist = length(d);\n"
    "    if (dist <= 0.0 || dist >= pr.w) continue;\n"
    "    float att = 1.0 - dist / pr.w;\n"
    "    light += u_lights[17 + i * 2].rgb * max(dot(n, d / dist), 0.0) * att;\n"
    "  }\n"
    "  v_colour = vec4(in_COLOR0.rgb * clamp(light, 0.0, 1.0), in_COLOR0.a);\n"
    "  v_uv = in_TEXCOORD0;\n"
    "  v_fog = FogAmount(p);\n"
    "}\n";
} // namespace

const char* GR_DefaultShader_VertexSource(int pair)
{
    switch (pair)
    {
    case GR_PAIR_UNLIT: return kUnlitVS;
    case GR_PAIR_LIT: return kLitVS;
    case GR_PAIR_COLOUR: return kColourVS;
    case GR_PAIR_TEXTURED: return kTexturedVS;
    default: return nullptr;
    }
}

const char* GR_DefaultShader_PixelSource(int pair)
{
    switch (pair)
    {
    case GR_PAIR_UNLIT:
    case GR_PAIR_LIT:
    case GR_PAIR_TEXTURED: return kTexturedPS;
    case GR_PAIR_COLOUR: return kColourPS;
    default: return nullptr;
    }
}

const char* GR_DefaultShader_PixelSourceUntested(int pair)
{
    switch (pair)
    {
    case GR_PAIR_UNLIT:
    case GR_PAIR_LIT:
    case GR_PAIR_TEXTURED: return kTexturedPSUntested;
    case GR_PAIR_COLOUR: return kColourPSUntested;
    default: return nullptr;
    }
}

bool GR_Shader_UserCurrent() { return false; }
int32_t GR_Shader_BaseTextureStage() { return 0; }

int32_t Shader_FindByName(const char*) { return -1; }
