// Layers in saved games: a layer written with its elements and read back into a room, and
// records cut short or malformed, which change nothing.
#include "Files/Room/Room_Layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_GC.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestWorld.h"

namespace
{
// Checks that a layer survives a trip through a byte record and through a room-to-room copy.
// Layers are built in the stored room, then either written to bytes and read into the live room,
// or copied there directly. CurrentRoom points at the live room throughout, so what arrives there
// is set up as in a running game. The layer id counters and the layer script instance are
// process-wide, so the fixture puts the counters back and deletes the instance after each test.
// Tests that expect the script instance to be made delete it first or start without one.
class SavedLayers : public ::testing::Test
{
  protected:
    SavedLayers()
    {
        savedHighest = LayerHighestDataLayerId;
        savedLast = LayerLastRuntimeLayerId;
        CurrentRoom = &live;
    }
    // This body runs before the member rooms are destroyed, so both can still be emptied here.
    // CurrentRoom must then be cleared, as it points at a member of this fixture and would dangle
    // in the next test. A script instance left behind would let a later check for a non-null
    // LayerScriptInstance pass without anything having made one.
    ~SavedLayers() override
    {
        Room_DestroyLayers(&stored);
        Room_DestroyLayers(&live);
        CurrentRoom = nullptr;
        Layer_DeleteScriptInstance();
        LayerHighestDataLayerId = savedHighest;
        LayerLastRuntimeLayerId = savedLast;
    }

    // A layer of every saved element kind, in the stored room; its bytes.
    std::vector<uint8_t> Written()
    {
        // The values set below differ from one another and from the defaults where possible, so a
        // field that is skipped or read from a neighbour's place shows up in the comparison after
        // reading.
        CLayer* layer = Layer_Create(&stored, 40, "Saved");
        layer->xoffset = 1.5f;
        layer->yoffset = -3.5f;
        layer->hspeed = 0.75f;
        layer->vspeed = -2.0f;
        layer->visible = 0;
        layer->managed = 1;
        layer->endScript = 3;
        layer->shader = 4;
        CLayerBackgroundElement* bg = Layer_NewBackgroundElement();
        bg->settings->spriteIndex = 6;
        bg->settings->visible = 0;
        bg->settings->flag2 = 1;
        bg->settings->vtiled = 1;
        bg->settings->stretch = 1; // htiled stays 0
        bg->settings->xscale = 2.0f;
        bg->settings->yscale = 3.0f;
        bg->settings->blend = 0x123456;
        bg->settings->alpha = 0.5f;
        bg->settings->imageIndex = 1.25f;
        bg->settings->imageSpeed = 0.25f;
        bg->settings->speedType = 1;
        Layer_AddElement(&stored, layer, bg, false);
        CLayerTilemapElement* tm = Layer_NewTilemapElement();
        // Sharing the layer's name puts the same six bytes, "Saved" and its terminator, in the
        // record twice. The malformed-record test counts on both when it works out its offsets.
        tm->name = layer->name;
        tm->tileSet = 2;
        tm->x = 4.0f;
        tm->y = -5.0f;
        tm->width = 3;
        tm->height = 2;
        tm->frameTime = 0.5f;
        tm->mask = 0xFF;
        // Room for 3 by 2 cells of 4 bytes, 24 in total. This must agree with width and height
        // above, which tell how many cells there are.
        tm->cells = static_cast<uint32_t*>(MemoryManager::Alloc(6 * 4, __FILE__, __LINE__, true));
        // The cells run from 0xF0000000 to 0xF0000005. Their top bits lie outside the 0xFF mask,
        // so finding them unchanged after reading shows that the mask is stored beside the cells
        // and not applied to them.
        for (uint32_t k = 0; k < 6; ++k)
            tm->cells[k] = 0xF0000000u | k;
        Layer_AddElement(&stored, layer, tm, false);
        CLayerSpriteElement* sp = Layer_NewSpriteElement();
        sp->spriteIndex = 8;
        sp->imageIndex = 2.5f; // not saved
        sp->imageSpeed = 0.5f;
        sp->speedType = 1;
        sp->xscale = 1.5f;
        sp->yscale = 2.5f;
        sp->angle = 90.0f;
        sp->blend = 0x00FF00;
        sp->alpha = 0.75f;
        sp->x = 10.0f;
        sp->y = 11.0f;
        Layer_AddElement(&stored, layer, sp, false);
        CLayerTileElement* t = Layer_NewTileElement();
        t->visible = 1;
        t->spriteIndex = 9;
        t->x = 3.0f;
        t->y = 4.0f;
        t->width = 16;
        t->height = 24;
        t->xscale = 2.0f;
        t->yscale = 3.0f;
        t->alpha = 0.5f;
        t->sourceLeft = 16;
        t->sourceTop = 32;
        t->blend = -1;
        Layer_AddElement(&stored, layer, t, false);
        CLayerInstanceElement* ie = Layer_NewInstanceElement(); // not saved
        ie->instanceId = 100123;
        // This makes five elements on the layer, so the count of 4 after reading shows that
        // exactly one was left out.
        Layer_AddElement(&stored, layer, ie, false);
        layerId = layer->id;

        // The buffer starts at 16 bytes, far less than the record needs, so writing also makes it
        // grow.
        IBuffer buffer(16, buffer_grow, 1);
        EXPECT_TRUE(Room_WriteLayer(layer, &buffer));
        // The block may be larger than what was written, so the copy stops at position. The bytes
        // are copied out because the buffer ends with this function.
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
    }
    // Reads a record from exactly these bytes into the live room.
    bool Read(std::vector<uint8_t> bytes)
    {
        // The vector is taken by value, so the padding goes into a copy and the caller can read
        // the same record again.
        bytes.push_back(0); // a buffer needs a block even for an empty record
        // The size leaves the padding byte out. An empty record gives a one-byte block with a
        // stated size of 0, and reading past the end of a shortened record fails instead of
        // finding the extra byte.
        IBuffer buffer(bytes.data(), static_cast<int32_t>(bytes.size() - 1), buffer_fixed, 1, false);
        return Room_ReadLayer(&live, &buffer);
    }

    TestWorld world;
    CRoom stored, live;
    int32_t layerId = -1;
    int32_t savedHighest = 0, savedLast = 0;
};
} // namespace

TEST_F(SavedLayers, ALayerComesBackWithItsIdFieldsAndElements)
{
    std::vector<uint8_t> bytes = Written();
    // Taken after the source layer has used its id, so the later comparison shows whether reading
    // alone moves the counter.
    const int32_t lastRuntimeId = LayerLastRuntimeLayerId;
    // Without this, an instance left from earlier would satisfy the check below. With it, only the
    // read can have made one, prompted by the saved endScript of 3.
    Layer_DeleteScriptInstance();
    ASSERT_TRUE(Read(bytes));

    CLayer* layer = Room_FindLayerById(&live, layerId);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->name, "Saved");
    EXPECT_EQ(layer->depth, 40);
    EXPECT_EQ(layer->xoffset, 1.5f);
    EXPECT_EQ(layer->yoffset, -3.5f);
    EXPECT_EQ(layer->hspeed, 0.75f);
    EXPECT_EQ(layer->vspeed, -2.0f);
    EXPECT_EQ(layer->visible, 0);
    EXPECT_EQ(layer->managed, 1);
    EXPECT_EQ(layer->endScript, 3);
    EXPECT_EQ(layer->shader, 4);
    EXPECT_NE(LayerScriptInstance, nullptr); // a script is set
    EXPECT_EQ(LayerLastRuntimeLayerId, lastRuntimeId);
    EXPECT_EQ(layer->elementCount, 4); // the instance element is not kept

    int32_t kinds = 0;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
    {
        // Walking the list and then looking up each id checks both ways to reach an element: a
        // reader that linked an element without indexing it would fail here.
        EXPECT_EQ(Room_FindLayerElement(&live, e->id, nullptr), e);
        EXPECT_EQ(e->ready, e->type == LAYER_ELEMENT_TILE ? 0 : 1) << e->type; // live room
        // One bit per element kind. Four elements that together set four different bits must be
        // one of each, so the check after the loop also rules out a kind that came back twice or
        // not at all.
        kinds |= 1 << e->type;
        if (e->type == LAYER_ELEMENT_BACKGROUND)
        {
            const CLayerBackgroundSettings* s = static_cast<CLayerBackgroundElement*>(e)->settings;
            EXPECT_EQ(s->visible, 0);
            EXPECT_EQ(s->flag2, 1);
            EXPECT_EQ(s->spriteIndex, 6);
            EXPECT_EQ(s->htiled, 0);
            EXPECT_EQ(s->vtiled, 1);
            EXPECT_EQ(s->xscale, 2.0f);
            EXPECT_EQ(s->yscale, 3.0f);
            EXPECT_EQ(s->stretch, 1);
            EXPECT_EQ(s->blend, 0x123456);
            EXPECT_EQ(s->alpha, 0.5f);
            EXPECT_EQ(s->imageIndex, 1.25f);
            EXPECT_EQ(s->imageSpeed, 0.25f);
            EXPECT_EQ(s->speedType, 1);
        }
        else if (e->type == LAYER_ELEMENT_TILEMAP)
        {
            auto* tm = static_cast<CLayerTilemapElement*>(e);
            EXPECT_STREQ(tm->name, "Saved");
            EXPECT_EQ(tm->tileSet, 2);
            EXPECT_EQ(tm->x, 4.0f);
            EXPECT_EQ(tm->y, -5.0f);
            EXPECT_EQ(tm->width, 3);
            EXPECT_EQ(tm->height, 2);
            EXPECT_EQ(tm->mask, 0xFFu);
            EXPECT_EQ(tm->frameTime, 0.5f);
            ASSERT_NE(tm->cells, nullptr);
            for (uint32_t k = 0; k < 6; ++k)
                EXPECT_EQ(tm->cells[k], 0xF0000000u | k);
        }
        else if (e->type == LAYER_ELEMENT_SPRITE)
        {
            auto* sp = static_cast<CLayerSpriteElement*>(e);
            EXPECT_EQ(sp->spriteIndex, 8);
            // The source held 2.5, so 0 shows that the animation starts again from its first frame
            // while its speed is kept.
            EXPECT_EQ(sp->imageIndex, 0.0f);
            EXPECT_EQ(sp->imageSpeed, 0.5f);
            EXPECT_EQ(sp->speedType, 1);
            EXPECT_EQ(sp->xscale, 1.5f);
            EXPECT_EQ(sp->yscale, 2.5f);
            EXPECT_EQ(sp->angle, 90.0f);
            EXPECT_EQ(sp->blend, 0x00FF00);
            EXPECT_EQ(sp->alpha, 0.75f);
            EXPECT_EQ(sp->x, 10.0f);
            EXPECT_EQ(sp->y, 11.0f);
        }
        else if (e->type == LAYER_ELEMENT_TILE)
        {
            auto* t = static_cast<CLayerTileElement*>(e);
            EXPECT_EQ(t->visible, 1);
            EXPECT_EQ(t->spriteIndex, 9);
            EXPECT_EQ(t->x, 3.0f);
            EXPECT_EQ(t->y, 4.0f);
            EXPECT_EQ(t->width, 16);
            EXPECT_EQ(t->height, 24);
            EXPECT_EQ(t->xscale, 2.0f);
            EXPECT_EQ(t->yscale, 3.0f);
            EXPECT_EQ(t->alpha, 0.5f);
            EXPECT_EQ(t->sourceLeft, 16);
            EXPECT_EQ(t->sourceTop, 32);
            EXPECT_EQ(t->blend, -1);
        }
    }
    EXPECT_EQ(kinds, (1 << LAYER_ELEMENT_BACKGROUND) | (1 << LAYER_ELEMENT_TILEMAP) | (1 << LAYER_ELEMENT_SPRITE) |
                         (1 << LAYER_ELEMENT_TILE));

    // The restored id is not taken into account by the run-time counter: a layer made now
    // may get it, and then the map holds only the newer layer under it.
    LayerLastRuntimeLayerId = layerId - 1;
    // A new layer's id is one above the larger of the two counters. With the last run-time id at
    // layerId - 1 and this one at 0, the next id is exactly layerId; a higher value here would win
    // and no clash would occur.
    LayerHighestDataLayerId = 0;
    CLayer* newer = Layer_Create(&live, 0, nullptr);
    EXPECT_EQ(newer->id, layerId);
    EXPECT_EQ(Room_FindLayerById(&live, layerId), newer);
}

TEST_F(SavedLayers, RecordsCutShortOrMalformedChangeNothing)
{
    std::vector<uint8_t> bytes = Written();
    // Tries each length from 0 to one byte short of the whole record, so the cut falls inside
    // every field in turn. The count must stay 0 each time, which means a layer already partly
    // read is not left in the room.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        ASSERT_FALSE(Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)))) << n;
        ASSERT_EQ(live.layers.count, 0) << n;
    }
    // A tilemap claiming more cells than the record holds is refused before anything is
    // allocated for them; so is a negative element count.
    const size_t name = std::strlen("Saved") + 1;
    // With the six-byte name this is 4 + 6 + 40 = 50. The offsets follow the order in which
    // Room_WriteLayer lays out the record, so a change to that layout must be matched here or the
    // edits below land on other fields.
    const size_t backgrounds = 4 + name + 4 * 10; // the background count
    // Steps over the background count, one background of 13 four-byte values, two more four-byte
    // values, the tilemap's name and 8 further bytes: 50 + 4 + 52 + 4 + 4 + 6 + 8 = 128. The
    // height follows at 132.
    const size_t width = backgrounds + 4 + 13 * 4 + 4 + 4 + name + 8;
    std::vector<uint8_t> huge = bytes;
    const uint32_t big = 0x7FFFFFFF;
    std::memcpy(&huge[width], &big, 4);
    // Both sides are 2^31 - 1. Their product taken modulo 2^32 is 1, so a size check done in 32
    // bits would see a single cell and accept the record.
    std::memcpy(&huge[width + 4], &big, 4);
    EXPECT_FALSE(Read(huge));
    std::vector<uint8_t> negative = bytes;
    const int32_t minus = -1;
    // Offset 50 is not a multiple of 4, so the value is copied in as bytes instead of being stored
    // through an int32_t pointer.
    std::memcpy(&negative[backgrounds], &minus, 4);
    EXPECT_FALSE(Read(negative));
    EXPECT_EQ(live.layers.count, 0);
    // The unedited record still reads, so the refusals came from the edits and left the room able
    // to take layers.
    EXPECT_TRUE(Read(bytes));
    EXPECT_EQ(live.layers.count, 1);
}

TEST_F(SavedLayers, CopyingALayerWithAScriptMakesTheScriptInstance)
{
    CLayer* layer = Layer_Create(&stored, 0, nullptr);
    layer->beginScript = 2;
    // Clears the way for the check below, so that a non-null instance can only come from the copy.
    Layer_DeleteScriptInstance();
    Room_CopyLayers(&live, &stored);
    EXPECT_NE(LayerScriptInstance, nullptr);
    EXPECT_EQ(Room_FindLayerById(&live, layer->id)->beginScript, 2);
}

// A layer copied into another room keeps its fields, its elements' ids and names, and its
// tilemap's place, size, cells and animation frame; the tilemap's mask starts again from the
// default, and the copy is not managed.
TEST_F(SavedLayers, CopyingALayerKeepsItsFieldsAndElements)
{
    // The source is managed on purpose: only then does finding 0 in the copy show that the flag
    // was dropped.
    CLayer* layer = Layer_CreateManaged(&stored, 25);
    Layer_SetName(layer, "Scenery");
    layer->xoffset = 3.0f;
    layer->yoffset = -4.0f;
    layer->hspeed = 0.5f;
    layer->vspeed = -0.25f;
    layer->visible = 0;
    layer->shader = 6;
    CLayerTilemapElement* tm = Layer_NewTilemapElement();
    tm->name = "Ground";
    tm->tileSet = 1;
    tm->x = 8.0f;
    tm->y = 9.0f;
    tm->width = 2;
    tm->height = 1;
    tm->frameTime = 1.5f;
    tm->mask = 0xFF;
    tm->cells = static_cast<uint32_t*>(MemoryManager::Alloc(2 * 4, __FILE__, __LINE__, true));
    tm->cells[1] = 0x10000003u;
    // Adding the element returns its id, which is kept because the copy is looked up in the live
    // room under the same number.
    const int32_t tilemapId = Layer_AddElement(&stored, layer, tm, false);
    CLayerSpriteElement* sp = Layer_NewSpriteElement();
    sp->name = "Tree";
    sp->spriteIndex = 4;
    const int32_t spriteId = Layer_AddElement(&stored, layer, sp, false);
    Room_CopyLayers(&live, &stored);

    CLayer* copy = Room_FindLayerById(&live, layer->id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, layer);
    EXPECT_STREQ(copy->name, "Scenery");
    EXPECT_NE(copy->name, layer->name); // its own
    EXPECT_EQ(copy->depth, 25);
    EXPECT_EQ(copy->xoffset, 3.0f);
    EXPECT_EQ(copy->yoffset, -4.0f);
    EXPECT_EQ(copy->hspeed, 0.5f);
    EXPECT_EQ(copy->vspeed, -0.25f);
    EXPECT_EQ(copy->visible, 0);
    EXPECT_EQ(copy->shader, 6);
    EXPECT_EQ(copy->managed, 0);
    EXPECT_EQ(copy->elementCount, 2);

    CLayer* found = nullptr;
    auto* tmCopy = static_cast<CLayerTilemapElement*>(Room_FindLayerElement(&live, tilemapId, &found));
    ASSERT_NE(tmCopy, nullptr);
    ASSERT_EQ(tmCopy->type, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(found, copy);
    EXPECT_STREQ(tmCopy->name, "Ground");
    EXPECT_EQ(tmCopy->tileSet, 1);
    EXPECT_EQ(tmCopy->x, 8.0f);
    EXPECT_EQ(tmCopy->y, 9.0f);
    EXPECT_EQ(tmCopy->width, 2);
    EXPECT_EQ(tmCopy->height, 1);
    EXPECT_EQ(tmCopy->frameTime, 1.5f);
    EXPECT_EQ(tmCopy->mask, TILE_DEFAULT_MASK);
    ASSERT_NE(tmCopy->cells, nullptr);
    // The two rooms are emptied separately, so each tilemap needs its own block of cells; a shared
    // one would be left dangling by whichever room went first.
    EXPECT_NE(tmCopy->cells, tm->cells);
    EXPECT_EQ(tmCopy->cells[1], 0x10000003u);
    auto* spCopy = static_cast<CLayerSpriteElement*>(Room_FindLayerElement(&live, spriteId, nullptr));
    ASSERT_NE(spCopy, nullptr);
    ASSERT_EQ(spCopy->type, LAYER_ELEMENT_SPRITE);
    EXPECT_STREQ(spCopy->name, "Tree");
    EXPECT_EQ(spCopy->spriteIndex, 4);
    // The lower-case spelling shows that the name look-up ignores case in the copied layer too.
    EXPECT_EQ(Layer_FindElementByName(copy, "ground"), tmCopy);
}

// Unbinding the live room's layers at its end lets the layer scripts' instance go with it.
TEST_F(SavedLayers, UnbindingTheRoomsLayersDeletesTheLayerScriptInstance)
{
    CLayer* layer = Layer_Create(&stored, 0, nullptr);
    layer->endScript = 1;
    Room_CopyLayers(&live, &stored);
    // Confirms that the copy made the instance, since otherwise the null checks after unbinding
    // would prove nothing.
    ASSERT_NE(LayerScriptInstance, nullptr);
    // The stored room's layer still has its endScript, and that does not keep the instance alive.
    Room_UnbindLayers(&live);
    EXPECT_EQ(LayerScriptInstance, nullptr);
    // The host table holds its own pointer to the instance, so it has to be cleared together with
    // LayerScriptInstance.
    EXPECT_EQ(ScriptHostInstances[SCRIPT_HOST_LAYER], nullptr);
}

// A layer copied into another room holds its own particle-system element: the element keeps
// its id and names the same system, and destroying the source's layers leaves it in place.
TEST_F(SavedLayers, CopyingALayerCopiesItsParticleSystemElement)
{
    CLayer* layer = Layer_Create(&stored, 5, "Effects");
    CLayerParticleElement* system = Layer_NewParticleSystemElement();
    system->systemIndex = 7;
    Layer_AddElement(&stored, layer, system, false);
    // Read after the element is added, because that is when it gets its id.
    const int32_t elementId = system->id;
    Room_CopyLayers(&live, &stored);

    CLayer* found = nullptr;
    CLayerElementBase* copy = Room_FindLayerElement(&live, elementId, &found);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, system);
    ASSERT_EQ(copy->type, LAYER_ELEMENT_PARTICLE);
    EXPECT_EQ(static_cast<CLayerParticleElement*>(copy)->systemIndex, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, layer->id);
    EXPECT_EQ(found->elementCount, 1);
    // The back pointer must name the live room's layer. One still naming the source layer would
    // dangle once the stored room is emptied below.
    EXPECT_EQ(copy->layer, found);

    // The fixture empties this room again at the end, so destroying the layers of an already empty
    // room has to do nothing.
    Room_DestroyLayers(&stored);
    ASSERT_EQ(Room_FindLayerElement(&live, elementId, nullptr), copy);
    EXPECT_EQ(static_cast<CLayerParticleElement*>(copy)->systemIndex, 7);
}
