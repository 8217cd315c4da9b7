// Collision masks: game-data masks expanded on the first precise test and used by the
// instance queries, the sprite-against-sprite mappings (plain, scaled, rotated), the tests
// against points, lines, rectangles and ellipses, and the masks sprite_collision_mask makes.
#include "Files/Sprite/Sprite_Mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestWorld.h"

namespace
{
// A 4 x 4 precise sprite of the game data with a full-frame box and one solid column.
GDSprite MaskColumnSprite(const char* name, int32_t column)
{
    GDSprite s;
    s.name = name;
    s.width = 4;
    s.height = 4;
    s.bboxLeft = 0;
    s.bboxTop = 0;
    s.bboxRight = 3;
    s.bboxBottom = 3;
    s.bboxMode = 1;
    s.collisionKind = 1;
    s.frames = {-1};
    const auto bit = static_cast<uint8_t>(0x80 >> column);
    s.masks = {{bit, bit, bit, bit}};
    return s;
}

// An 8 x 1 precise sprite, solid along its whole row (a bar), origin at its left end.
GDSprite MaskBarSprite()
{
    GDSprite s;
    s.name = "spr_bar";
    s.width = 8;
    s.height = 1;
    s.bboxRight = 7;
    s.bboxMode = 1;
    s.collisionKind = 1;
    s.frames = {-1};
    s.masks = {{0xFF}};
    return s;
}

// A 4 x 4 precise sprite with two masks: frame 0 solid at the top-left pixel only, frame 1
// at the bottom-right pixel only.
GDSprite MaskCornerSprite()
{
    GDSprite s;
    s.name = "spr_corner";
    s.width = 4;
    s.height = 4;
    s.bboxRight = 3;
    s.bboxBottom = 3;
    s.bboxMode = 1;
    s.collisionKind = 1;
    s.frames = {-1, -1};
    s.masks = {{0x80, 0, 0, 0}, {0, 0, 0, 0x10}};
    return s;
}

enum MaskObjects : int32_t
{
    MASK_LEFT = 0,
    MASK_RIGHT = 1,
};

enum MaskSprites : int32_t
{
    SPR_RIGHT_COLUMN = 0, // solid at x = 2
    SPR_LEFT_COLUMN = 1,  // solid at x = 1
    SPR_BAR = 2,
    SPR_CORNER = 3,
};

class MaskGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = TestGameData::Describe();
        d.sprites = {MaskColumnSprite("spr_right", 2), MaskColumnSprite("spr_left", 1), MaskBarSprite(),
                     MaskCornerSprite()};
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        world.AddObject(MASK_LEFT, "obj_left");
        world.AddObject(MASK_RIGHT, "obj_right");
        world.Link();
        room.width = 320;
        room.height = 240;
        CurrentRoom = &room;
        SpriteMask_InstallHooks();
    }
    void TearDown() override
    {
        CollisionTree_Shutdown();
        CurrentRoom = nullptr;
        Sprite_Release();
        InstancePrecise = InstancePreciseTests{};
    }
    CInstance* Make(int32_t object, float x, float y, int32_t sprite)
    {
        CInstance* instance = world.Spawn(object, x, y);
        instance->SetSpriteIndex(sprite);
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        CollisionTree_AddInstance(instance);
        return instance;
    }
    static double Call(BuiltinFunction f, CInstance* self, std::vector<double> args)
    {
        std::vector<ScriptValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            ScriptValue_SetReal(&values[i], args[i]);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        f(&result, self, nullptr, static_cast<int>(values.size()), values.data());
        return result.real;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    TestWorld world;
    CRoom room;
};

// The mask of a sprite as text rows ('#' solid), after the lazy expansion.
std::string MaskText(CSprite* s, int32_t mask)
{
    std::string out;
    for (int32_t v = 0; v < s->height; ++v)
    {
        for (int32_t u = 0; u < s->width; ++u)
            out += s->masks[mask].data[v * s->width + u] ? '#' : '.';
        out += '\n';
    }
    return out;
}
} // namespace

TEST_F(MaskGame, OverlappingBoxesMeetOnlyWhereSolidPixelsTouch)
{
    // Left instance solid at column 2; the right one's box covers columns 2..5, solid at 3.
    Make(MASK_LEFT, 0, 0, SPR_RIGHT_COLUMN);
    CInstance* right = Make(MASK_RIGHT, 2, 0, SPR_LEFT_COLUMN);
    EXPECT_FALSE(Sprite_Get(SPR_RIGHT_COLUMN)->masksBuilt); // nothing expanded before a test
    EXPECT_EQ(Call(F_place_meeting, right, {2, 0, MASK_LEFT}), 0.0);
    EXPECT_TRUE(Sprite_Get(SPR_RIGHT_COLUMN)->masksBuilt);
    EXPECT_EQ(MaskText(Sprite_Get(SPR_RIGHT_COLUMN), 0), "..#.\n..#.\n..#.\n..#.\n");
    EXPECT_EQ(Call(F_place_meeting, right, {1, 0, MASK_LEFT}), 1.0); // one pixel left: column 2 meets
    EXPECT_EQ(Call(F_place_meeting, right, {1, 4, MASK_LEFT}), 0.0); // below: the boxes part
}

// A copy of a sprite whose masks were already built takes them over at once, as its own
// bytes: it collides as the original does and keeps its masks when the original's go.
TEST_F(MaskGame, ADuplicateOfASpriteWithBuiltMasksHasItsOwnCopyOfThem)
{
    Make(MASK_LEFT, 0, 0, SPR_RIGHT_COLUMN);
    CInstance* right = Make(MASK_RIGHT, 2, 0, SPR_LEFT_COLUMN);
    EXPECT_EQ(Call(F_place_meeting, right, {1, 0, MASK_LEFT}), 1.0);
    CSprite* original = Sprite_Get(SPR_RIGHT_COLUMN);
    ASSERT_TRUE(original->masksBuilt);

    const int32_t copyIndex = Sprite_Duplicate(SPR_RIGHT_COLUMN);
    ASSERT_GE(copyIndex, 0);
    CSprite* copy = Sprite_Get(copyIndex);
    ASSERT_TRUE(copy->masksBuilt);
    ASSERT_EQ(copy->maskCount, original->maskCount);
    EXPECT_NE(copy->masks[0].data, original->masks[0].data);
    EXPECT_EQ(copy->masks[0].size, original->masks[0].size);
    EXPECT_EQ(MaskText(copy, 0), "..#.\n..#.\n..#.\n..#.\n");

    // The original's masks freed: the copy's bytes are still whole and still collide.
    original->FreeMasks();
    EXPECT_EQ(MaskText(copy, 0), "..#.\n..#.\n..#.\n..#.\n");
    CInstance* copied = Make(MASK_LEFT, 40, 0, copyIndex);
    EXPECT_EQ(Call(F_position_meeting, copied, {42, 1, MASK_LEFT}), 1.0);
    EXPECT_EQ(Call(F_position_meeting, copied, {41, 1, MASK_LEFT}), 0.0);
}

TEST_F(MaskGame, PointsHitSolidPixelsAndMissOutsideTheFrame)
{
    CInstance* a = Make(MASK_LEFT, 10, 20, SPR_RIGHT_COLUMN);
    EXPECT_EQ(Call(F_position_meeting, a, {12, 21, MASK_LEFT}), 1.0); // on the solid column
    EXPECT_EQ(Call(F_position_meeting, a, {11, 21, MASK_LEFT}), 0.0); // inside the box, empty pixel
    CSprite* s = Sprite_Get(SPR_RIGHT_COLUMN);
    const int32_t box[4] = {10, 20, 13, 23};
    EXPECT_TRUE(s->PreciseCollisionPoint(0, box, 10, 20, 1, 1, 0, 12, 23));
    EXPECT_FALSE(s->PreciseCollisionPoint(0, box, 10, 20, 1, 1, 0, 9, 21)); // one left of the frame
    // Mirrored: the column lands at x = 10 - 2 - 1.
    EXPECT_TRUE(s->PreciseCollisionPoint(0, box, 10, 20, -1, 1, 0, 7, 21));
    EXPECT_FALSE(s->PreciseCollisionPoint(0, box, 10, 20, -1, 1, 0, 12, 21));
}

TEST_F(MaskGame, ARotatedInstanceCollidesWithItsTurnedMask)
{
    // The bar points right; turned 90 degrees it points up from its origin.
    CInstance* bar = Make(MASK_LEFT, 40, 40, SPR_BAR);
    bar->SetImageAngle(90.0f);
    bar->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_EQ(Call(F_position_meeting, bar, {40, 35, MASK_LEFT}), 1.0);
    EXPECT_EQ(Call(F_position_meeting, bar, {40, 33, MASK_LEFT}), 1.0);
    EXPECT_EQ(Call(F_position_meeting, bar, {45, 40, MASK_LEFT}), 0.0);

    // A one-pixel-wide column sprite meets the turned bar only where it crosses it.
    CInstance* column = Make(MASK_RIGHT, 38, 30, SPR_RIGHT_COLUMN); // solid at x = 40, rows 30..33
    EXPECT_TRUE(Collision_Instance(column, bar, true));
    column->SetPosition(39, 30); // solid at x = 41: beside the bar
    column->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_FALSE(Collision_Instance(column, bar, true));
}

TEST_F(MaskGame, SpriteAgainstSpriteMappings)
{
    CSprite* right = Sprite_Get(SPR_RIGHT_COLUMN);
    CSprite* left = Sprite_Get(SPR_LEFT_COLUMN);
    const int32_t wide[4] = {-100, -100, 100, 100};
    // Plain: the columns at x = 2 and 1 + 1.
    EXPECT_TRUE(right->PreciseCollision(0, wide, 0, 0, 1, 1, 0, left, 0, wide, 1, 0, 1, 1, 0));
    EXPECT_FALSE(right->PreciseCollision(0, wide, 0, 0, 1, 1, 0, left, 0, wide, 2, 0, 1, 1, 0));
    // Any scale of 0 answers false, even where the frames would meet.
    EXPECT_FALSE(right->PreciseCollision(0, wide, 0, 0, 0, 1, 0, left, 0, wide, 1, 0, 1, 1, 0));
    EXPECT_FALSE(right->PreciseCollision(0, wide, 0, 0, 1, 1, 0, left, 0, wide, 1, 0, 1, 0, 0));
    // Scaled by 2: column 2 covers room columns 4 and 5; the other's column 1 lands on 5.
    EXPECT_TRUE(right->PreciseCollision(0, wide, 0, 0, 2, 2, 0, left, 0, wide, 4, 0, 1, 1, 0));
    EXPECT_FALSE(right->PreciseCollision(0, wide, 0, 0, 2, 2, 0, left, 0, wide, 5, 0, 1, 1, 0));
    // Mirrored: the position moves one pixel back on the flipped axis first. At x = 10 with
    // xscale -1, column 2 lands on room column 7 (not 8); the bar at y = 10 with yscale -1 on row 9.
    EXPECT_TRUE(right->PreciseCollision(0, wide, 10, 0, -1, 1, 0, left, 0, wide, 6, 0, 1, 1, 0));
    EXPECT_FALSE(right->PreciseCollision(0, wide, 10, 0, -1, 1, 0, left, 0, wide, 7, 0, 1, 1, 0));
    CSprite* bar = Sprite_Get(SPR_BAR);
    EXPECT_TRUE(bar->PreciseCollision(0, wide, 0, 10, 1, -1, 0, right, 0, wide, 0, 6, 1, 1, 0));  // rows 6..9
    EXPECT_FALSE(bar->PreciseCollision(0, wide, 0, 10, 1, -1, 0, right, 0, wide, 0, 10, 1, 1, 0)); // rows 10..13
    // Rotated a quarter turn counter-clockwise about its origin at (10, 10): the corner's
    // frame-1 pixel (3, 3) turns to the right of and above it, onto room column 13, where the
    // column at x = 13 (rows 4..7) meets it; the columns beside it and at its mirror place miss.
    CSprite* turned = Sprite_Get(SPR_CORNER);
    EXPECT_TRUE(turned->PreciseCollision(1, wide, 10, 10, 1, 1, 90, right, 0, wide, 11, 4, 1, 1, 0));
    for (int32_t column : {12, 14, 7})
        EXPECT_FALSE(turned->PreciseCollision(1, wide, 10, 10, 1, 1, 90, right, 0, wide, column - 2, 4, 1, 1, 0))
            << column;
    // An empty intersection of the boxes answers false at once.
    const int32_t apart[4] = {50, 50, 60, 60};
    EXPECT_FALSE(right->PreciseCollision(0, wide, 0, 0, 1, 1, 0, left, 0, apart, 1, 0, 1, 1, 0));
    // Frames take their own masks, wrapped into range (frame -1 is frame 1).
    CSprite* corner = Sprite_Get(SPR_CORNER);
    EXPECT_TRUE(corner->PreciseCollision(0, wide, 0, 0, 1, 1, 0, right, 0, wide, -2, 0, 1, 1, 0));
    EXPECT_FALSE(corner->PreciseCollision(1, wide, 0, 0, 1, 1, 0, right, 0, wide, -2, 0, 1, 1, 0));
    EXPECT_TRUE(corner->PreciseCollision(-1, wide, 0, 0, 1, 1, 0, right, 0, wide, 1, 0, 1, 1, 0));
}

TEST_F(MaskGame, LinesRectanglesAndEllipsesAgainstAMask)
{
    CSprite* s = Sprite_Get(SPR_RIGHT_COLUMN); // at (10, 20): solid at x = 12, rows 20..23
    const int32_t box[4] = {10, 20, 13, 23};
    struct Line
    {
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    const Line lines[] = {
        {0, 21, 30, 21, true},   // horizontal, across the column
        {0, 21, 11, 21, false},  // horizontal, stops before it
        {12, 0, 12, 40, true},   // vertical, on it
        {11, 0, 11, 40, false},  // vertical, beside it
        {8, 18, 16, 26, true},   // diagonal through (12, 22)
        {10, 23, 11, 20, false}, // steep, left of the column
        {11, 26, 13, 18, true},  // steep, crossing it
    };
    for (const Line& l : lines)
    {
        EXPECT_EQ(s->PreciseCollisionLine(0, box, 10, 20, 1, 1, 0, l.x1, l.y1, l.x2, l.y2), l.hit)
            << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
        EXPECT_EQ(s->PreciseCollisionLine(0, box, 10, 20, 1, 1, 0, l.x2, l.y2, l.x1, l.y1), l.hit)
            << "reversed " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
    }
    const int32_t onColumn[4] = {12, 22, 20, 30}, besideIt[4] = {0, 0, 11, 40};
    EXPECT_TRUE(s->PreciseCollisionRectangle(0, box, 10, 20, 1, 1, 0, onColumn));
    EXPECT_FALSE(s->PreciseCollisionRectangle(0, box, 10, 20, 1, 1, 0, besideIt));
    // The ellipse inside {4, 16, 14, 26} reaches x = 12 on row 21 but not the corner (13, 17).
    const int32_t ellipse[4] = {4, 16, 14, 26};
    EXPECT_TRUE(s->PreciseCollisionEllipse(0, box, 10, 20, 1, 1, 0, ellipse));
    const int32_t corner[4] = {12, 12, 20, 20}; // only (12..13, 20) of the box; outside the ellipse
    EXPECT_FALSE(s->PreciseCollisionEllipse(0, box, 10, 20, 1, 1, 0, corner));
    // A rectangle two pixels wide still has its centre column.
    const int32_t narrow[4] = {12, 0, 13, 40};
    EXPECT_TRUE(s->PreciseCollisionEllipse(0, box, 10, 20, 1, 1, 0, narrow));
}

TEST_F(MaskGame, PreciseShapesReachingBeyondTheIntegerRangeStillCoverTheMask)
{
    const double id = static_cast<double>(Make(MASK_LEFT, 10, 20, SPR_RIGHT_COLUMN)->id); // solid at x = 12
    struct Case
    {
        BuiltinFunction f;
        std::vector<double> shape;
        double expected;
    } cases[] = {
        {F_collision_rectangle, {0, 0, 3e9, 3e9}, id},
        {F_collision_rectangle, {13, 0, 3e9, 3e9}, -4}, // the box but not the solid column: noone
        {F_collision_rectangle, {-3e9, -3e9, 1e30, 1e30}, id},
        {F_collision_ellipse, {-3e9, -3e9, 3e9, 3e9}, id},
        {F_collision_circle, {12, 21, 3e9}, id},
        {F_collision_line, {12, -3e9, 12, 3e9}, id},
        {F_collision_line, {11, -3e9, 13, 3e9}, id},
    };
    for (const Case& c : cases)
    {
        std::vector<double> args = c.shape;
        args.insert(args.end(), {MASK_LEFT, 1, 0});
        EXPECT_EQ(Call(c.f, nullptr, args), c.expected)
            << c.shape[0] << ", " << c.shape[1] << ", " << c.shape[2];
    }
}

TEST(SpriteMasks, ASpriteWithoutMasksIsSolidOverItsFrame)
{
    CSprite plain;
    plain.numb = 1;
    plain.width = plain.height = 4;
    const int32_t box[4] = {0, 0, 3, 3}, rect[4] = {3, 3, 9, 9};
    // The shape tests leave it to the boxes.
    EXPECT_TRUE(plain.PreciseCollisionPoint(0, box, 0, 0, 1, 1, 0, 3, 3));
    EXPECT_TRUE(plain.PreciseCollisionRectangle(0, box, 0, 0, 1, 1, 0, rect));
    // Against another sprite only pixels inside both frames count.
    CSprite other;
    other.numb = 1;
    other.width = other.height = 2;
    const int32_t wide[4] = {-10, -10, 10, 10};
    EXPECT_TRUE(plain.PreciseCollision(0, wide, 0, 0, 1, 1, 0, &other, 0, wide, 3, 3, 1, 1, 0));
    EXPECT_FALSE(plain.PreciseCollision(0, wide, 0, 0, 1, 1, 0, &other, 0, wide, 4, 0, 1, 1, 0));
    CSprite empty;
    EXPECT_FALSE(plain.PreciseCollision(0, wide, 0, 0, 1, 1, 0, &empty, 0, wide, 0, 0, 1, 1, 0));
}

TEST(SpriteMasks, CollisionMaskShapesInTheBox)
{
    CSprite s;
    s.numb = 3;
    s.width = s.height = 10;
    const int32_t box[4] = {0, 0, 9, 9};
    s.SetCollisionMask(true, 2, box, 2, 0);
    ASSERT_TRUE(s.masksBuilt);
    ASSERT_EQ(s.maskCount, 3);
    // Centre (4, 4), radii 4.5: a disc over columns and rows 0..8.
    EXPECT_EQ(MaskText(&s, 2), "..#####...\n"
                               ".#######..\n"
                               "#########.\n"
                               "#########.\n"
                               "#########.\n"
                               "#########.\n"
                               "#########.\n"
                               ".#######..\n"
                               "..#####...\n"
                               "..........\n");
    // Diamond and rectangle in a manual box clamped to the frame.
    const int32_t partly[4] = {-3, 2, 4, 20};
    s.SetCollisionMask(false, 2, partly, 3, 0);
    EXPECT_EQ(s.bboxLeft, 0);
    EXPECT_EQ(s.bboxTop, 2);
    EXPECT_EQ(s.bboxRight, 4);
    EXPECT_EQ(s.bboxBottom, 9);
    EXPECT_EQ(MaskText(&s, 0), "..........\n"
                               "..........\n"
                               "..#.......\n"
                               ".###......\n"
                               ".###......\n"
                               "#####.....\n"
                               ".###......\n"
                               ".###......\n"
                               "..#.......\n"
                               "..........\n");
    // Sides of even length centre the diamond on the left and upper of their two middle
    // pixels: it ends one pixel inside the box's right and bottom edges.
    const int32_t even[4] = {1, 0, 8, 9};
    s.SetCollisionMask(true, 2, even, 3, 0);
    EXPECT_EQ(MaskText(&s, 1), "....#.....\n"
                               "...###....\n"
                               "...###....\n"
                               "..#####...\n"
                               ".#######..\n"
                               "..#####...\n"
                               "...###....\n"
                               "...###....\n"
                               "....#.....\n"
                               "..........\n");
    s.SetCollisionMask(true, 1, partly, 1, 0);
    EXPECT_EQ(s.bboxRight, 9);
    std::string full;
    for (int i = 0; i < 10; ++i)
        full += "##########\n";
    EXPECT_EQ(MaskText(&s, 1), full);
}
