// Graphics_Primitive: the draw colour and alpha, the circle tables, the untextured shapes that
// go into the vertex batch with the white texture, and the recorder of user primitives.
#pragma once

#include <cstdint>

struct GR_TextureValue;

// Added to the x and y of shape vertices (as each shape says) so that shapes cover the pixels
// their coordinates name.
constexpr float GR_PRIMITIVE_OFFSET_X = 1.0f;
constexpr float GR_PRIMITIVE_OFFSET_Y = 1.0f;

// Circle precision bounds and its start value.
constexpr int32_t GR_CIRCLE_PRECISION_MIN = 4;
constexpr int32_t GR_CIRCLE_PRECISION_MAX = 64;
constexpr int32_t GR_CIRCLE_PRECISION_START = 24;

// Vertices a user primitive list holds; adds beyond are dropped.
constexpr int32_t GR_PRIMITIVE_MAX_VERTICES = 1001;

// ---- Draw colour and alpha -----------------------------------------------------------------

// Draw colour = colour's low 24 bits with the alpha byte on top.
void GR_SetDrawColour(int32_t colour);
// The whole word as given: colour in the low 24 bits, alpha byte in the top 8 (the game's
// default draw colour in camera mode).
void GR_SetDrawColourWord(uint32_t word);
// Alpha clamped to 0..1, times 255, truncated; the draw colour keeps its colour.
void GR_SetDrawAlpha(float alpha);
// The draw colour word (alpha byte in the top 8 bits); black with alpha 255 at start.
uint32_t GR_GetDrawColour();
// The alpha byte / 255.
double GR_GetDrawAlpha();
int32_t GR_GetDrawAlphaByte();
// The colour's low 24 bits with trunc(alpha * 255) on top: 256 or more gives 0xFF, below 0
// gives 0.
uint32_t GR_ColourWithAlpha(int32_t colour, double alpha);
// The colour's low 24 bits with the draw alpha byte on top.
uint32_t GR_ColourWithDrawAlpha(int32_t colour);
// (r AND 0xFF) + (g AND 0xFF) * 256 + (b AND 0xFF) * 65536.
int32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b);

// ---- Circle tables ---------------------------------------------------------------------------

// n below 4 becomes 4, above 64 becomes 64, then rounded down to a multiple of 4; the tables
// are rebuilt.
void GR_SetCirclePrecision(int32_t n);
int32_t GR_GetCirclePrecision();
// Start-up: precision 24.
void GR_InitPrimitives();
// Table entry i (0..precision) of cos(2 pi i / n) and sin(2 pi i / n).
float GR_CircleCos(int32_t i);
float GR_CircleSin(int32_t i);

// ---- Clearing --------------------------------------------------------------------------------

// Flushes the batch, then clears colour, depth (1.0) and stencil (0) of the current target; the
// colour's top byte is the cleared alpha.
void GR_Clear(uint32_t colour);
// The same with the alpha byte of the real alpha (clamped 0..1, times 255) on top.
void GR_ClearAlpha(int32_t colour, float alpha);

// ---- Shapes ----------------------------------------------------------------------------------
// Colours given as arguments are engine colours; they get the draw alpha byte on top.

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, int32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2,
                            int32_t c3, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_CircleColour(float x, float y, float r, int32_t centre, int32_t edge, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float rx, float ry, int32_t centre, int32_t edge,
                             bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
// direction 1 right to left, 2 top down, 3 bottom up, any other left to right.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minColour,
                       int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// ---- User primitives -------------------------------------------------------------------------

// Starts a list of the kind. The texture value: -1 none, a valid texture id, or (16385 and
// above) the handle of a texture-page entry whose page becomes the texture and whose area the
// texture coordinates map into. Anything else is the fatal "Illegal texture supplied." and the
// list stays empty and untextured.
void GR_Primitive_Begin(int32_t kind, int64_t texture);
// The same with the texture value already resolved (a script's argument, read whole).
void GR_Primitive_BeginWith(int32_t kind, const GR_TextureValue& texture);
void GR_Primitive_AddVertex(float x, float y);
void GR_Primitive_AddVertexColour(float x, float y, int32_t colour, float alpha);
void GR_Primitive_AddVertexTexture(float x, float y, float u, float v);
void GR_Primitive_AddVertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha);
// Copies the list into the batch when it holds at least one whole primitive of its kind.
void GR_Primitive_End();
// The recorded list, for whoever needs to look at it.
int32_t GR_Primitive_Count();
int32_t GR_Primitive_Kind();
int32_t GR_Primitive_Texture(); // texture id, -1 for none

// ---- Pixels ----------------------------------------------------------------------------------

// The 32-bit pixel 0xAABBGGRR of the current target at (x, y), batch flushed first; 0 when the
// read fails.
uint32_t GR_ReadPixel(int32_t x, int32_t y);

// ---- Services and resets ---------------------------------------------------------------------

// Game end: draw colour black, alpha 1, the recorder emptied.
void GR_ResetDrawState();
// Start-up: precision 24 and the start state; installs the draw colour as the game's
// default-colour service, the game-end reset and the paths' drawing colour.
void GR_Primitives_InstallHooks();
// Back to the process start state (tests, relaunch).
void GR_Primitives_Reset();
