// Animation_Skeleton: skeleton sprites and the per-instance skeleton state.
#pragma once

#include <cstdint>

// The skeleton data of a skeleton sprite.
class CSkeletonSprite
{
  public:
    virtual ~CSkeletonSprite() = default;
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
