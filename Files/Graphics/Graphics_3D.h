// Graphics_3D: the immediate 3D primitive builder (vertices with normal, colour and texture
// coordinates between a begin and an end, handed to the vertex batch or to a recording model
// in pieces of at most 1000) and the six shapes built through it.
#pragma once

#include <cstdint>

constexpr int32_t GR_PRIMITIVE3D_BUFFER = 1001;

// Texture values: -1 none, a texture id, or a page-entry handle (its page is the texture and
// texture coordinates map into its area). Anything else draws untextured.
void GR_Primitive3D_Begin(int32_t kind, int64_t texture);
// Draws (or records) what the buffer holds; the buffer keeps it until the next begin.
void GR_Primitive3D_End();
void GR_Primitive3D_AddVertex(float x, float y, float z);
void GR_Primitive3D_AddVertexColour(float x, float y, float z, int32_t colour, float alpha);
void GR_Primitive3D_AddVertexTexture(float x, float y, float z, float u, float v);
void GR_Primitive3D_AddVertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha);
void GR_Primitive3D_AddVertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_Primitive3D_AddVertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour,
                                          float alpha);
void GR_Primitive3D_AddVertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_Primitive3D_AddVertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u,
                                                 float v, int32_t colour, float alpha);
// The builder's buffer as it stands (tests and the model code).
int32_t GR_Primitive3D_Count();
int32_t GR_Primitive3D_Kind();

// Shapes; vertices take the draw colour, the batch is flushed around each, texture repeat is
// on while it is built and restored after.
void GR_Draw3D_Block(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat);
void GR_Draw3D_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                     float vrepeat);
void GR_Draw3D_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat);
// Steps are held to 3..128.
void GR_Draw3D_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                        float vrepeat, bool closed, int32_t steps);
void GR_Draw3D_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                    float vrepeat, bool closed, int32_t steps);
void GR_Draw3D_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                         float vrepeat, int32_t steps);

// Back to an idle, empty builder.
void GR_Primitive3D_Reset();
