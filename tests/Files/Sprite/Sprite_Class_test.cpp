// The sprite record: defaults, cull radius, bounding-box modes and frame lookup.
#include "Files/Sprite/Sprite_Class.h"

#include <gtest/gtest.h>

namespace
{
// A 4-frame sprite on owned page entries.
struct FourFrames
{
    // The entries live in the fixture, so the sprite only points at them and they must never be
    // freed through it.
    TexturePageEntry entries[4] = {};
    CSprite sprite;
    FourFrames()
    {
        sprite.numb = 4;
        sprite.pageEntries = new TexturePageEntry*[4];
        for (int i = 0; i < 4; ++i)
        {
            // A different offset per frame lets a bounds check tell which frame was read.
            entries[i].xOffset = static_cast<int16_t>(i);
            entries[i].w = 5;
            sprite.pageEntries[i] = &entries[i];
        }
    }
    ~FourFrames()
    {
        // This body runs before the sprite member's own destructor, so the array is freed and the
        // pointer cleared before that destructor can see it. Only the pointer array came from new.
        delete[] sprite.pageEntries;
        sprite.pageEntries = nullptr;
    }
};
} // namespace

TEST(SpriteClass, ANewSpriteIsEmpty)
{
    CSprite s;
    EXPECT_EQ(s.numb, 0);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 1);
    EXPECT_TRUE(s.transparent);
    EXPECT_TRUE(s.precise);
    EXPECT_TRUE(s.preload);
    EXPECT_TRUE(s.maskPerFrame);
    EXPECT_FALSE(s.pageEntriesOwned);
    EXPECT_EQ(s.playbackSpeed, 30.0f);
    // With a count of 0 there is nothing to take a modulo by, so the lookup has to answer without
    // dividing.
    EXPECT_EQ(s.GetFrameTexture(0).entry, nullptr);
    EXPECT_EQ(s.GetFrameTexture(0).id, -1);
}

TEST(SpriteClass, CullRadiusIsTheFarthestCornerRoundedUp)
{
    struct Case
    {
        // Size, origin, expected radius. 32 x 32 about (16, 16) gives sqrt(512) = 22.6, so 23;
        // exact distances such as 5 for 4 x 3 stay as they are.
        int32_t w, h, x, y, radius;
    } cases[] = {
        {32, 32, 16, 16, 23}, {32, 32, 0, 0, 46}, {1, 1, 0, 0, 2}, {10, 0, 10, 0, 10}, {4, 3, 0, 0, 5}};
    for (const Case& c : cases)
    {
        CSprite s;
        s.width = c.w;
        s.height = c.h;
        s.xOrigin = c.x;
        s.yOrigin = c.y;
        s.ComputeCullRadius();
        EXPECT_EQ(s.cullRadius, c.radius) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
    CSprite huge;
    huge.width = 2147483647;
    huge.height = 2147483647;
    // The right edge is then 4294967295 from the origin, more than 32 bits of signed range can
    // hold.
    huge.xOrigin = -2147483647 - 1;
    huge.ComputeCullRadius(); // no overflow; a radius past int32 never culls
    EXPECT_EQ(huge.cullRadius, 2147483647);
}

TEST(SpriteClass, BoundingBoxModes)
{
    CSprite s;
    s.width = 16;
    s.height = 8;
    s.numb = 1;
    s.bboxLeft = 3;
    s.bboxRight = 4;
    s.SetBoundingBoxMode(3); // above 2: ignored
    EXPECT_EQ(s.bboxMode, 0);
    EXPECT_EQ(s.bboxLeft, 3);

    s.SetBoundingBoxMode(1); // the full image
    EXPECT_EQ(s.bboxMode, 1);
    // Edges are inclusive: a width of 16 ends at 15.
    EXPECT_EQ(s.bboxLeft, 0);
    EXPECT_EQ(s.bboxRight, 15);
    EXPECT_EQ(s.bboxBottom, 7);

    // Order is left, top, right, bottom.
    const int32_t box[4] = {1, 2, 3, 4};
    s.SetBoundingBox(box); // only in manual mode
    EXPECT_EQ(s.bboxLeft, 0);
    s.SetBoundingBoxMode(2);
    s.SetBoundingBox(box);
    EXPECT_EQ(s.bboxLeft, 1);
    EXPECT_EQ(s.bboxTop, 2);
    EXPECT_EQ(s.bboxRight, 3);
    EXPECT_EQ(s.bboxBottom, 4);

    // Automatic mode on a sprite without frames gives an empty box.
    CSprite none;
    none.bboxRight = 9;
    // Writing the field directly recomputes nothing, so the stale 9 lasts until the call below.
    none.bboxMode = 1;
    none.SetBoundingBoxMode(0);
    EXPECT_EQ(none.bboxRight, 0);

    // Automatic mode on a sprite without a transparent background gives the full image.
    CSprite opaque;
    opaque.width = 16;
    opaque.height = 8;
    // One frame keeps this out of the empty-box case above.
    opaque.numb = 1;
    opaque.transparent = false;
    opaque.bboxMode = 1;
    opaque.SetBoundingBoxMode(0);
    EXPECT_EQ(opaque.bboxRight, 15);
    EXPECT_EQ(opaque.bboxBottom, 7);
}

TEST(SpriteClass, FramesAreTakenModuloTheCount)
{
    FourFrames f;
    EXPECT_EQ(f.sprite.GetFrameTexture(-1).entry, &f.entries[3]);
    EXPECT_EQ(f.sprite.GetFrameTexture(4).entry, &f.entries[0]);
    // -6 % 4 is -2 in C++, which must be brought up to 2.
    EXPECT_EQ(f.sprite.GetFrameTexture(-6).entry, &f.entries[2]);
    int32_t box[4];
    f.sprite.GetFrameBounds(2, box);
    EXPECT_EQ(box[0], 2);
    // Right is offset plus width, 2 + 5.
    EXPECT_EQ(box[2], 7);
    // Unlike the texture lookup, bounds do not wrap: 4 is not frame 0 here.
    f.sprite.GetFrameBounds(4, box); // out of range
    EXPECT_EQ(box[0] | box[1] | box[2] | box[3], 0);
    f.sprite.kind = SPRITE_KIND_VECTOR;
    EXPECT_EQ(f.sprite.GetFrameTexture(1).entry, nullptr);
    f.sprite.kind = SPRITE_KIND_BITMAP;
}
