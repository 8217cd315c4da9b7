// Animation_Skeleton: skeleton sprites (shared skeleton data and atlas) and the per-instance
// skeleton state (posed skeleton, animation tracks, bounding polygons).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/skeleton/skeleton.h"

class CInstance;
class CSprite;
struct GameDataReader;

// The stored skeleton texts are scrambled: each byte has the next key byte added (modulo 256).
// The key stream restarts for every text: key 0 is SKELETON_SCRAMBLE_SEED stepped once, each
// next key the one before stepped once, a step being k * 5 + 59 (modulo 256; all 256 values
// come round before one repeats).
constexpr uint8_t SKELETON_SCRAMBLE_SEED = 0xA7;
constexpr uint8_t Skeleton_ScrambleStep(uint8_t key) { return static_cast<uint8_t>(key * 5u + 59u); }
// In place: unscramble subtracts the key stream, scramble adds it.
void Skeleton_Unscramble(uint8_t* text, size_t length);
void Skeleton_Scramble(uint8_t* text, size_t length);

uint64_t Skeleton_NextSerial();

// The skeleton sprites of the game data that could not be read while it was loaded: how many,
// and the reason the last one was refused. The start-up reports them once the game is prepared
// (and clears them before each load).
struct SkeletonErrorRecord
{
    int32_t count = 0;
    std::string last;
};
extern SkeletonErrorRecord SkeletonErrors;

// The skeleton data of a skeleton sprite.
class CSkeletonSprite
{
  public:
    CSkeletonSprite() = default;
    virtual ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // The skeleton block of a game-data sprite record at `at` (versions 0-2); false when it
    // makes no skeleton data.
    bool LoadFromGameData(const GameDataReader& image, uint64_t at);
    // Version 2: the texts (scrambled) then the pages' {width, height, length, image} records
    // at pagesAt of the image.
    bool LoadFromData(const uint8_t* json, int32_t jsonLength, const uint8_t* atlas, int32_t atlasLength,
                      const GameDataReader& pages, uint64_t pagesAt, int32_t pageCount);
    // Versions 0 and 1: one page image.
    bool LoadFromDataOld(const uint8_t* json, int32_t jsonLength, const uint8_t* atlas, int32_t atlasLength,
                         const uint8_t* page, int32_t pageLength, int32_t width, int32_t height);
    // "<name>.json" with "<name>.atlas" beside it (save area first, then the game's files).
    bool LoadFromFile(const char* path);

    bool IsValid() const { return json && skeletonData && atlas; }
    int32_t GetAtlasPageCount() const;
    int32_t GetAtlasPageTexture(int32_t page) const;
    // The page textures as the texture groups and sprite_prefetch/_flush see them.
    virtual int32_t AtlasPageCount() const { return GetAtlasPageCount(); }
    virtual int32_t AtlasPageTexture(int32_t page) const { return GetAtlasPageTexture(page); }

    // Drawing.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    void DrawSkeleton(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                      float yscale, float angle, int32_t colour, float alpha, CInstance* instance);
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, int32_t colour, float alpha);
    void DrawInstance(class CSkeletonInstance* source, const char* animation, const char* skin, float frame, float x,
                      float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale, float angle,
                       int32_t colour, CSprite* sprite);
    void DrawSlots(skel::Skeleton* skeleton, int32_t colour, float alpha);
    void DrawBoundsOutline(const skel::SkeletonBounds* bounds);

    // Names and slot data (list and map indices).
    void ListAnimations(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListBones(int32_t list) const;
    void ListSlots(int32_t list) const;
    void ListSlotData(int32_t list) const;
    void FindSlots(CInstance* instance, const char* animation, const char* skin, float frame, float x, float y,
                   float xscale, float yscale, float angle, float px, float py, int32_t list);

    std::string jsonText, atlasText; // kept for the reader's life
    bool json = false;               // the reader ran over the texts
    std::unique_ptr<skel::SkeletonData> skeletonData;
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonClipping> clipper; // made on first use by drawing
    std::string error;                               // the reader's error when it refused
    // Tells this record from any other, earlier or later (an address may be reused): the
    // instance records made from it carry it.
    const uint64_t serial = Skeleton_NextSerial();
    // Operations that pose a skeleton made from this data hold it while they use it (a pose
    // runs game code, which may delete or replace the sprite); a sprite that lets go of it
    // meanwhile leaves it to the last holder to destroy.
    int32_t holds = 0;
    bool released = false;

  private:
    void SetTexts(const uint8_t* json, int32_t jsonLength, const uint8_t* atlas, int32_t atlasLength);
    bool ReadTexts(const char* directory);
};

// The blend factors (bm_ constants) of a skeleton slot's blend mode.
void Skeleton_GetBlendFactors(int32_t blendMode, int32_t* source, int32_t* destination);

// Per-instance skeleton state: made from a sprite's skeleton data or copied from another
// instance's state, destroyed with the instance.
class CSkeletonInstance
{
  public:
    explicit CSkeletonInstance(CSkeletonSprite* sprite);
    CSkeletonInstance(const CSkeletonInstance& other); // CopyFrom
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;
    virtual ~CSkeletonInstance();

    void Init(skel::SkeletonData* data);
    void CopyFrom(const CSkeletonInstance& other);

    void Pose(float frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance,
              CSprite* sprite);
    void PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle);
    float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);

    void SetAnimation(const char* name);
    skel::TrackEntry* SetAnimationExt(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    void SetSkin(const char* name);
    void SetMix(const char* from, const char* to, float duration);
    std::string GetAnimationName(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    std::string GetSkin() const;

    bool GetBoundingBox(float frame, float x, float y, float xscale, float yscale, float angle, int32_t box[4]);
    bool GetMinMax(float out[4]) const;
    int32_t GetNumBounds() const;
    bool GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* points) const;
    // Bring the world transform and bounds up to date with the current pose.
    void UpdateBounds();

    bool CollisionPoint(float frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollisionLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                       float x2, float y2);
    bool CollisionRectangle(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                            float y1, float x2, float y2);
    bool CollisionEllipse(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                          float y1, float x2, float y2);
    // Every edge of every polygon of the other (posed already) against this skeleton's bounds.
    bool CollisionSkeleton(const CSkeletonInstance& other) const;
    // The bounding polygons (posed already) against a sprite's mask: every whole pixel of the
    // overlap of the skeleton's box and `box` that the mask of `frame` (drawn at x, y with the
    // scales and angle) sets and a polygon holds. A sprite without precise masks is solid.
    bool CollisionMask(CSprite* sprite, int32_t frame, const int32_t box[4], int32_t x, int32_t y, float xscale,
                       float yscale, float angle) const;

    // Attachments, bones and slots.
    void CreateAttachment(const char* name, CSprite* sprite, int32_t frame, float xOrigin, float yOrigin, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha);
    void SetAttachment(const char* slot, const char* name, bool createdOnly);
    // Before a draw: a made attachment whose sprite was deleted, or no longer has a frame on
    // the texture it was made with, draws nothing from then on (that texture may be freed or
    // another's).
    void DropAttachmentsOfGoneSprites();
    const char* FindAttachment(const char* slot, const char* name) const;
    std::string GetAttachment(const char* slot) const;
    bool GetBoneData(const char* bone, int32_t map) const;
    bool GetBoneState(const char* bone, int32_t map);
    bool SetBoneData(const char* bone, int32_t map);
    bool SetBoneState(const char* bone, int32_t map);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    void ListSlotData(int32_t list) const;

    float frame = 0.0f;
    int32_t direction = 0;
    bool drawCollision = false;
    bool dirty = false;
    float rootScaleX = 1.0f, rootScaleY = 1.0f;
    struct CreatedAttachment
    {
        std::unique_ptr<skel::RegionAttachment> attachment;
        std::unique_ptr<skel::Atlas> atlas;
        // What it was made with, so that a copy makes it again. The sprite is kept by index:
        // it may be deleted while the attachment lives, and a copy then leaves it out.
        std::string name;
        int32_t spriteIndex;
        int32_t frame;
        float xOrigin, yOrigin, xscale, yscale, angle;
        uint32_t colour;
        float alpha;
    };
    std::vector<CreatedAttachment> created;
    std::unique_ptr<skel::Skeleton> skeleton;
    std::unique_ptr<skel::SkeletonBounds> bounds;
    const skel::Animation* currentAnimation = nullptr;
    std::unique_ptr<skel::AnimationStateData> stateData;
    std::unique_ptr<skel::AnimationState> state;
    skel::SkeletonData* skeletonData = nullptr;
    CSkeletonSprite* sprite = nullptr; // the sprite's record this state was made from
    uint64_t spriteSerial = 0;         // its serial (0: none)

    // The record has been posed once: only then may a pose with unchanged values be skipped.
    bool posed = false;

    // Operations that run game code (the animation-update and animation events of a pose) hold
    // the record while they use it; an instance that lets go of it meanwhile (its sprite
    // changed) leaves it to the last holder to destroy.
    int32_t holds = 0;
    bool released = false;
};

// Destroys an instance's skeleton record now, or once the operations holding it are done.
void Skeleton_Release(CSkeletonInstance* record);
// Destroys a sprite's skeleton data now, or once the operations holding it are done.
void Skeleton_ReleaseData(CSkeletonSprite* data);

class SkeletonHold
{
  public:
    // The record and the sprite's skeleton data it was made from: both are in use.
    explicit SkeletonHold(CSkeletonInstance* r) : record(r), data(r ? r->sprite : nullptr)
    {
        if (record) ++record->holds;
        if (data) ++data->holds;
    }
    ~SkeletonHold()
    {
        if (record && --record->holds == 0 && record->released) delete record;
        if (data && --data->holds == 0 && data->released) delete data;
    }
    SkeletonHold(const SkeletonHold&) = delete;
    SkeletonHold& operator=(const SkeletonHold&) = delete;

  private:
    CSkeletonInstance* record;
    CSkeletonSprite* data;
};

// The frame rate frames of a skeleton animation count in (version-2 data: the game's; older:
// the room's speed, 30 without a room).
float Skeleton_FrameRate();

// Installs the sprite services of skeleton sprites (loading from game data and files,
// drawing, frame counts) and the instance collision tests against skeletons.
void SpriteSkeleton_InstallHooks();
