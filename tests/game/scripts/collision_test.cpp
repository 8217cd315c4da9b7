// The collision tests against the room's collision tile layer and the listed objects'
// instances, called as the game's objects call them, in a running room of a file bound to
// the game library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestFrameLoop.h"

namespace
{
// Column i of the collision map holds shape i (0 to 30); then a full block with a flip bit,
// an index past the table, and a plain full block for the instance tests.
constexpr int32_t COLLISION_FLIPPED_COLUMN = 31, COLLISION_PAST_COLUMN = 32, COLLISION_EMPTY_COLUMN = 33;
constexpr int32_t COLLISION_COLUMNS = 34;

// Gives each test a running room with a tile map whose first row shows the shapes side by side,
// one object on the global collision list, and a walker that calls the scripts. Tests add
// instances with Block and ask with Solid.
class CollisionScripts : public ::testing::Test
{
  protected:
    // The order matters: the hooks go in before the room is built, the description is complete
    // before Load, and the walker comes after StartGame has made CurrentRoom. A failed ASSERT ends
    // SetUp; googletest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        RoomLayers_InstallHooks(); // as the runner does: rooms build their layers
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.major = 2;
        d.general.roomOrder = {0};
        GDBackground set;
        set.name = "collision_set";
        // Cells are 32 pixels square, so a point's column is x / 32 and its row y / 32. The set
        // holds one tile while the cells go up to index 31: here an index picks a shape, not a
        // picture.
        set.tileWidth = set.tileHeight = 32;
        set.tileColumns = 1;
        set.framesPerTile = 1;
        set.tileCount = 1;
        set.tileIds = {0};
        d.backgrounds = {set};
        GDSprite block; // a 32 x 32 box
        block.name = "collision_block";
        block.width = block.height = 32;
        block.bboxRight = block.bboxBottom = 31;
        block.frames = {-1};
        d.sprites = {block};
        GDLayer map;
        map.name = "collision_map";
        map.id = 1;
        map.kind = 4;
        map.tileSet = 0;
        map.tilemapWidth = COLLISION_COLUMNS;
        map.tilemapHeight = 5; // rows 1 to 4 empty
        for (uint32_t i = 0; i <= 30; ++i)
            map.cells.push_back(i);
        // The low bits still hold index 1 with a high bit set on top, so a test that reads the raw
        // value sees a huge index and not the full block.
        map.cells.push_back(0x10000001u); // a full block, mirrored
        map.cells.push_back(31);
        map.cells.push_back(0);
        map.cells.resize(COLLISION_COLUMNS * 5, 0);
        GDRoom room;
        room.name = "collision";
        room.width = 32 * COLLISION_COLUMNS;
        room.layers = {map};
        d.rooms = {room};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        StartGame();
        ASSERT_NE(CurrentRoom, nullptr);
        walker = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 200);
        Game_Var(walker, VAR_collision_Tiles) =
            Game_Call(walker, walker, FN_layer_tilemap_get_id, "collision_map");
        Game_Global(VAR_collision_array) = Game_Array(walker, walker, Game_Object(OBJ_QVenemy_0_03));
    }
    void TearDown() override
    {
        TestFrameLoop_ResetRun();
        LayerDepthChangedHook = nullptr;
    }

    // Runs the script with the walker as both self and other and returns its number, 1 for solid
    // and 0 for free. A runtime error fails the test here without stopping it, so a loop over
    // cases goes on.
    double Solid(double x, double y)
    {
        const double r = Game_Script(psl_Script_TestCollision, walker, walker, x, y).Real();
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        return r;
    }
    // A 32 x 32 instance of the object over the cell at column `column`.
    static CInstance* Block(GameObject object, int32_t column)
    {
        CInstance* i = GameLibraryLoad::Spawn(Game_Object(object), static_cast<float>(32 * column), 0);
        i->sprite_index = 0;
        // Setting sprite_index directly leaves the stored box as it was. The flag has it worked
        // out again from the new sprite before a collision search relies on it.
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CInstance* walker = nullptr;
};
} // namespace

// Most shapes are pinned by a pair of points, one on the edge and one just past it. The numbers
// are written out by hand, so a changed shape table shows up as the shape and offset that moved.
TEST_F(CollisionScripts, EveryShapeAnswersAtItsEdges)
{
    // Offsets (lx, ly) in the cell of each shape: on the edge (solid) and one pixel out.
    struct Case
    {
        int32_t shape;
        // Offsets count from the cell's top left corner, y downwards. A floor is solid from its
        // edge down: shape 2 at lx 20 is free at 9 and solid at 10. A ceiling is the reverse:
        // shape 18 is solid at 16 and free at 17. Shape 21 is a band, solid from 10 to just under
        // 26, and shapes 25 and 26 divide the cell left from right at lx 16.
        double lx, ly;
        double expected;
    } cases[] = {
        {0, 5, 5, 0},
        {0, 31, 31, 0},
        {1, 0, 0, 1},
        {1, 31, 31, 1},
        {2, 0, 0, 1},
        {2, 20, 10, 1},
        {2, 20, 9, 0},
        {3, 20, 26, 1},
        {3, 20, 25, 0},
        {4, 20, 22, 1},
        {4, 20, 21, 0},
        {5, 20, 6, 1},
        {5, 20, 5, 0},
        {6, 10, 10, 1},
        {6, 10, 9, 0},
        {7, 10, 22, 1},
        {7, 10, 21, 0},
        {8, 20, 5, 1},
        {8, 20, 4, 0},
        {9, 20, 13, 1},
        {9, 20, 12, 0},
        {10, 20, 21, 1},
        {10, 20, 20, 0},
        {11, 20, 29, 1},
        {11, 20, 28, 0},
        {12, 20, 27, 1},
        {12, 20, 26, 0},
        {13, 20, 19, 1},
        {13, 20, 18, 0},
        {14, 20, 11, 1},
        {14, 20, 10, 0},
        {15, 20, 3, 1},
        {15, 20, 2, 0},
        {16, 5, 16, 1},
        {16, 5, 15, 0},
        {16, 5, 15.999995, 1}, // within the comparison's tolerance
        {17, 5, 8, 1},
        {17, 5, 7, 0},
        {18, 5, 16, 1},
        {18, 5, 17, 0},
        {18, 5, 0, 1},
        {19, 10, 22, 1},
        {19, 10, 23, 0},
        {20, 10, 10, 1},
        {20, 10, 11, 0},
        {21, 10, 10, 1},
        {21, 10, 25, 1},
        {21, 10, 25.9, 1},
        {21, 10, 26, 0},
        {21, 10, 9, 0},
        {22, 10, 22, 1},
        {22, 10, 21, 0},
        {22, 20, 27, 1},
        {22, 20, 28, 0},
        {23, 20, 4, 1},
        {23, 20, 5, 0},
        {24, 10, 6, 1},
        {24, 10, 7, 0},
        {25, 16, 5, 1},
        {25, 15, 5, 0},
        {26, 16, 5, 1},
        {26, 17, 5, 0},
        {27, 20, 28, 1},
        {27, 20, 27, 0},
        {28, 10, 26, 1},
        {28, 10, 25, 0},
        {29, 10, 6, 1},
        {29, 10, 5, 0},
        {30, 20, 4, 1},
        {30, 20, 3, 0},
        {COLLISION_FLIPPED_COLUMN, 16, 16, 0}, // flip bits make an index far past the table
        {COLLISION_PAST_COLUMN, 16, 16, 0},
    };
    // The shapes lie in row 0, so ly is already the room's y. Shape 2 at (20, 10) is asked at x 32
    // * 2 + 20 = 84, y 10.
    for (const Case& c : cases)
        EXPECT_EQ(Solid(32 * c.shape + c.lx, c.ly), c.expected)
            << "shape " << c.shape << " at " << c.lx << ", " << c.ly;
    // Off the map, at NaN and at huge coordinates: not solid, and nothing reported.
    struct Far
    {
        double x, y;
    } far[] = {{16, 200},   {-16, 16},   {std::nan(""), 16}, {48, std::nan("")},
               {1e300, 16}, {-1e15, 16}, {48, INFINITY}};
    // NaN, infinity and 1e300 fit no integer type, and converting them to one is undefined in C++,
    // so they have to be turned away before a cell is worked out from them.
    for (const Far& f : far)
        EXPECT_EQ(Solid(f.x, f.y), 0) << f.x << ", " << f.y;
}

// The empty column keeps tiles out of the answer, so a 1 there can come only from an instance. The
// steps share their instances and build on one another, so their order counts.
TEST_F(CollisionScripts, ListedInstancesBlockUnlessSwitchedOff)
{
    const double x = 32 * COLLISION_EMPTY_COLUMN + 16, y = 16;
    EXPECT_EQ(Solid(x, y), 0);
    CInstance* unlisted = Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN);
    EXPECT_EQ(Solid(x, y), 0);
    CInstance* listed = Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN);
    // The cases run on one instance, and a variable once set stays set, so the case without the
    // variable has to come first.
    struct Case
    {
        const char* what;
        int on; // -1: no collision_on variable
        double expected;
    } cases[] = {{"no variable", -1, 1}, {"on", 1, 1}, {"off", 0, 0}};
    for (const Case& c : cases)
    {
        if (c.on >= 0) Game_Var(listed, VAR_collision_on) = c.on;
        EXPECT_EQ(Solid(x, y), c.expected) << c.what;
    }
    // Switched off over a solid tile: the tile still decides.
    listed->x = 32;
    // collision_on is still 0 from the last case. The position was changed by hand, so the box
    // must be marked for recomputing, or the block would still count as standing over column 33.
    listed->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_EQ(Solid(32 + 16, 16), 1);
    // The caller never blocks its own test.
    delete listed;
    // The walker now gets a box of its own over the empty cell, and its object becomes the whole
    // list. With both in place, a 0 shows that the caller is left out.
    walker->sprite_index = 0;
    walker->x = 32 * COLLISION_EMPTY_COLUMN;
    walker->y = 0;
    Game_Global(VAR_collision_array) = Game_Array(walker, walker, Game_Object(OBJ_QVenemy_0_01));
    walker->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_EQ(Solid(x, y), 0);
    delete unlisted;
}

namespace
{
// The solid test as it asks every listed object in turn, with no object passed over: first
// the point over every instance, then each listed object at the point, then the tile.
double CollisionPerObjectSolid(CInstance* self, double x, double y)
{
    CInstance* other = self;
    // Written as a negated "less than" because a comparison with NaN is false: NaN fails the inner
    // test and leaves here with 0, as infinity and 1e300 do.
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return 0;
    // A view controller's own copy of the list goes before the global one, which counts when no
    // OBJ_scroll exists.
    const GameValue objects = Game_Exists(self, other, OBJ_scroll)
                                  ? Game_VarOf(Game_Object(OBJ_scroll), VAR_collision_temp)
                                  : Game_Global(VAR_collision_array);
    // A first search over every instance by bounding box, leaving out the caller. When it finds
    // nothing, no listed object can be at the point either, and the tile alone is left to ask.
    if (Game_Call(self, other, FN_collision_point, x, y, TARGET_ALL, 0, 1) != TARGET_NOONE)
    {
        const int32_t count = Game_Call(self, other, FN_array_length_1d, objects).Int();
        for (int32_t i = 0; i < count; ++i)
        {
            const GameValue object = Game_Element(objects, i);
            // collision_point answers with one instance and makes no list, so an object with
            // nothing here is passed over first. The list built next is needed because one
            // instance found may be switched off while another blocks.
            if (Game_Call(self, other, FN_collision_point, x, y, object, 1, 1) == TARGET_NOONE) continue;
            const GameValue list = Game_Script(psl_Script_collision_p, self, other, x, y, object, 1, 1);
            if (list == TARGET_NOONE) continue;
            bool blocked = false;
            for (int32_t j = 0; j < Game_Call(self, other, FN_ds_list_size, list).Int() && !blocked; ++j)
            {
                const GameValue found = Game_Call(self, other, FN_ds_list_find_value, list, j);
                // A missing collision_on counts as blocking. The exists test comes first so that
                // || skips the read when there is no such variable.
                blocked = !Game_Call(self, other, FN_variable_instance_exists, found, "collision_on") ||
                          Game_VarOf(Game_Target(found), VAR_collision_on);
            }
            // The list belongs to this function, so it is destroyed before the return below; the
            // flag keeps the answer.
            Game_Call(self, other, FN_ds_list_destroy, list);
            if (blocked) return 1;
        }
    }
    // The tile under the point, asked with no instance listed.
    GameValue listed = Game_Global(VAR_collision_array);
    // A list that matches no instance leaves the script with the tile alone. This relies on there
    // being no OBJ_scroll, since a controller's copy would be used in place of the global.
    Game_Global(VAR_collision_array) = Game_Array(self, other, TARGET_NOONE);
    const double tile = Game_Script(psl_Script_TestCollision, self, other, x, y).Real();
    Game_Global(VAR_collision_array) = listed;
    return tile;
}

// A built-in the game's table has no slot for, called by name on the caller.
void CollisionCallByName(CInstance* self, const char* name, const GameValue& argument)
{
    int32_t id = -1;
    ASSERT_TRUE(Function_Find(name, &id)) << name;
    GameValue result;
    ScriptValue* args[] = {const_cast<ScriptValue*>(&argument.v)};
    VM_CallBuiltin(self, self, &result.v, 1, id, args);
}
} // namespace

// Two checks are made for each case: the script against a hand-written answer, and the script
// against CollisionPerObjectSolid at several points. The first keeps the two from agreeing on a
// wrong answer; the second covers points for which no answer is written down.
TEST_F(CollisionScripts, PassingOverObjectsWithoutInstancesAnswersAsAskingEachObject)
{
    const double emptyX = 32 * COLLISION_EMPTY_COLUMN + 16, fullX = 32 + 16, y = 16;
    const int32_t listedObject = Game_Object(OBJ_QVenemy_0_03);
    const int32_t sprite = walker->sprite_index;
    // Each case sets the listed objects and the blocks over the empty cell (and one over the
    // full cell), then both tests are asked at points on and off them.
    struct Case
    {
        const char* what;
        double expected; // at the middle of the empty cell
        // A plain function pointer, so the lambdas capture nothing and work through their
        // arguments and the globals. Instances pushed to made are deleted after the case.
        void (*arrange)(CInstance* walker, std::vector<CInstance*>& made);
    } cases[] = {
        {"no listed object has an instance", 0, [](CInstance*, std::vector<CInstance*>&) {}},
        {"the listed object stands last, after objects with none", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             Game_Global(VAR_collision_array) =
                 Game_Array(walker, walker, Game_Object(OBJ_QVenemy_0_04), Game_Object(OBJ_QVenemy_0_05),
                            Game_Object(OBJ_QVenemy_0_03));
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
         }},
        {"only an unlisted instance there, while a listed one stands elsewhere", 0,
         [](CInstance*, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN));
             made.push_back(Block(OBJ_QVenemy_0_03, 5));
         }},
        {"destroyed in this step", 0,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             Game_Call(walker, walker, FN_instance_destroy, made.back()->id, false);
         }},
        {"one destroyed, another of the object there", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             Game_Call(walker, walker, FN_instance_destroy, made.front()->id, false);
         }},
        {"deactivated in this step", 0,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             CollisionCallByName(walker, "instance_deactivate_object", Game_Object(OBJ_QVenemy_0_03));
         }},
        {"deactivated and activated again in this step", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             CollisionCallByName(walker, "instance_deactivate_object", Game_Object(OBJ_QVenemy_0_03));
             CollisionCallByName(walker, "instance_activate_object", Game_Object(OBJ_QVenemy_0_03));
         }},
        {"deactivated in an earlier step", 0,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             CollisionCallByName(walker, "instance_deactivate_object", Game_Object(OBJ_QVenemy_0_03));
             UpdateActiveLists();
         }},
        {"deactivated in an earlier step, activated in this one (the object's lists take it back at the step's end)", 0,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             CollisionCallByName(walker, "instance_deactivate_object", Game_Object(OBJ_QVenemy_0_03));
             UpdateActiveLists();
             // Without the update in between, the same two calls expect 1. Here the lists have
             // already dropped the instance, and activating it does not put it back until they are
             // updated again, hence 0.
             CollisionCallByName(walker, "instance_activate_object", Game_Object(OBJ_QVenemy_0_03));
         }},
        {"switched off, and one switched on among the listed", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             // The first listed object has a block that is switched off, so the answer 1 must come
             // from the second. Finding an instance that does not block may not end the search.
             Game_Global(VAR_collision_array) = Game_Array(walker, walker, Game_Object(OBJ_QVenemy_0_03),
                                                           Game_Object(OBJ_QVenemy_0_04));
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             Game_Var(made.back(), VAR_collision_on) = 0;
             made.push_back(Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN));
             Game_Var(made.back(), VAR_collision_on) = 1;
         }},
        {"every listed one switched off", 0,
         [](CInstance*, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
             Game_Var(made.back(), VAR_collision_on) = 0;
             made.push_back(Block(OBJ_QVenemy_0_03, 1));
             Game_Var(made.back(), VAR_collision_on) = 0;
         }},
        {"every instance listed, an unlisted object there", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             // TARGET_NOONE in front matches nothing and must not end the walk over the list.
             // TARGET_ALL then takes in any object, so the unlisted one blocks.
             Game_Global(VAR_collision_array) = Game_Array(walker, walker, TARGET_NOONE, TARGET_ALL);
             made.push_back(Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN));
         }},
        {"an instance listed by its id", 1,
         [](CInstance* walker, std::vector<CInstance*>& made)
         {
             made.push_back(Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN));
             Game_Global(VAR_collision_array) = Game_Array(walker, walker, made.back()->id);
         }},
        {"only the caller listed, by its id", 0,
         [](CInstance* walker, std::vector<CInstance*>&)
         {
             walker->sprite_index = 0;
             walker->x = 32 * COLLISION_EMPTY_COLUMN;
             walker->y = 0;
             walker->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
             Game_Global(VAR_collision_array) = Game_Array(walker, walker, walker->id);
         }},
        {"no list at all", 0,
         [](CInstance*, std::vector<CInstance*>& made)
         {
             Game_Global(VAR_collision_array) = GameValue();
             made.push_back(Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN));
         }},
    };
    for (const Case& c : cases)
    {
        // Each case starts from the same state, as an earlier one may have changed the list or
        // moved the walker. Sprite -1 leaves the walker without a box, so it is not found unless a
        // case gives it one.
        Game_Global(VAR_collision_array) = Game_Array(walker, walker, listedObject);
        walker->sprite_index = -1;
        walker->x = 0;
        walker->y = 200;
        walker->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        std::vector<CInstance*> made;
        c.arrange(walker, made);
        // In turn: the middle of the empty cell; x 1112, past the end of block and map at 1088;
        // the full tile; (168, 8) in column 5, where one case puts its listed block; and two
        // points without a finite coordinate.
        const struct
        {
            double x, y;
        } points[] = {{emptyX, y}, {emptyX + 40, y}, {fullX, y}, {32 * 5 + 8, 8}, {std::nan(""), y}, {emptyX, INFINITY}};
        EXPECT_EQ(Solid(emptyX, y), c.expected) << c.what;
        for (const auto& p : points)
            EXPECT_EQ(Solid(p.x, p.y), CollisionPerObjectSolid(walker, p.x, p.y)) << c.what << " at " << p.x << ", " << p.y;
        EXPECT_FALSE(trap.Reported()) << c.what << ": " << trap.LastReport();
        // Back to no instance but the caller: the destroyed and deactivated ones go too.
        for (CInstance* i : made)
            delete i;
    }
    walker->sprite_index = sprite;
    walker->x = 0;
    walker->y = 200;
    walker->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
}

TEST_F(CollisionScripts, TheViewControllersCopyWinsOverLaterChangesOfTheGlobal)
{
    const double x = 32 * COLLISION_EMPTY_COLUMN + 16, y = 16;
    // The controller takes its copy when it is made (its Create copies the global).
    CInstance* scroll = GameLibraryLoad::Spawn(Game_Object(OBJ_scroll), 0, 0);
    // Copied by hand, so the test does not depend on whether Spawn runs the Create event. The copy
    // names OBJ_QVenemy_0_03, while the global is changed to OBJ_QVenemy_0_04 next.
    Game_Var(scroll, VAR_collision_temp) = Game_Global(VAR_collision_array);
    Game_Global(VAR_collision_array) = Game_Array(walker, walker, Game_Object(OBJ_QVenemy_0_04));
    CInstance* later = Block(OBJ_QVenemy_0_04, COLLISION_EMPTY_COLUMN);
    EXPECT_EQ(Solid(x, y), 0);
    CInstance* copied = Block(OBJ_QVenemy_0_03, COLLISION_EMPTY_COLUMN);
    EXPECT_EQ(Solid(x, y), 1);
    delete copied;
    // Without the controller the global counts.
    delete scroll;
    EXPECT_EQ(Solid(x, y), 1);
    delete later;
}

// The scripts hand back a list that the caller must destroy, or TARGET_NOONE when nothing is
// found. The last argument decides whether the caller itself is left out.
TEST_F(CollisionScripts, InstanceListsByShapeLeaveOutTheCallerAndNothingWhenEmpty)
{
    // a covers x 32 to 63 and b x 64 to 95, both in row 0. The circle around (64, 16) and the long
    // segment touch both; the rectangle from x 70 to 90 touches b alone.
    CInstance* a = Block(OBJ_QVenemy_0_03, 1);
    CInstance* b = Block(OBJ_QVenemy_0_03, 2);
    const int32_t object = Game_Object(OBJ_QVenemy_0_03);
    int32_t dsExists = -1;
    ASSERT_TRUE(Function_Find("ds_exists", &dsExists));
    // The scripts run while this array is filled, so the lists of the cases exist side by side
    // before the loop reads the first.
    struct Case
    {
        const char* what;
        GameValue list;
        std::vector<int32_t> expected;
    } cases[] = {
        {"point", Game_Script(psl_Script_collision_p, a, a, 40, 10, object, 0, 0), {a->id}},
        {"point not me", Game_Script(psl_Script_collision_p, a, a, 40, 10, object, 0, 1), {}},
        {"circle",
         Game_Script(psl_Script_collision_c, walker, walker, 64, 16, 4, object, 0, 1),
         {a->id, b->id}},
        {"segment",
         Game_Script(psl_Script_collision_l, walker, walker, 0, 16, 200, 16, object, 1, 1),
         {a->id, b->id}},
        {"rectangle",
         Game_Script(psl_Script_collision_r, walker, walker, 70, 0, 90, 8, object, 0, 1),
         {b->id}},
        {"rectangle off",
         Game_Script(psl_Script_collision_r, walker, walker, 300, 0, 310, 8, object, 0, 1),
         {}},
        {"all", Game_Script(psl_Script_collision_p, walker, walker, 80, 10, TARGET_ALL, 0, 1), {b->id}},
    };
    for (const Case& c : cases)
    {
        if (c.expected.empty())
        {
            EXPECT_EQ(c.list.Real(), TARGET_NOONE) << c.what;
            continue;
        }
        std::vector<int32_t> found;
        for (int k = 0; k < Game_Call(walker, walker, FN_ds_list_size, c.list).Int(); ++k)
            found.push_back(Game_Call(walker, walker, FN_ds_list_find_value, c.list, k).Int());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected) << c.what;
        Game_Call(walker, walker, FN_ds_list_destroy, c.list);
    }
    // No list is left behind: every list made is gone again.
    for (int32_t id = 0; id < 16; ++id)
    {
        // The cases expect five lists, so 16 ids leave room to spare. A list that a script made,
        // found empty and kept would show up here as well.
        GameValue exists;
        ScriptValue idValue, kind;
        ScriptValue_SetReal(&idValue, id);
        ScriptValue_SetReal(&kind, 2);
        ScriptValue* args[] = {&idValue, &kind};
        VM_CallBuiltin(walker, walker, &exists.v, 2, dsExists, args);
        EXPECT_FALSE(exists.Bool()) << "list " << id;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// (80, 80) lies in cell (2, 2), and two cells to each side give columns and rows 0 to 4. Old
// blocks must go, and a new one appears for each cell there that holds a shape.
TEST_F(CollisionScripts, OneCellBlocksAreRebuiltFromTheTileLayer)
{
    // Around (80, 80): columns 0 to 4 of rows 0 to 4; only row 0 holds tiles, shapes 0 to 4
    // (shape 0, empty, makes no block).
    CInstance* stale = Block(OBJ_collision_one_ob, 20);
    Game_Script(psl_Script_TestCollision2, walker, walker, 80, 80);
    // A destroyed instance is marked and still in memory at this point, so the pointer can be
    // read, and the walk below has to skip marked ones.
    EXPECT_TRUE(stale->instFlags & INSTANCE_FLAG_MARKED); // destroyed
    std::vector<std::pair<float, float>> made;            // (x, image_index)
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->object_index == Game_Object(OBJ_collision_one_ob) && !(i->instFlags & INSTANCE_FLAG_MARKED))
        {
            EXPECT_EQ(i->y, 0.0f);
            made.emplace_back(i->x, i->image_index);
        }
    std::sort(made.begin(), made.end());
    // A block stands at its cell's corner and shows the shape as its frame: column 3 gives x 96
    // and image_index 3. A pair (0, 0) would mean the empty shape had made one.
    EXPECT_EQ(made, (std::vector<std::pair<float, float>>{{32, 1}, {64, 2}, {96, 3}, {128, 4}}));
}

// The direct circle search answers as collision_circle for every target, flag and caller; a
// value of another kind goes through the call (and reports what the call reports), and so
// does every call while the built-in's row runs another function.
TEST_F(CollisionScripts, TheDirectCircleSearchAnswersAsTheBuiltin)
{
    CInstance* a = Block(OBJ_QVenemy_0_03, 1);
    CInstance* b = Block(OBJ_QVenemy_0_03, 2);
    const int32_t object = Game_Object(OBJ_QVenemy_0_03);
    const double circles[][3] = {{40, 10, 2}, {64, 16, 4}, {64, 16, 0}, {31.5, 40, 8.5}, {300, 10, 5}, {80, 10, -3}};
    const GameValue targets[] = {object, a->id, b->id, TARGET_ALL, Game_Object(OBJ_tap), TARGET_NOONE};
    int found = 0;
    for (CInstance* caller : {a, walker})
        for (const auto& c : circles)
            for (const GameValue& target : targets)
                for (const GameValue& precise : {GameValue(0), GameValue(true)})
                    for (const GameValue& notme : {GameValue(false), GameValue(1)})
                    {
                        // 2 callers, 6 circles, 6 targets and 2 values for each flag make 288
                        // comparisons. The flags come as numbers and as booleans, so both kinds
                        // are covered.
                        const GameValue direct =
                            Game_CollisionCircle(caller, caller, c[0], c[1], c[2], target, precise, notme);
                        const GameValue call = Game_Call(caller, caller, FN_collision_circle, c[0], c[1], c[2],
                                                         target, precise, notme);
                        EXPECT_EQ(direct.Kind(), ValueKind::Real);
                        EXPECT_EQ(direct.Real(), call.Real())
                            << c[0] << "," << c[1] << " r " << c[2] << " target " << target.Real();
                        found += direct.Real() != TARGET_NOONE;
                    }
    // Without a hit anywhere, the comparison would also pass for two searches that find nothing.
    EXPECT_GT(found, 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // A text radius: both go through the call, with the same answer and report.
    const GameValue viaText = Game_CollisionCircle(walker, walker, 64, 16, "x", object, 0, 0);
    const std::string report = trap.LastReport();
    trap.Next();
    EXPECT_EQ(viaText.Real(), Game_Call(walker, walker, FN_collision_circle, 64, 16, "x", object, 0, 0).Real());
    EXPECT_EQ(trap.LastReport(), report);

    // A static can be used by the lambda below without a capture. It keeps its value when the test
    // is repeated in one process, hence the reset to 0.
    static int calls;
    calls = 0;
    // Comes last because from here on the built-in answers 12345 for any circle.
    Function_Replace("collision_circle",
                     [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
                     {
                         ++calls;
                         ScriptValue_SetReal(result, 12345);
                     });
    EXPECT_EQ(Game_CollisionCircle(walker, walker, 64, 16, 4, object, 0, 0).Real(), 12345);
    EXPECT_EQ(calls, 1);
    delete a;
    delete b;
}
