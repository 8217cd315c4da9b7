// Sprite_Class: the sprite record (CSprite): reading a sprite record of the game data, its
// frames' page entries and textures, bit-packed masks, cull radius and bounding box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Files/Graphics/Graphics_TexturePage.h"

struct GameDataReader;
class CSkeletonSprite;
class CBitmap32;
class CSprite;
class TBitmap;
class IBitmapLoader;
class CInstance;

enum SpriteKind : int32_t
{
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};
constexpr int32_t SPRITE_SKELETON_FRAME_COUNT = 2147483647;

// A byte mask: one byte per pixel (1 solid, 0 empty), width x height bytes, row by row.
struct SpriteMask
{
    int32_t size;
    uint8_t* data;
};

// An array of count masks of width x height zero bytes; null (nothing allocated) when it
// cannot be made (or is larger than masks may be).
SpriteMask* Sprite_NewMasks(int32_t count, int32_t width, int32_t height);

// What the resource built-ins pass to load a sprite from an image file. keepAlpha takes the
// file's own alpha (the built-ins set it exactly when background removal is off).
struct SpriteLoadOptions
{
    const char* fileName = nullptr;
    int32_t imageCount = 1;
    bool precise = false;
    bool removeBackground = false;
    bool smooth = false;
    bool preload = false;
    int32_t xOrigin = 0, yOrigin = 0;
    bool keepAlpha = false;
};

// Services of later steps that sprites call: bitmaps, masks built from them, vector and
// skeleton data. Each is null until its module installs it; a null service does nothing
// (no bitmaps, no masks, no vector or skeleton data).
struct SpriteServices
{
    void (*freeBitmap)(CBitmap32* bitmap) = nullptr;
    // Reads every frame back from its texture page into frameBitmaps; false on failure.
    bool (*fetchFrameBitmaps)(CSprite* sprite) = nullptr;
    // The opaque rectangle {left, top, right, bottom} of a bitmap; false when it has none.
    bool (*bitmapBounds)(const CBitmap32* bitmap, int32_t box[4]) = nullptr;
    bool (*bitmapSize)(const CBitmap32* bitmap, int32_t* width, int32_t* height) = nullptr;
    // The pixel words of a bitmap (alpha in the top byte, rows top to bottom) and its size.
    const uint32_t* (*bitmapPixels)(const CBitmap32* bitmap, int32_t* width, int32_t* height) = nullptr;
    CBitmap32* (*copyBitmap)(const CBitmap32* bitmap) = nullptr;
    // A texture made from a bitmap; -1 when none was made.
    int32_t (*textureFromBitmap)(const CBitmap32* bitmap) = nullptr;
    // Rebuilds the byte masks after a change of the collision settings.
    void (*buildMasks)(CSprite* sprite) = nullptr;
    // Reads the vector data at `at` of the image into the sprite; false when it is damaged.
    bool (*loadVector)(CSprite* sprite, const GameDataReader& image, uint64_t at) = nullptr;
    void (*freeVector)(CSprite* sprite) = nullptr;
    bool (*vectorBounds)(const CSprite* sprite, int32_t frame, int32_t box[4]) = nullptr; // frame -1: all
    // Builds the skeleton data from the block at `at`; *valid false when it is not usable.
    CSkeletonSprite* (*loadSkeleton)(const GameDataReader& image, uint64_t at, bool* valid) = nullptr;
    // Drawing of vector and skeleton sprites (angle in degrees, colour r + g*256 + b*65536);
    // null draws nothing.
    void (*drawVector)(CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                       float yscale, float angle, int32_t colour, float alpha) = nullptr;
    void (*drawVectorTiled)(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale,
                            bool htiled, bool vtiled, float areaLeft, float areaTop, float areaWidth,
                            float areaHeight, int32_t colour, float alpha) = nullptr;
    void (*drawSkeleton)(CSprite* sprite, float position, float x, float y, float xscale, float yscale, float angle,
                         int32_t colour, float alpha) = nullptr;
    // The animation length in frames of track 0 of the instance's skeleton; 0 when unknown.
    float (*skeletonAnimationFrames)(CInstance* instance) = nullptr;
};
extern SpriteServices SpriteHooks;

class CSprite
{
  public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Leaves the sprite empty (1 x 1, no frames, transparent, precise, preload), freeing
    // what it owns.
    void Clear();
    // Clear, keeping the sprite's name and index: a sprite that gets a new image stays the
    // same resource.
    void ClearKeepingName();
    // Fills the sprite from the record at `record` of the image (the name word at +0 is the
    // table's). version2: the game data's major version is 2 or more. False, with the reason
    // in *problem and the sprite emptied, when the record, its frame table or its masks run
    // past the image or its counts cannot be right. recordName names it in messages.
    bool LoadFromGameData(const GameDataReader& image, uint32_t record, bool version2, const char** problem,
                          const char* recordName = nullptr);
    // Copies another bitmap sprite's settings and frames (any other source is ignored).
    // Shared game-data page entries stay shared; owned entries are copied; textures are not
    // (the copy makes its own).
    void Assign(const CSprite& other);

    // Textures of sprites that own their frames (nothing while the game data's entries are used).
    void CreateTextures();
    void BuildTexturePageEntries();
    void FreeTextures();
    bool FetchFrameBitmaps();

    // The frame's texture (frame taken modulo the count); {null, -1} for a vector sprite or
    // no frames.
    TextureHandle GetFrameTexture(int32_t frame) const;
    // The frame's bounds {left, top, right, bottom}; all zero for a frame out of range.
    void GetFrameBounds(int32_t frame, int32_t box[4]) const;
    // Whether pixel (x, y) of mask `mask` of the game data's bit-packed masks is solid.
    bool RawMaskPixel(int32_t mask, int32_t x, int32_t y) const;

    void ComputeBoundingBox();
    void ComputeCullRadius();
    void SetBoundingBox(const int32_t box[4]); // only in manual mode (2)
    void SetBoundingBoxMode(int32_t mode);     // modes above 2 and the current mode are ignored
    void SetPrecise(bool on);

    // Sprites made at run time (Sprite_Runtime.cpp). Each owns its frame bitmaps, textures
    // and page entries; after a change the derived state is rebuilt in order: textures, page
    // entries, bounding box, masks.
    // The file from the save area, else the game's folder; JPEG, GIF or PNG by its first
    // bytes (a JPEG or GIF that does not decode is tried as the next kind).
    bool LoadFromFile(const SpriteLoadOptions& options);
    // The same for file data already read.
    bool LoadFromFileData(const uint8_t* data, size_t size, const SpriteLoadOptions& options);
    bool LoadFromJPEGData(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBackground,
                          bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromGIFData(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBackground,
                         bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromPNGData(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBackground,
                         bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // A decoder's RGBA block (red first, new uint8_t[]) cut into imageCount frames side by
    // side; the block is taken over, not copied (a single frame keeps it as its bitmap).
    // False, with the sprite unchanged, when imageCount is above the image's width.
    bool CreateFromPixels(std::unique_ptr<uint8_t[]> rgba, int32_t w, int32_t h, int32_t imageCount, bool precise,
                          bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // The strip image cut into frames (imageCount, at least 1, of width image width /
    // imageCount). False ("CSprite::LoadStrip :: N images do not fit in a strip W pixels
    // wide") and nothing changed when there are more images than columns; without an image
    // the sprite is emptied ("CSprite::LoadStrip :: Unable to load sprite data").
    bool LoadStrip(std::unique_ptr<CBitmap32> image, bool removeBackground, bool smooth, int32_t imageCount);
    void LoadFromLoader(const IBitmapLoader* loader, bool removeBackground, bool smooth);
    // One frame from the bitmap, replacing everything but the name.
    void CreateFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // One more frame from the bitmap, fitted to the sprite's size.
    void AddFrameFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
    // Appends copies of the source's frames fitted to this sprite's size.
    void Merge(const CSprite* source);
    // Each frame's alpha from the source's frame of the same index (modulo its count).
    void SetAlphaFromSprite(const CSprite* source);
    void RebuildDerivedState();

    // Collision masks (Sprite_Mask.cpp). A frame f uses mask f modulo maskCount; a sprite
    // without masks is solid over its whole frame.
    // Builds byte masks from the game data's bit-packed masks, once.
    void ExpandMasks(int32_t frame);
    // Rebuilds one mask per frame from the frame bitmaps (solid where alpha is not 0), only for
    // a precise, transparent bitmap sprite that owns its frames; else the sprite has no masks.
    void ComputeMasks();
    void FreeMasks();
    // sprite_collision_mask: the bounding box by mode (0 automatic, 1 full image, 2 the given
    // box clamped to the frame) and one mask per frame by kind (0 precise, 1 rectangle,
    // 2 ellipse, 3 diamond); tolerance is an alpha in the top byte. Without separate masks
    // every mask also holds mask 0.
    void SetCollisionMask(bool separate, int32_t mode, const int32_t box[4], int32_t maskShape, uint32_t tolerance);
    // The pixel tests, called once the boxes {left, top, right, bottom} (inclusive room pixels)
    // overlap; positions are the instances' integer positions, angles in degrees.
    bool PreciseCollision(int32_t frame1, const int32_t bbox1[4], int32_t x1, int32_t y1, float xscale1,
                          float yscale1, float angle1, CSprite* other, int32_t frame2, const int32_t bbox2[4],
                          int32_t x2, int32_t y2, float xscale2, float yscale2, float angle2);
    bool PreciseCollisionEllipse(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const int32_t rect[4]);
    bool PreciseCollisionLine(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale, float yscale,
                              float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool PreciseCollisionPoint(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                               float yscale, float angle, int32_t px, int32_t py);
    bool PreciseCollisionRectangle(int32_t frame, const int32_t bbox[4], int32_t x, int32_t y, float xscale,
                                   float yscale, float angle, const int32_t rect[4]);

    // Drawing (Sprite_Draw.cpp). Angles in degrees, colours r + g*256 + b*65536, alpha 0..1.
    // A frame wholly outside the cull rectangle is not drawn by Draw, DrawForInstance, the
    // simple forms and DrawGeneral; the others never cull.
    void Draw(float subimg, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    void DrawForInstance(CInstance* instance);
    // Unscaled, unrotated, white with the current draw alpha.
    void DrawSimple(int32_t frame, float x, float y);
    void DrawForInstanceSimple(CInstance* instance);
    // A part of a frame with corner colours top-left, top-right, bottom-right, bottom-left.
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                     float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, int32_t colour, float alpha);
    void DrawStretched(int32_t frame, float x, float y, float w, float h, int32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                   float areaLeft, float areaTop, float areaWidth, float areaHeight, int32_t colour, float alpha);
    // Corners top-left, top-right, bottom-right, bottom-left; only sprites with page entries.
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 int32_t colour, float alpha);

    int32_t maskCount = 0;
    SpriteMask* masks = nullptr;
    int32_t bitmapCount = 0;
    CBitmap32** frameBitmaps = nullptr;
    int32_t textureCount = 0;
    int32_t* frameTextures = nullptr;         // -1 for none
    TexturePageEntry** pageEntries = nullptr; // one per frame (null entries allowed)
    CSkeletonSprite* skeletonData = nullptr;  // owned; what a skeleton instance is made from
    const uint8_t* rawMasks = nullptr;        // inside the game-data image
    const char* name = nullptr;               // owned by the sprite table
    void* vectorShapes = nullptr;
    void* vectorFrames = nullptr;
    int32_t vectorShapeCount = 0;
    int32_t fillEntryCount = 0; // page entries of a vector sprite's bitmap fills
    TexturePageEntry** fillEntries = nullptr;
    int32_t bboxMode = 0; // 0 automatic, 1 full image, 2 manual
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t numb = 0; // frame count
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t cullRadius = 0;
    int32_t ownedPageEntryCount = 0;
    int32_t index = 0;
    int32_t rawMaskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t speedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t kind = SPRITE_KIND_BITMAP;
    int32_t maskKind = 0; // the record's collision kind: 1 precise, 2 rotated rectangle
    bool vectorLoaded = false;
    bool precise = true;
    bool rotatedRect = false;
    bool masksBuilt = false; // masks holds byte masks the sprite owns
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool maskPerFrame = true;
    bool pageEntriesOwned = false;

  private:
    void FreePageEntries();
};

// Called by the shutdown; nothing to do.
void Sprite_ShutdownHook();
// A position wrapped into [0, length): p when length <= 0.
float Sprite_WrapAnimationPosition(float position, float length);
