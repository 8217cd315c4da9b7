// The instance record of saved games: round trip, path state, the layer bit, the variable
// count warning, short and malformed records, and the slot array's surplus values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using namespace testvalues;

namespace
{
// Filled sets variables 0, 2 and 5 and leaves 1, 3 and 4 unset, so a full record holds gaps as
// well as a value in the last place. A new value here must stay above 5, or Filled writes past the
// last variable.
constexpr int32_t INSTANCE_VARIABLES = 6;
// Items 1 to 44, the layer and the variable count are four bytes each.
constexpr int32_t FIXED_BYTES = (44 + 1 + 1) * 4;
// The 13 items are the fields that RoundTripsEveryField sets on the path state, 52 bytes in all.
// They are in the record only when the instance has a path state, so they are kept apart from the
// 184 fixed bytes.
constexpr int32_t PATH_BYTES = 13 * 4;

class InstanceRecord : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.AddObject(0, "plain_ob");
        CObjectPN* other = world.AddObject(1, "other_ob");
        // Filled gives its instance depth -120, so a load that took the depth from the object
        // would show up as 40.
        other->depth = 40;
        world.Link();
    }
    // An instance with a value in every field of the record and three variables.
    CInstance* Filled()
    {
        CInstance* i = world.Spawn(1, 12.5f, -7.25f);
        // Visible as the object's default is: loading takes solid and visible from the object.
        i->instFlags = INSTANCE_FLAG_CREATED | INSTANCE_FLAG_PERSISTENT | INSTANCE_FLAG_TIMELINE_LOOP |
                       INSTANCE_FLAG_PRECISE | INSTANCE_FLAG_VISIBLE;
        // The values from here on differ from one another within each group, the motion fields and
        // the box sides above all, so two fields swapped between Save and Load can't cancel out
        // unnoticed.
        i->sprite_index = 9;
        i->image_index = 2.5f;
        i->image_speed = 0.25f;
        i->image_xscale = -1.5f;
        i->image_yscale = 3.0f;
        i->image_angle = 33.0f;
        i->image_alpha = 0.75f;
        i->image_blend = 0xfedcba;
        i->mask_index = 4;
        i->depth = -120.0f;
        i->xstart = 1, i->ystart = 2, i->xprevious = 3, i->yprevious = 4;
        i->direction = 45, i->speed = 2.5f, i->friction = 0.125f;
        i->gravity_direction = 180, i->gravity = 0.5f, i->hspeed = -1.75f, i->vspeed = 1.75f;
        i->bbox_left = -3, i->bbox_right = 30, i->bbox_top = 7, i->bbox_bottom = 70;
        // Alarms get -1, 9, 19 and so on, so a shifted index shows and the first one covers a
        // negative value.
        for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a)
            i->alarm[a] = a * 10 - 1;
        i->layer = 5;
        SetVariable(i, 0, Real(4.5));
        ScriptValue text = Str("saved text");
        SetVariable(i, 2, text);
        // Releasing the local gives up its own hold on the text. The variable must keep a value
        // that outlives it, as the tests read "saved text" back long after this point.
        ScriptValue_Release(&text);
        ScriptValue array = Undefined();
        ScriptValue element = Real(8);
        // Writing element 3 turns the undefined value into an array, which gives the record a
        // nested value to save and not just plain numbers and text.
        ScriptValue_SetElement(&array, &element, 3);
        SetVariable(i, 5, array);
        ScriptValue_Release(&array);
        return i;
    }

    static void SetVariable(CInstance* i, int32_t n, const ScriptValue& value)
    {
        // ARRAY_INDEX_NONE stores the value as the variable itself; a real index, such as the 3
        // used in Filled, would store it as an element of an array.
        ScriptValue_SetElement(i->GetVarRef(n), &value, ARRAY_INDEX_NONE);
    }

    static std::vector<uint8_t> Saved(CInstance* instance)
    {
        // The buffer starts at 64 bytes, less than the 184 fixed bytes of a record, so a save in
        // these tests has to grow it on the way.
        IBuffer buffer(64, buffer_grow, 1);
        EXPECT_TRUE(instance->Save(&buffer));
        // The copy ends at the write position, not at the buffer's allocated size, so the length
        // of the vector is the length of the record. The size and cut tests depend on that.
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
    }

    // A fresh instance that is in no table or list.
    static std::unique_ptr<CInstance> Blank()
    {
        // The id 9999 marks an instance that no load has changed: the tests for refused records
        // look for it afterwards.
        return std::make_unique<CInstance>(0.0f, 0.0f, 9999, 0, false);
    }

    // As a member of the fixture the world is built before SetUp and outlives the locals of a test
    // body, so the loaded instances held by unique_ptr are destroyed while their objects still
    // exist.
    TestWorld world{4, INSTANCE_VARIABLES};
};

// A buffer over exactly these bytes, nothing after them.
struct ExactBuffer
{
    explicit ExactBuffer(const std::vector<uint8_t>& bytes, int32_t kind = buffer_fixed)
        : block(new uint8_t[bytes.size()]),
          buffer(block.get(), static_cast<int32_t>(bytes.size()), kind, 1, false)
    {
        // An empty vector may return a null data pointer, which memcpy must not get even for zero
        // bytes. The shortest cut in ShortRecordsAreRefusedAndChangeNothing comes through here
        // with no bytes.
        if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // Must stay declared before buffer: members are initialised in declaration order, and the
    // buffer is built on this block's address. The reverse order of destruction also keeps the
    // bytes alive until the buffer is gone.
    std::unique_ptr<uint8_t[]> block;
    IBuffer buffer;
};
} // namespace

TEST_F(InstanceRecord, RoundTripsEveryField)
{
    CInstance* saved = Filled();
    saved->pathState = new InstancePathTimelineState;
    saved->pathState->Init();
    saved->pathState->path_index = 3;
    // Both positions lie between 0 and 1, so the clamp that loading applies leaves them as they
    // are and the byte comparison below can hold.
    saved->pathState->path_position = 0.5f;
    saved->pathState->path_positionprevious = 0.25f;
    saved->pathState->path_speed = 4;
    saved->pathState->path_scale = 2;
    saved->pathState->path_orientation = 90;
    saved->pathState->path_endaction = 3;
    saved->pathState->pathXStart = 16;
    saved->pathState->pathYStart = 32;
    saved->pathState->timeline_index = 2;
    saved->pathState->timelinePrevPosition = 5;
    saved->pathState->timeline_position = 6;
    saved->pathState->timeline_speed = 0.5f;
    std::vector<uint8_t> bytes = Saved(saved);

    std::unique_ptr<CInstance> loaded = Blank();
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    // The load must use up the record to its last byte. If writer and reader disagreed on an item,
    // whatever follows the record in a save would be read from the wrong place.
    EXPECT_EQ(in.buffer.position, static_cast<int32_t>(bytes.size()));

    CInstance& a = *saved;
    CInstance& b = *loaded;
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.instFlags, a.instFlags | INSTANCE_FLAG_BBOX_DIRTY); // the object change marks the box
    EXPECT_EQ(b.object_index, 1);
    EXPECT_EQ(b.objectRec, a.objectRec);
    // Blank made the instance outside all lists, so its place in the object's list can come only
    // from the load.
    EXPECT_TRUE(a.objectRec->instances.Contains(&b));
    EXPECT_EQ(b.sprite_index, 9);
    EXPECT_EQ(b.image_index, 2.5f);
    EXPECT_EQ(b.image_speed, 0.25f);
    EXPECT_EQ(b.image_xscale, -1.5f);
    EXPECT_EQ(b.image_yscale, 3.0f);
    EXPECT_EQ(b.image_angle, 33.0f);
    EXPECT_EQ(b.image_alpha, 0.75f);
    EXPECT_EQ(b.image_blend, 0xfedcbau);
    EXPECT_EQ(b.mask_index, 4);
    EXPECT_EQ(b.depth, -120.0f); // not the object's depth
    const float CInstance::*motion[] = {&CInstance::x,         &CInstance::y,
                                        &CInstance::xstart,    &CInstance::ystart,
                                        &CInstance::xprevious, &CInstance::yprevious,
                                        &CInstance::direction, &CInstance::speed,
                                        &CInstance::friction,  &CInstance::gravity_direction,
                                        &CInstance::gravity,   &CInstance::hspeed,
                                        &CInstance::vspeed};
    for (auto field : motion)
        EXPECT_EQ(b.*field, a.*field);
    EXPECT_EQ(b.bbox_left, -3);
    EXPECT_EQ(b.bbox_right, 30);
    EXPECT_EQ(b.bbox_top, 7);
    EXPECT_EQ(b.bbox_bottom, 70);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        EXPECT_EQ(b.alarm[i], a.alarm[i]);
    ASSERT_NE(b.pathState, nullptr);
    // Compares the whole state byte by byte, so a field added to the struct but not to the record
    // fails here unless Init leaves it at the same value.
    EXPECT_EQ(std::memcmp(b.pathState, a.pathState, sizeof(InstancePathTimelineState)), 0);
    EXPECT_EQ(b.layer, 5);
    EXPECT_EQ(b.skeletonFrameCount, -1.0f);

    EXPECT_EQ(b.GetVarRef(0)->real, 4.5);
    EXPECT_STREQ(ScriptValue_GetStringText(b.GetVarRef(2)), "saved text");
    ScriptValue* array = b.GetVarRef(5);
    ASSERT_TRUE(array->Is(ValueKind::Array));
    // The array must name the loaded variable as its owner, not some value it passed through while
    // being read.
    EXPECT_EQ(array->arr->owner, array);
    ScriptValue element = Undefined();
    ASSERT_TRUE(ScriptValue_GetElement(&element, array, 3));
    EXPECT_EQ(element.real, 8.0);
    EXPECT_TRUE(b.GetVarRef(1)->Is(ValueKind::Unset));
    // The unset variables get an entry too: the record has six values and the map ends with six
    // entries, although Filled set just three.
    EXPECT_EQ(b.MapCount(), INSTANCE_VARIABLES);
}

TEST_F(InstanceRecord, WithoutPathStateTheRecordHasNoPathItemsAndLoadingMakesNone)
{
    CInstance* plain = world.Spawn(0);
    // 184 fixed bytes and six kind words of 4 bytes make 208.
    std::vector<uint8_t> bytes = Saved(plain);
    // Every variable is unset: its saved form is the kind word alone.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(FIXED_BYTES + INSTANCE_VARIABLES * 4));
    std::unique_ptr<CInstance> loaded = Blank();
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    EXPECT_EQ(loaded->pathState, nullptr);

    plain->pathState = new InstancePathTimelineState;
    plain->pathState->Init();
    // A state fresh from Init is enough to add the path items: 208 + 52 = 260 bytes. What counts
    // is that the state exists, not what is in it.
    EXPECT_EQ(Saved(plain).size(), bytes.size() + PATH_BYTES);
}

TEST_F(InstanceRecord, PathPositionsAreClampedOnLoad)
{
    CInstance* saved = world.Spawn(0);
    saved->pathState = new InstancePathTimelineState;
    saved->pathState->Init();
    // One position lies past each end of the range: 1.5 must come back as 1 and -0.5 as 0.
    saved->pathState->path_position = 1.5f;
    saved->pathState->path_positionprevious = -0.5f;
    std::vector<uint8_t> bytes = Saved(saved);
    std::unique_ptr<CInstance> loaded = Blank();
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    ASSERT_NE(loaded->pathState, nullptr);
    EXPECT_EQ(loaded->pathState->path_position, 1.0f);
    EXPECT_EQ(loaded->pathState->path_positionprevious, 0.0f);
}

TEST_F(InstanceRecord, TheLayerBitStaysTheLoadingInstancesOwn)
{
    CInstance* saved = world.Spawn(0);
    // All four pairings are tried. With the bit saved as set and the loading instance without it,
    // the bit must stay clear, and the other way round it must stay set.
    for (bool savedOnLayer : {false, true})
    {
        for (bool loadingOnLayer : {false, true})
        {
            saved->instFlags = savedOnLayer ? INSTANCE_FLAG_ON_LAYER : 0;
            std::vector<uint8_t> bytes = Saved(saved);
            std::unique_ptr<CInstance> loaded = Blank();
            loaded->instFlags = loadingOnLayer ? INSTANCE_FLAG_ON_LAYER : 0;
            ExactBuffer in(bytes);
            ASSERT_TRUE(loaded->Load(&in.buffer, true));
            EXPECT_EQ((loaded->instFlags & INSTANCE_FLAG_ON_LAYER) != 0, loadingOnLayer)
                << savedOnLayer << loadingOnLayer;
        }
    }
}

TEST_F(InstanceRecord, ADeactivatedRecordStaysOutOfTheObjectsLists)
{
    CInstance* saved = world.Spawn(1);
    // The flag travels in the record, and the load has to heed it: the object index is still taken
    // over, but the instance doesn't join the object's list as it does in RoundTripsEveryField.
    saved->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    std::vector<uint8_t> bytes = Saved(saved);
    std::unique_ptr<CInstance> loaded = Blank();
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    EXPECT_EQ(loaded->object_index, 1);
    EXPECT_FALSE(saved->objectRec->instances.Contains(loaded.get()));
    EXPECT_TRUE(loaded->instFlags & INSTANCE_FLAG_DEACTIVATED);
}

TEST_F(InstanceRecord, AVariableCountMismatchWarnsAndLoadsWhatIsThere)
{
    CInstance* saved = world.Spawn(0);
    SetVariable(saved, 1, Real(11));
    SetVariable(saved, 5, Real(55));
    std::vector<uint8_t> bytes = Saved(saved);

    // The game now has more instance variables than the save.
    Code_Variable_Init(4, INSTANCE_VARIABLES + 3);
    // Made after the new variable count is set, so it belongs to a game with nine variables while
    // the record holds six.
    std::unique_ptr<CInstance> loaded = Blank();
    CapturedConsole console;
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    EXPECT_EQ(console.Text(), "WARNING! game_load variable mismatch - unpredictable results!");
    EXPECT_EQ(loaded->GetVarRef(1)->real, 11.0);
    EXPECT_EQ(loaded->GetVarRef(5)->real, 55.0);
    // The load goes by the count in the record, not the game's, and so ends exactly at the
    // record's end in spite of the mismatch.
    EXPECT_EQ(in.buffer.position, static_cast<int32_t>(bytes.size()));

    console.Clear();
    // Saving the loaded instance writes a record with the new count of nine. The console was
    // cleared first because the warning of the first load would otherwise still be in it.
    std::vector<uint8_t> again = Saved(loaded.get());
    ExactBuffer same(again);
    ASSERT_TRUE(Blank()->Load(&same.buffer, true));
    EXPECT_EQ(console.Text(), ""); // counts agree: no warning
}

TEST_F(InstanceRecord, ValuesPastTheSlotArrayAreReadAndDropped)
{
    CInstance* saved = world.Spawn(0);
    for (int32_t n = 0; n < INSTANCE_VARIABLES; ++n)
        SetVariable(saved, n, Real(n + 100));
    std::vector<uint8_t> bytes = Saved(saved);
    bytes.push_back(0x5a); // what follows the record stays unread

    std::unique_ptr<CInstance> loaded = Blank();
    constexpr int32_t SLOTS = 2;
    loaded->slots = static_cast<ScriptValue*>(
        MemoryManager::Alloc(sizeof(ScriptValue) * SLOTS, "tests/Instance_Serialise", __LINE__, true));
    // With two slots and six saved values, 100 and 101 find a place and 102 to 105 don't. The
    // surplus must not end up in the variable map either, hence the count of 0 below.
    loaded->slotCount = loaded->slotCapacity = SLOTS;
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    EXPECT_EQ(loaded->slots[0].real, 100.0);
    EXPECT_EQ(loaded->slots[1].real, 101.0);
    EXPECT_EQ(loaded->MapCount(), 0);
    // One less than the size, for the extra byte: the dropped values were still read past, and
    // nothing beyond them was touched.
    EXPECT_EQ(in.buffer.position, static_cast<int32_t>(bytes.size()) - 1);
}

TEST_F(InstanceRecord, ShortRecordsAreRefusedAndChangeNothing)
{
    CInstance* saved = Filled();
    saved->pathState = new InstancePathTimelineState;
    saved->pathState->Init();
    const std::vector<uint8_t> bytes = Saved(saved);
    CapturedConsole console;
    // (A wrap buffer has no end: its reads go round to its start again.)
    for (int32_t kind : {buffer_fixed, buffer_grow})
    {
        // Runs through all the proper prefixes, from no bytes to one byte short. The record has
        // path items, text and an array, so cuts fall inside those as well as between items.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            std::unique_ptr<CInstance> loaded = Blank();
            ExactBuffer in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)),
                           kind);
            ASSERT_FALSE(loaded->Load(&in.buffer, true)) << "kind " << kind << " cut " << cut;
            // Even when the cut is in the last variable, and the id could be read long before, the
            // instance must keep its old state. Load therefore may not assign fields as it goes
            // and find the end too late.
            EXPECT_EQ(loaded->id, 9999);
            EXPECT_EQ(loaded->x, 0.0f);
            EXPECT_EQ(loaded->layer, -1);
            EXPECT_EQ(loaded->pathState, nullptr);
            EXPECT_EQ(loaded->MapCount(), 0);
        }
    }
}

TEST_F(InstanceRecord, MalformedVariableCountsAreRefused)
{
    std::vector<uint8_t> bytes = Saved(world.Spawn(0));
    // The count is the last of the fixed items, at byte 180 in this record, which has no path
    // state.
    const size_t countAt = FIXED_BYTES - 4;
    // Two negative counts and 1048576, which would need over 4 million bytes for the kind words
    // alone where only 24 bytes follow.
    for (int32_t count : {-1, INT32_MIN, 1 << 20})
    {
        std::vector<uint8_t> bad = bytes;
        // Writes the count low byte first: 1 << 20 becomes 00 00 10 00. The cast to unsigned makes
        // the shift plain for negative counts too.
        for (int b = 0; b < 4; ++b)
            bad[countAt + b] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * b));
        std::unique_ptr<CInstance> loaded = Blank();
        ExactBuffer in(bad);
        EXPECT_FALSE(loaded->Load(&in.buffer, true)) << count;
        EXPECT_EQ(loaded->id, 9999);
    }
}

TEST_F(InstanceRecord, LoadingMovesTheInstanceInTheIdTable)
{
    CInstance* saved = world.Spawn(0);
    int32_t savedId = saved->id;
    std::vector<uint8_t> bytes = Saved(saved);
    // Frees the saved id before the load claims it, so that the table has no second instance under
    // that id.
    delete saved;
    CInstance* loaded = world.Spawn(0);
    int32_t oldId = loaded->id;
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    EXPECT_EQ(Instance_FindByID(savedId), loaded);
    EXPECT_EQ(Instance_FindByID(oldId), nullptr);
    // Deleting must clear the entry for the id the instance has now, not the one it was spawned
    // with.
    delete loaded;
    EXPECT_EQ(Instance_FindByID(savedId), nullptr);
}

TEST_F(InstanceRecord, SavingBringsAnOutOfDateBoxUpToDateFirst)
{
    CInstance* saved = world.Spawn(0, 12.75f, 30.25f); // no sprite: the box is the position
    // A box of -50 can't come from this position, so if it turned up in the record the save would
    // have skipped the update.
    saved->bbox_left = saved->bbox_right = saved->bbox_top = saved->bbox_bottom = -50;
    saved->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    std::vector<uint8_t> bytes = Saved(saved);
    EXPECT_FALSE(saved->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
    std::unique_ptr<CInstance> loaded = Blank();
    ExactBuffer in(bytes);
    ASSERT_TRUE(loaded->Load(&in.buffer, true));
    // 12.75 gives 12, not 13: the fraction is dropped rather than rounded to the nearest number.
    // 30.25 gives 30 in the same way.
    EXPECT_EQ(loaded->bbox_left, 12);
    EXPECT_EQ(loaded->bbox_right, 12);
    EXPECT_EQ(loaded->bbox_top, 30);
    EXPECT_EQ(loaded->bbox_bottom, 30);

    // An up-to-date box is written as it is.
    saved->bbox_left = 7;
    ExactBuffer again(Saved(saved));
    ASSERT_TRUE(loaded->Load(&again.buffer, true));
    EXPECT_EQ(loaded->bbox_left, 7);
}

TEST_F(InstanceRecord, SaveReportsABufferWithoutRoom)
{
    CInstance* saved = world.Spawn(0);
    // 40 bytes hold less than a quarter of the 184 fixed bytes, and a fixed buffer can't grow, so
    // the save has to return false.
    IBuffer small(40, buffer_fixed, 1);
    EXPECT_FALSE(saved->Save(&small));
}
