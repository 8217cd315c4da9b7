// Room layers over a whole game: layers built from the game data's layer records, the live
// copy at room start, instances bound at room start and unbound at room end, managed depth
// layers following depth changes, and the per-step layer update.
#include "Files/Room/Room_Layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestFrameLoop.h"

namespace
{
constexpr int32_t FIRST_ID = 100001;
constexpr int32_t ASSETS_LAYER = 5, INSTANCES_LAYER = 3, TILEMAP_LAYER = 8, BACKGROUND_LAYER = 9,
                  KEEP_LAYER = 11;

GDRoomTile Tile(int32_t x)
{
    GDRoomTile t;
    t.x = x;
    t.y = 2;
    t.source = 0;
    t.left = 4;
    t.top = 8;
    t.width = 16;
    t.height = 16;
    t.colour = 0x80112233u;
    return t;
}

GDLayerSprite Sprite(const char* name)
{
    GDLayerSprite s;
    s.name = name;
    s.sprite = -1;
    return s;
}

GDRoomInstance BuildPlaced(int32_t id, int32_t object = 0)
{
    GDRoomInstance i;
    i.object = object;
    i.id = id;
    return i;
}

// What a test game of this file leaves behind: the live room, the hooks it set and the
// command and event globals.
void ReleaseLayerGame()
{
    TestFrameLoop_ResetRun();
    LayerDepthChangedHook = nullptr;
}

class RoomLayersGame : public ::testing::Test
{
  protected:
    // Deactivates or activates one instance through its built-in, as a script does, then applies
    // the change as the end of the frame's step does.
    static void SetActive(const CInstance* instance, bool active)
    {
        ScriptValue result = testvalues::Real(0);
        ScriptValue id = testvalues::Real(instance->id);
        if (active)
            F_instance_activate_object(&result, nullptr, nullptr, 1, &id);
        else
            F_instance_deactivate_object(&result, nullptr, nullptr, 1, &id);
        UpdateActiveLists();
    }
    RoomLayersGame()
    {
        RoomLayers_InstallHooks();
        // Process-wide counters: other games loaded earlier in the process may have raised them.
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        GameDataDescription d = TestGameData::Describe();
        d.general.major = 2;
        d.general.roomOrder = {0, 1};
        GDObject a;
        a.name = "a";
        a.depth = 100;
        GDObject p; // persistent, carried into the next room
        p.name = "p";
        p.depth = 50;
        p.persistent = true;
        d.objects = {a, p};
        GDBackground still; // a tile set whose frame length is 0
        still.name = "still";
        still.tileWidth = still.tileHeight = 16;
        still.tileColumns = 2;
        still.framesPerTile = 4;
        still.tileCount = 2;
        still.frameTime = 0;
        still.tileIds = std::vector<uint32_t>(8, 0);
        GDBackground moving = still; // ten frames a second
        moving.name = "moving";
        moving.frameTime = 100000;
        d.backgrounds = {still, moving};

        GDRoom r;
        r.name = "r0";
        r.recordFormat = 2;
        // FIRST_ID and FIRST_ID+1 are listed on the instances layer; FIRST_ID+2 on none.
        // FIRST_ID+3 (persistent) is on no layer, FIRST_ID+4 (persistent) on the layer "Keep".
        r.instances = {BuildPlaced(FIRST_ID), BuildPlaced(FIRST_ID + 1), BuildPlaced(FIRST_ID + 2), BuildPlaced(FIRST_ID + 3, 1),
                       BuildPlaced(FIRST_ID + 4, 1)};
        GDLayer assets;
        assets.name = "Assets";
        assets.id = ASSETS_LAYER;
        assets.kind = 3;
        assets.depth = 0;
        assets.tiles = {Tile(1), Tile(2)};
        assets.sprites = {Sprite("S1"), Sprite("S2")};
        assets.sprites[1].imageIndex = 2.0f;
        GDLayer instances;
        instances.name = "Instances";
        instances.id = INSTANCES_LAYER;
        instances.kind = 2;
        instances.depth = 200;
        instances.instances = {FIRST_ID, FIRST_ID + 1};
        GDLayer still_map;
        still_map.name = "Still";
        still_map.id = TILEMAP_LAYER;
        still_map.kind = 4;
        still_map.depth = 300;
        still_map.tileSet = 0;
        still_map.tilemapWidth = 3;
        still_map.tilemapHeight = 2;
        still_map.cells = {1, 2, 0, 0x10000001u, 1, 2};
        still_map.hSpeed = 1.5f;
        still_map.vSpeed = -2.0f;
        GDLayer moving_map = still_map;
        moving_map.name = "Moving";
        moving_map.id = 10;
        moving_map.tileSet = 1;
        moving_map.hSpeed = moving_map.vSpeed = 0.0f;
        GDLayer back;
        back.name = "Back";
        back.id = BACKGROUND_LAYER;
        back.kind = 1;
        back.depth = 400;
        back.background.visible = false;
        back.background.flag2 = true;
        back.background.sprite = 7;
        back.background.htiled = true;
        back.background.colour = 0xFF00FF00u;
        GDLayer keep;
        keep.name = "Keep";
        keep.id = KEEP_LAYER;
        keep.kind = 2;
        keep.depth = 60;
        keep.instances = {FIRST_ID + 4};
        r.layers = {assets, instances, still_map, moving_map, back, keep};
        GDRoom next;
        next.name = "r1";
        d.rooms = {r, next};
        EXPECT_TRUE(game.Load(GameData_Write(d)));
    }
    ~RoomLayersGame() override { ReleaseLayerGame(); }

    // Element order of a layer: tiles by "T<x>", sprites by name, instances by "I<id>".
    static std::vector<std::string> Order(CLayer* layer)
    {
        std::vector<std::string> out;
        for (CLayerElementBase* e = layer ? layer->first : nullptr; e; e = e->next)
        {
            if (e->type == LAYER_ELEMENT_TILE)
                out.push_back("T" + std::to_string(static_cast<int>(static_cast<CLayerTileElement*>(e)->x)));
            else if (e->type == LAYER_ELEMENT_SPRITE)
                out.push_back(e->name ? e->name : "?");
            else if (e->type == LAYER_ELEMENT_INSTANCE)
                out.push_back("I" + std::to_string(static_cast<CLayerInstanceElement*>(e)->instanceId));
            else
                out.push_back("other");
        }
        return out;
    }

    // Takes the instance off its layer and places it again at the depth.
    static void PlaceAt(CInstance* instance, float depth)
    {
        Layer_RemoveInstance(CurrentRoom, instance);
        instance->depth = depth;
        instance->layer = -1;
        Layer_AddInstance(CurrentRoom, instance);
    }
    // A depth change the way the step applies it.
    static void ChangeDepth(CInstance* instance, float depth)
    {
        instance->depth = depth;
        DirtyLayerList_Add(instance);
        Instances_ApplyDepthChanges();
    }
    static CLayer* LayerOf(const CInstance* instance)
    {
        return Room_FindLayerById(CurrentRoom, instance->layer);
    }
    static int32_t ManagedAt(int32_t depth)
    {
        int32_t n = 0;
        for (CLayer* l = CurrentRoom->layers.first; l; l = l->next)
            n += l->managed && l->depth == depth;
        return n;
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
};
} // namespace

TEST_F(RoomLayersGame, StoredRoomKeepsBuiltOrderAndTheLiveCopyTheGameDataOrder)
{
    CRoom* stored = Room_Get(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->layers.count, 6);
    EXPECT_EQ(Order(Room_FindLayerById(stored, ASSETS_LAYER)),
              (std::vector<std::string>{"S2", "S1", "T2", "T1"}));
    EXPECT_EQ(LayerHighestDataLayerId, KEEP_LAYER);

    StartGame();
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* assets = Room_FindLayerById(CurrentRoom, ASSETS_LAYER);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(Order(assets), (std::vector<std::string>{"T1", "T2", "S1", "S2"}));
    EXPECT_STREQ(assets->name, "Assets");
    EXPECT_TRUE(Layer_InGameData(assets->name)); // names stay in the game data
    auto* tile = static_cast<CLayerTileElement*>(assets->first);
    EXPECT_EQ(tile->blend, 0x112233);
    EXPECT_FLOAT_EQ(tile->alpha, 128.0f / 255.0f);
    EXPECT_EQ(tile->visible, 1);
    EXPECT_EQ(tile->sourceLeft, 4);
    EXPECT_EQ(tile->sourceTop, 8);
    EXPECT_EQ(tile->width, 16);
    EXPECT_EQ(tile->height, 16);
    auto* s2 = static_cast<CLayerSpriteElement*>(assets->last);
    ASSERT_EQ(s2->type, static_cast<uint32_t>(LAYER_ELEMENT_SPRITE));
    EXPECT_STREQ(s2->name, "S2");
    EXPECT_EQ(s2->imageIndex, 2.0f);
    // Element ids are kept by the copy and found through the room's map.
    EXPECT_EQ(Room_FindLayerElement(CurrentRoom, tile->id, nullptr), tile);

    // Layers come in depth order with their record values.
    std::vector<int32_t> ids;
    for (CLayer* l = CurrentRoom->layers.first; l; l = l->next)
        if (!l->managed) ids.push_back(l->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{ASSETS_LAYER, KEEP_LAYER, INSTANCES_LAYER, TILEMAP_LAYER, 10,
                                         BACKGROUND_LAYER}));

    auto* bg =
        static_cast<CLayerBackgroundElement*>(Room_FindLayerById(CurrentRoom, BACKGROUND_LAYER)->first);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->settings, nullptr);
    EXPECT_EQ(bg->settings->visible, 0);
    EXPECT_EQ(bg->settings->flag2, 1);
    EXPECT_EQ(bg->settings->spriteIndex, 7);
    EXPECT_EQ(bg->settings->htiled, 1);
    EXPECT_EQ(bg->settings->vtiled, 0);
    EXPECT_EQ(bg->settings->blend, 0x00FF00);
    EXPECT_FLOAT_EQ(bg->settings->alpha, 1.0f);
    EXPECT_FLOAT_EQ(bg->settings->xscale, 1.0f);
    EXPECT_STREQ(bg->name, "Back");
}

TEST_F(RoomLayersGame, TilemapCellsAreReadableAndTheLiveCopyOwnsItsOwn)
{
    auto* stored = static_cast<CLayerTilemapElement*>(Room_FindLayerById(Room_Get(0), TILEMAP_LAYER)->first);
    ASSERT_NE(stored, nullptr);
    stored->mask = 0xFF; // a changed mask is not carried into the live copy
    StartGame();
    auto* live = static_cast<CLayerTilemapElement*>(Room_FindLayerById(CurrentRoom, TILEMAP_LAYER)->first);
    ASSERT_NE(live, nullptr);
    EXPECT_NE(live->cells, stored->cells);
    EXPECT_EQ(live->mask, 0x7FFFFFFFu);
    EXPECT_EQ(live->tileSet, 0);
    TilemapGrid grid = live->Grid();
    uint32_t cell = 0;
    ASSERT_TRUE(Tilemap_GetCell(grid, 0, 1, &cell));
    EXPECT_EQ(cell, 0x10000001u);
    ASSERT_TRUE(Tilemap_GetCell(grid, 2, 1, &cell));
    EXPECT_EQ(cell, 2u);
    // Writes go to the live copy only.
    ASSERT_TRUE(Tilemap_SetCell(grid, live->mask, nullptr, 0, 0, 0));
    ASSERT_TRUE(Tilemap_GetCell(stored->Grid(), 0, 0, &cell));
    EXPECT_EQ(cell, 1u);
}

TEST_F(RoomLayersGame, InstancesAreBoundAtRoomStartAndUnboundAtRoomEnd)
{
    StartGame();
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    ASSERT_NE(listed, nullptr);
    for (int32_t id : {FIRST_ID, FIRST_ID + 1})
    {
        CInstance* i = Instance_FindByID(id);
        ASSERT_NE(i, nullptr);
        EXPECT_TRUE(i->instFlags & INSTANCE_FLAG_ON_LAYER) << id;
        EXPECT_EQ(i->layer, INSTANCES_LAYER) << id;
        auto* e = CurrentRoom->layers.instanceElements.Find(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->instance, i);
        EXPECT_EQ(e->ready, 1);
    }
    EXPECT_EQ(listed->elementCount, 2);
    // The instance no layer lists goes to a managed layer at its depth.
    CInstance* loose = Instance_FindByID(FIRST_ID + 2);
    ASSERT_NE(loose, nullptr);
    CLayer* managed = LayerOf(loose);
    ASSERT_NE(managed, nullptr);
    EXPECT_TRUE(managed->managed);
    EXPECT_EQ(managed->depth, 100);
    EXPECT_GT(managed->id, KEEP_LAYER); // above every game-data layer id

    Room_UnbindLayers(CurrentRoom);
    for (int32_t id : {FIRST_ID, FIRST_ID + 1, FIRST_ID + 2})
    {
        CInstance* i = Instance_FindByID(id);
        EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_ON_LAYER) << id;
        EXPECT_EQ(i->layer, -1) << id;
        EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(id)->instance, nullptr) << id;
    }
    // Binding again puts them back.
    Room_BindLayers(CurrentRoom);
    EXPECT_EQ(Instance_FindByID(FIRST_ID)->layer, INSTANCES_LAYER);
    EXPECT_EQ(LayerOf(Instance_FindByID(FIRST_ID + 2)), managed);
    EndRoom(false);
    EXPECT_EQ(CurrentRoom, nullptr);
}

TEST_F(RoomLayersGame, ManagedLayerFollowsSmallDepthChangesAndMergesWhenMovingDeeper)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID + 2); // alone on a managed layer at 100
    CInstance* b = Instance_FindByID(FIRST_ID + 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int32_t first = a->layer;

    // 100 -> 110 with no layer there: the layer moves and keeps its id.
    ChangeDepth(a, 110.0f);
    EXPECT_EQ(a->layer, first);
    EXPECT_EQ(LayerOf(a)->depth, 110);
    EXPECT_EQ(ManagedAt(100), 0);

    // Back to 100, then meet another managed layer at 110: the two merge.
    ChangeDepth(a, 100.0f);
    EXPECT_EQ(a->layer, first);
    PlaceAt(b, 110.0f);
    const int32_t other = b->layer;
    ASSERT_NE(other, first);
    ChangeDepth(a, 110.0f);
    EXPECT_EQ(a->layer, other);
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, first), nullptr);
    EXPECT_EQ(LayerOf(a)->elementCount, 2);
    EXPECT_EQ(ManagedAt(110), 1);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(a->id)->layer, LayerOf(a));

    // Moving up onto an existing managed layer does not merge.
    PlaceAt(b, 100.0f);
    ChangeDepth(a, 100.0f); // a's layer (110) still holds only a after b left
    EXPECT_EQ(ManagedAt(100), 2);
    EXPECT_NE(a->layer, b->layer);
}

TEST_F(RoomLayersGame, LargeDepthChangeMovesTheInstanceAndDestroysItsEmptyLayer)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID + 2);
    ASSERT_NE(a, nullptr);
    const int32_t first = a->layer;
    ChangeDepth(a, 130.0f);
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, first), nullptr);
    ASSERT_NE(LayerOf(a), nullptr);
    EXPECT_TRUE(LayerOf(a)->managed);
    EXPECT_EQ(LayerOf(a)->depth, 130);
    EXPECT_GT(a->layer, first); // ids are not reused

    // An instance sharing its managed layer leaves it for one at the new depth (or joins it).
    CInstance* b = Instance_FindByID(FIRST_ID + 1);
    PlaceAt(b, 130.0f);
    EXPECT_EQ(b->layer, a->layer);
    ChangeDepth(b, 140.0f); // within 20, but the layer holds two
    EXPECT_NE(b->layer, a->layer);
    EXPECT_EQ(LayerOf(b)->depth, 140);
    EXPECT_EQ(LayerOf(a)->elementCount, 1);

    // On an unmanaged layer a depth change sends the instance to a managed one.
    CInstance* c = Instance_FindByID(FIRST_ID);
    ChangeDepth(c, 205.0f);
    EXPECT_TRUE(LayerOf(c)->managed);
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, INSTANCES_LAYER)->elementCount, 0); // kept: not managed

    // A change of exactly 20 is large: a, alone again at 130, leaves for a layer at 150; a
    // change of 19 from there moves its layer.
    const int32_t at130 = a->layer;
    ASSERT_EQ(LayerOf(a)->elementCount, 1);
    ChangeDepth(a, 150.0f);
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, at130), nullptr);
    ASSERT_NE(LayerOf(a), nullptr);
    EXPECT_EQ(LayerOf(a)->depth, 150);
    const int32_t at150 = a->layer;
    ChangeDepth(a, 169.0f);
    EXPECT_EQ(a->layer, at150);
    EXPECT_EQ(LayerOf(a)->depth, 169);
}

TEST_F(RoomLayersGame, AddingAndRemovingReportMisuseAndChangeNothing)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID);
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    CLayer* assets = Room_FindLayerById(CurrentRoom, ASSETS_LAYER);
    console.Clear();
    Layer_AddInstanceToLayer(CurrentRoom, assets, a); // already on a layer: nothing, silently
    EXPECT_EQ(console.Text(), "");
    a->instFlags &= ~INSTANCE_FLAG_ON_LAYER; // marked as on no layer while still bound
    Layer_AddInstanceToLayer(CurrentRoom, assets, a);
    EXPECT_EQ(console.Text(), "Attempting to add instance 100001 multiple times to a layer\n");
    a->instFlags |= INSTANCE_FLAG_ON_LAYER;
    console.Clear();
    Layer_RemoveInstanceElement(CurrentRoom, assets, a);
    EXPECT_EQ(console.Text(), "Layer system integrity compromised, instance 100001 not on layer 5\n");
    EXPECT_EQ(listed->elementCount, 2);
    EXPECT_EQ(a->layer, INSTANCES_LAYER);
    Layer_RemoveInstanceById(CurrentRoom, listed, FIRST_ID + 1);
    EXPECT_EQ(listed->elementCount, 1);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(FIRST_ID + 1), nullptr);
}

TEST_F(RoomLayersGame, DeactivationMovesTheElementToTheEndAndBack)
{
    StartGame();
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    ASSERT_EQ(Order(listed), (std::vector<std::string>{"I100001", "I100002"}));
    CInstance* a = Instance_FindByID(FIRST_ID);
    SetActive(a, false);
    EXPECT_EQ(Order(listed), (std::vector<std::string>{"I100002", "I100001"}));
    SetActive(a, true);
    EXPECT_EQ(Order(listed), (std::vector<std::string>{"I100001", "I100002"}));
}

// A sprite made on a layer goes after the layer's active instances and before its deactivated
// ones, so that the step's walk of the layer, which stops at the first deactivated instance,
// still reaches it.
TEST_F(RoomLayersGame, ASpriteMadeOnALayerGoesBeforeItsDeactivatedInstances)
{
    RoomLayers_Register();
    StartGame();
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    CInstance* a = Instance_FindByID(FIRST_ID);
    SetActive(a, false);
    ASSERT_EQ(Order(listed), (std::vector<std::string>{"I100002", "I100001"}));
    auto real = testvalues::Real;
    const double sprite =
        testbuiltins::CallReal("layer_sprite_create", {real(INSTANCES_LAYER), real(0), real(0), real(-1)});
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(Order(listed), (std::vector<std::string>{"I100002", "?", "I100001"}));
    SetActive(a, true);
}

// layer_add_instance on a deactivated instance puts its new element behind the layer's active
// instances.
TEST_F(RoomLayersGame, ADeactivatedInstanceAddedToALayerGoesBehindItsActiveOnes)
{
    RoomLayers_Register();
    StartGame();
    CLayer* keep = Room_FindLayerById(CurrentRoom, KEEP_LAYER);
    ASSERT_EQ(Order(keep), (std::vector<std::string>{"I100005"}));
    CInstance* a = Instance_FindByID(FIRST_ID);
    SetActive(a, false);
    auto real = testvalues::Real;
    testbuiltins::CallBuiltin("layer_add_instance", {real(KEEP_LAYER), real(FIRST_ID)});
    EXPECT_EQ(Order(keep), (std::vector<std::string>{"I100005", "I100001"}));
    EXPECT_EQ(a->layer, KEEP_LAYER);
    testbuiltins::CallBuiltin("instance_activate_layer", {real(KEEP_LAYER)});
    EXPECT_FALSE(a->instFlags & INSTANCE_FLAG_DEACTIVATED);
    Activation_Reset();
}

// A managed layer merged into one holding a deactivated instance: the merged list keeps the
// deactivated instance behind the arriving active one, and the moved element still names its
// layer.
TEST_F(RoomLayersGame, AManagedLayerMergedIntoOneWithADeactivatedInstanceKeepsItBehind)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID + 2); // alone on a managed layer at 100
    CInstance* b = Instance_FindByID(FIRST_ID + 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    PlaceAt(b, 110.0f);
    CLayer* target = LayerOf(b);
    ASSERT_NE(target, nullptr);
    SetActive(b, false);
    ChangeDepth(a, 110.0f);
    ASSERT_EQ(LayerOf(a), target);
    EXPECT_EQ(Order(target), (std::vector<std::string>{"I100003", "I100002"}));
    const CLayerInstanceElement* moved = CurrentRoom->layers.instanceElements.Find(b->id);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->layer, target);
    EXPECT_EQ(Room_GetInstanceLayerId(CurrentRoom, b->id), target->id);
    CLayer* found = nullptr;
    EXPECT_EQ(Room_FindLayerElement(CurrentRoom, moved->id, &found), moved);
    EXPECT_EQ(found, target);
    SetActive(b, true);
}

// layer_depth moves a layer in the room's list: past every layer it goes last, above every
// layer first; the room's layer count (what a saved game writes) stays the same.
TEST_F(RoomLayersGame, ALayersDepthChangeMovesItInTheListAndKeepsTheCount)
{
    RoomLayers_Register();
    StartGame();
    auto count = []
    {
        int32_t n = 0;
        for (CLayer* l = CurrentRoom->layers.first; l; l = l->next)
            ++n;
        return n;
    };
    const int32_t layers = CurrentRoom->layers.count;
    ASSERT_EQ(count(), layers);
    auto real = testvalues::Real;
    struct Case
    {
        int32_t layer, depth;
        bool last; // else first
    };
    const Case cases[] = {
        {ASSETS_LAYER, 1000, true}, {BACKGROUND_LAYER, -50, false}, {KEEP_LAYER, 5000, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        testbuiltins::CallBuiltin("layer_depth", {real(c.layer), real(c.depth)});
        CLayer* layer = Room_FindLayerById(CurrentRoom, c.layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->depth, c.depth);
        EXPECT_EQ(c.last ? CurrentRoom->layers.last : CurrentRoom->layers.first, layer);
        EXPECT_EQ(CurrentRoom->layers.count, layers);
        EXPECT_EQ(count(), layers);
    }
}

// An instance created at the depth of a named layer gets a managed layer of its own there.
TEST_F(RoomLayersGame, AnInstanceAtANamedLayersDepthGetsAManagedLayer)
{
    StartGame();
    CInstance* deep = CurrentRoom->CreateInstanceAtDepth(0.0f, 0.0f, 200.0f, 0); // the listed layer's
    ASSERT_NE(LayerOf(deep), nullptr);
    EXPECT_NE(deep->layer, INSTANCES_LAYER);
    EXPECT_TRUE(LayerOf(deep)->managed);
    EXPECT_EQ(LayerOf(deep)->depth, 200);
}

// An element destroyer given the element of an instance alone on a managed layer removes it and
// the emptied managed layer; the instance lives on, off every layer.
TEST_F(RoomLayersGame, DestroyingTheLastElementOfAManagedLayerDestroysTheLayer)
{
    RoomLayers_Register();
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID + 2); // alone on a managed layer at 100
    ASSERT_NE(a, nullptr);
    const int32_t managed = a->layer;
    const CLayerInstanceElement* e = CurrentRoom->layers.instanceElements.Find(a->id);
    ASSERT_NE(e, nullptr);
    testbuiltins::CallBuiltin("layer_sprite_destroy", {testvalues::Real(e->id)});
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, managed), nullptr);
    ASSERT_EQ(Instance_FindByID(FIRST_ID + 2), a);
    EXPECT_FALSE(a->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_FALSE(a->instFlags & INSTANCE_FLAG_ON_LAYER);
}

// A deactivated instance whose layer was destroyed is on no layer; when the room's layers are
// bound again (a persistent room entered again) it joins a managed layer at its depth.
TEST_F(RoomLayersGame, BindingAgainPlacesADeactivatedInstanceLeftWithoutALayer)
{
    RoomLayers_Register();
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID);
    CInstance* b = Instance_FindByID(FIRST_ID + 1);
    PlaceAt(b, 200.0f); // b leaves the listed layer for a managed one at its depth
    SetActive(a, false);
    testbuiltins::CallBuiltin("layer_destroy", {testvalues::Real(INSTANCES_LAYER)});
    ASSERT_EQ(Instance_FindByID(FIRST_ID), a);
    ASSERT_FALSE(a->instFlags & INSTANCE_FLAG_ON_LAYER);
    Room_UnbindLayers(CurrentRoom);
    Room_BindLayers(CurrentRoom);
    ASSERT_TRUE(a->instFlags & INSTANCE_FLAG_ON_LAYER);
    ASSERT_NE(LayerOf(a), nullptr);
    EXPECT_EQ(LayerOf(a), LayerOf(b));
    EXPECT_EQ(Order(LayerOf(a)), (std::vector<std::string>{"I100002", "I100001"}));
    SetActive(a, true);
}

// A deactivated instance's element moved to another layer goes behind that layer's active
// instances, where activating the layer (which walks from the back) finds it.
TEST_F(RoomLayersGame, ADeactivatedInstanceMovedToAnotherLayerGoesBehindItsActiveOnes)
{
    RoomLayers_Register();
    StartGame();
    CLayer* keep = Room_FindLayerById(CurrentRoom, KEEP_LAYER);
    ASSERT_EQ(Order(keep), (std::vector<std::string>{"I100005"}));
    CInstance* a = Instance_FindByID(FIRST_ID);
    SetActive(a, false);
    const CLayerInstanceElement* element = CurrentRoom->layers.instanceElements.Find(FIRST_ID);
    ASSERT_NE(element, nullptr);
    auto real = testvalues::Real;
    testbuiltins::CallBuiltin("layer_element_move", {real(element->id), real(KEEP_LAYER)});
    EXPECT_EQ(Order(keep), (std::vector<std::string>{"I100005", "I100001"}));
    EXPECT_EQ(a->layer, KEEP_LAYER);
    EXPECT_EQ(Order(Room_FindLayerById(CurrentRoom, INSTANCES_LAYER)), (std::vector<std::string>{"I100002"}));

    testbuiltins::CallBuiltin("instance_activate_layer", {real(KEEP_LAYER)});
    EXPECT_FALSE(a->instFlags & INSTANCE_FLAG_DEACTIVATED);
    Activation_Reset();
}

// An instance alone on a managed layer whose small depth change meets an empty managed layer
// merges into it: the merged layer lists the instance's element from its first link.
TEST_F(RoomLayersGame, AManagedLayerMergedIntoAnEmptyOneKeepsItsInstance)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID + 2); // alone on a managed layer at 100
    ASSERT_NE(a, nullptr);
    const int32_t first = a->layer;
    CLayer* empty = Layer_CreateManaged(CurrentRoom, 110);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->first, nullptr);
    ChangeDepth(a, 110.0f);
    EXPECT_EQ(Room_FindLayerById(CurrentRoom, first), nullptr);
    ASSERT_EQ(LayerOf(a), empty);
    EXPECT_EQ(Order(empty), (std::vector<std::string>{"I100003"}));
    ASSERT_NE(empty->last, nullptr);
    EXPECT_EQ(empty->first, empty->last);
    EXPECT_EQ(empty->elementCount, 1);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(a->id)->layer, empty);
    EXPECT_EQ(ManagedAt(110), 1);
}

TEST_F(RoomLayersGame, StepUpdateScrollsLayersAndAnimatesTilemapsWithAFrameLength)
{
    Timing_SetFPS(30.0);
    StartGame();
    CLayer* still = Room_FindLayerById(CurrentRoom, TILEMAP_LAYER);
    CLayer* moving = Room_FindLayerById(CurrentRoom, 10);
    ASSERT_NE(Mainloop.updateLayers, nullptr);
    for (int k = 0; k < 3; ++k)
        Mainloop.updateLayers();
    EXPECT_FLOAT_EQ(still->xoffset, 4.5f);
    EXPECT_FLOAT_EQ(still->yoffset, -6.0f);
    // Frame length 0: no animation (and no division by zero).
    EXPECT_EQ(static_cast<CLayerTilemapElement*>(still->first)->frameTime, 0.0f);
    // Ten frames a second at 30 steps a second: a third of a frame per step.
    EXPECT_NEAR(static_cast<CLayerTilemapElement*>(moving->first)->frameTime, 1.0f, 1e-4);
    for (int k = 0; k < 9; ++k)
        Mainloop.updateLayers();
    // Twelve steps make four frames, which wrap to the start (3.99.. or 0.0.. after rounding).
    float time = static_cast<CLayerTilemapElement*>(moving->first)->frameTime;
    EXPECT_TRUE(time < 1e-3f || time > 4.0f - 1e-3f) << time;
    EXPECT_LT(time, 4.0f);

    // Without layer data nothing moves.
    Runner.version2Data = false;
    Room_UpdateLayers(CurrentRoom);
    EXPECT_FLOAT_EQ(still->xoffset, 18.0f);
}

TEST_F(RoomLayersGame, CarriedPersistentInstancesJoinTheirNamedLayerOrAManagedOne)
{
    StartGame();
    ASSERT_EQ(Instance_FindByID(FIRST_ID + 4)->layer, KEEP_LAYER);
    SwitchRoom(1);
    ASSERT_NE(CurrentRoom, nullptr);
    CInstance* kept = Instance_FindByID(FIRST_ID + 4);
    CInstance* loose = Instance_FindByID(FIRST_ID + 3);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(loose, nullptr);
    // The named layer is made again in the new room, at the instance's depth.
    ASSERT_NE(LayerOf(kept), nullptr);
    EXPECT_STREQ(LayerOf(kept)->name, "Keep");
    EXPECT_FALSE(LayerOf(kept)->managed);
    EXPECT_EQ(LayerOf(kept)->depth, 60);
    // One that was on a managed layer lands on a managed layer at its depth.
    ASSERT_NE(LayerOf(loose), nullptr);
    EXPECT_TRUE(loose->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_TRUE(LayerOf(loose)->managed);
    EXPECT_EQ(LayerOf(loose)->depth, 50);
}

TEST_F(RoomLayersGame, BindingTakesTheInstanceOffItsOldLayerAndNoLookUpReachesTheOldElement)
{
    StartGame();
    CInstance* a = Instance_FindByID(FIRST_ID);
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    CLayer* assets = Room_FindLayerById(CurrentRoom, ASSETS_LAYER);
    CLayerInstanceElement* old = CurrentRoom->layers.instanceElements.Find(FIRST_ID);
    ASSERT_NE(old, nullptr);
    const int32_t oldId = old->id;
    ASSERT_EQ(Room_FindLayerElement(CurrentRoom, oldId, nullptr), old); // now the last hit

    CLayerInstanceElement* fresh = Layer_NewInstanceElement();
    fresh->instanceId = FIRST_ID;
    Layer_AddElement(CurrentRoom, assets, fresh, false);
    Layer_BindInstanceElement(CurrentRoom, assets, fresh);

    EXPECT_EQ(fresh->instance, a);
    EXPECT_EQ(a->layer, ASSETS_LAYER);
    EXPECT_EQ(listed->elementCount, 1);
    EXPECT_EQ(Room_FindLayerElement(CurrentRoom, oldId, nullptr), nullptr);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(FIRST_ID), fresh);
    EXPECT_EQ(Room_GetInstanceLayerId(CurrentRoom, FIRST_ID), ASSETS_LAYER);
    // An instance id no live instance has leaves the element unbound.
    CLayerInstanceElement* stray = Layer_NewInstanceElement();
    stray->instanceId = 999;
    Layer_AddElement(CurrentRoom, assets, stray, false);
    Layer_BindInstanceElement(CurrentRoom, assets, stray);
    EXPECT_EQ(stray->instance, nullptr);
    EXPECT_EQ(stray->ready, 0);
}

TEST_F(RoomLayersGame, AnUnboundElementOnAnotherLayerFollowsTheInstanceToTheLayerAskedFor)
{
    StartGame();
    CInstance* b = Instance_FindByID(FIRST_ID + 2);
    CLayer* listed = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    CLayer* assets = Room_FindLayerById(CurrentRoom, ASSETS_LAYER);
    Layer_RemoveInstance(CurrentRoom, b);
    CLayerInstanceElement* e = Layer_NewInstanceElement();
    e->instanceId = b->id;
    Layer_AddElement(CurrentRoom, assets, e, false);
    const int32_t assetsCount = assets->elementCount;

    Layer_AddInstanceToLayer(CurrentRoom, listed, b);
    EXPECT_EQ(e->layer, listed);
    EXPECT_EQ(e->instance, b);
    EXPECT_EQ(b->layer, INSTANCES_LAYER);
    EXPECT_EQ(b->depth, 200.0f);
    EXPECT_EQ(assets->elementCount, assetsCount - 1);
    EXPECT_EQ(listed->elementCount, 3);
    EXPECT_EQ(listed->first, e); // active instances first
}

TEST_F(RoomLayersGame, InstancesCreatedAtRunTimeJoinALayer)
{
    StartGame();
    LastInstanceId = FIRST_ID + 100; // above the placed instances' ids
    const int32_t last = LastInstanceId;
    // By depth: a managed layer at the object's depth, or at the depth asked for.
    CInstance* plain = CurrentRoom->CreateInstance(1.0f, 2.0f, 0);
    ASSERT_NE(LayerOf(plain), nullptr);
    EXPECT_TRUE(LayerOf(plain)->managed);
    EXPECT_EQ(LayerOf(plain)->depth, 100);
    CInstance* deep = CurrentRoom->CreateInstanceAtDepth(0.0f, 0.0f, 250.0f, 0);
    ASSERT_NE(LayerOf(deep), nullptr);
    EXPECT_TRUE(LayerOf(deep)->managed);
    EXPECT_EQ(LayerOf(deep)->depth, 250);
    // On a named layer, by id or by name (any case), at its depth, with the creation events.
    CInstance* byId = Instance_CreateLayerId(0.0f, 0.0f, INSTANCES_LAYER, 0);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->layer, INSTANCES_LAYER);
    EXPECT_EQ(byId->depth, 200.0f);
    EXPECT_TRUE(byId->instFlags & INSTANCE_FLAG_CREATED);
    CInstance* byName = Instance_CreateLayerName(0.0f, 0.0f, "instances", 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->layer, INSTANCES_LAYER);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(byName->id)->layer->id, INSTANCES_LAYER);
    // No layer: nothing is made.
    EXPECT_EQ(CurrentRoom->CreateInstanceOnLayer(0.0f, 0.0f, nullptr, 0), nullptr);
    {
        RuntimeErrorTrap trap;
        EXPECT_EQ(Instance_CreateLayerName(0.0f, 0.0f, "Missing", 0), nullptr);
        EXPECT_NE(trap.LastReport().find("instance_create_layer :: specified layer \"Missing\" does not exist"),
                  std::string::npos);
    }
    // A layer that exists and an object that does not: the object is reported, nothing is made.
    for (bool byName : {false, true})
    {
        RuntimeErrorTrap trap;
        CInstance* made = byName ? Instance_CreateLayerName(0.0f, 0.0f, "instances", 99)
                                 : Instance_CreateLayerId(0.0f, 0.0f, INSTANCES_LAYER, 99);
        EXPECT_EQ(made, nullptr) << byName;
        EXPECT_NE(trap.LastReport().find("Creating instance for non-existing object: 99"), std::string::npos)
            << byName;
    }
    EXPECT_EQ(LastInstanceId, last + 4);
}

// layer_add_instance, through the built-in table, on a layer the instance already shares with
// another (the listed instances' named layer, a managed layer): the instance leaves it and
// joins it again, so a new element at the front of the list names it.
TEST_F(RoomLayersGame, AddingAnInstanceToALayerItSharesGivesItANewElementAtTheFront)
{
    RoomLayers_Register(); // the family game code calls by name (the load left the table)
    StartGame();
    LastInstanceId = FIRST_ID + 100; // above the placed instances' ids
    CInstance* alone = Instance_FindByID(FIRST_ID + 2); // alone on a managed layer at 100
    ASSERT_NE(alone, nullptr);
    CInstance* joining = CurrentRoom->CreateInstanceAtDepth(0.0f, 0.0f, 100.0f, 0);
    ASSERT_EQ(joining->layer, alone->layer);
    struct Case
    {
        int32_t layer;
        int32_t instance;               // the element at the back of the list
        std::vector<std::string> after; // the order once it is added again
    };
    const int32_t managed = alone->layer;
    const std::string joiner = "I" + std::to_string(joining->id);
    const Case cases[] = {
        {INSTANCES_LAYER, FIRST_ID + 1, {"I" + std::to_string(FIRST_ID + 1), "I" + std::to_string(FIRST_ID)}},
        {managed, FIRST_ID + 2, {"I" + std::to_string(FIRST_ID + 2), joiner}},
    };
    int32_t add = -1;
    ASSERT_TRUE(Function_Find("layer_add_instance", &add));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        CLayer* layer = Room_FindLayerById(CurrentRoom, c.layer);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->elementCount, 2);
        const int32_t oldId = layer->last->id;
        ScriptValue args[2];
        ScriptValue_SetReal(&args[0], c.layer);
        ScriptValue_SetReal(&args[1], c.instance);
        ScriptValue* argv[] = {&args[0], &args[1]};
        ScriptValue result;
        ScriptValue_SetReal(&result, 0.0);
        VM_CallBuiltin(nullptr, nullptr, &result, 2, add, argv);
        EXPECT_EQ(result.real, -1.0);

        EXPECT_EQ(Room_FindLayerById(CurrentRoom, c.layer), layer);
        EXPECT_EQ(Order(layer), c.after);
        EXPECT_GT(layer->first->id, oldId); // a new element
        EXPECT_EQ(Room_FindLayerElement(CurrentRoom, oldId, nullptr), nullptr);
        CInstance* instance = Instance_FindByID(c.instance);
        EXPECT_EQ(instance->layer, c.layer);
        EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(c.instance), layer->first);
    }
    EXPECT_EQ(console.Text().find("multiple times"), std::string::npos);
}

// An element of the stored room removed through the target room (here the live room's own
// index) names a live instance by id, but that instance is bound to the live room's copy of
// the element: it stays on its live layer, and once destroyed it leaves that layer, so no
// element is left holding it.
TEST_F(RoomLayersGame, RemovingAStoredRoomsElementLeavesTheLiveInstanceOnItsLayer)
{
    RoomLayers_Register();
    StartGame();
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* stored = Room_FindLayerById(Room_Get(0), INSTANCES_LAYER);
    ASSERT_NE(stored, nullptr);
    CLayerInstanceElement* storedElement = nullptr;
    for (CLayerElementBase* e = stored->first; e; e = e->next)
        if (static_cast<CLayerInstanceElement*>(e)->instanceId == FIRST_ID)
            storedElement = static_cast<CLayerInstanceElement*>(e);
    ASSERT_NE(storedElement, nullptr);
    const int32_t elementId = storedElement->id;
    auto real = testvalues::Real;

    testbuiltins::CallBuiltin("layer_set_target_room", {real(0)});
    EXPECT_EQ(testbuiltins::CallReal("layer_background_destroy", {real(elementId)}), -1.0);
    testbuiltins::CallBuiltin("layer_reset_target_room", {});
    EXPECT_EQ(Room_FindLayerElement(Room_Get(0), elementId, nullptr), nullptr);
    EXPECT_EQ(stored->elementCount, 1);

    CInstance* instance = Instance_FindByID(FIRST_ID);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(instance->layer, INSTANCES_LAYER);
    EXPECT_EQ(testbuiltins::CallReal("layer_has_instance", {real(INSTANCES_LAYER), real(FIRST_ID)}), 1.0);

    Instance_DestroyWithEvents(instance);
    CurrentRoom->RemoveDestroyedInstances();
    CLayer* live = Room_FindLayerById(CurrentRoom, INSTANCES_LAYER);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->elementCount, 1);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Find(FIRST_ID), nullptr);
    ASSERT_NE(live->first, nullptr);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(live->first)->instanceId, FIRST_ID + 1);
    Room_UpdateLayers(CurrentRoom); // walks the live layer's instances
}

// Destroying the instances of a stored room's layer through the target room (here the live
// room's own index): its elements name live instances by id, but those instances are the live
// room's, bound to the live copy of the layer, so they stay alive on their live layer.
TEST_F(RoomLayersGame, DestroyingAStoredRoomsLayerLeavesTheLiveInstancesAlive)
{
    RoomLayers_Register();
    StartGame();
    ASSERT_NE(CurrentRoom, nullptr);
    auto real = testvalues::Real;
    struct Case
    {
        const char* builtin;
        int32_t layer, instance;
    } cases[] = {{"layer_destroy_instances", INSTANCES_LAYER, FIRST_ID},
                 {"layer_destroy", KEEP_LAYER, FIRST_ID + 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        ASSERT_NE(Room_FindLayerById(Room_Get(0), c.layer), nullptr);
        testbuiltins::CallBuiltin("layer_set_target_room", {real(0)});
        testbuiltins::CallBuiltin(c.builtin, {real(c.layer)});
        testbuiltins::CallBuiltin("layer_reset_target_room", {});
        CInstance* instance = Instance_FindByID(c.instance);
        ASSERT_NE(instance, nullptr);
        EXPECT_FALSE(instance->instFlags & INSTANCE_FLAG_MARKED);
        EXPECT_EQ(testbuiltins::CallReal("layer_has_instance", {real(c.layer), real(c.instance)}), 1.0);
    }
    EXPECT_EQ(Room_FindLayerById(Room_Get(0), KEEP_LAYER), nullptr);
}

namespace
{
constexpr int32_t DOOMED_DESTROY = 1; // the destroy event of object "a"

// A game whose room holds the instances layer "Doomed" (FIRST_ID and FIRST_ID + 1, objects
// with a destroy event) and the assets layer "Other"; the family's built-ins are called by
// name.
class LayerDestroyEvents : public ::testing::Test
{
  protected:
    static constexpr int32_t DOOMED = 3, OTHER = 5;
    LayerDestroyEvents()
    {
        RoomLayers_InstallHooks();
        LayerHighestDataLayerId = 0;
        LayerLastRuntimeLayerId = 0;
        GameDataDescription d = TestGameData::Describe();
        d.general.major = 2;
        d.general.roomOrder = {0};
        GDObject a;
        a.name = "a";
        a.events = {GDEvent{EVENT_DESTROY, 0, {DOOMED_DESTROY}}};
        d.objects = {a};
        GDRoom r;
        r.name = "r0";
        r.recordFormat = 2;
        r.instances = {BuildPlaced(FIRST_ID), BuildPlaced(FIRST_ID + 1)};
        GDLayer doomed;
        doomed.name = "Doomed";
        doomed.id = DOOMED;
        doomed.kind = 2;
        doomed.instances = {FIRST_ID, FIRST_ID + 1};
        GDLayer other;
        other.name = "Other";
        other.id = OTHER;
        other.kind = 3;
        other.depth = 10;
        r.layers = {doomed, other};
        d.rooms = {r};
        EXPECT_TRUE(game.Load(GameData_Write(d)));
        RoomLayers_Register();
        code.SetAction(DOOMED_DESTROY,
                       [this](CInstance* self, CInstance*) { destroyed.push_back(self->id); });
        StartGame();
    }
    ~LayerDestroyEvents() override { ReleaseLayerGame(); }
    // Two records taken from the instance element pool are two records; both go back.
    static void ExpectPoolHandsOutDistinctRecords()
    {
        CLayerInstanceElement* one = Layer_NewInstanceElement();
        CLayerInstanceElement* two = Layer_NewInstanceElement();
        EXPECT_NE(one, two);
        Layer_FreeElement(two);
        if (one != two) Layer_FreeElement(one);
    }

    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<int32_t> destroyed; // ids whose destroy event ran, in order
};
} // namespace

// layer_destroy_instances, when the destroy event of the instance it removes destroys the
// layer: each instance is destroyed once, the layer is gone, and the pools stay whole (the
// element being removed is not released a second time by the layer's destruction).
TEST_F(LayerDestroyEvents, ALayerDestroyedByADestroyEventLeavesThePoolsWhole)
{
    ASSERT_NE(CurrentRoom, nullptr);
    code.SetAction(DOOMED_DESTROY,
                   [this](CInstance* self, CInstance*)
                   {
                       destroyed.push_back(self->id);
                       if (self->id != FIRST_ID + 1) return; // the last one on the layer does it
                       EXPECT_EQ(testbuiltins::CallReal("layer_destroy", {testvalues::Str("Doomed")}), -1.0);
                   });
    EXPECT_EQ(testbuiltins::CallReal("layer_destroy_instances", {testvalues::Str("Doomed")}), -1.0);

    EXPECT_EQ(destroyed, (std::vector<int32_t>{FIRST_ID, FIRST_ID + 1}));
    EXPECT_EQ(testbuiltins::CallReal("layer_exists", {testvalues::Str("Doomed")}), 0.0);
    EXPECT_EQ(CurrentRoom->layers.elementIds.Count(), 0);
    EXPECT_EQ(CurrentRoom->layers.instanceElements.Count(), 0);
    ExpectPoolHandsOutDistinctRecords();
    // A layer made now starts empty.
    const double made = testbuiltins::CallReal("layer_create", {testvalues::Real(40)});
    CLayer* layer = Room_FindLayerById(CurrentRoom, static_cast<int32_t>(made));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->first, nullptr);
    EXPECT_EQ(layer->elementCount, 0);
}

// layer_destroy_instances, when the destroy event of the first instance moves the next
// instance's element to another layer: the moved instance has left the layer and is not
// destroyed, and nothing on the other layer is touched.
TEST_F(LayerDestroyEvents, AnElementMovedAwayByADestroyEventIsNotReached)
{
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* doomed = Room_FindLayerById(CurrentRoom, DOOMED);
    ASSERT_NE(doomed, nullptr);
    ASSERT_EQ(doomed->elementCount, 2);
    const int32_t firstId = static_cast<CLayerInstanceElement*>(doomed->first)->instanceId;
    const int32_t movedId = static_cast<CLayerInstanceElement*>(doomed->last)->instanceId;
    const int32_t movedElement = doomed->last->id;
    code.SetAction(DOOMED_DESTROY,
                   [&](CInstance* self, CInstance*)
                   {
                       destroyed.push_back(self->id);
                       testbuiltins::CallReal("layer_element_move",
                                              {testvalues::Real(movedElement), testvalues::Real(OTHER)});
                   });
    EXPECT_EQ(testbuiltins::CallReal("layer_destroy_instances", {testvalues::Real(DOOMED)}), -1.0);

    EXPECT_EQ(destroyed, (std::vector<int32_t>{firstId}));
    EXPECT_EQ(testbuiltins::CallReal("layer_exists", {testvalues::Real(DOOMED)}), 1.0);
    EXPECT_EQ(doomed->elementCount, 0);
    CInstance* moved = Instance_FindByID(movedId);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_EQ(
        testbuiltins::CallReal("layer_has_instance", {testvalues::Real(OTHER), testvalues::Real(movedId)}),
        1.0);
    ExpectPoolHandsOutDistinctRecords();
}

// layer_destroy_instances, when the destroy event of the first instance moves the next
// instance's element away, destroys the layer, makes a new layer (from the same pooled
// record) and moves the element onto it: the element is on another layer now, so its
// instance is not destroyed.
TEST_F(LayerDestroyEvents, AnElementMovedToALayerMadeInTheDestroyedLayersPlaceIsNotReached)
{
    ASSERT_NE(CurrentRoom, nullptr);
    CLayer* doomed = Room_FindLayerById(CurrentRoom, DOOMED);
    ASSERT_NE(doomed, nullptr);
    const int32_t firstId = static_cast<CLayerInstanceElement*>(doomed->first)->instanceId;
    const int32_t movedId = static_cast<CLayerInstanceElement*>(doomed->last)->instanceId;
    const int32_t movedElement = doomed->last->id;
    CLayer* made = nullptr;
    code.SetAction(
        DOOMED_DESTROY,
        [&](CInstance* self, CInstance*)
        {
            destroyed.push_back(self->id);
            if (made != nullptr) return;
            auto real = testvalues::Real;
            testbuiltins::CallReal("layer_element_move", {real(movedElement), real(OTHER)});
            testbuiltins::CallReal("layer_destroy", {real(DOOMED)});
            const double id = testbuiltins::CallReal("layer_create", {real(0), testvalues::Str("Fresh")});
            made = Room_FindLayerById(CurrentRoom, static_cast<int32_t>(id));
            ASSERT_NE(made, nullptr);
            testbuiltins::CallReal("layer_element_move", {real(movedElement), real(made->id)});
        });
    EXPECT_EQ(testbuiltins::CallReal("layer_destroy_instances", {testvalues::Real(DOOMED)}), -1.0);

    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, doomed) << "the new layer is expected in the destroyed layer's pooled record";
    EXPECT_EQ(destroyed, (std::vector<int32_t>{firstId}));
    CInstance* moved = Instance_FindByID(movedId);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_EQ(made->elementCount, 1);
    EXPECT_EQ(
        testbuiltins::CallReal("layer_has_instance", {testvalues::Real(made->id), testvalues::Real(movedId)}),
        1.0);
    ExpectPoolHandsOutDistinctRecords();
}
