// Sprite_Vector: vector sprites. Pre-tessellated vector art (a library of mesh and bitmap
// shapes and a timeline of frames of placed shapes) read from the game data or a ".tbs" file,
// the textures of its gradient and bitmap fills, its drawing through the vertex batch with
// clip layers in the stencil, tiling, and the point-in-shape test of collision_shape.
#pragma once

#include <cstdint>
#include <vector>

class CSprite;
struct GameDataReader;

// Vector units to pixels.
constexpr float VectorScale = 0.05f;
// The most vertices (and fringe vertices) one mesh may have to be drawn or tested.
constexpr int32_t VECTOR_MAX_MESH_VERTICES = 65536;

struct VectorFill
{
    int32_t type = 0; // 1 solid, 2 gradient, 3 bitmap, other: unknown (not drawn)
    uint32_t colour = 0xFFFFFFFFu; // solid: 0xAABBGGRR
    int32_t gradientKind = 0;      // 0 linear, 1 radial
    int32_t gradientEntry = -1;    // version 8 and later: page entry of the gradient, -1 none
    float matrix[6] = {1, 0, 0, 1, 0, 0}; // a, b, c, d, tx, ty (row vectors)
    std::vector<std::pair<int32_t, uint32_t>> stops; // ratio 0..255, colour
    int32_t texture = -1;          // the gradient's own texture
    int32_t bitmapFillKind = 0;    // 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = -1;
    int32_t bitmapShape = -1;      // index of that bitmap among the shapes read before, -1 none
};

struct VectorMesh
{
    int32_t fill = -1; // negative: not drawn
    int32_t style[2] = {0, 0};
    std::vector<float> vertices;       // x, y pairs
    std::vector<int32_t> second;       // the second list
    std::vector<uint32_t> triangles;   // three vertex indices each
    std::vector<float> fringeVertices; // x, y pairs
    std::vector<uint32_t> fringeTriangles; // indices into the fringe vertices
    std::vector<uint32_t> extra[4];
};

struct VectorSubshape
{
    std::vector<VectorFill> fills;
    std::vector<int32_t> lines;
    std::vector<VectorMesh> meshes;
};

struct VectorShape
{
    int32_t kind = 0; // 1 mesh shape, 2 bitmap shape, other: empty
    int32_t id = 0;
    float bounds[4] = {0, 0, 0, 0};
    std::vector<VectorSubshape> subshapes;
    // Bitmap shapes.
    int32_t encoding = 0;
    int32_t width = 0, height = 0;
    int32_t pageEntry = -1; // version 8 and later: index into the sprite's fill page entries
    int32_t texture = -1;
    int32_t textureWidth = 0, textureHeight = 0; // the made texture's size (a decoded image's own)
};

struct VectorObject
{
    int32_t shape = 0, depth = 0, clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256}; // red, green, blue, alpha (0..256 scale)
    int32_t add[4] = {0, 0, 0, 0};
    float matrix[6] = {1, 0, 0, 1, 0, 0};
};

struct VectorFrame
{
    float bounds[4] = {0, 0, 0, 0}; // minimum x, maximum x, minimum y, maximum y (pixels)
    std::vector<VectorObject> objects;
};

struct VectorFrames
{
    int32_t kept = 0;
    float bounds[4] = {0, 0, 0, 0};
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;
    std::vector<VectorFrame> frames;
};

struct VectorShapes
{
    int32_t version = 4;
    std::vector<VectorShape> shapes;
};

// The sprite's vector records (null when it has none).
VectorShapes* Vector_Shapes(const CSprite* sprite);
VectorFrames* Vector_Frames(const CSprite* sprite);

// Reads the vector data at `at`; fromFile: a sprite read from a ".tbs" file. False when a
// count, length or index does not fit the data.
bool Vector_Load(CSprite* sprite, const GameDataReader& data, uint64_t at, bool fromFile, int32_t xOrigin,
                 int32_t yOrigin);
void Vector_Free(CSprite* sprite);
// Reads a ".tbs" file (bundle or save area) into the sprite with its origin at (xOrigin,
// yOrigin); kind 1 on success.
bool Vector_LoadFile(CSprite* sprite, const char* path, int32_t xOrigin, int32_t yOrigin);

// The colour of a gradient at a ratio (clamped to 0..255), mixed per byte between stops.
uint32_t Vector_GradientColour(const VectorFill& fill, int32_t ratio);
// The texels of a gradient's texture: 256 x 1 for linear, 64 x 64 for radial.
std::vector<uint32_t> Vector_GradientTexels(const VectorFill& fill, int32_t* width, int32_t* height);

void Vector_Draw(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, int32_t colour, float alpha);
void Vector_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                      bool vtiled, float areaLeft, float areaTop, float areaWidth, float areaHeight, int32_t colour,
                      float alpha);
// draw_shape: command -1 saves the stencil states, -2 removes every listed clip layer and
// restores them; any other value draws the shape with that id (as a clip layer, listed, when
// the clip depth is 1 or more). The list lasts across calls.
void Vector_DrawShape(CSprite* sprite, int32_t shapeOrCommand, int32_t depth, int32_t clipDepth, float x, float y,
                      float xscale, float yscale, float angle, int32_t colour, int32_t secondColour, float alpha);
// collision_shape: the point against the triangles of the mesh shape with the id.
bool Vector_PointInCollisionShape(const CSprite* sprite, int32_t shapeId, float x, float y, float angle,
                                  float xscale, float yscale, float px, float py);

// Installs the vector services of the sprites.
void SpriteVector_InstallHooks();
