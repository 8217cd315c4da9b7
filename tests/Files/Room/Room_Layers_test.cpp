// Room layers: the IdMap, layer order and look-ups, element linking, moving and removal, layer
// destruction with its instances, run-time layer ids and names, and the record pools.
#include "Files/Room/Room_Layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestWorld.h"

namespace
{
// ---- IdMap ----------------------------------------------------------------------------------

struct Dummy
{
    int32_t n;
};

// The inverse of an odd number modulo 2^32 (Newton's iteration).
uint32_t Inverse(uint32_t a)
{
    uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}

TEST(IdMap, HashIsTheMultiplicativeHashWithTheTopBitCleared)
{
    struct Case
    {
        int32_t key;
        int32_t hash;
    };
    const Case cases[] = {{0, 1},
                          {1, 0x1E3779B2},
                          {-1, 0x61C88650},
                          {100, static_cast<int32_t>((100u * 0x9E3779B1u + 1u) & 0x7FFFFFFFu)}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IdMap<Dummy>::Hash(c.key), c.hash) << c.key;
        // The same as (1 - key * 0x61C8864F) mod 2^32.
        EXPECT_EQ(IdMap<Dummy>::Hash(c.key),
                  static_cast<int32_t>((1u - static_cast<uint32_t>(c.key) * 0x61C8864Fu) & 0x7FFFFFFFu));
    }
}

TEST(IdMap, StartsAt128AndGrowsOnceCountPasses76)
{
    IdMap<Dummy> map;
    Dummy d{0};
    map.Insert(5, &d);
    EXPECT_EQ(map.Capacity(), 128);
    EXPECT_EQ(map.GrowThreshold(), 76);
    // An entry without rivals sits in its home slot.
    EXPECT_EQ(map.Slots()[IdMap<Dummy>::Hash(5) & 127].key, 5);
    for (int32_t k = 1; k < 77; ++k)
        map.Insert(1000 + k, &d);
    EXPECT_EQ(map.Count(), 77);
    EXPECT_EQ(map.Capacity(), 128); // count was 76 before the last insert: not yet over
    map.Insert(5000, &d);
    EXPECT_EQ(map.Capacity(), 256);
    EXPECT_EQ(map.GrowThreshold(), 153);
    EXPECT_EQ(map.Count(), 78);
    for (int32_t k = 1; k < 77; ++k)
        EXPECT_EQ(map.Find(1000 + k), &d);
}

TEST(IdMap, InsertingAKeyAgainReplacesItsValue)
{
    IdMap<Dummy> map;
    Dummy a{1}, b{2};
    map.Insert(7, &a);
    map.Insert(7, &b);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Find(7), &b);
    EXPECT_TRUE(map.Erase(7));
    EXPECT_FALSE(map.Erase(7));
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_EQ(map.Count(), 0);
}

// The keys whose hash is 0 (the empty mark) and keys differing only in the top bit (equal
// hashes) are kept apart and found.
TEST(IdMap, KeysHashingToZeroAndSharedHashesStayDistinct)
{
    const uint32_t inv = Inverse(0x9E3779B1u);
    const int32_t zeroA = static_cast<int32_t>((0u - 1u) * inv);          // key * A + 1 == 0
    const int32_t zeroB = static_cast<int32_t>((0x80000000u - 1u) * inv); // key * A + 1 == 2^31
    ASSERT_EQ(IdMap<Dummy>::Hash(zeroA), 0);
    ASSERT_EQ(IdMap<Dummy>::Hash(zeroB), 0);
    const int32_t twin = static_cast<int32_t>(static_cast<uint32_t>(12) ^ 0x80000000u);
    ASSERT_EQ(IdMap<Dummy>::Hash(twin), IdMap<Dummy>::Hash(12));

    IdMap<Dummy> map;
    Dummy v[4] = {{0}, {1}, {2}, {3}};
    map.Insert(zeroA, &v[0]);
    map.Insert(zeroB, &v[1]);
    map.Insert(12, &v[2]);
    map.Insert(twin, &v[3]);
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Find(zeroA), &v[0]);
    EXPECT_EQ(map.Find(zeroB), &v[1]);
    EXPECT_EQ(map.Find(12), &v[2]);
    EXPECT_EQ(map.Find(twin), &v[3]);
    EXPECT_TRUE(map.Erase(12));
    EXPECT_EQ(map.Find(twin), &v[3]);
    EXPECT_EQ(map.Find(12), nullptr);
}

// Random inserts, finds and deletes against std::unordered_map, over key ranges small enough
// for many collisions and repeated keys, with growth past several doublings.
TEST(IdMap, AgreesWithUnorderedMapOverRandomOperations)
{
    struct Range
    {
        int32_t lo, hi;
        int ops;
    };
    const Range ranges[] = {{0, 200, 20000}, {-50000, 50000, 60000}, {INT32_MIN, INT32_MAX, 20000}};
    std::vector<Dummy> values(64);
    for (const Range& r : ranges)
    {
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int32_t> keyOf(r.lo, r.hi);
        IdMap<Dummy> map;
        std::unordered_map<int32_t, Dummy*> peer;
        for (int i = 0; i < r.ops; ++i)
        {
            int32_t key = keyOf(rng);
            switch (rng() % 4)
            {
            case 0:
            case 1:
            {
                Dummy* value = &values[rng() % values.size()];
                map.Insert(key, value);
                peer[key] = value;
                break;
            }
            case 2:
            {
                auto it = peer.find(key);
                ASSERT_EQ(map.Find(key), it == peer.end() ? nullptr : it->second) << key;
                break;
            }
            default:
                ASSERT_EQ(map.Erase(key), peer.erase(key) == 1) << key;
                break;
            }
            ASSERT_EQ(map.Count(), static_cast<int32_t>(peer.size()));
        }
        for (const auto& [key, value] : peer)
            ASSERT_EQ(map.Find(key), value) << key;
    }
}

// ---- Layers and elements ----------------------------------------------------------------------

enum LayersEntry : int32_t
{
    LAYERS_DESTROY = 1,
    LAYERS_CLEANUP = 2,
};

class RoomLayersTest : public ::testing::Test
{
  protected:
    RoomLayersTest()
    {
        savedHighest = LayerHighestDataLayerId;
        savedLast = LayerLastRuntimeLayerId;
        CObjectPN* a = world.AddObject(0, "a");
        EXPECT_TRUE(a->AddEvent(EVENT_DESTROY, 0, TestCode::NewEvent(LAYERS_DESTROY, 0)));
        EXPECT_TRUE(a->AddEvent(EVENT_CLEANUP, 0, TestCode::NewEvent(LAYERS_CLEANUP, 0)));
        world.Link();
        CurrentRoom = &room;
    }
    ~RoomLayersTest() override
    {
        Room_DestroyLayers(&room);
        CurrentRoom = nullptr;
        Run_Command_Reset();
        Object_ResetEventGlobals();
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }

    // A bound instance element for a new instance, added to the layer.
    CLayerInstanceElement* AddInstance(CLayer* layer, CInstance** out = nullptr)
    {
        CInstance* instance = world.Spawn(0);
        CLayerInstanceElement* e = Layer_NewInstanceElement();
        e->instanceId = instance->id;
        e->instance = instance;
        instance->instFlags |= INSTANCE_FLAG_ON_LAYER;
        instance->layer = layer->id;
        Layer_AddElement(&room, layer, e, false);
        if (out) *out = instance;
        return e;
    }

    static std::vector<CLayerElementBase*> List(const CLayer* layer)
    {
        std::vector<CLayerElementBase*> out;
        for (CLayerElementBase* e = layer->first; e; e = e->next)
            out.push_back(e);
        return out;
    }
    std::vector<int32_t> Depths() const
    {
        std::vector<int32_t> out;
        for (CLayer* l = room.layers.first; l; l = l->next)
            out.push_back(l->depth);
        return out;
    }

    TestWorld world;
    TestCode code;
    CRoom room;
    int32_t savedHighest = 0, savedLast = 0;
};

TEST_F(RoomLayersTest, LayersAreKeptByDepthWithLaterEqualDepthsAfter)
{
    CLayer* a = Layer_Create(&room, 100, "Foreground");
    CLayer* b = Layer_Create(&room, -50, nullptr);
    CLayer* c = Layer_Create(&room, 100, "second");
    CLayer* d = Layer_CreateManaged(&room, 100);
    CLayer* e = Layer_Create(&room, 300, nullptr);
    EXPECT_EQ(Depths(), (std::vector<int32_t>{-50, 100, 100, 100, 300}));
    EXPECT_EQ(room.layers.first, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->next, d);
    EXPECT_EQ(room.layers.last, e);
    EXPECT_EQ(room.layers.count, 5);

    EXPECT_EQ(Room_FindLayerAtDepth(&room, 100, false), a);
    EXPECT_EQ(Room_FindLayerAtDepth(&room, 100, true), d);
    EXPECT_EQ(Room_FindLayerAtDepth(&room, 200, false), nullptr);
    EXPECT_EQ(Room_FindLayerByName(&room, "foreground"), a);
    EXPECT_EQ(Room_FindLayerByName(&room, "SECOND"), c);
    EXPECT_EQ(Room_FindLayerByName(&room, ""), nullptr); // nameless layers never match
    EXPECT_EQ(Room_FindLayerByName(&room, nullptr), nullptr);
    for (CLayer* l : {a, b, c, d, e})
        EXPECT_EQ(Room_FindLayerById(&room, l->id), l);
    EXPECT_EQ(Room_FindLayerById(&room, 987654), nullptr);
    EXPECT_TRUE(d->managed);
    EXPECT_FALSE(a->managed);
    EXPECT_EQ(d->name, nullptr);
}

TEST_F(RoomLayersTest, RunTimeLayerIdsFollowTheHighestIdAndDefaultNamesAreHex)
{
    LayerHighestDataLayerId = 0x9F;
    LayerLastRuntimeLayerId = 0;
    CLayer* first = Layer_CreateWithDefaultName(&room, 100, nullptr);
    EXPECT_EQ(first->id, 0xA0);
    EXPECT_STREQ(first->name, "_layer_a0");
    CLayer* named = Layer_CreateWithDefaultName(&room, 100, "Mine");
    EXPECT_EQ(named->id, 0xA1);
    EXPECT_STREQ(named->name, "Mine");
    // A later, higher game-data id wins over the last run-time id.
    LayerHighestDataLayerId = 0x1000;
    EXPECT_EQ(Layer_Create(&room, 0, nullptr)->id, 0x1001);
    EXPECT_EQ(LayerLastRuntimeLayerId, 0x1001);

    Layer_SetName(named, named->name); // renaming to its own name keeps it
    EXPECT_STREQ(named->name, "Mine");
    Layer_SetName(named, nullptr);
    EXPECT_EQ(named->name, nullptr);
}

// Non-instance elements added to a layer come newest first: an assets layer given T1, T2,
// S1, S2 holds [S2, S1, T2, T1]; linking at the end keeps the order given.
TEST_F(RoomLayersTest, ElementsAreLinkedNewestFirstOrAtTheEnd)
{
    CLayer* assets = Layer_Create(&room, 0, "Assets");
    CLayerElementBase* t1 = Layer_NewTilemapElement();
    CLayerElementBase* t2 = Layer_NewTilemapElement();
    CLayerElementBase* s1 = Layer_NewSpriteElement();
    CLayerElementBase* s2 = Layer_NewSpriteElement();
    for (CLayerElementBase* e : {t1, t2, s1, s2})
        EXPECT_GE(Layer_AddElement(&room, assets, e, true), 0);
    EXPECT_EQ(List(assets), (std::vector<CLayerElementBase*>{s2, s1, t2, t1}));
    EXPECT_EQ(assets->elementCount, 4);
    EXPECT_EQ(assets->last, t1);
    for (CLayerElementBase* e : {t1, t2, s1, s2})
    {
        EXPECT_EQ(e->layer, assets);
        EXPECT_EQ(e->ready, 1); // initialised for the live room
    }
    EXPECT_EQ(s2->id, s1->id + 1); // ids follow the counter

    CLayer* atEnd = Layer_Create(&room, 0, nullptr);
    CLayerElementBase* ordered[] = {Layer_NewTilemapElement(), Layer_NewTilemapElement(),
                                    Layer_NewSpriteElement()};
    for (CLayerElementBase* e : ordered)
    {
        e->id = LayerElementIdCounter++;
        Layer_LinkElement(&room, atEnd, e, true);
    }
    EXPECT_EQ(List(atEnd), (std::vector<CLayerElementBase*>{ordered[0], ordered[1], ordered[2]}));
    EXPECT_EQ(Room_FindLayerElement(&room, ordered[1]->id, nullptr), ordered[1]);
}

TEST_F(RoomLayersTest, InstanceElementsLeadAndOtherElementsFollowTheActiveRun)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    CLayerElementBase* sprite = Layer_NewSpriteElement();
    Layer_AddElement(&room, layer, sprite, false);
    CLayerInstanceElement* i1 = AddInstance(layer);
    CLayerInstanceElement* i2 = AddInstance(layer);
    CLayerElementBase* bg = Layer_NewBackgroundElement();
    Layer_AddElement(&room, layer, bg, false);
    EXPECT_EQ(List(layer), (std::vector<CLayerElementBase*>{i2, i1, bg, sprite}));

    // Deactivated instance elements go to the end; the leading run stops before them.
    i2->instance->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    Layer_SortDeactivated(layer);
    EXPECT_EQ(List(layer), (std::vector<CLayerElementBase*>{i1, bg, sprite, i2}));
    i1->instance->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    Layer_SortDeactivated(layer);
    EXPECT_EQ(List(layer), (std::vector<CLayerElementBase*>{bg, sprite, i2, i1}));
    CLayerElementBase* tile = Layer_NewTileElement();
    Layer_AddElement(&room, layer, tile, false);
    EXPECT_EQ(List(layer).front(), tile);
}

TEST_F(RoomLayersTest, ElementsAreFoundByIdAndNameAndInstancesByTheirLayer)
{
    CLayer* layer = Layer_Create(&room, 10, "Main");
    CLayerSpriteElement* sprite = Layer_NewSpriteElement();
    sprite->name = "Tree";
    int32_t id = Layer_AddElement(&room, layer, sprite, false);
    CInstance* instance = nullptr;
    CLayerInstanceElement* ie = AddInstance(layer, &instance);

    CLayer* found = nullptr;
    EXPECT_EQ(Room_FindLayerElement(&room, id, &found), sprite);
    EXPECT_EQ(found, layer);
    EXPECT_EQ(room.layers.lastHit, sprite);
    EXPECT_EQ(Room_FindLayerElement(&room, id, nullptr), sprite); // the last hit answers
    EXPECT_EQ(Room_FindLayerElement(&room, 999999, &found), nullptr);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(Layer_FindElementById(layer, ie->id), ie);
    EXPECT_EQ(Layer_FindElementByName(layer, "tREE"), sprite);
    EXPECT_EQ(Layer_FindElementByName(layer, "Bush"), nullptr);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id), layer->id);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id + 1000), -1);

    // Removing the last hit clears it; the id is then unknown.
    Room_RemoveLayerElement(&room, id, false, false);
    EXPECT_EQ(room.layers.lastHit, nullptr);
    EXPECT_EQ(Room_FindLayerElement(&room, id, nullptr), nullptr);
    EXPECT_EQ(layer->elementCount, 1);
    // Removing the instance element takes the instance off its layer but keeps it alive.
    Room_RemoveLayerElement(&room, ie->id, false, false);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id), -1);
    EXPECT_FALSE(instance->instFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(instance->layer, -1);
    EXPECT_FALSE(instance->instFlags & INSTANCE_FLAG_MARKED);
}

TEST_F(RoomLayersTest, MovingAnElementRelinksItAndUpdatesItsInstance)
{
    CLayer* from = Layer_Create(&room, 0, nullptr);
    CLayer* to = Layer_Create(&room, 50, nullptr);
    CLayerElementBase* sprite = Layer_NewSpriteElement();
    Layer_AddElement(&room, to, sprite, false);
    CInstance* instance = nullptr;
    CLayerInstanceElement* ie = AddInstance(from, &instance);

    Layer_MoveElement(&room, ie, to);
    EXPECT_EQ(from->elementCount, 0);
    EXPECT_EQ(Room_FindLayerById(&room, from->id), from); // an emptied layer stays
    EXPECT_EQ(List(to), (std::vector<CLayerElementBase*>{ie, sprite}));
    EXPECT_EQ(instance->layer, to->id);
    EXPECT_TRUE(instance->instFlags & INSTANCE_FLAG_ON_LAYER);
    CLayer* found = nullptr;
    EXPECT_EQ(Room_FindLayerElement(&room, ie->id, &found), ie);
    EXPECT_EQ(found, to);
    EXPECT_EQ(Room_GetInstanceLayerId(&room, instance->id), to->id);

    Layer_MoveElement(&room, sprite, to); // onto its own layer: nothing
    EXPECT_EQ(List(to), (std::vector<CLayerElementBase*>{ie, sprite}));
}

// Destroying a layer destroys its active instances with their events; deactivated ones
// survive, off every layer. A second request while it is destroyed does nothing.
TEST_F(RoomLayersTest, DestroyingALayerDestroysItsActiveInstances)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    int32_t layerId = layer->id;
    CInstance* active = nullptr;
    CInstance* asleep = nullptr;
    AddInstance(layer, &active);
    AddInstance(layer, &asleep);
    asleep->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    Layer_AddElement(&room, layer, Layer_NewSpriteElement(), false);
    int32_t requests = 0;
    bool markedInEvent = false;
    code.SetAction(LAYERS_DESTROY,
                   [&](CInstance*, CInstance*)
                   {
                       ++requests;
                       // The instance side still finds the layer, marked as going.
                       EXPECT_TRUE(Room_FindLayerById(&room, layerId, &markedInEvent));
                       Room_DestroyLayer(&room, layerId); // re-entered while being destroyed
                   });

    Room_DestroyLayer(&room, layerId);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{LAYERS_DESTROY, LAYERS_CLEANUP}));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(markedInEvent);
    EXPECT_TRUE(active->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_FALSE(asleep->instFlags & INSTANCE_FLAG_MARKED);
    for (CInstance* i : {active, asleep})
    {
        EXPECT_FALSE(i->instFlags & INSTANCE_FLAG_ON_LAYER);
        EXPECT_EQ(i->layer, -1);
    }
    EXPECT_EQ(Room_FindLayerById(&room, layerId), nullptr);
    EXPECT_EQ(room.layers.count, 0);
    EXPECT_EQ(room.layers.elementIds.Count(), 0);
    EXPECT_EQ(room.layers.instanceElements.Count(), 0);
    Room_DestroyLayer(&room, layerId); // unknown now: nothing
}

TEST_F(RoomLayersTest, AManagedLayerLeftEmptyIsDestroyedWhenAsked)
{
    CLayer* managed = Layer_CreateManaged(&room, 40);
    int32_t first = Layer_AddElementAtDepth(&room, 40, Layer_NewSpriteElement(), false, true);
    int32_t second = Layer_AddElementAtDepth(&room, 40, Layer_NewSpriteElement(), false, true);
    EXPECT_EQ(managed->elementCount, 2);
    // No layer at that depth: -1 unless a managed one may be made.
    CLayerElementBase* orphan = Layer_NewSpriteElement();
    EXPECT_EQ(Layer_AddElementAtDepth(&room, 77, orphan, false, false), -1);
    Layer_FreeElement(orphan);
    int32_t made = Layer_AddElementAtDepth(&room, 77, Layer_NewParticleSystemElement(), false, true);
    CLayer* madeLayer = nullptr;
    ASSERT_NE(Room_FindLayerElement(&room, made, &madeLayer), nullptr);
    EXPECT_TRUE(madeLayer->managed);
    EXPECT_EQ(madeLayer->depth, 77);

    int32_t id = managed->id;
    Room_RemoveLayerElement(&room, first, true, false);
    EXPECT_EQ(Room_FindLayerById(&room, id), managed);
    Room_RemoveLayerElement(&room, second, true, false);
    EXPECT_EQ(Room_FindLayerById(&room, id), nullptr);
    // An unmanaged layer stays when emptied.
    CLayer* plain = Layer_Create(&room, 5, nullptr);
    int32_t only = Layer_AddElement(&room, plain, Layer_NewSpriteElement(), false);
    Room_RemoveLayerElement(&room, only, true, false);
    EXPECT_EQ(Room_FindLayerById(&room, plain->id), plain);
}

TEST_F(RoomLayersTest, ElementIdsAreNeverReusedAndPooledRecordsComeBackClean)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    CLayerSpriteElement* sprite = Layer_NewSpriteElement();
    sprite->spriteIndex = 9;
    sprite->alpha = 0.5f;
    sprite->name = "x";
    int32_t id = Layer_AddElement(&room, layer, sprite, true);
    Room_RemoveLayerElement(&room, id, false, false);
    // The pool hands the last returned record out first, reset to its defaults.
    CLayerSpriteElement* again = Layer_NewSpriteElement();
    EXPECT_EQ(again, sprite);
    EXPECT_EQ(again->id, -1);
    EXPECT_EQ(again->spriteIndex, -1);
    EXPECT_EQ(again->alpha, 1.0f);
    EXPECT_EQ(again->ready, 0);
    EXPECT_EQ(again->name, nullptr);
    EXPECT_EQ(again->type, static_cast<uint32_t>(LAYER_ELEMENT_SPRITE));
    EXPECT_GT(Layer_AddElement(&room, layer, again, false), id);

    CLayerBackgroundElement* bg = Layer_NewBackgroundElement();
    ASSERT_NE(bg->settings, nullptr);
    EXPECT_EQ(bg->settings->blend, -1);
    EXPECT_EQ(bg->settings->imageSpeed, 1.0f);
    CLayerTilemapElement* tm = Layer_NewTilemapElement();
    EXPECT_EQ(tm->mask, 0x7FFFFFFFu);
    EXPECT_EQ(tm->tileSet, -1);
    Layer_FreeElement(bg);
    Layer_FreeElement(tm);

    // The pools refill in growing batches: many more records than a first batch.
    std::vector<CLayerTileElement*> tiles;
    for (int i = 0; i < 3000; ++i)
        tiles.push_back(Layer_NewTileElement());
    for (CLayerTileElement* t : tiles)
        Layer_FreeElement(t);
}

TEST_F(RoomLayersTest, ElementKindsOutsideTheRangeAreNotInitialised)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    CLayerSpriteElement* odd = Layer_NewSpriteElement();
    odd->type = 9;
    Layer_InitElement(&room, layer, odd);
    EXPECT_EQ(odd->ready, 0);
    odd->type = LAYER_ELEMENT_SPRITE;
    Layer_FreeElement(odd);
    // An instance element stays unbound until the room-layer code binds it.
    CLayerInstanceElement* ie = Layer_NewInstanceElement();
    Layer_InitElement(&room, layer, ie);
    EXPECT_EQ(ie->ready, 0);
    Layer_FreeElement(ie);
}

TEST_F(RoomLayersTest, NullRoomsAndLayersDoNothing)
{
    CLayerElementBase* e = Layer_NewSpriteElement();
    EXPECT_EQ(Layer_Create(nullptr, 0, "x"), nullptr);
    EXPECT_EQ(Layer_AddElement(nullptr, nullptr, e, true), -1);
    EXPECT_EQ(Layer_AddElementAtDepth(nullptr, 0, e, true, true), -1);
    EXPECT_EQ(Room_FindLayerById(nullptr, 1), nullptr);
    EXPECT_EQ(Room_FindLayerByName(nullptr, "x"), nullptr);
    EXPECT_EQ(Room_FindLayerAtDepth(nullptr, 0, false), nullptr);
    EXPECT_EQ(Room_FindLayerElement(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(Room_GetInstanceLayerId(nullptr, 0), -1);
    Room_DestroyLayer(nullptr, 1);
    Room_DestroyLayers(nullptr);
    Room_RemoveLayerElement(nullptr, 0, true, true);
    Layer_FreeElement(e);
}

// Names and cells that lie in the loaded game data are never freed; owned ones are.
TEST_F(RoomLayersTest, GameDataNamesAndCellsAreNotFreed)
{
    alignas(4) static uint8_t image[64] = "Background\0";
    GameDataReader saved = GameDataView;
    GameDataView = GameDataReader(image, sizeof image);
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    layer->name = reinterpret_cast<char*>(image);
    EXPECT_TRUE(Layer_InGameData(layer->name));
    Layer_SetName(layer, "Other"); // the game-data name is left in place
    EXPECT_STREQ(reinterpret_cast<char*>(image), "Background");
    EXPECT_FALSE(Layer_InGameData(layer->name));

    CLayerTilemapElement* inData = Layer_NewTilemapElement();
    inData->cells = reinterpret_cast<uint32_t*>(image + 16);
    Layer_AddElement(&room, layer, inData, false);
    Room_DestroyLayer(&room, layer->id); // frees the owned name, not the game-data cells
    EXPECT_STREQ(reinterpret_cast<char*>(image), "Background");
    GameDataView = saved;
}

// The room's own layers answer the instance-side look-up when no service is installed.
TEST_F(RoomLayersTest, TheInstanceSideLookUpSeesTheRoomsLayers)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    bool marked = true;
    EXPECT_TRUE(Room_FindLayerById(&room, layer->id, &marked));
    EXPECT_FALSE(marked);
    EXPECT_FALSE(Room_FindLayerById(&room, layer->id + 1, &marked));
}

// An element found last in a room and then released (its room's layers cleared, or its
// instance taken off its layer) goes back to its pool; when another room takes the record for
// a new element, a look-up of the new id in the first room finds nothing.
TEST_F(RoomLayersTest, ARecordReleasedFromOneRoomIsNotFoundThereOnceAnotherRoomTakesIt)
{
    struct Case
    {
        const char* what;
        bool clearRoom; // else the instance leaves its layer
    };
    const Case cases[] = {{"the room's layers cleared", true}, {"the instance taken off its layer", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLayer* layer = Layer_Create(&room, 0, nullptr);
        CInstance* instance = nullptr;
        CLayerInstanceElement* e = AddInstance(layer, &instance);
        ASSERT_EQ(Room_FindLayerElement(&room, e->id, nullptr), e); // now the room's last hit
        if (c.clearRoom)
            Room_DestroyLayers(&room);
        else
            Layer_RemoveInstanceElement(&room, layer, instance);

        CRoom other;
        CLayer* otherLayer = Layer_Create(&other, 0, nullptr);
        CLayerInstanceElement* reused = Layer_NewInstanceElement();
        ASSERT_EQ(reused, e) << "the pool hands the returned record out first";
        reused->instanceId = 424242;
        const int32_t id = Layer_AddElement(&other, otherLayer, reused, false);
        CLayer* found = nullptr;
        EXPECT_EQ(Room_FindLayerElement(&room, id, &found), nullptr);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(Room_FindLayerElement(&other, id, &found), reused);
        EXPECT_EQ(found, otherLayer);
        Room_DestroyLayers(&other);
        Room_DestroyLayers(&room);
    }
}

TEST_F(RoomLayersTest, ClearingTheRoomReleasesItsLayers)
{
    CLayer* layer = Layer_Create(&room, 0, nullptr);
    CInstance* instance = nullptr;
    AddInstance(layer, &instance);
    int32_t instanceId = instance->id;
    Room_DestroyLayers(&room);
    EXPECT_EQ(room.layers.first, nullptr);
    EXPECT_EQ(room.layers.count, 0);
    EXPECT_EQ(room.layers.layerIds.Slots(), nullptr);
    ASSERT_EQ(Instance_FindByID(instanceId), instance); // instances are not destroyed
    EXPECT_FALSE(instance->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_FALSE(instance->instFlags & INSTANCE_FLAG_ON_LAYER);
    // The room can hold layers again.
    CLayer* again = Layer_Create(&room, 0, nullptr);
    EXPECT_EQ(Room_FindLayerById(&room, again->id), again);
}
} // namespace
