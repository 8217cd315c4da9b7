// Sprite_Main: the sprite records and the sprite table by index and name.
#pragma once

#include <cstdint>

class CSkeletonSprite;

enum SpriteKind : int32_t
{
    SPRITE_KIND_BITMAP = 0,
    SPRITE_KIND_VECTOR = 1,
    SPRITE_KIND_SKELETON = 2,
};

// The sprite record: the fields that instances, boxes and the sprite built-ins read.
class CSprite
{
  public:
    CSprite() = default;
    ~CSprite() = default;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    int32_t kind = SPRITE_KIND_BITMAP;
    int32_t numb = 0; // frame count
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t bboxMode = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    bool transparent = false, smooth = false, preload = false, precise = false;
    int32_t maskKind = 0; // 1 precise, 2 rotated rectangle
    void* frameBitmaps = nullptr;
    bool masksPresent = false;
    float playbackSpeed = 1.0f;
    int32_t speedType = 0;
    CSkeletonSprite* skeletonData = nullptr; // what a skeleton instance is made from
    int32_t index = -1;
    const char* name = nullptr;
};

// Deletes every sprite and name and empties the table and the name map.
void Sprite_Init();
void Sprite_Release();
CSprite* Sprite_Get(int32_t index); // null outside the table and for an empty slot
bool Sprite_Exists(int32_t index);
const char* Sprite_GetName(int32_t index); // "<undefined>" when there is no sprite
int32_t Sprite_Count();
int32_t Sprite_CountExisting();
int32_t Sprite_Find(const char* name); // through the name map; -1 when unknown
// A new empty sprite named "__newsprite<index>" at index = the count; -1 without memory.
int32_t Sprite_CreateEmpty();
bool Sprite_Delete(int32_t index); // empties the slot; indices are never reused
