// Animation_Skeleton: skeleton sprites and the per-instance skeleton state.
#pragma once

#include <cstdint>

// The skeleton data of a skeleton sprite.
class CSkeletonSprite
{
  public:
    virtual ~CSkeletonSprite() = default;

    // The pages of the skeleton's atlas, each a texture id (-1 for a page without a valid
    // texture). The skeleton runtime fills them; data without an atlas has no pages.
    virtual int32_t AtlasPageCount() const { return 0; }
    virtual int32_t AtlasPageTexture(int32_t) const { return -1; }
};

// Per-instance skeleton state: made from a sprite's skeleton data or copied from another
// instance's state, destroyed with the instance.
class CSkeletonInstance
{
  public:
    explicit CSkeletonInstance(CSkeletonSprite* data) : skeletonData(data) {}
    CSkeletonInstance(const CSkeletonInstance& other) = default;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;
    virtual ~CSkeletonInstance() = default;

    CSkeletonSprite* skeletonData;
    int32_t frameCounter = 0;
};
