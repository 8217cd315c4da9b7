// The rooms' instance creation code through the game's own path: the stand-in generator
// binds a placed instance to its room's code by name, the room start runs the code right after
// the instance's Create event, and the values it writes are what the instance's first step sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"
#include "game/Game_Table.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestQuietStageController.h"
#include "tests/support/TestStandin.h"
#include "tools/gamedata/Standin_Build.h"

#if defined(PONDREL_SOURCE_DIR) && defined(PONDREL_STANDIN_DIR)
namespace
{
struct RoomCodePlacement
{
    int32_t room;
    int32_t id;
    const char* object;
    int32_t x, y;
    int32_t code; // -1: the instance carries no creation code
};

// Rooms 8 (stage03) and 10 (stage05) of the stand-in, with these instances placed besides.
const RoomCodePlacement ROOM_CODE_PLACED[] = {
    {8, 200891, "door00", 800, 928, 0},         // set_door_number = 2
    {8, 200892, "move_platform", 960, 800, 4},  // move_array = [0, -128, 0, 0]; sprite_numb 0; chain_mode 1
    {8, 200893, "move_platform", 1088, 800, 9}, // the same statements as code 4
    {8, 200894, "move_platform", 1152, 800, -1},
    {8, 200895, "QVenemy_b_00", 640, 960, 31},       // image_index = 6; face_number = 9; face_dir = 1
    {10, 201091, "stage05_out_juel", 640, 640, 117}, // pos_x = x + 48; pos_y = y
    {10, 201092, "stage05_out_juel", 704, 640, 128}, // pos_x = x + 40; pos_y = y - 40
    {10, 201093, "stage05_out_juel", 768, 640, 101}, // empty
};

// The stand-in's quick-test profile written with the placements above into the scratch folder;
// its file's path ("" and a failure when the generator refuses).
std::string RoomCode_WriteGame(const StandinScratch& scratch)
{
    const std::string tables = scratch.Root() + "/tables";
    std::filesystem::copy(TestStandin_TablesDir(), tables, std::filesystem::copy_options::recursive);
    {
        std::ofstream placed(tables + "/room_instances.tsv", std::ios::app);
        std::ofstream codes(tables + "/room_instance_codes.tsv", std::ios::app);
        for (const RoomCodePlacement& p : ROOM_CODE_PLACED)
        {
            placed << p.room << '\t' << p.id << '\t' << p.object << '\t' << p.x << '\t' << p.y
                   << "\tInstances\n";
            if (p.code >= 0) codes << p.room << '\t' << p.id << '\t' << p.code << '\n';
        }
    }
    StandinOptions options;
    options.tablesDir = tables;
    options.outDir = scratch.Root() + "/out";
    options.functionsPath = std::string(PONDREL_SOURCE_DIR) + "/game/Game_Functions.def";
    std::string error;
    if (!Standin_Generate(options, nullptr, &error))
    {
        ADD_FAILURE() << error;
        return "";
    }
    return options.outDir + "/quick-test/data.win";
}

double RoomCode_Var(int32_t id, GameVariable var)
{
    CInstance* instance = Instance_FindByID(id);
    return instance ? Game_Var(instance, var).Real() : -12345;
}
double RoomCode_Builtin(int32_t id, GameBuiltinVariable var)
{
    CInstance* instance = Instance_FindByID(id);
    return instance ? Game_Builtin(instance, var).Real() : -12345;
}
} // namespace

TEST(RoomCode, PlacedInstancesRunTheirRoomsCodeRightAfterTheirCreate)
{
    StandinScratch scratch;
    const std::string game = RoomCode_WriteGame(scratch);
    ASSERT_FALSE(game.empty());
    GameHarness harness;
    GameHarnessOptions options;
    options.gameFile = game;
    // Stage 03's controller would clear the placed platforms in its first step.
    options.install = TestQuietStageController_Install;
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));

    ASSERT_TRUE(harness.GotoRoom("stage03"));
    ASSERT_TRUE(harness.RunUntilRoom("stage03", 5));
    harness.Run(1);
    // A constant over the Create's default (door00 starts at 0).
    EXPECT_EQ(RoomCode_Var(200891, VAR_set_door_number), 2);
    // Array literals: each instance holds an array of its own, even from one statement list.
    for (int32_t id : {200892, 200893})
    {
        EXPECT_EQ(TestInstanceArray(id, VAR_move_array), (std::vector<double>{0, -128, 0, 0})) << id;
        EXPECT_EQ(RoomCode_Var(id, VAR_chain_mode), 1) << id;
        EXPECT_EQ(RoomCode_Var(id, VAR_sprite_numb), 0) << id;
    }
    CInstance* first = Instance_FindByID(200892);
    CInstance* second = Instance_FindByID(200893);
    ASSERT_TRUE(first && second);
    EXPECT_NE(Game_Var(first, VAR_move_array).v.arr, Game_Var(second, VAR_move_array).v.arr);
    // A placed instance without a code keeps what its Create set.
    EXPECT_EQ(RoomCode_Var(200894, VAR_chain_mode), 0);
    EXPECT_TRUE(TestInstanceArray(200894, VAR_move_array).empty());
    // A built-in variable goes through its setter; game variables beside it.
    EXPECT_EQ(RoomCode_Builtin(200895, BV_image_index), 6);
    EXPECT_EQ(RoomCode_Var(200895, VAR_face_number), 9);
    EXPECT_EQ(RoomCode_Var(200895, VAR_face_dir), 1);

    ASSERT_TRUE(harness.GotoRoom("stage05"));
    ASSERT_TRUE(harness.RunUntilRoom("stage05", 5));
    // Values computed from the instance's own position: a sum, a difference and a copy.
    EXPECT_EQ(RoomCode_Var(201091, VAR_pos_x), 640 + 48);
    EXPECT_EQ(RoomCode_Var(201091, VAR_pos_y), 640);
    EXPECT_EQ(RoomCode_Var(201092, VAR_pos_x), 704 + 40);
    EXPECT_EQ(RoomCode_Var(201092, VAR_pos_y), 640 - 40);
    EXPECT_TRUE(Instance_FindByID(201093) != nullptr);
}

namespace
{
class RoomCodeStatements : public TestHudStage
{
  protected:
    void SetUp() override { BootHud(); }
    CInstance* Placed(const char* object)
    {
        CInstance* instance = Instance_FindByID(harness.Create(object, 320, 320));
        EXPECT_NE(instance, nullptr);
        return instance;
    }
};

using RoomCodeFunction = void (*)(CInstance*, CInstance*);

// The statement kinds as a code runs them on an instance: what a variable held is released,
// a constant real keeps the variable's flags word, an array literal leaves the variable its
// array's only holder, built-ins go through their setters in the code's order, and the frame
// chain's head is what it was once the code has returned.
TEST_F(RoomCodeStatements, EachKindOfStatementLeavesTheVariableAndTheFrameChainAsTheCodeSays)
{
    ScriptStackFrame* const head = *ScriptStackHead;

    // A real over a string: the variable lets go of its reference and keeps its flags.
    CInstance* door = Placed("door00");
    ASSERT_NE(door, nullptr);
    GameValue& doorNumber = Game_Var(door, VAR_set_door_number);
    doorNumber = GameValue("held elsewhere too");
    const GameValue kept = doorNumber;
    ASSERT_EQ(kept.v.str->refCount.load(), 2);
    doorNumber.v.flags = 0x5;
    psl_RoomCC_stage03_0_Create(door, door);
    EXPECT_EQ(kept.v.str->refCount.load(), 1);
    EXPECT_TRUE(Game_Var(door, VAR_set_door_number).v.Is(ValueKind::Real));
    EXPECT_EQ(Game_Var(door, VAR_set_door_number).Real(), 2);
    EXPECT_EQ(Game_Var(door, VAR_set_door_number).v.flags, 0x5u);
    EXPECT_EQ(*ScriptStackHead, head);

    // Array literals over an array: the old one is released and each new one has one holder,
    // a one-element literal included.
    struct ArrayCase
    {
        RoomCodeFunction code;
        GameVariable var;
        std::vector<double> elements;
    };
    const ArrayCase arrays[] = {
        {psl_RoomCC_stage04_37_Create, VAR_move_array, {0, 0}},
        {psl_RoomCC_stage04_37_Create, VAR_on_off, {0}},
        {psl_RoomCC_stage02_1_Create, VAR_move_array, {-64, 0, -64, 256, 64, 256, 64, 0}},
        {psl_RoomCC_stage01_24_Create, VAR_move_array, {-160, 0, 0, 0}},
    };
    for (const ArrayCase& c : arrays)
    {
        CInstance* placed = Placed("QVenemy_a_04");
        ASSERT_NE(placed, nullptr);
        Game_Var(placed, c.var) = Game_Array(placed, placed, 7);
        const GameValue before = Game_Var(placed, c.var);
        ASSERT_EQ(before.v.arr->refCount.load(), 2);
        c.code(placed, placed);
        EXPECT_EQ(before.v.arr->refCount.load(), 1);
        const GameValue& after = Game_Var(placed, c.var);
        ASSERT_TRUE(after.v.Is(ValueKind::Array));
        EXPECT_EQ(after.v.arr->refCount.load(), 1);
        EXPECT_EQ(TestInstanceArray(Game_Builtin(placed, BV_id).Int(), c.var), c.elements);
        EXPECT_EQ(*ScriptStackHead, head);
    }

    // Constant reals as the room's codes give them, each over its object's own start value.
    struct RealCase
    {
        RoomCodeFunction code;
        const char* object;
        GameVariable var;
        double value;
    };
    const RealCase reals[] = {
        {psl_RoomCC_stage04_70_Create, "QVenemy_a_04", VAR_on_count, 100},
        {psl_RoomCC_stage04_34_Create, "bat_machine_ob", VAR_rot_speed, -2},
        {psl_RoomCC_stage04_85_Create, "door00", VAR_set_door_number, 4},
        {psl_RoomCC_stage03_6_Create, "bat_machine_ob", VAR_rot_speed, 10},
        {psl_RoomCC_stage03_8_Create, "bat_machine_ob", VAR_rot_speed, 10},
        {psl_RoomCC_stage03_25_Create, "bat_machine_ob", VAR_nonstop, 1},
        {psl_RoomCC_stage03_64_Create, "QVenemy_a_00", VAR_xscale, 16},
        {psl_RoomCC_stage01_47_Create, "QVenemy_a_00", VAR_yscale, 6},
        {psl_RoomCC_stage01_40_Create, "door00", VAR_door_posx, 3728},
    };
    for (const RealCase& c : reals)
    {
        SCOPED_TRACE(c.object);
        CInstance* placed = Placed(c.object);
        ASSERT_NE(placed, nullptr);
        c.code(placed, placed);
        EXPECT_EQ(Game_Var(placed, c.var).Real(), c.value);
        EXPECT_EQ(*ScriptStackHead, head);
    }

    // Built-ins in the code's order: frame 1, then mirrored.
    CInstance* scenery = Placed("ending_book_ob");
    ASSERT_NE(scenery, nullptr);
    psl_RoomCC_ending_6_Create(scenery, scenery);
    EXPECT_EQ(Game_Var(scenery, VAR_number).Real(), 2);
    EXPECT_EQ(Game_Builtin(scenery, BV_image_index).Real(), 1);
    EXPECT_EQ(Game_Builtin(scenery, BV_image_xscale).Real(), -1);
    EXPECT_EQ(*ScriptStackHead, head);

    // The empty code touches nothing.
    CInstance* gem = Placed("stage05_out_juel");
    ASSERT_NE(gem, nullptr);
    const double posX = Game_Var(gem, VAR_pos_x).Real();
    psl_RoomCC_stage05_101_Create(gem, gem);
    EXPECT_EQ(Game_Var(gem, VAR_pos_x).Real(), posX);
    EXPECT_EQ(*ScriptStackHead, head);
}
} // namespace
#endif
