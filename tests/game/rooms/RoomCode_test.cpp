// The rooms' instance creation code through the game's own path: the stand-in generator
// binds a placed instance to its room's code by name, the room start runs the code right after
// the instance's Create event, and the values it writes are what the instance's first step sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"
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
#endif
