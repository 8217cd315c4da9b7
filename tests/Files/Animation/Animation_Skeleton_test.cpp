// Skeleton sprites through the game-data loader (records written by tools/gamedata): posing
// from image_index, frame counts, events, drawing slot by slot into the batch, attachments,
// bones and slots, the skeleton built-ins and sprite_add of a ".json" file.
#include "Files/Animation/Animation_Skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Buffer/Buffer_VertexFormat.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Draw.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Runtime.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Javascript/Javascript_Function.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tools/gamedata/GameData_Sprites.h"
#include "Pondrel.h"

namespace
{

const char* const kAtlas = "\npage.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                           "body\n  rotate: false\n  xy: 0, 0\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n"
                           "cape\n  rotate: false\n  xy: 20, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n"
                           "lid\n  rotate: false\n  xy: 40, 0\n  size: 10, 10\n  orig: 10, 10\n  offset: 0, 0\n"
                           "hat\n  rotate: false\n  xy: 0, 16\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n";

// "walk" lasts 1 s (30 frames at 30 a second) and keys an event half way; "long" lasts 1.5 s.
// The cape is a mesh of 5 triangles on an additive slot; "top" is drawn over "body".
const char* const kSkeleton = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 30, "length": 12}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "cape", "bone": "arm", "attachment": "cape", "blend": "additive"},
    {"name": "hit", "bone": "root", "attachment": "hit"},
    {"name": "top", "bone": "root", "attachment": "lid", "color": "FF8000FF"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"width": 20, "height": 10}},
      "cape": {"cape": {"type": "mesh", "uvs": [0.5,0.5, 0,0, 1,0, 1,1, 0.5,1, 0,1],
        "triangles": [0,1,2, 0,2,3, 0,3,4, 0,4,5, 0,5,1],
        "vertices": [0,0, -8,-8, 8,-8, 8,8, 0,8, -8,8], "hull": 5}},
      "hit": {"hit": {"type": "boundingbox", "vertexCount": 4, "vertices": [-5,-5, 5,-5, 5,5, -5,5]}},
      "top": {"lid": {"width": 10, "height": 10}}
    }},
    {"name": "alt", "attachments": {"body": {"hat": {"width": 8, "height": 8}}}}
  ],
  "events": {"step": {"int": 3, "float": 0.25, "string": "left"}},
  "animations": {
    "walk": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 30, "y": 0}]}},
      "events": [{"time": 0.5, "name": "step", "int": 7}]
    },
    "long": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 90}]}}}
  }
})";

std::vector<uint8_t> PagePng()
{
    return TestImages_PngRGBA(64, 32, std::vector<uint8_t>(64 * 32 * 4, 0xFF));
}

GDSprite SkeletonRecord(uint32_t version, const std::string& json = kSkeleton)
{
    GDSprite s;
    s.name = "spr_skel";
    s.extended = true;
    s.kind = 2;
    s.body = GD_SkeletonBlock(version, json, kAtlas, {GDSkeletonPage{64, 32, PagePng()}});
    return s;
}

GDSprite PlainRecord()
{
    GDSprite s;
    s.name = "spr_plain";
    s.width = 4;
    s.height = 4;
    s.frames = {0};
    return s;
}

// A 20 x 20 precise sprite of two frames: frame 0 solid in its five right columns only,
// frame 1 empty.
GDSprite SkeletonMaskedRecord()
{
    GDSprite s;
    s.name = "spr_masked";
    s.width = 20;
    s.height = 20;
    s.bboxRight = 19;
    s.bboxBottom = 19;
    s.bboxMode = 1;
    s.collisionKind = 1;
    s.frames = {-1, -1};
    std::vector<uint8_t> strip, empty(20 * 3, 0);
    for (int row = 0; row < 20; ++row) strip.insert(strip.end(), {0x00, 0x01, 0xF0});
    s.masks = {strip, empty};
    return s;
}

constexpr int32_t SPR_SKEL = 0, SPR_PLAIN = 1, SPR_MASKED = 2, OBJ = 0;

class Skeletons : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        SpriteRuntime_InstallHooks();
    }
    // The game data Load loads: the skeleton, plain and masked sprites.
    static GameDataDescription Description(uint32_t version = 2, const std::string& json = kSkeleton)
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.major = 2;
        d.textures = {{0, 0, PagePng()}};
        d.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
        d.sprites = {SkeletonRecord(version, json), PlainRecord(), SkeletonMaskedRecord()};
        return d;
    }
    void Load(uint32_t version, const std::string& json = kSkeleton,
              const std::vector<GDShader>& shaders = {})
    {
        GameDataDescription d = Description(version, json);
        d.shaders = shaders;
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        Function_Graphics_Register();
        object = world.AddObject(OBJ, "obj_skel");
        world.Link();
        device.draws.clear();
    }
    void TearDown() override
    {
        Function_Clear();
        Sprite_Release();
        SpriteHooks = SpriteServices();
        SpriteFileHooks = SpriteFileServices();
        InstancePrecise = InstancePreciseTests();
        TextureGroup_SetSkeletonHooks({});
        SkeletonBlendModesSwitch = false;
        SkeletonErrors = SkeletonErrorRecord{}; // what the refused records counted
        Instance_DrawingSelf = nullptr;
        DS_FreeAll(); // the maps and lists the tests made for the built-ins
        RendererTest::TearDown();
    }
    CSkeletonSprite* Data() { return Sprite_Get(SPR_SKEL)->skeletonData; }
    CInstance* Spawn(float x = 100, float y = 50)
    {
        CInstance* i = world.Spawn(OBJ, x, y);
        i->sprite_index = SPR_SKEL;
        return i;
    }
    ScriptValue Call(const char* name, std::vector<ScriptValue> args, CInstance* self = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& v : args) pointers.push_back(&v);
        ScriptValue result = testvalues::Undefined();
        VM_CallBuiltin(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
        return result;
    }
    static ScriptValue Real(double d) { return testvalues::Real(d); }
    static ScriptValue Text(const char* t)
    {
        ScriptValue v;
        ScriptValue_MakeString(&v, t);
        return v;
    }
    float TrackTime(CSkeletonInstance* s) { return s->state->GetCurrent(0)->trackTime; }

    TestCode code;
    CapturedConsole console;
    TestWorld world{8, 8};
    TestGameData game;
    CObjectPN* object = nullptr;
};

// ---- Loading -------------------------------------------------------------------------------

TEST_F(Skeletons, StoredRecordsOfEachVersionUnscrambleAndLoadTheirPages)
{
    Load(2);
    CSprite* sprite = Sprite_Get(SPR_SKEL);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->numb, SPRITE_SKELETON_FRAME_COUNT);
    ASSERT_NE(sprite->skeletonData, nullptr) << console.Text();
    EXPECT_EQ(sprite->skeletonData->skeletonData->animations.size(), 2u);
    // Every version of the block, as sprite loading reads it.
    for (uint32_t version : {0u, 1u, 2u})
    {
        SCOPED_TRACE(version);
        const GDSprite record = SkeletonRecord(version);
        CSkeletonSprite data;
        ASSERT_TRUE(data.LoadFromGameData(GameDataReader(record.body.data(), record.body.size()), 0)) << data.error;
        EXPECT_TRUE(data.IsValid());
        EXPECT_EQ(data.GetAtlasPageCount(), 1);
        EXPECT_GE(data.GetAtlasPageTexture(0), 0);
        EXPECT_EQ(data.GetAtlasPageTexture(5), data.GetAtlasPageTexture(0));
        EXPECT_EQ(data.atlas->pages[0].width, 64);
    }
}

TEST_F(Skeletons, ADamagedRecordGivesNoSkeletonData)
{
    // A mesh index past its vertices: the whole record is refused.
    std::string bad = kSkeleton;
    bad.replace(bad.find("0,5,1]"), 6, "0,5,9]");
    Load(2, bad);
    EXPECT_EQ(Sprite_Get(SPR_SKEL)->skeletonData, nullptr);
    // The sprite's line gives the reader's reason.
    EXPECT_TRUE(console.Contains("Spine Error Detected: spr_skel - Triangle index outside the vertices of "
                                 "attachment 'cape' of slot 'cape'\n"))
        << console.Text();
    CInstance* i = Spawn();
    EXPECT_EQ(i->GetSkeleton()->skeleton, nullptr);
    ScriptValue r = Call("skeleton_animation_set", {Text("walk")}, i);
    EXPECT_EQ(r.real, 0.0);
}

// A record refused for its atlas (a region outside its page, read after the first page's
// texture was made) or for its JSON keeps none of the page textures it made.
TEST_F(Skeletons, ARefusedRecordFreesThePageTexturesItMade)
{
    Load(2);
    auto live = []
    {
        int32_t n = 0;
        for (int32_t id = 0; id < GR_Texture_Count(); ++id)
            n += GR_Texture_Exists(id) ? 1 : 0;
        return n;
    };
    const std::string badAtlas =
        std::string(kAtlas) +
        "\nsecond.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "wide\n  rotate: false\n  xy: 0, 0\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n";
    const struct
    {
        const char* what;
        std::string json, atlas;
    } cases[] = {{"atlas", kSkeleton, badAtlas}, {"json", "{\"bones\": []}", kAtlas}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> block = GD_SkeletonBlock(
            2, c.json, c.atlas, {GDSkeletonPage{64, 32, PagePng()}, GDSkeletonPage{8, 8, PagePng()}});
        const int32_t before = live();
        {
            CSkeletonSprite record;
            EXPECT_FALSE(record.LoadFromGameData(GameDataReader(block.data(), block.size()), 0));
        }
        EXPECT_EQ(live(), before);
    }
}

// A texture-group chunk (its offsets counted from `base`, where it starts in the file) of one
// group, "Rigs", that lists no texture pages and the given sprites as skeleton sprites.
std::vector<uint8_t> SkeletonGroupChunk(uint32_t base, const std::vector<uint32_t>& skeletons)
{
    std::vector<uint8_t> b;
    auto word = [&b](uint32_t v) {
        const uint32_t at = static_cast<uint32_t>(b.size());
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        return at;
    };
    auto list = [&](const std::vector<uint32_t>& ids) {
        const uint32_t at = word(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids) word(id);
        return base + at;
    };
    word(1); // version
    word(1); // one group
    const uint32_t table = word(0);
    word(4); // the name's length
    const uint32_t name = base + static_cast<uint32_t>(b.size());
    b.insert(b.end(), {'R', 'i', 'g', 's', 0, 0, 0, 0});
    const uint32_t fields[6] = {name, list({}), list({}), list(skeletons), list({}), list({})};
    const uint32_t record = base + static_cast<uint32_t>(b.size());
    for (uint32_t f : fields) word(f);
    for (int k = 0; k < 4; ++k) b[table + k] = static_cast<uint8_t>(record >> (8 * k));
    return b;
}

// A group listing skeleton sprites lists their atlas pages' textures with its textures; a
// sprite listed there that is no skeleton adds none.
TEST_F(Skeletons, ATextureGroupListsTheAtlasPagesOfItsSkeletonSprites)
{
    GameDataDescription d = Description(2);
    const std::vector<uint32_t> listed = {SPR_SKEL, SPR_PLAIN};
    d.chunks.push_back({"TGIN", SkeletonGroupChunk(0, listed)});
    std::vector<uint8_t> image = GameData_Write(d);
    const char tag[] = {'T', 'G', 'I', 'N'};
    const auto at = std::search(image.begin(), image.end(), tag, tag + 4);
    ASSERT_NE(at, image.end());
    const uint32_t base = static_cast<uint32_t>(at - image.begin()) + 8;
    const std::vector<uint8_t> chunk = SkeletonGroupChunk(base, listed);
    std::copy(chunk.begin(), chunk.end(), image.begin() + base);
    ASSERT_TRUE(game.Load(image)) << console.Text();
    Function_Resource_Register();
    ASSERT_NE(Data(), nullptr);
    const int32_t page = Data()->GetAtlasPageTexture(0);
    ASSERT_GE(page, 0);
    ScriptValue textures = Call("texturegroup_get_textures", {Text("Rigs")});
    std::vector<double> ids;
    EXPECT_TRUE(textures.Is(ValueKind::Array));
    if (textures.Is(ValueKind::Array) && textures.arr->rowCount > 0)
        for (int32_t k = 0; k < textures.arr->rows[0].length; ++k) ids.push_back(textures.arr->rows[0].values[k].real);
    ScriptValue_Release(&textures);
    TextureGroup_Free();
    EXPECT_EQ(ids, std::vector<double>{static_cast<double>(page)});
}

TEST(SkeletonRecords, TheScrambleRoundTripsAndChangesEveryText)
{
    std::string text = "{\"bones\": []}";
    std::string stored = text;
    Skeleton_Scramble(reinterpret_cast<uint8_t*>(stored.data()), stored.size());
    EXPECT_NE(stored, text);
    Skeleton_Unscramble(reinterpret_cast<uint8_t*>(stored.data()), stored.size());
    EXPECT_EQ(stored, text);
    // The generator runs through all 256 values.
    uint8_t k = SKELETON_SCRAMBLE_SEED;
    std::vector<bool> seen(256);
    for (int i = 0; i < 256; ++i) seen[k = Skeleton_ScrambleStep(k)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(SkeletonRecords, TruncatedOrUnknownBlocksMakeNoSkeleton)
{
    const std::vector<uint8_t> good = GD_SkeletonBlock(2, kSkeleton, kAtlas, {GDSkeletonPage{64, 32, {1, 2, 3}}});
    std::vector<std::vector<uint8_t>> cases = {
        std::vector<uint8_t>(good.begin(), good.end() - 1),             // the page runs past the end
        std::vector<uint8_t>(good.begin(), good.begin() + 20),          // the texts run past the end
        GD_SkeletonBlock(3, kSkeleton, kAtlas, {}),                     // unknown version
    };
    cases.push_back(good);
    cases.back()[4] = 0xFF, cases.back()[7] = 0x7F; // a JSON length past the end
    for (const auto& c : cases)
    {
        CSkeletonSprite record;
        EXPECT_FALSE(record.LoadFromGameData(GameDataReader(c.data(), c.size()), 0));
        EXPECT_FALSE(record.IsValid());
    }
}

// ---- Posing --------------------------------------------------------------------------------

TEST_F(Skeletons, ImageIndexSteps1To11WrapsAndJumpsBack)
{
    Load(2);
    CInstance* i = Spawn();
    CSkeletonInstance* s = i->GetSkeleton();
    ASSERT_TRUE(s && s->skeleton);
    EXPECT_FLOAT_EQ(s->GetAnimationFrameCount(Sprite_Get(SPR_SKEL), 0), 30.0f);
    const struct
    {
        float from, to, advance; // frames
    } steps[] = {{10, 11, 1}, {11, 29, 18}, {29, 0, 1}, {0, 29, 29}};
    s->Pose(10, 0, 0, 1, 1, 0, nullptr, nullptr);
    for (const auto& step : steps)
    {
        s->Pose(step.from, 0, 0, 1, 1, 0, nullptr, nullptr);
        const float before = TrackTime(s);
        s->Pose(step.to, 0, 0, 1, 1, 0, nullptr, nullptr);
        EXPECT_NEAR(TrackTime(s) - before, step.advance / 30.0f, 1e-5) << step.from << " -> " << step.to;
    }
    EXPECT_EQ(s->direction, 0); // the jump back was not below half the animation
    // The track has played 59 frames: its frame reads wrapped into the animation's 30.
    EXPECT_NEAR(Call("skeleton_animation_get_frame", {Real(0)}, i).real, 29.0, 1e-3);
}

TEST_F(Skeletons, DrawingTwiceInAFrameUpdatesOnceAndMirroringKeepsTheRootPositive)
{
    Load(2);
    CInstance* i = Spawn();
    i->image_index = 6;
    CSprite* sprite = Sprite_Get(SPR_SKEL);
    sprite->DrawForInstance(i);
    CSkeletonInstance* s = i->GetSkeleton();
    const float once = TrackTime(s);
    EXPECT_NEAR(once, 0.2f, 1e-5);
    sprite->DrawForInstance(i);
    EXPECT_EQ(TrackTime(s), once);

    i->image_xscale = -1;
    sprite->DrawForInstance(i);
    EXPECT_EQ(s->skeleton->scaleX, -1.0f);
    EXPECT_EQ(s->skeleton->RootBone()->scaleX, 1.0f);
    EXPECT_EQ(TrackTime(s), once); // the frame did not change
}

TEST_F(Skeletons, AKeyedEventArrivesAsOtherEvent59WithItsMap)
{
    Load(2);
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 59, TestCode::NewEvent(1, OBJ)));
    std::vector<std::string> seen;
    code.SetAction(1, [&](CInstance*, CInstance*) {
        const int32_t map = AsyncEventMaps.eventData;
        DsMutexGuard guard;
        CDS_Map* m = DsMap_Get(map);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Size(), 5);
        for (const char* key : {"name", "track", "integer", "float", "string"})
        {
            ScriptValue k;
            ScriptValue_MakeString(&k, key);
            CDS_MapEntry* e = m->Find(&k);
            ScriptValue::Free(&k);
            ASSERT_NE(e, nullptr) << key;
            if (e->value.Is(ValueKind::String))
                seen.push_back(std::string(key) + "=" + ScriptValue_GetStringText(&e->value));
            else
                seen.push_back(std::string(key) + "=" + std::to_string(static_cast<int>(e->value.real * 100)));
        }
    });
    CInstance* i = Spawn();
    i->image_index = 15; // half a second: the key at 0.5 s
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    EXPECT_EQ(seen, (std::vector<std::string>{"name=step", "track=0", "integer=700", "float=25", "string=left"}));
    EXPECT_EQ(AsyncEventMaps.eventData, -1);
}

// An instance whose animation-update or animation event gives it another sprite lets go of
// its skeleton in the middle of the pose that ran the event: the draw (or slot search) that
// posed it still finishes with it, and the instance goes on without a skeleton.
TEST_F(Skeletons, ASpriteChangeInsideASkeletonEventEndsThePoseSafely)
{
    Load(2);
    Variable_BuiltIn_Init();
    const struct
    {
        int32_t event; // other event
        float imageIndex;
        bool findSlot; // through skeleton_find_slot instead of drawing
    } cases[] = {{58, 6, false}, {59, 15, false}, {58, 6, true}};
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 58, TestCode::NewEvent(1, OBJ)));
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 59, TestCode::NewEvent(2, OBJ)));
    int32_t changing = 0, runs = 0; // the event that changes the sprite, and its runs
    for (int32_t entry : {1, 2})
        code.SetAction(entry,
                       [&, entry](CInstance* self, CInstance*)
                       {
                           if (changing != 57 + entry) return;
                           ++runs;
                           const ScriptValue plain = Real(SPR_PLAIN);
                           EXPECT_TRUE(Variable_SetValue(self, Variable_BuiltIn_Find("sprite_index"),
                                                         ARRAY_INDEX_NONE, &plain));
                       });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        changing = c.event;
        runs = 0;
        CInstance* i = Spawn();
        i->image_index = c.imageIndex;
        ASSERT_NE(i->GetSkeleton(), nullptr);
        if (c.findSlot)
        {
            const int32_t list = DsList_Create();
            Call("skeleton_find_slot", {Real(101), Real(51), Real(list)}, i);
        }
        else
            Sprite_Get(SPR_SKEL)->DrawForInstance(i);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(i->sprite_index, SPR_PLAIN);
        EXPECT_EQ(i->GetSkeleton(), nullptr);
    }
}

// A skeleton event may delete the very sprite whose skeleton is being posed (the instance's
// own sprite): the pose and the draw or slot search that ran it finish on the sprite's
// skeleton data, which goes once they are done, and the instance has no skeleton after.
TEST_F(Skeletons, DeletingTheSpriteInsideASkeletonEventEndsThePoseSafely)
{
    const struct
    {
        int32_t event; // other event: 58 animation update, 59 animation event
        float imageIndex;
        bool findSlot; // through skeleton_find_slot instead of drawing
    } cases[] = {{58, 6, false}, {59, 15, false}, {58, 6, true}};
    // One skeleton sprite for each case (each case deletes its own).
    GameDataDescription d = TestGameData::Describe();
    d.general.major = 2;
    d.textures = {{0, 0, PagePng()}};
    d.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
    for (size_t n = 0; n < std::size(cases); ++n)
        d.sprites.push_back(SkeletonRecord(2));
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    Function_Resource_Register();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    int32_t changing = 0, deleting = -1, runs = 0; // the event that deletes the sprite, and its runs
    for (int32_t event : {58, 59})
        ASSERT_TRUE(object->AddEvent(EVENT_OTHER, event, TestCode::NewEvent(event - 57, OBJ)));
    for (int32_t entry : {1, 2})
        code.SetAction(entry,
                       [&, entry](CInstance*, CInstance*)
                       {
                           if (changing != 57 + entry || !Sprite_Exists(deleting)) return;
                           ++runs;
                           EXPECT_EQ(Call("sprite_delete", {Real(deleting)}).real, 1.0);
                       });
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const auto& c = cases[n];
        SCOPED_TRACE(testing::Message() << c.event << (c.findSlot ? " slot search" : " draw"));
        changing = c.event;
        deleting = static_cast<int32_t>(n);
        runs = 0;
        CInstance* i = Spawn();
        i->sprite_index = deleting;
        i->image_index = c.imageIndex;
        ASSERT_NE(i->GetSkeleton(), nullptr);
        if (c.findSlot)
        {
            const int32_t list = DsList_Create();
            Call("skeleton_find_slot", {Real(101), Real(51), Real(list)}, i);
        }
        else
            Sprite_Get(deleting)->DrawForInstance(i);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(Sprite_Get(deleting), nullptr);
        EXPECT_EQ(i->GetSkeleton(), nullptr);
    }
}

// An animation event that destroys its event_data map and makes another, which takes the same
// index, keeps the map it made: the pose frees only the map it handed to the event.
TEST_F(Skeletons, AMapMadeInAnAnimationEventAtEventDatasIndexStays)
{
    GameDataDescription d = TestGameData::Describe();
    d.general.major = 2;
    d.textures = {{0, 0, PagePng()}};
    d.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
    d.sprites.push_back(SkeletonRecord(2));
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 59, TestCode::NewEvent(1, OBJ)));
    int32_t handed = -1, made = -1;
    code.SetAction(1,
                   [&](CInstance*, CInstance*)
                   {
                       if (made >= 0) return;
                       handed = AsyncEventMaps.eventData;
                       DsMutexGuard guard;
                       DsMap_DestroyIndex(handed);
                       made = DsMap_Create();
                   });
    CInstance* i = Spawn();
    i->sprite_index = 0;
    i->image_index = 15;
    Sprite_Get(0)->DrawForInstance(i);
    ASSERT_GE(made, 0);
    EXPECT_EQ(made, handed);
    EXPECT_NE(DsMap_Get(made), nullptr) << "the pose destroyed the game's map";
    DsMap_DestroyIndex(made);
}

// An instance's draw event draws another skeleton sprite, which poses and draws the instance's
// own skeleton; the animation-update event of that pose deletes the other sprite. The draw
// finishes on that sprite's skeleton data, which goes once it is done; before, the draw went on
// with the freed data (use after free).
TEST_F(Skeletons, DeletingTheDrawnSpriteInsideTheInstancesSkeletonEventEndsTheDrawSafely)
{
    constexpr int32_t OTHER = 2;
    GameDataDescription d = Description();
    d.sprites[OTHER] = SkeletonRecord(2);
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    Function_Resource_Register();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 58, TestCode::NewEvent(1, OBJ)));
    ASSERT_TRUE(object->AddEvent(EVENT_DRAW, 0, TestCode::NewEvent(2, OBJ)));
    code.SetAction(1, [&](CInstance*, CInstance*)
                   { EXPECT_EQ(Call("sprite_delete", {Real(OTHER)}).real, 1.0); });
    code.SetAction(2,
                   [&](CInstance* self, CInstance*) {
                       Call("draw_sprite", {Real(OTHER), Real(0), Real(100), Real(50)}, self);
                   });
    CInstance* i = Spawn();
    ASSERT_NE(i->GetSkeleton(), nullptr);
    device.draws.clear();
    Room_DrawInstance(i);
    GR_Batch_Flush();
    EXPECT_EQ(Sprite_Get(OTHER), nullptr);
    EXPECT_EQ(DrawnVertices().size(), 27u); // the instance's body, cape and lid
}

// A sprite font whose sprite became a skeleton sprite (sprite_replace with a skeleton file)
// draws each glyph as the drawing instance's skeleton, whose animation-update event runs at the
// first glyph. When that event deletes the sprite, the text stops there, unrotated or turned;
// when it deletes or replaces the font, the text is drawn to its end with the font as it was,
// which goes after. Before, the next glyph was drawn through the deleted sprite's or font's
// record (use after free).
TEST_F(Skeletons, ASpriteFontChangedByItsFirstGlyphsSkeletonEventEndsTheTextSafely)
{
    GameFolder files("skeletonfont");
    TempFolder::Write(files.folder.Game() + "/hero.json", kSkeleton);
    TempFolder::Write(files.folder.Game() + "/hero.atlas", kAtlas);
    const std::vector<uint8_t> png = PagePng();
    TempFolder::Write(files.folder.Game() + "/page.png", std::string(png.begin(), png.end()));
    // Sprites 1, 3, 4 and 5 are plain sprites, one for each case's font.
    GameDataDescription d = Description();
    for (const char* name : {"spr_plain_3", "spr_plain_4", "spr_plain_5"})
    {
        d.sprites.push_back(PlainRecord());
        d.sprites.back().name = name;
    }
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    Function_Resource_Register();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    enum Change
    {
        DELETE_SPRITE,
        DELETE_FONT,
        REPLACE_FONT
    };
    const struct
    {
        int32_t sprite;
        const char* call;
        std::vector<double> after; // the arguments after the text
        Change change;
        size_t vertices; // 27 for each glyph drawn
    } cases[] = {{SPR_PLAIN, "draw_text", {}, DELETE_SPRITE, 27},
                 {3, "draw_text_transformed", {1, 1, 30}, DELETE_SPRITE, 27},
                 {4, "draw_text", {}, DELETE_FONT, 54},
                 {5, "draw_text_transformed", {1, 1, 30}, REPLACE_FONT, 54}};
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 58, TestCode::NewEvent(1, OBJ)));
    ASSERT_TRUE(object->AddEvent(EVENT_DRAW, 0, TestCode::NewEvent(2, OBJ)));
    int32_t changes = 0;
    const auto* current = &cases[0];
    double font = -1;
    code.SetAction(1,
                   [&](CInstance*, CInstance*)
                   {
                       if (changes > 0) return;
                       ++changes;
                       if (current->change == DELETE_SPRITE)
                           Call("sprite_delete", {Real(current->sprite)});
                       else if (current->change == DELETE_FONT)
                           Call("font_delete", {Real(font)});
                       else
                           Call("font_replace_sprite_ext",
                                {Real(font), Real(current->sprite), Text("a"), Real(0), Real(0)});
                   });
    code.SetAction(2,
                   [&](CInstance* self, CInstance*)
                   {
                       Call("draw_set_font", {Real(font)});
                       std::vector<ScriptValue> args = {Real(100), Real(50), Text("aa")};
                       for (double a : current->after)
                           args.push_back(Real(a));
                       Call(current->call, std::move(args), self);
                   });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.change);
        current = &c;
        changes = 0;
        font = Call("font_add_sprite_ext", {Real(c.sprite), Text("a"), Real(0), Real(0)}).real;
        ASSERT_GE(font, 0);
        ASSERT_TRUE(Sprite_Replace(c.sprite, "hero.json", 1, false, false, false, false, 0, 0))
            << console.Text();
        CInstance* i = Spawn();
        i->sprite_index = c.sprite;
        ASSERT_NE(i->GetSkeleton(), nullptr);
        device.draws.clear();
        Room_DrawInstance(i);
        GR_Batch_Flush();
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(Sprite_Exists(c.sprite), c.change != DELETE_SPRITE);
        EXPECT_EQ(Font_Exists(static_cast<int32_t>(font)), c.change != DELETE_FONT);
        EXPECT_EQ(DrawnVertices().size(), c.vertices);
    }
    Text_Shutdown();
}

// The animation-update event may ask for what poses the instance again (its bounding box,
// the slots under a point): that pose does not run the event a second time inside itself.
TEST_F(Skeletons, AnAnimationUpdateEventThatPosesItsInstanceAgainRunsOnce)
{
    Load(2);
    Function_Game_Register();
    ASSERT_TRUE(object->AddEvent(EVENT_OTHER, 58, TestCode::NewEvent(1, OBJ)));
    int32_t runs = 0;
    bool armed = false, viaFindSlot = false;
    code.SetAction(1,
                   [&](CInstance* self, CInstance*)
                   {
                       if (!armed || ++runs > 3) return; // the fault recursed without end; stop it here
                       if (viaFindSlot)
                       {
                           const int32_t list = DsList_Create();
                           Call("skeleton_find_slot", {Real(101), Real(51), Real(list)}, self);
                           return;
                       }
                       // The box is the 10 x 10 polygon around (100, 50): its left edge is no distance away.
                       EXPECT_EQ(Call("distance_to_point", {Real(95), Real(50)}, self).real, 0.0);
                   });
    for (bool findSlot : {false, true})
    {
        SCOPED_TRACE(findSlot);
        viaFindSlot = findSlot;
        runs = 0;
        armed = false;
        CInstance* i = Spawn();
        Sprite_Get(SPR_SKEL)->DrawForInstance(i); // the first pose makes the bounding polygons
        armed = true;
        i->image_index = 1;
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        Sprite_Get(SPR_SKEL)->DrawForInstance(i);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(Skeletons, AnimationFramesCountAtTheGameSpeedAndUnknownNamesWarn)
{
    Load(2);
    TestGameHeader header(2, 60.0f);
    CInstance* i = Spawn();
    CSkeletonInstance* s = i->GetSkeleton();
    EXPECT_EQ(s->GetAnimationFrames("long"), 90);
    EXPECT_EQ(s->GetAnimationFrames("nothing"), 0);
    EXPECT_TRUE(console.Contains("WARNING: Could not find animation \"nothing\"\n"));
    ScriptValue r = Call("skeleton_animation_get_frames", {Text("long")}, i);
    EXPECT_EQ(r.real, 90.0);
    console.Clear();
    EXPECT_EQ(Call("skeleton_animation_get_duration", {Text("nothing")}, i).real, 0.0);
    EXPECT_TRUE(console.Contains("WARNING: Could not find animation \"nothing\"\n")) << console.Text();
}

// In game data older than version 2 an animation's frames count at the running room's speed
// (30 a second without a room), not at the game's.
TEST_F(Skeletons, InOlderGameDataAnimationFramesCountAtTheRoomSpeed)
{
    GameDataDescription d = Description(2);
    d.general.major = 1;
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    ASSERT_FALSE(Runner.version2Data);
    Function_Graphics_Register();
    Variable_BuiltIn_Init();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    CInstance* i = Spawn();
    ASSERT_NE(i->GetSkeleton(), nullptr);
    ASSERT_NE(i->GetSkeleton()->skeleton, nullptr) << console.Text();
    auto imageNumber = [&] {
        ScriptValue out = testvalues::Undefined();
        EXPECT_TRUE(Variable_GetValue(i, Variable_BuiltIn_Find("image_number"), ARRAY_INDEX_NONE, &out));
        return out.real;
    };
    ASSERT_EQ(Call("skeleton_animation_set", {Text("long")}, i).real, 1.0);
    ASSERT_EQ(CurrentRoom, nullptr);
    EXPECT_EQ(Call("skeleton_animation_get_frames", {Text("long")}, i).real, 45.0);
    EXPECT_EQ(imageNumber(), 45.0);
    CRoom room;
    room.speed = 60;
    CurrentRoom = &room;
    EXPECT_EQ(Call("skeleton_animation_get_frames", {Text("long")}, i).real, 90.0);
    EXPECT_EQ(imageNumber(), 90.0);
    CurrentRoom = nullptr;
}

// image_number is the current animation's length in frames at the sprite's speed; image_index
// read after that length changed keeps its place in the animation, as does the frame the
// skeleton was posed at.
TEST_F(Skeletons, ImageNumberAndIndexFollowTheCurrentAnimationsLength)
{
    Load(2);
    TestGameHeader header(2);
    Function_Resource_Register();
    Variable_BuiltIn_Init();
    CInstance* i = Spawn();
    auto read = [&](const char* name) {
        ScriptValue out = testvalues::Undefined();
        EXPECT_TRUE(Variable_GetValue(i, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out));
        return out.real;
    };
    Call("skeleton_animation_set", {Text("long")}, i);
    EXPECT_EQ(read("image_number"), 45.0); // 1.5 s at 30 frames a second
    i->image_index = 15.0f;
    i->GetSkeleton()->frame = 15.0f;
    EXPECT_EQ(read("image_index"), 15.0);
    Call("sprite_set_speed", {Real(SPR_SKEL), Real(60), Real(0)});
    EXPECT_EQ(read("image_number"), 90.0);
    EXPECT_EQ(read("image_index"), 30.0);
    EXPECT_EQ(i->GetSkeleton()->frame, 30.0f);
    EXPECT_EQ(read("image_index"), 30.0); // the same length: no further scaling
    // The step's image advance wraps at that length too (no speed: the increment, which follows
    // the game's frame rate here, adds nothing).
    i->image_index = 90.5f;
    i->image_speed = 0.0f;
    Instance_AdvanceAnimation(i);
    EXPECT_FLOAT_EQ(i->image_index, 0.5f);
}

// An instance with a skeleton has its box brought up to date even when it is placed where it
// already stands (its pose may have moved the box); one without stays as it is.
TEST_F(Skeletons, PlacingASkeletonInstanceWhereItStandsStillMarksItsBox)
{
    Load(2);
    TestGameHeader header(2);
    Function_Resource_Register();
    CInstance* i = Spawn();
    Call("skeleton_animation_set", {Text("long")}, i);
    ASSERT_NE(i->skeleton, nullptr);
    i->instFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    i->SetPosition(i->x, i->y);
    EXPECT_TRUE(i->instFlags & INSTANCE_FLAG_BBOX_DIRTY);
}

// ---- Drawing -------------------------------------------------------------------------------

TEST_F(Skeletons, AGameShaderHoldingTheTintBlackUniformGetsEachSlotsDarkColourTimesTheDrawColour)
{
    // A shader whose vertex program holds the tint-black uniform, and a skeleton whose top
    // slot (drawn last) has a dark colour.
    GDShader shader;
    shader.name = "shd_tint";
    shader.type = 2;
    shader.vertex.buffers = {{"vs_cb0", 0, 16}};
    shader.vertex.uniforms = {{"pn_SpineTintBlackColour", 0, 0, 16, 3, 4, 1, 0}};
    shader.vertex.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    shader.vertex.code = "#version 330 core\nvoid main() {}\n";
    shader.pixel.samplers = {{"pn_BaseTexture", 2}};
    shader.pixel.code = shader.vertex.code;
    std::string json = kSkeleton;
    const std::string top = "\"color\": \"FF8000FF\"";
    json.replace(json.find(top), top.size(), top + ", \"dark\": \"FF00FF\"");
    Shader_RegisterBuiltins();
    VertexFormat_Register();
    VertexFormat_InstallHooks();
    Load(2, json, {shader});
    Shader_RegisterBuiltins();

    auto uniform = [&]
    {
        CShader* s = Shader_Get(Shader_GetApplied());
        CDeviceShader* d = s ? GR_Shader_Device(s->deviceShader) : nullptr;
        const int32_t handle = GR_Shader_FindUniform(s, "pn_SpineTintBlackColour");
        std::vector<float> out(4, -1.0f);
        if (d && handle >= 0) std::memcpy(out.data(), d->UniformData(d->uniforms[handle]), 16);
        return out;
    };
    Call("shader_set", {Real(0)});
    const double handle = Call("shader_get_uniform", {Real(0), Text("pn_SpineTintBlackColour")}).real;
    ASSERT_GE(handle, 0);
    Call("shader_set_uniform_f", {Real(handle), Real(9), Real(9), Real(9), Real(9)});

    CSkeletonInstance record(Data());
    record.Pose(0, 100, 50, 1, 1, 0, nullptr, nullptr);
    device.draws.clear();
    Data()->DrawSlots(record.skeleton.get(), 0xFFFF00, 0.5f); // cyan at half alpha
    // Body and cape send black with the alpha, in one run; the top slot's dark colour
    // (1, 0, 1) times the draw colour flushes before it.
    EXPECT_EQ(uniform(), (std::vector<float>{0, 0, 1, 0.5f}));
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 2u);
    device.draws.clear();

    Data()->DrawSlots(record.skeleton.get(), 0xFFFFFF, 1.0f);
    EXPECT_EQ(uniform(), (std::vector<float>{1, 0, 1, 1}));
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 2u);
    Call("shader_reset", {});
    VertexFormat_Reset();
}

TEST_F(Skeletons, SlotsDrawWithTheirColourFactorsMeshesAndBlendModes)
{
    Load(2);
    CSkeletonSprite* data = Data();
    CSkeletonInstance record(data);
    record.Pose(0, 100, 50, 1, 1, 0, nullptr, nullptr);
    data->DrawSlots(record.skeleton.get(), 0x0000FF, 0.5f);
    // With no shader set the tint-black uniform is left alone: nothing flushes between slots.
    GR_Batch_Flush();
    EXPECT_EQ(device.draws.size(), 1u);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    // body 6, cape 15 (five triangles), lid 6; the bounding box draws nothing.
    ASSERT_EQ(v.size(), 27u);
    EXPECT_EQ(v[0].colour, 0x7F0000FFu); // a white slot: red at half alpha
    EXPECT_EQ(v[21].colour, 0x7F0000FFu); // "top" is FF8000: of it red alone passes a red draw colour
    data->DrawSlots(record.skeleton.get(), 0xFFFFFF, 1.0f);
    v = DrawnVertices();
    ASSERT_EQ(v.size(), 27u);
    EXPECT_EQ(v[21].colour, 0xFF0080FFu); // under white "top" keeps its own red, green and blue

    // With the switch on the additive slot draws with bm_src_alpha, bm_one; the state comes back.
    GR_RenderState_Set(GR_RS_DESTBLEND, 6);
    SkeletonBlendModesSwitch = true;
    data->DrawSlots(record.skeleton.get(), 0xFFFFFF, 1.0f);
    EXPECT_EQ(GR_RenderState_Get(GR_RS_DESTBLEND), 6);
    GR_Batch_Flush();
    bool sawAdditive = false;
    for (const RecordedDraw& draw : device.draws)
        if (draw.vertices.size() / sizeof(GR_VertexTextured) == 15u)
        {
            sawAdditive = true;
            EXPECT_EQ(draw.blend.srcBlend, 5);
            EXPECT_EQ(draw.blend.destBlend, 2);
        }
        else
            EXPECT_EQ(draw.blend.destBlend, 6);
    EXPECT_TRUE(sawAdditive);
    device.draws.clear();
    int32_t source = 0, destination = 0;
    Skeleton_GetBlendFactors(1, &source, &destination);
    EXPECT_EQ(source, 5);
    EXPECT_EQ(destination, 2);
    Skeleton_GetBlendFactors(7, &source, &destination);
    EXPECT_EQ(destination, 6);
}

TEST_F(Skeletons, DrawSkeletonReadsTheFrameAsAWholeNumber)
{
    Load(2);
    auto drawAt = [&](double frame) {
        std::vector<ScriptValue> args = {Real(SPR_SKEL), Text("walk"), Text(""), Real(frame), Real(0), Real(0),
                                         Real(1),        Real(1),      Real(0),  Real(0xFFFFFF), Real(1)};
        Call("draw_skeleton", std::move(args));
        std::vector<GR_VertexTextured> v = DrawnVertices();
        return v.size() > 6 ? v[6].x : -1.0f; // the first cape vertex follows the arm
    };
    const float two = drawAt(2);
    EXPECT_FLOAT_EQ(drawAt(2.7), two);
    const float three = drawAt(3);
    EXPECT_NE(three, two);
    // draw_skeleton_time takes seconds (the animation plays 30 frames a second) and poses at
    // the nearest frame.
    auto drawAtTime = [&](double seconds) {
        std::vector<ScriptValue> args = {Real(SPR_SKEL), Text("walk"), Text(""), Real(seconds), Real(0), Real(0),
                                         Real(1),        Real(1),      Real(0),  Real(0xFFFFFF), Real(1)};
        Call("draw_skeleton_time", std::move(args));
        std::vector<GR_VertexTextured> v = DrawnVertices();
        return v.size() > 6 ? v[6].x : -1.0f;
    };
    EXPECT_FLOAT_EQ(drawAtTime(2.7 / 30), three);
    EXPECT_FLOAT_EQ(drawAtTime(2.4 / 30), two);
}

// The root bone turns by the angle negated. In the runtime's y-down space that carries the
// cape's first vertex, on the arm 30 to the right of the root unturned, to 30 below it at 90
// degrees: for a draw of the sprite, and for an instance turned by its image angle, whose
// root bone's state then reads -90.
// A skin named to draw_skeleton_time or draw_skeleton_instance is the one drawn: here "alt"
// gives the body slot an 8-wide "body" of its own over the default skin's 20-wide one.
TEST_F(Skeletons, TheSkinNamedToADrawIsTheOneDrawn)
{
    std::string json = kSkeleton;
    const std::string alt = R"("body": {"hat": {"width": 8, "height": 8}})";
    json.replace(json.find(alt), alt.size(), R"("body": {"body": {"path": "hat", "width": 8, "height": 8}})");
    Load(2, json);
    CInstance* i = Spawn();
    auto bodyWidth = [&](const char* builtin, double first, const char* skin) {
        Call(builtin, {Real(first), Text(""), Text(skin), Real(0), Real(100), Real(50), Real(1), Real(1), Real(0),
                       Real(0xFFFFFF), Real(1)});
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        if (v.size() < 6) return -1.0f;
        float left = v[0].x, right = v[0].x;
        for (size_t k = 0; k < 6; ++k) left = std::min(left, v[k].x), right = std::max(right, v[k].x);
        return right - left;
    };
    for (const auto& [builtin, first] : {std::pair<const char*, double>{"draw_skeleton_time", SPR_SKEL},
                                         {"draw_skeleton_instance", i->id}})
    {
        SCOPED_TRACE(builtin);
        EXPECT_FLOAT_EQ(bodyWidth(builtin, first, "alt"), 8.0f);
        EXPECT_FLOAT_EQ(bodyWidth(builtin, first, ""), 20.0f);
    }
    EXPECT_EQ(i->GetSkeleton()->GetSkin(), "default"); // the instance's own skin is left as it was
}

TEST_F(Skeletons, TheRootBoneTakesTheAngleNegated)
{
    Load(2);
    std::vector<ScriptValue> args = {Real(SPR_SKEL), Text("walk"), Text(""), Real(0),        Real(100), Real(50),
                                     Real(1),        Real(1),      Real(90), Real(0xFFFFFF), Real(1)};
    Call("draw_skeleton", std::move(args));
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_GT(v.size(), 6u);
    EXPECT_NEAR(v[6].x, 100.0f, 1e-3);
    EXPECT_NEAR(v[6].y, 80.0f, 1e-3);

    CInstance* i = Spawn(100, 50);
    i->SetImageAngle(90.0f);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    v = DrawnVertices();
    ASSERT_GT(v.size(), 6u);
    EXPECT_NEAR(v[6].x, 100.0f, 1e-3);
    EXPECT_NEAR(v[6].y, 80.0f, 1e-3);
    const int32_t map = DsMap_Create();
    EXPECT_EQ(Call("skeleton_bone_state_get", {Text("root"), Real(map)}, i).real, 1.0);
    DsMutexGuard guard;
    ScriptValue key;
    ScriptValue_MakeString(&key, "angle");
    EXPECT_FLOAT_EQ(static_cast<float>(DsMap_Get(map)->Find(&key)->value.real), -90.0f);
    ScriptValue::Free(&key);
}

// A skeleton that has never been posed is posed even when asked for its starting values (frame
// 0 at the origin, scales 1, angle 0): there is no earlier pose to keep, so the bones take
// their places (the arm's setup x of 30) before the slots are drawn.
TEST_F(Skeletons, TheFirstPoseAtTheStartingValuesPlacesTheBones)
{
    Load(2);
    for (const char* builtin : {"draw_skeleton", "draw_skeleton_time"})
    {
        std::vector<ScriptValue> args = {Real(SPR_SKEL), Text("walk"), Text(""), Real(0),        Real(0), Real(0),
                                         Real(1),        Real(1),      Real(0),  Real(0xFFFFFF), Real(1)};
        Call(builtin, std::move(args));
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_GT(v.size(), 6u) << builtin;
        EXPECT_FLOAT_EQ(v[6].x, 30.0f) << builtin; // the first cape vertex sits on the arm
    }
}

// draw_skeleton called in a with block over a script object draws the sprite's skeleton as for
// no instance; before, it read the object's memory as an instance's sprite index (and, when
// that matched, its skeleton).
TEST_F(Skeletons, DrawSkeletonWithAScriptObjectAsSelfDrawsAsForNoInstance)
{
    JS_RegisterCompilerBuiltins();
    Function_Graphics_Register();
    const std::string draw =
        CallLinesWithObject("draw_skeleton", {std::to_string(SPR_SKEL), "\"\"", "\"\"", "0", "0", "0", "1",
                                              "1", "0", "16777215", "1"});
    TestBytecode bc(".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    ret.v\n.code main\n" +
                        PushObjectWithMethod("valueOf") + "    pushenv done object\nbody:" + draw +
                        "    popz.v\ndone: popenv body\n    push.d 1\n    conv.d.v\n    ret.v\n",
                    Description());
    ASSERT_TRUE(bc.loaded) << bc.error;
    ScriptValue r = bc.Run("main");
    ScriptValue_Release(&r);
    GR_Batch_Flush();
    EXPECT_EQ(DrawnVertices().size(), 27u) << console.Text();
}

// "arm" is bent at "goal" (20 above the root) by an IK constraint and carries the "flag"
// region 10 along it; "flap" keys the second vertex of the "sheet" mesh 5 to the right, which
// the linked mesh "copy" shares; "spot" is a point attachment.
const char* const kSkeletonBent = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10}, {"name": "goal", "parent": "root", "y": 20}],
  "slots": [
    {"name": "sheet", "bone": "root", "attachment": "sheet"},
    {"name": "flag", "bone": "arm", "attachment": "flag"},
    {"name": "tip", "bone": "arm", "attachment": "spot"}
  ],
  "ik": [{"name": "reach", "bones": ["arm"], "target": "goal"}],
  "skins": [{"name": "default", "attachments": {
    "sheet": {
      "sheet": {"type": "mesh", "path": "cape", "uvs": [0,0, 1,0, 0,1], "triangles": [0,1,2], "vertices": [0,0, 10,0, 0,10], "hull": 3},
      "copy": {"type": "linkedmesh", "parent": "sheet", "path": "lid"}
    },
    "flag": {"flag": {"path": "hat", "x": 10, "width": 8, "height": 8}},
    "tip": {"spot": {"type": "point", "x": 5}}
  }}],
  "animations": {
    "flap": {"deform": {"default": {"sheet": {"sheet": [{"time": 0, "offset": 2, "vertices": [5, 0]}]}}}},
    "rest": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}]}}}
  }
})";

TEST_F(Skeletons, ConstraintsAndDeformKeysShapeTheDrawnSlots)
{
    Load(2, kSkeletonBent);
    CInstance* i = Spawn(100, 50);
    CSprite* sprite = Sprite_Get(SPR_SKEL);
    const struct
    {
        const char* animation;
        const char* sheetAttachment;
        float secondX; // of the mesh
    } cases[] = {{"rest", "sheet", 110}, {"flap", "sheet", 115}, {"flap", "copy", 115}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Call("skeleton_animation_set", {Text(c.animation)}, i).real, 1.0) << c.animation;
        EXPECT_EQ(Call("skeleton_attachment_set", {Text("sheet"), Text(c.sheetAttachment)}, i).real, 1.0);
        i->image_index = static_cast<float>(i->image_index + 1.0f); // a new pose
        sprite->DrawForInstance(i);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 9u) << c.animation; // the mesh's triangle and the flag; the point draws nothing
        EXPECT_NEAR(v[1].x, c.secondX, 1e-3) << c.animation << " " << c.sheetAttachment;
        EXPECT_NEAR(v[1].y, 50.0f, 1e-3);
        // The flag's centre: 10 up the screen from the root, where the arm points at the goal.
        float cx = 0, cy = 0;
        for (size_t k = 3; k < 9; ++k) cx += v[k].x / 6.0f, cy += v[k].y / 6.0f;
        EXPECT_NEAR(cx, 100.0f, 1e-3);
        EXPECT_NEAR(cy, 40.0f, 1e-3);
    }
    ScriptValue spot = Call("skeleton_attachment_get", {Text("tip")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&spot), "spot");
    ScriptValue_Release(&spot);
    // The arm's own angle stays as set up; the angle the constraint applied points it up.
    const int32_t map = DsMap_Create();
    ASSERT_EQ(Call("skeleton_bone_state_get", {Text("arm"), Real(map)}, i).real, 1.0);
    DsMutexGuard guard;
    auto real = [map](const char* key)
    {
        ScriptValue k;
        ScriptValue_MakeString(&k, key);
        CDS_MapEntry* e = DsMap_Get(map)->Find(&k);
        ScriptValue::Free(&k);
        return e ? e->value.real : -999.0;
    };
    EXPECT_EQ(real("angle"), 0.0);
    EXPECT_NEAR(real("appliedAngle"), 90.0, 1e-3);
}

// ---- Attachments, bones and slots -----------------------------------------------------------

TEST_F(Skeletons, SlotsBonesAndAttachmentsThroughTheBuiltins)
{
    Load(2);
    CInstance* a = Spawn();
    CInstance* b = Spawn();
    a->GetSkeleton()->skeleton->FindSlot("top")->color.Set(1.0f, 0.5f, 0.0f, 1.0f);
    ScriptValue colour = Call("skeleton_slot_colour_get", {Text("top")}, a);
    EXPECT_EQ(colour.real, 4278222847.0);
    EXPECT_EQ(Call("skeleton_slot_colour_get", {Text("body")}, a).real, 4294967295.0);

    // An attachment of a skin that is not the current one.
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("body"), Text("hat")}, a).real, 1.0);
    ScriptValue shown = Call("skeleton_attachment_get", {Text("body")}, a);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "hat");
    ScriptValue_Release(&shown);

    // Setup data is shared by every instance of the sprite.
    const int32_t map = DsMap_Create();
    {
        DsMutexGuard guard;
        DsMap_AddKeyReal(map, "x", 44);
        DsMap_AddKeyReal(map, "xscale", 2);
        DsMap_AddKeyReal(map, "yscale", 3);
    }
    auto value = [&](const char* key) {
        DsMutexGuard guard;
        ScriptValue k;
        ScriptValue_MakeString(&k, key);
        CDS_MapEntry* e = DsMap_Get(map)->Find(&k);
        ScriptValue::Free(&k);
        return e ? e->value.real : -999.0;
    };
    EXPECT_EQ(Call("skeleton_bone_data_set", {Text("arm"), Real(map)}, a).real, 1.0);
    EXPECT_EQ(Call("skeleton_bone_data_get", {Text("arm"), Real(map)}, b).real, 1.0);
    EXPECT_EQ(value("x"), 44.0);
    EXPECT_EQ(value("xscale"), 2.0);
    EXPECT_EQ(value("yscale"), 3.0);
    // A bone's own values are the instance's: y set, x as it was.
    {
        DsMutexGuard guard;
        DsMap_Get(map)->Clear();
        DsMap_AddKeyReal(map, "y", 7);
    }
    EXPECT_EQ(Call("skeleton_bone_state_set", {Text("arm"), Real(map)}, a).real, 1.0);
    EXPECT_EQ(Call("skeleton_bone_state_get", {Text("arm"), Real(map)}, a).real, 1.0);
    EXPECT_EQ(value("x"), 30.0);
    EXPECT_EQ(value("y"), 7.0);
    EXPECT_EQ(Call("skeleton_bone_data_get", {Text("leg"), Real(map)}, b).real, 0.0);

    // The upper of overlapping slots comes first (the bounding box between them is hit too).
    const int32_t list = DsList_Create();
    Call("skeleton_find_slot", {Real(101), Real(51), Real(list)}, b);
    {
        DsMutexGuard guard;
        CDS_List* l = DsList_Get(list);
        ASSERT_EQ(l->Size(), 3);
        EXPECT_STREQ(ScriptValue_GetStringText(l->GetItem(0)), "top");
        EXPECT_STREQ(ScriptValue_GetStringText(l->GetItem(1)), "hit");
        EXPECT_STREQ(ScriptValue_GetStringText(l->GetItem(2)), "body");
    }

    // A bounding polygon of four points: [4, name, 8 coordinates].
    ScriptValue bounds = Call("skeleton_get_bounds", {Real(0)}, b);
    ASSERT_TRUE(bounds.Is(ValueKind::Array));
    ScriptValue v;
    ScriptValue_SetReal(&v, 0);
    EXPECT_TRUE(ScriptValue_GetElement(&v, &bounds, 9));
    EXPECT_FALSE(ScriptValue_GetElement(&v, &bounds, 10));
    ScriptValue_Release(&v);
    ScriptValue_Release(&bounds);
}

// An ellipse meets the skeleton's bounding polygon (a square turned into a diamond 14 wide)
// when a whole pixel inside both exists, wherever the instance stands: also past the positions
// (above 2^24) where whole pixels are no longer a float step apart. Before, the walk over the
// pixels of the overlap stopped advancing there and, finding no pixel inside both, never ended.
TEST_F(Skeletons, AnEllipseMeetsTheBoundingPolygonFarFromTheOrigin)
{
    Load(2);
    Function_Game_Register();
    for (const float y : {50.0f, 3.0e7f})
    {
        SCOPED_TRACE(y);
        CInstance* i = Spawn(100, y);
        i->image_angle = 45;
        Sprite_Get(SPR_SKEL)->DrawForInstance(i); // posed: its polygon makes its box
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        const double at = y;
        auto ellipse = [&](double x1, double y1, double x2, double y2)
        {
            return Call("collision_ellipse",
                        {Real(x1), Real(at + y1), Real(x2), Real(at + y2), Real(OBJ), Real(1), Real(0)})
                .real;
        };
        EXPECT_EQ(ellipse(97, -3, 103, 3), i->id);
        // Over the right end of the diamond's box, above the diamond's right corner.
        EXPECT_EQ(ellipse(106, -7, 108, -3), -4.0);
    }
}

// The bounding polygon of an instance at (100, 50) spans x 95-105 and y 45-55, its first point
// at (95, 55) (y down the screen). The bounds built-ins pose the polygons of an instance never
// drawn; the box reads [min x, min y, max x, max y].
TEST_F(Skeletons, TheBoundsBuiltinsAnswerThePolygonsAndTheirBox)
{
    Load(2);
    CInstance* fresh = Spawn();
    EXPECT_EQ(Call("skeleton_get_num_bounds", {}, fresh).real, 1.0);
    CInstance* i = Spawn(100, 50);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    auto elements = [](ScriptValue array, int count) {
        std::vector<double> out;
        for (int k = 0; k < count; ++k)
        {
            ScriptValue v;
            ScriptValue_SetReal(&v, -999);
            EXPECT_TRUE(ScriptValue_GetElement(&v, &array, k)) << k;
            out.push_back(v.Is(ValueKind::String) ? -1.0 : v.real);
            ScriptValue_Release(&v);
        }
        ScriptValue_Release(&array);
        return out;
    };
    EXPECT_EQ(elements(Call("skeleton_get_minmax", {}, i), 4), (std::vector<double>{95, 45, 105, 55}));
    // [4 points, the name (read as -1 here), x0, y0, ...]
    const std::vector<double> bounds = elements(Call("skeleton_get_bounds", {Real(0)}, i), 4);
    EXPECT_EQ(bounds[0], 4.0);
    EXPECT_EQ(bounds[2], 95.0);
    EXPECT_EQ(bounds[3], 55.0);
}

// A rectangle around the polygon meets it along its diagonal; an instance whose polygon
// crosses another skeleton's only along the edge that closes it (its left edge, here twice as
// tall) meets that skeleton. The sprite is precise: instances test their polygons, not only
// their boxes.
TEST_F(Skeletons, RectanglesAndOtherSkeletonsMeetTheBoundingPolygon)
{
    Load(2);
    Function_Game_Register();
    Sprite_Get(SPR_SKEL)->precise = true;
    CInstance* i = Spawn(100, 50);
    CInstance* tall = Spawn(108, 50);
    tall->image_yscale = 2;
    for (CInstance* each : {i, tall})
    {
        Sprite_Get(SPR_SKEL)->DrawForInstance(each);
        each->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    }
    const ScriptValue around =
        Call("collision_rectangle", {Real(80), Real(30), Real(120), Real(70), Real(i->id), Real(1), Real(0)});
    EXPECT_EQ(around.real, i->id);
    EXPECT_EQ(Call("place_meeting", {Real(108), Real(50), Real(i->id)}, tall).real, 1.0);
}

// skeleton_animation_set starts the animation at image_index 0, mixed from the one before
// as skeleton_animation_mix set; durations are in seconds.
TEST_F(Skeletons, AnimationBuiltinsRestartTheImageMixAndMeasureInSeconds)
{
    Load(2);
    CInstance* i = Spawn();
    EXPECT_EQ(Call("skeleton_animation_set", {Text("long")}, i).real, 1.0);
    i->image_index = 7;
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    EXPECT_EQ(Call("skeleton_animation_mix", {Text("long"), Text("walk"), Real(0.5)}, i).real, 1.0);
    EXPECT_EQ(Call("skeleton_animation_set", {Text("walk")}, i).real, 1.0);
    EXPECT_EQ(i->image_index, 0.0f);
    const skel::TrackEntry* entry = i->GetSkeleton()->state->GetCurrent(0);
    ASSERT_TRUE(entry && entry->mixingFrom);
    EXPECT_EQ(entry->mixingFrom->animation->name, "long");
    EXPECT_EQ(entry->mixDuration, 0.5f);
    EXPECT_EQ(Call("skeleton_animation_get_duration", {Text("long")}, i).real, 1.5);
    // The same pair mixed again takes the new duration.
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    EXPECT_EQ(Call("skeleton_animation_mix", {Text("walk"), Text("long"), Real(0.75)}, i).real, 1.0);
    EXPECT_EQ(Call("skeleton_animation_mix", {Text("walk"), Text("long"), Real(0.25)}, i).real, 1.0);
    EXPECT_EQ(i->GetSkeleton()->stateData->mixes.size(), 2u);
    // skeleton_animation_set_ext on track 0 restarts the image as well; on another track not.
    i->image_index = 7;
    EXPECT_EQ(Call("skeleton_animation_set_ext", {Text("long"), Real(0)}, i).real, 1.0);
    EXPECT_EQ(i->image_index, 0.0f);
    entry = i->GetSkeleton()->state->GetCurrent(0);
    ASSERT_TRUE(entry && entry->mixingFrom);
    EXPECT_EQ(entry->animation->name, "long");
    EXPECT_EQ(entry->mixDuration, 0.25f);
    EXPECT_EQ(entry->trackTime, 0.0f);
    i->image_index = 7;
    EXPECT_EQ(Call("skeleton_animation_set_ext", {Text("walk"), Real(2)}, i).real, 1.0);
    EXPECT_EQ(i->image_index, 7.0f);
}

// A sprite index shows an attachment made from the sprite's frame 0 at its origin: the 4 x 4
// frame with its origin at (1, 3) lies 1 left and 1 up to 3 right and 5 up of the root (at
// (100, 50), y down the screen); a sprite that does not exist empties the slot.
TEST_F(Skeletons, ASpriteIndexShowsAnAttachmentMadeAtItsOrigin)
{
    Load(2);
    CInstance* i = Spawn(100, 50);
    CSprite* plain = Sprite_Get(SPR_PLAIN);
    plain->xOrigin = 1;
    plain->yOrigin = 3;
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Real(SPR_PLAIN)}, i).real, 1.0);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 27u);
    EXPECT_FLOAT_EQ(v[21].x, 99.0f); // the top slot's bottom-left corner
    EXPECT_FLOAT_EQ(v[21].y, 49.0f);
    EXPECT_FLOAT_EQ(v[23].x, 103.0f); // its top-right corner
    EXPECT_FLOAT_EQ(v[23].y, 45.0f);
    // Set again, the attachment made the first time is shown, not made once more.
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("body"), Real(SPR_PLAIN)}, i).real, 1.0);
    EXPECT_EQ(i->GetSkeleton()->created.size(), 1u);
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Real(99)}, i).real, 1.0);
    ScriptValue shown = Call("skeleton_attachment_get", {Text("top")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "");
    ScriptValue_Release(&shown);
    shown = Call("skeleton_attachment_get", {Text("body")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "spr_plain");
    ScriptValue_Release(&shown);
}

// A skeleton sprite drawn by an instance of another sprite (or by none) is drawn from its own
// setup at the place given: the first animation's first frame, the default skin.
TEST_F(Skeletons, ASkeletonSpriteDrawnWithoutItsInstanceDrawsItsSetupAtThePlaceGiven)
{
    Load(2);
    CInstance* plain = world.Spawn(OBJ, 0, 0);
    plain->sprite_index = SPR_PLAIN;
    for (CInstance* self : {plain, static_cast<CInstance*>(nullptr)})
    {
        SCOPED_TRACE(self ? "a plain instance" : "no instance");
        device.draws.clear();
        Call("draw_sprite_ext", {Real(SPR_SKEL), Real(0), Real(100), Real(50), Real(1), Real(1), Real(0),
                                 Real(0xFFFFFF), Real(1)},
             self);
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_EQ(v.size(), 27u); // body, cape and lid
        float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
        for (size_t k = 0; k < 6; ++k)
        {
            left = std::min(left, v[k].x), right = std::max(right, v[k].x);
            top = std::min(top, v[k].y), bottom = std::max(bottom, v[k].y);
        }
        EXPECT_FLOAT_EQ(left, 90.0f); // the 20 x 10 body around the root
        EXPECT_FLOAT_EQ(right, 110.0f);
        EXPECT_FLOAT_EQ(top, 45.0f);
        EXPECT_FLOAT_EQ(bottom, 55.0f);
        EXPECT_EQ(plain->GetSkeleton(), nullptr);
    }
}

// With the collision outline on, the instance's draw adds lines around the box and along the
// polygon, the last from its last point back to its first.
TEST_F(Skeletons, TheCollisionOutlineDrawsTheBoxAndClosesEachPolygon)
{
    Load(2);
    CInstance* i = Spawn(100, 50);
    EXPECT_EQ(Call("skeleton_collision_draw_set", {Real(1)}, i).real, 1.0);
    device.draws.clear();
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    GR_Batch_Flush();
    std::vector<GR_VertexColour> lines;
    for (const RecordedDraw& draw : device.draws)
        if (draw.primitive == gfx::GfxPrimitive::LineList)
        {
            const size_t at = lines.size(), n = draw.vertices.size() / sizeof(GR_VertexColour);
            lines.resize(at + n);
            std::memcpy(lines.data() + at, draw.vertices.data(), n * sizeof(GR_VertexColour));
        }
    ASSERT_EQ(lines.size(), 16u); // four box edges, four polygon edges
    const float ox = GR_PRIMITIVE_OFFSET_X, oy = GR_PRIMITIVE_OFFSET_Y; // lines are drawn offset
    EXPECT_FLOAT_EQ(lines[14].x, 95.0f + ox);
    EXPECT_FLOAT_EQ(lines[14].y, 45.0f + oy);
    EXPECT_FLOAT_EQ(lines[15].x, 95.0f + ox);
    EXPECT_FLOAT_EQ(lines[15].y, 55.0f + oy);
}

// Under a game shader the collision outline goes as textured lines (the white texture), which
// the shader's inputs take, at the polygon's own positions.
TEST_F(Skeletons, UnderAGameShaderTheCollisionOutlineIsDrawnAsTexturedLines)
{
    GDShader shader;
    shader.name = "shd_plain";
    shader.type = 2;
    shader.vertex.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    shader.vertex.code = "#version 330 core\nvoid main() {}\n";
    shader.pixel.samplers = {{"pn_BaseTexture", 2}};
    shader.pixel.code = shader.vertex.code;
    Shader_RegisterBuiltins();
    VertexFormat_Register();
    VertexFormat_InstallHooks();
    Load(2, kSkeleton, {shader});
    Shader_RegisterBuiltins();
    CInstance* i = Spawn(100, 50);
    EXPECT_EQ(Call("skeleton_collision_draw_set", {Real(1)}, i).real, 1.0);
    Call("shader_set", {Real(0)});
    device.draws.clear();
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    GR_Batch_Flush();
    std::vector<GR_VertexTextured> lines;
    for (const RecordedDraw& draw : device.draws)
        if (draw.primitive == gfx::GfxPrimitive::LineList)
        {
            ASSERT_EQ(draw.stride, sizeof(GR_VertexTextured));
            const size_t at = lines.size(), n = draw.vertices.size() / sizeof(GR_VertexTextured);
            lines.resize(at + n);
            std::memcpy(lines.data() + at, draw.vertices.data(), n * sizeof(GR_VertexTextured));
        }
    Call("shader_reset", {});
    VertexFormat_Reset();
    ASSERT_EQ(lines.size(), 16u); // four box edges, four polygon edges
    EXPECT_FLOAT_EQ(lines[14].x, 95.0f);
    EXPECT_FLOAT_EQ(lines[14].y, 45.0f);
    EXPECT_FLOAT_EQ(lines[15].x, 95.0f);
    EXPECT_FLOAT_EQ(lines[15].y, 55.0f);
    EXPECT_EQ(lines[15].colour, GR_GetDrawColour());
}

TEST_F(Skeletons, AgainstAMaskedSpriteOnlyTheMasksSetPixelsInsideAPolygonCollide)
{
    Load(2);
    Function_Game_Register();
    CInstance* wall = world.Spawn(OBJ, 200, 100);
    wall->sprite_index = SPR_MASKED;
    // The skeleton's bounding polygon spans 10 x 10 pixels around its position; the wall's box
    // covers x 200-219 and its mask only x 215-219 (frame 0, frames taken modulo 2).
    const struct
    {
        float x;
        float wallFrame;
        bool hits;
    } cases[] = {{205, 0, false}, {212, 0, true}, {212, 1, false}, {212, 2, true}, {212, 3, false}, {230, 0, false}};
    for (const auto& c : cases)
    {
        CInstance* self = Spawn(c.x, 110);
        wall->image_index = c.wallFrame;
        const ScriptValue meeting = Call("place_meeting", {Real(c.x), Real(110), Real(wall->id)}, self);
        EXPECT_EQ(meeting.real != 0.0, c.hits) << "x " << c.x << ", wall frame " << c.wallFrame;
    }
}

TEST_F(Skeletons, AttachmentsFromSpriteFramesWarnOfCropping)
{
    Load(2);
    CInstance* i = Spawn();
    CSprite* plain = Sprite_Get(SPR_PLAIN);
    ASSERT_TRUE(plain && plain->pageEntries && plain->pageEntries[0]);
    const std::vector<ScriptValue> args = {Text("patch"), Real(SPR_PLAIN), Real(0), Real(0), Real(0),
                                           Real(1),       Real(1),         Real(0)};
    plain->pageEntries[0]->h = 2; // trimmed: 2 of 4 rows
    EXPECT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
    EXPECT_TRUE(console.Contains("WARNING: Sprite 'spr_plain' is cropped, sprites used by Spine must be uncropped\n"));
    plain->pageEntries[0]->h = 4;
    console.Clear();
    plain->pageEntries[0]->w = 3; // trimmed: 3 of 4 columns
    EXPECT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
    EXPECT_TRUE(console.Contains("WARNING: Sprite 'spr_plain' is cropped, sprites used by Spine must be uncropped\n"));
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Text("patch")}, i).real, 1.0);
    ScriptValue shown = Call("skeleton_attachment_get", {Text("top")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "patch");
    ScriptValue_Release(&shown);
    plain->pageEntries[0]->w = 4;
}

// An instance keeps no skeleton record made from skeleton data its sprite no longer holds:
// after the sprite is deleted (or replaced), its box, collisions and draws find no skeleton.
TEST_F(Skeletons, AnInstanceLetsGoOfItsSkeletonWhenItsSpriteIsDeleted)
{
    Load(2);
    Function_Resource_Register();
    Function_Game_Register();
    CInstance* i = Spawn(100, 50);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    ASSERT_NE(i->GetSkeleton(), nullptr);
    Call("sprite_delete", {Real(SPR_SKEL)});
    i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Call("distance_to_point", {Real(0), Real(0)}, i);
    Call("collision_point", {Real(101), Real(51), Real(OBJ), Real(1), Real(0)}, i);
    EXPECT_EQ(i->GetSkeleton(), nullptr);
}

// A copy of a skeleton (here the one draw_skeleton_instance draws) makes again the attachments
// its source made from sprites, from those sprites as they are now: one whose sprite was
// deleted since is left out, and the copy's slot keeps its setup attachment.
TEST_F(Skeletons, CopiesLeaveOutAttachmentsWhoseSpriteWasDeleted)
{
    Load(2);
    Function_Resource_Register();
    CInstance* i = Spawn();
    const std::vector<ScriptValue> args = {Text("patch"), Real(SPR_PLAIN), Real(0), Real(0),
                                           Real(0),       Real(1),         Real(1), Real(0)};
    ASSERT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
    ASSERT_EQ(Call("skeleton_attachment_set", {Text("top"), Text("patch")}, i).real, 1.0);
    Call("sprite_delete", {Real(SPR_PLAIN)});
    ASSERT_EQ(Sprite_Get(SPR_PLAIN), nullptr);

    device.draws.clear();
    std::vector<ScriptValue> draw = {Real(i->id), Text(""), Text(""), Real(0),        Real(0), Real(0),
                                     Real(1),     Real(1),  Real(0),  Real(0xFFFFFF), Real(1)};
    Call("draw_skeleton_instance", std::move(draw));
    GR_Batch_Flush();
    EXPECT_EQ(DrawnVertices().size(), 27u); // body, cape and the top slot's setup lid
}

// An attachment made from a sprite made at run time, shown on a slot, draws nothing once that
// sprite is deleted (its textures freed), also when another sprite made after takes the freed
// texture; the other slots draw as before. Both the room's draw of the instance and
// draw_skeleton by the instance (in its current skin, which keeps what the slots show) draw its
// own skeleton.
TEST_F(Skeletons, AnAttachmentWhoseSpriteWasDeletedDrawsNothing)
{
    Load(2);
    Function_Resource_Register();
    const auto drawSkeleton = [this](CInstance* i)
    {
        Call("draw_skeleton",
             {Real(SPR_SKEL), Text(""), Text("default"), Real(0), Real(100), Real(50), Real(1), Real(1),
              Real(0), Real(0xFFFFFF), Real(1)},
             i);
    };
    const std::function<void(CInstance*)> draws[] = {Room_DrawInstance, drawSkeleton};
    for (size_t d = 0; d < std::size(draws); ++d)
        for (const bool another : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "draw " << d << ", another sprite " << another);
            CInstance* i = Spawn();
            const double made = Call("sprite_duplicate", {Real(SPR_PLAIN)}).real;
            ASSERT_GE(made, 0.0);
            const int32_t texture = Sprite_Get(static_cast<int32_t>(made))->pageEntries[0]->tp;
            const std::vector<ScriptValue> args = {Text("patch"), Real(made), Real(0), Real(0),
                                                   Real(0),       Real(1),    Real(1), Real(0)};
            ASSERT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
            ASSERT_EQ(Call("skeleton_attachment_set", {Text("top"), Text("patch")}, i).real, 1.0);
            draws[d](i);
            ASSERT_EQ(DrawnVertices().size(), 27u); // body, cape and the patch
            ASSERT_EQ(Call("sprite_delete", {Real(made)}).real, 1.0);
            double later = -1.0;
            if (another)
            {
                later = Call("sprite_duplicate", {Real(SPR_PLAIN)}).real;
                ASSERT_EQ(Sprite_Get(static_cast<int32_t>(later))->pageEntries[0]->tp, texture);
            }
            i->image_index = 1; // a new pose
            draws[d](i);
            EXPECT_EQ(DrawnVertices().size(), 21u); // body and cape
            if (later >= 0.0) Call("sprite_delete", {Real(later)});
        }
}

// The list built-ins give the sprite's names in the order of its data.
TEST_F(Skeletons, TheListBuiltinsNameTheSpritesAnimationsSkinsBonesAndSlots)
{
    Load(2);
    const struct
    {
        const char* builtin;
        std::vector<std::string> names;
    } cases[] = {
        {"skeleton_animation_list", {"walk", "long"}},
        {"skeleton_skin_list", {"default", "alt"}},
        {"skeleton_bone_list", {"root", "arm"}},
        {"skeleton_slot_list", {"body", "cape", "hit", "top"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        const int32_t list = DsList_Create();
        EXPECT_EQ(Call(c.builtin, {Real(SPR_SKEL), Real(list)}).real, -1.0);
        DsMutexGuard guard;
        CDS_List* l = DsList_Get(list);
        std::vector<std::string> names;
        for (int32_t k = 0; k < l->Size(); ++k) names.push_back(ScriptValue_GetStringText(l->GetItem(k)));
        EXPECT_EQ(names, c.names);
    }
}

namespace
{
// The skeleton with a slot that shows nothing at first, a triangle as its bounding box, the
// cape's triangles wound the other way (clockwise with y up, as the hit test counts inside)
// and an attachment named "hat" in both skins (16 wide in the default one, 8 in "alt").
std::string SlotsVariantSkeleton()
{
    std::string json = kSkeleton;
    auto replace = [&json](const std::string& from, const std::string& to)
    {
        const size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) json.replace(at, from.size(), to);
    };
    replace(R"({"name": "top", "bone": "root", "attachment": "lid", "color": "FF8000FF"})",
            R"({"name": "top", "bone": "root", "attachment": "lid", "color": "FF8000FF"}, {"name": "bare", "bone": "arm"})");
    replace(R"("vertexCount": 4, "vertices": [-5,-5, 5,-5, 5,5, -5,5])", R"("vertexCount": 3, "vertices": [-5,-5, 5,-5, 0,5])");
    replace(R"("triangles": [0,1,2, 0,2,3, 0,3,4, 0,4,5, 0,5,1])", R"("triangles": [0,2,1, 0,3,2, 0,4,3, 0,5,4, 0,1,5])");
    replace(R"("body": {"body": {"width": 20, "height": 10}},)",
            R"("body": {"body": {"width": 20, "height": 10}, "hat": {"width": 16, "height": 16}},)");
    return json;
}

// The maps of a slot data list as name/bone/attachment triples (a missing key reads "?").
std::vector<std::string> SlotDataTriples(int32_t list)
{
    DsMutexGuard guard;
    std::vector<std::string> out;
    CDS_List* l = DsList_Get(list);
    for (int32_t k = 0; l && k < l->Size(); ++k)
    {
        CDS_Map* map = DsMap_Get(static_cast<int32_t>(l->GetItem(k)->real));
        std::string triple;
        for (const char* key : {"name", "bone", "attachment"})
        {
            ScriptValue name;
            ScriptValue_MakeString(&name, key);
            CDS_MapEntry* entry = map ? map->Find(&name) : nullptr;
            ScriptValue::Free(&name);
            triple += std::string(triple.empty() ? "" : "/") + (entry ? ScriptValue_GetStringText(&entry->value) : "?");
        }
        out.push_back(triple);
    }
    return out;
}
} // namespace

// A slot's map holds its name, its bone's name and the attachment it shows, "(none)" for none:
// the setup one for the sprite, the one shown now for an instance.
TEST_F(Skeletons, SlotDataMapsNameEachSlotsBoneAndAttachment)
{
    Load(2, SlotsVariantSkeleton());
    const int32_t list = DsList_Create();
    EXPECT_EQ(Call("skeleton_slot_data", {Real(SPR_SKEL), Real(list)}).real, 1.0);
    EXPECT_EQ(SlotDataTriples(list), (std::vector<std::string>{"body/root/body", "cape/arm/cape", "hit/root/hit",
                                                               "top/root/lid", "bare/arm/(none)"}));
    CInstance* i = Spawn();
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Real(99)}, i).real, 1.0); // no such sprite: empty
    const int32_t shown = DsList_Create();
    EXPECT_EQ(Call("skeleton_slot_data_instance", {Real(shown)}, i).real, 1.0);
    EXPECT_EQ(SlotDataTriples(shown), (std::vector<std::string>{"body/root/body", "cape/arm/cape", "hit/root/hit",
                                                                "top/root/(none)", "bare/arm/(none)"}));
}

// An attachment name found in the current skin is taken from it before the other skins.
TEST_F(Skeletons, AnAttachmentNameIsLookedUpInTheCurrentSkinFirst)
{
    Load(2, SlotsVariantSkeleton());
    CInstance* i = Spawn(100, 50);
    for (const auto& [skin, width] : {std::pair<const char*, float>{"default", 16.0f}, {"alt", 8.0f}})
    {
        SCOPED_TRACE(skin);
        EXPECT_EQ(Call("skeleton_skin_set", {Text(skin)}, i).real, 1.0);
        EXPECT_EQ(Call("skeleton_attachment_set", {Text("body"), Text("hat")}, i).real, 1.0);
        i->image_index += 1; // a new pose
        Sprite_Get(SPR_SKEL)->DrawForInstance(i);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_GE(v.size(), 6u);
        float left = v[0].x, right = v[0].x;
        for (size_t k = 0; k < 6; ++k) left = std::min(left, v[k].x), right = std::max(right, v[k].x);
        EXPECT_FLOAT_EQ(right - left, width);
    }
}

// The slots under a point: a region ends at its edge, a mesh is hit through any of its
// triangles, a bounding box of three points is a triangle, and the list is emptied before it
// is filled.
TEST_F(Skeletons, FindSlotMeetsRegionsMeshTrianglesAndTriangularBoxes)
{
    Load(2, SlotsVariantSkeleton());
    CInstance* i = Spawn(100, 50);
    const int32_t list = DsList_Create();
    const struct
    {
        float x, y;
        std::vector<std::string> slots;
    } cases[] = {
        {104.95f, 51, {"top", "body"}},         // just inside the lid and the body, outside the triangle
        {105.05f, 51, {"body"}},                // just outside the lid
        {100, 51, {"top", "hit", "body"}},      // inside the triangle too
        {103, 47, {"top", "body"}},             // beside the triangle's tip
        {125, 50, {"cape"}},                    // the cape's last triangle (its left quarter)
        {135, 50, {"cape"}},                    // its right quarter
        {140, 50, {}},                          // right of the cape
        {130, 60, {}},                          // below it
        {118, 50, {}},                          // left of it, between the cape and the body
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        for (int pass = 0; pass < 2; ++pass) // the same list twice: the second call lists the same
        {
            Call("skeleton_find_slot", {Real(c.x), Real(c.y), Real(list)}, i);
            DsMutexGuard guard;
            CDS_List* l = DsList_Get(list);
            std::vector<std::string> names;
            for (int32_t k = 0; k < l->Size(); ++k) names.push_back(ScriptValue_GetStringText(l->GetItem(k)));
            EXPECT_EQ(names, c.slots);
        }
    }
}

// skeleton_slot_colour_set sets the slot's colour and alpha; a slot that does not exist reads
// white and opaque.
TEST_F(Skeletons, SlotColourAndAlphaRoundTripThroughTheBuiltins)
{
    Load(2);
    CInstance* i = Spawn();
    EXPECT_EQ(Call("skeleton_slot_colour_set", {Text("top"), Real(0xFF00FF), Real(0.25)}, i).real, 1.0);
    EXPECT_EQ(Call("skeleton_slot_colour_get", {Text("top")}, i).real, static_cast<double>(0xFFFF00FFu));
    EXPECT_EQ(Call("skeleton_slot_alpha_get", {Text("top")}, i).real, 0.25);
    EXPECT_EQ(Call("skeleton_slot_colour_get", {Text("nothing")}, i).real, static_cast<double>(0xFFFFFFFFu));
    EXPECT_EQ(Call("skeleton_slot_alpha_get", {Text("nothing")}, i).real, 1.0);
}

// The bone built-ins: the setup values with the length and the parent's name ("" for the
// root), the pose with its world values; the map is emptied first; a set changes only the
// keys the map holds.
TEST_F(Skeletons, BoneMapsHoldTheSetupAndThePose)
{
    Load(2);
    CInstance* i = Spawn(100, 50);
    const int32_t map = DsMap_Create();
    auto value = [map](const char* key) -> std::string
    {
        DsMutexGuard guard;
        ScriptValue k;
        ScriptValue_MakeString(&k, key);
        CDS_MapEntry* e = DsMap_Get(map)->Find(&k);
        ScriptValue::Free(&k);
        if (!e) return "missing";
        if (e->value.Is(ValueKind::String)) return ScriptValue_GetStringText(&e->value);
        return testing::PrintToString(e->value.real);
    };
    auto put = [map](const char* key, double v)
    {
        DsMutexGuard guard;
        DsMap_AddKeyReal(map, key, v);
    };
    put("stale", 1);
    EXPECT_EQ(Call("skeleton_bone_data_get", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("stale"), "missing");
    EXPECT_EQ(value("length"), "12");
    EXPECT_EQ(value("x"), "30");
    EXPECT_EQ(value("parent"), "root");
    EXPECT_EQ(Call("skeleton_bone_data_get", {Text("root"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("parent"), "");

    {
        DsMutexGuard guard;
        DsMap_Get(map)->Clear();
    }
    put("length", 20);
    EXPECT_EQ(Call("skeleton_bone_data_set", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(Call("skeleton_bone_data_get", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("length"), "20");
    EXPECT_EQ(value("x"), "30");

    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    EXPECT_EQ(Call("skeleton_bone_state_get", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("worldX"), "130");
    EXPECT_EQ(value("worldY"), "50");
    EXPECT_EQ(value("parent"), "root");
    {
        DsMutexGuard guard;
        DsMap_Get(map)->Clear();
    }
    put("angle", 45);
    EXPECT_EQ(Call("skeleton_bone_state_set", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(Call("skeleton_bone_state_get", {Text("arm"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("angle"), "45");
    EXPECT_EQ(value("x"), "30");
    EXPECT_EQ(Call("skeleton_bone_state_get", {Text("root"), Real(map)}, i).real, 1.0);
    EXPECT_EQ(value("parent"), "missing");
}

// The frame of an attachment made from a sprite is taken modulo the sprite's frame count.
TEST_F(Skeletons, AnAttachmentFramePastTheLastWrapsAround)
{
    GameDataDescription d = Description();
    d.pageEntries.push_back({8, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}); // frame 1, 8 texels right of frame 0
    d.sprites[SPR_PLAIN].frames = {0, 1};
    ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
    Function_Graphics_Register();
    world.AddObject(OBJ, "obj_skel");
    world.Link();
    CInstance* i = Spawn(100, 50);
    for (const auto& [frame, left] : {std::pair<double, float>{1, 0.125f}, {2, 0.0f}, {3, 0.125f}})
    {
        SCOPED_TRACE(frame);
        const std::string name = "patch" + std::to_string(static_cast<int>(frame));
        const std::vector<ScriptValue> args = {Text(name.c_str()), Real(SPR_PLAIN), Real(frame), Real(0),
                                               Real(0),            Real(1),         Real(1),     Real(0)};
        ASSERT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
        ASSERT_EQ(Call("skeleton_attachment_set", {Text("body"), Text(name.c_str())}, i).real, 1.0);
        i->image_index += 1; // a new pose
        Sprite_Get(SPR_SKEL)->DrawForInstance(i);
        std::vector<GR_VertexTextured> v = DrawnVertices();
        ASSERT_GE(v.size(), 6u);
        float u = v[0].u;
        for (size_t k = 0; k < 6; ++k) u = std::min(u, v[k].u);
        EXPECT_FLOAT_EQ(u, left);
    }
}

// An attachment made from a sprite frame: placed at the given origin less the frame's offset,
// scaled, turned, tinted with the colour and alpha given, and textured with the frame's own
// part of its page (here a frame of 4 x 2 texels from the 64 x 32 page).
TEST_F(Skeletons, AnAttachmentFromAFrameTakesItsPlaceScaleAngleColourAndTexels)
{
    Load(2);
    CInstance* i = Spawn(100, 50);
    TexturePageEntry* entry = Sprite_Get(SPR_PLAIN)->pageEntries[0];
    entry->xOffset = 1;
    entry->h = 2;
    const std::vector<ScriptValue> args = {Text("patch"), Real(SPR_PLAIN), Real(0),    Real(3),        Real(1),
                                           Real(2),       Real(3),         Real(90),   Real(0x0000FF), Real(0.5)};
    EXPECT_EQ(Call("skeleton_attachment_create_colour", args, i).real, 1.0);
    entry->xOffset = 0;
    entry->h = 4;
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("body"), Text("patch")}, i).real, 1.0);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 27u);
    const struct
    {
        float u, v, x, y;
    } corners[] = {{0, 0.0625f, 105, 53}, {0, 0, 99, 53}, {0.0625f, 0, 99, 45}, {0.0625f, 0.0625f, 105, 45}};
    const size_t at[] = {0, 1, 2, 4};
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[at[k]].u, corners[k].u);
        EXPECT_FLOAT_EQ(v[at[k]].v, corners[k].v);
        EXPECT_FLOAT_EQ(v[at[k]].x, corners[k].x);
        EXPECT_FLOAT_EQ(v[at[k]].y, corners[k].y);
        EXPECT_EQ(v[at[k]].colour, 0x7F0000FFu);
    }
}

// ---- Built-ins without a skeleton, and files --------------------------------------------

// Any track number from 0 to the top of the int range takes an animation, which plays on that
// track alone: the tracks between stay empty, and clearing the track empties it again.
TEST_F(Skeletons, AnimationsOnTracksUpToTheLargestIntPlayAlongTrackZero)
{
    Load(2);
    TestGameHeader header(2);
    CInstance* i = Spawn();
    const double top = 2147483647.0;
    auto playing = [&](double track)
    {
        ScriptValue name = Call("skeleton_animation_get_ext", {Real(track)}, i);
        const std::string text = ScriptValue_GetStringText(&name) ? ScriptValue_GetStringText(&name) : "";
        ScriptValue_Release(&name);
        return text;
    };
    for (double track : {3.0, top})
    {
        SCOPED_TRACE(track);
        EXPECT_EQ(Call("skeleton_animation_set_ext", {Text("long"), Real(track)}, i).real, 1.0);
        EXPECT_EQ(playing(track), "long");
    }
    EXPECT_EQ(playing(0), "walk");
    EXPECT_EQ(playing(1000), "");
    Call("skeleton_animation_set_frame", {Real(top), Real(15)}, i);
    EXPECT_FLOAT_EQ(static_cast<float>(Call("skeleton_animation_get_frame", {Real(top)}, i).real), 15.0f);
    Call("draw_self", {}, i); // posed with all three tracks
    Call("skeleton_animation_clear", {Real(top)}, i);
    EXPECT_EQ(playing(top), "");
    EXPECT_EQ(playing(3), "long");
}

// A skeleton built-in whose argument is a script object with a valueOf that deletes the skeleton
// sprite (the acting instance's, or the one named) finds the sprite and its skeleton gone and
// answers as for a missing one, drawing nothing; before, it went on with the deleted sprite's
// record and skeleton data (use after free). SPR is each case's own skeleton sprite (acting
// instance's sprite), ID that instance.
TEST_F(Skeletons, ASpriteDeletedByAConvertedArgumentIsNotUsed)
{
    const struct
    {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"skeleton_animation_set_ext", {"\"long\"", "OBJ"}},
        {"skeleton_animation_mix", {"\"walk\"", "\"long\"", "OBJ"}},
        {"skeleton_attachment_create", {"\"patch\"", "PLAIN", "OBJ", "0", "0", "1", "1", "0"}},
        {"skeleton_bone_state_set", {"\"arm\"", "OBJ"}},
        {"skeleton_find_slot", {"OBJ", "0", "0"}},
        {"skeleton_animation_list", {"SPR", "OBJ"}},
        {"draw_skeleton", {"SPR", "\"\"", "\"\"", "OBJ", "0", "0", "1", "1", "0", "16777215", "1"}},
        {"draw_skeleton_time", {"SPR", "\"\"", "\"\"", "OBJ", "0", "0", "1", "1", "0", "16777215", "1"}},
        {"draw_skeleton_instance", {"ID", "\"\"", "\"\"", "OBJ", "0", "0", "1", "1", "0", "16777215", "1"}},
        {"draw_skeleton_collision", {"SPR", "\"\"", "OBJ", "0", "0", "1", "1", "0", "16777215"}},
    };
    const int32_t count = static_cast<int32_t>(std::size(cases)), plain = count;
    GameDataDescription d = TestGameData::Describe();
    d.general.major = 2;
    d.textures = {{0, 0, PagePng()}};
    d.pageEntries = {{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}};
    for (int32_t k = 0; k < count; ++k)
        d.sprites.push_back(SkeletonRecord(2));
    d.sprites.push_back(PlainRecord());
    // Case k's code sets global.del to k, which the valueOf deletes.
    std::string source =
        ".code convert\n.script convert\n    push.v $del$ global\n    call.i sprite_delete 1\n"
        "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n";
    for (int32_t k = 0; k < count; ++k)
        source += ".code main" + std::to_string(k) + "\n    push.d " + std::to_string(k) +
                  "\n    conv.d.v\n    pop.v.v $del$ global\n" +
                  ReplaceAll(ReplaceAll(ReplaceAll(CallLinesWithObject(cases[k].name, cases[k].args), "SPR",
                                                   std::to_string(k)),
                                        "PLAIN", std::to_string(plain)),
                             "push.d ID\n    conv.d.v\n", "push.b.v $id$\n") +
                  "    ret.v\n";
    Variable_BuiltIn_Init();
    JS_RegisterCompilerBuiltins();
    Function_Graphics_Register();
    Function_Resource_Register();
    TestBytecode bc(source, d);
    ASSERT_TRUE(bc.loaded) << bc.error << console.Text();
    object = world.AddObject(OBJ, "obj_skel");
    world.Link();
    for (int32_t k = 0; k < count; ++k)
    {
        SCOPED_TRACE(cases[k].name);
        CInstance* i = Spawn();
        i->sprite_index = k;
        ASSERT_NE(i->GetSkeleton(), nullptr);
        device.draws.clear();
        ScriptValue r = bc.Run("main" + std::to_string(k), i);
        GR_Batch_Flush();
        EXPECT_EQ(Sprite_Get(k), nullptr);
        EXPECT_DOUBLE_EQ(r.real, -1.0);
        EXPECT_TRUE(device.draws.empty());
        EXPECT_EQ(i->GetSkeleton(), nullptr);
        ScriptValue_Release(&r);
    }
}

TEST_F(Skeletons, BuiltinsOnPlainSpritesAnswerTheirFailureValues)
{
    Load(2);
    CInstance* plain = world.Spawn(OBJ, 0, 0);
    plain->sprite_index = SPR_PLAIN;
    EXPECT_EQ(Call("skeleton_animation_set", {Text("walk")}, plain).real, 0.0);
    EXPECT_EQ(Call("skeleton_animation_set_ext", {Text("walk"), Real(0)}, plain).real, -1.0);
    const int32_t list = DsList_Create();
    EXPECT_EQ(Call("skeleton_animation_list", {Real(SPR_PLAIN), Real(list)}).real, -1.0);
    EXPECT_TRUE(console.Contains("skeleton_animation_list: Sprite is not a Skeleton")) << console.Text();
    EXPECT_EQ(Call("skeleton_animation_list", {Real(SPR_SKEL), Real(list)}).real, -1.0);
    DsMutexGuard guard;
    EXPECT_EQ(DsList_Get(list)->Size(), 2);
}

// Each built-in converts its values first to last, whether or not the acting instance has a
// skeleton: the first value that does not convert is the one reported. Before, the coloured
// attachment maker read its colour and alpha ahead of the others, and the collision-outline
// switch read nothing without a skeleton.
TEST_F(Skeletons, ValuesAreConvertedInArgumentOrder)
{
    Load(2);
    RuntimeErrorTrap trap;
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"skeleton_attachment_create_colour",
         {{"made", 0}, {nullptr, SPR_PLAIN}, {}, {}, {}, {nullptr, 1}, {nullptr, 1}, {}, {nullptr, 255}, {nullptr, 1}},
         1},
        {"skeleton_attachment_create", {{"made", 0}, {nullptr, SPR_PLAIN}, {}, {}, {}, {nullptr, 1}, {nullptr, 1}, {}},
         1},
        {"skeleton_collision_draw_set", {{nullptr, 1}}, 0},
        {"skeleton_animation_mix", {{"walk", 0}, {"long", 0}, {nullptr, 0.5}}, 2},
        {"skeleton_slot_colour_set", {{"body", 0}, {nullptr, 255}, {nullptr, 1}}, 1},
        {"draw_skeleton",
         {{nullptr, SPR_PLAIN}, {"walk", 0}, {"", 0}, {}, {}, {}, {nullptr, 1}, {nullptr, 1}, {}, {nullptr, 255},
          {nullptr, 1}},
         3},
        {"draw_skeleton_collision",
         {{nullptr, SPR_PLAIN}, {"walk", 0}, {}, {}, {}, {nullptr, 1}, {nullptr, 1}, {}, {nullptr, 255}},
         2},
    };
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
}

// A precise skeleton sprite meets points and lines through its bounding polygon, not only its
// box: turned by 45 degrees the polygon is a diamond whose box corners lie outside it. A line
// meets the polygon where it crosses one of its edges.
TEST_F(Skeletons, PointsAndLinesMeetTheBoundingPolygonNotOnlyItsBox)
{
    Load(2);
    Function_Game_Register();
    Sprite_Get(SPR_SKEL)->precise = true;
    CInstance* i = Spawn(100, 50);
    i->image_angle = 45;
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    const double id = i->id, none = -4.0;
    const struct
    {
        std::vector<double> line; // a point when two values
        double found;
        const char* why;
    } cases[] = {
        {{100, 50}, id, "the centre"},
        {{106, 44}, none, "a point in the box's corner"},
        {{106, 44, 100, 50}, id, "a line across the polygon's edge"},
        {{104, 43, 107, 46}, none, "a line across the box's corner"},
        {{96, 50, 104, 50}, none, "a line inside the polygon, crossing none of its edges"},
    };
    for (const auto& c : cases)
    {
        std::vector<ScriptValue> args;
        for (double v : c.line) args.push_back(Real(v));
        for (double v : {double(OBJ), 1.0, 0.0}) args.push_back(Real(v));
        const char* builtin = c.line.size() == 2 ? "collision_point" : "collision_line";
        EXPECT_EQ(Call(builtin, std::move(args)).real, c.found) << c.why;
    }
    // A rectangle over the box's corner only, and another turned skeleton whose box overlaps
    // that corner, do not meet the diamond either.
    EXPECT_EQ(Call("collision_rectangle", {Real(104), Real(43), Real(107), Real(46), Real(OBJ), Real(1), Real(0)}).real,
              none);
    CInstance* other = Spawn(113, 37);
    other->image_angle = 45;
    Sprite_Get(SPR_SKEL)->DrawForInstance(other);
    other->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_EQ(Call("place_meeting", {Real(113), Real(37), Real(i->id)}, other).real, 0.0);
    EXPECT_EQ(Call("place_meeting", {Real(105), Real(45), Real(i->id)}, other).real, 1.0);
}

// A clipping slot cuts the slots after it, up to its end slot, to its polygon: the body (x 90
// to 110 around the root at x 100) is drawn only left of the root; the cape after the end slot
// is drawn whole.
TEST_F(Skeletons, AClippingSlotCutsTheSlotsUpToItsEndSlot)
{
    std::string json = kSkeleton;
    const std::string slot = R"({"name": "body", "bone": "root", "attachment": "body"},)";
    json.replace(json.find(slot), slot.size(),
                 R"({"name": "mask", "bone": "root", "attachment": "mask"},)" + slot);
    const std::string skin = R"("body": {"body": {"width": 20, "height": 10}},)";
    json.replace(json.find(skin), skin.size(),
                 R"("mask": {"mask": {"type": "clipping", "end": "body", "vertexCount": 4,
                                      "vertices": [-20,-20, 0,-20, 0,20, -20,20]}},)" + skin);
    Load(2, json);
    ASSERT_NE(Data(), nullptr);
    CInstance* i = Spawn(100, 50);
    Sprite_Get(SPR_SKEL)->DrawForInstance(i);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_GT(v.size(), 21u); // the body's triangles, then the cape's 15 and the lid's 6
    const size_t body = v.size() - 21;
    ASSERT_EQ(body % 3, 0u);
    float area = 0.0f, left = 1e9f, right = -1e9f;
    for (size_t k = 0; k < body; k += 3)
        area += std::fabs((v[k + 1].x - v[k].x) * (v[k + 2].y - v[k].y) - (v[k + 2].x - v[k].x) * (v[k + 1].y - v[k].y)) /
                2.0f;
    for (size_t k = 0; k < body; ++k) left = std::min(left, v[k].x), right = std::max(right, v[k].x);
    EXPECT_NEAR(area, 100.0f, 1e-2); // half of 20 x 10
    EXPECT_FLOAT_EQ(left, 90.0f);
    EXPECT_FLOAT_EQ(right, 100.0f);
    // The cape's mesh reaches 8 past its bone at x 130.
    float capeRight = -1e9f;
    for (size_t k = body; k < body + 15; ++k) capeRight = std::max(capeRight, v[k].x);
    EXPECT_FLOAT_EQ(capeRight, 138.0f);
    // The clipping slot is never a slot under a point: inside its polygon only the body is.
    const int32_t list = DsList_Create();
    Call("skeleton_find_slot", {Real(92), Real(50), Real(list)}, i);
    DsMutexGuard guard;
    CDS_List* found = DsList_Get(list);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->Size(), 1);
    EXPECT_STREQ(ScriptValue_GetStringText(found->GetItem(0)), "body");
}

// draw_skeleton_collision outlines the bounding box and polygons of the sprite posed at the
// place given, without an instance.
TEST_F(Skeletons, DrawSkeletonCollisionOutlinesTheBoxAndPolygonsAtThePlaceGiven)
{
    Load(2);
    device.draws.clear();
    Call("draw_skeleton_collision",
         {Real(SPR_SKEL), Text(""), Real(0), Real(100), Real(50), Real(1), Real(1), Real(0), Real(0xFFFFFF)});
    GR_Batch_Flush();
    std::vector<GR_VertexColour> lines;
    for (const RecordedDraw& draw : device.draws)
    {
        ASSERT_EQ(draw.primitive, gfx::GfxPrimitive::LineList);
        const size_t at = lines.size(), n = draw.vertices.size() / sizeof(GR_VertexColour);
        lines.resize(at + n);
        std::memcpy(lines.data() + at, draw.vertices.data(), n * sizeof(GR_VertexColour));
    }
    ASSERT_EQ(lines.size(), 16u); // four box edges, four polygon edges
    const float ox = GR_PRIMITIVE_OFFSET_X, oy = GR_PRIMITIVE_OFFSET_Y;
    EXPECT_FLOAT_EQ(lines[0].x, 95.0f + ox); // the box's left edge, top to bottom
    EXPECT_FLOAT_EQ(lines[0].y, 45.0f + oy);
    EXPECT_FLOAT_EQ(lines[1].y, 55.0f + oy);
    EXPECT_FLOAT_EQ(lines[14].x, 95.0f + ox); // the polygon's closing edge
    EXPECT_FLOAT_EQ(lines[14].y, 45.0f + oy);
    EXPECT_FLOAT_EQ(lines[15].y, 55.0f + oy);
}

// draw_skeleton_instance of an instance without a skeleton says so and draws nothing; a copy
// drawn of an instance shows the attachments it made from sprites that still exist.
TEST_F(Skeletons, DrawSkeletonInstanceNeedsASkeletonAndShowsItsMadeAttachments)
{
    Load(2);
    CInstance* plain = world.Spawn(OBJ, 0, 0);
    plain->sprite_index = SPR_PLAIN;
    auto drawInstance = [&](CInstance* of) {
        device.draws.clear();
        Call("draw_skeleton_instance", {Real(of->id), Text(""), Text(""), Real(0), Real(100), Real(50), Real(1),
                                        Real(1), Real(0), Real(0xFFFFFF), Real(1)});
        GR_Batch_Flush();
    };
    drawInstance(plain);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(console.Contains("skeleton_draw_instance: specified instance " + std::to_string(plain->id) +
                                 " does not have skeleton data\n"))
        << console.Text();

    CInstance* i = Spawn();
    const std::vector<ScriptValue> args = {Text("patch"), Real(SPR_PLAIN), Real(0), Real(0),
                                           Real(0),       Real(1),         Real(1), Real(0)};
    ASSERT_EQ(Call("skeleton_attachment_create", args, i).real, 1.0);
    ASSERT_EQ(Call("skeleton_attachment_set", {Text("top"), Text("patch")}, i).real, 1.0);
    drawInstance(i);
    const std::vector<GR_VertexTextured> v = DrawnVertices();
    ASSERT_EQ(v.size(), 27u); // body, cape and the top slot's patch
    float left = v[21].x, right = v[21].x;
    for (size_t k = 21; k < 27; ++k) left = std::min(left, v[k].x), right = std::max(right, v[k].x);
    EXPECT_FLOAT_EQ(right - left, 4.0f); // the 4-wide patch, not the 10-wide lid
}

// Attachments are made only from bitmap sprites: a skeleton sprite is refused with an error,
// by skeleton_attachment_create (answering -1) and by skeleton_attachment_set of its index
// (the slot keeps what it showed).
TEST_F(Skeletons, AttachmentsAreMadeOnlyFromBitmapSprites)
{
    Load(2);
    CInstance* i = Spawn();
    const std::vector<ScriptValue> args = {Text("made"), Real(SPR_SKEL), Real(0), Real(0),
                                           Real(0),      Real(1),        Real(1), Real(0)};
    EXPECT_EQ(Call("skeleton_attachment_create", args, i).real, -1.0);
    EXPECT_TRUE(console.Contains(
        "ERROR: Sprite 'spr_skel' is not valid for use as an attachment (must be a bitmap)\n"))
        << console.Text();
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Text("made")}, i).real, 1.0);
    console.Clear();
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("top"), Real(SPR_SKEL)}, i).real, 1.0);
    EXPECT_TRUE(console.Contains("ERROR: Sprite 'spr_skel' is not valid for use as an attachment\n"))
        << console.Text();
    ScriptValue shown = Call("skeleton_attachment_get", {Text("top")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "lid");
    ScriptValue_Release(&shown);
}

// skeleton_skin_set of no name takes the skin off: the default skin's attachments still show.
TEST_F(Skeletons, NoSkinNameTakesTheSkinOff)
{
    Load(2);
    CInstance* i = Spawn();
    ASSERT_EQ(Call("skeleton_skin_set", {Text("alt")}, i).real, 1.0);
    auto skin = [&] {
        ScriptValue r = Call("skeleton_skin_get", {}, i);
        const std::string text = ScriptValue_GetStringText(&r) ? ScriptValue_GetStringText(&r) : "";
        ScriptValue_Release(&r);
        return text;
    };
    EXPECT_EQ(skin(), "alt");
    EXPECT_EQ(Call("skeleton_skin_set", {Text("")}, i).real, 1.0);
    EXPECT_EQ(skin(), "");
    EXPECT_EQ(i->GetSkeleton()->skeleton->skin, nullptr);
    EXPECT_EQ(Call("skeleton_attachment_set", {Text("body"), Text("body")}, i).real, 1.0);
    ScriptValue shown = Call("skeleton_attachment_get", {Text("body")}, i);
    EXPECT_STREQ(ScriptValue_GetStringText(&shown), "body");
    ScriptValue_Release(&shown);
}

TEST(SkeletonFiles, SpriteAddOfAJsonFileWithItsAtlasMakesASkeletonSprite)
{
    GameFolder game("skeletons");
    TempFolder::Write(game.folder.Game() + "/hero.json", kSkeleton);
    TempFolder::Write(game.folder.Game() + "/hero.atlas", kAtlas);
    const std::vector<uint8_t> png = PagePng();
    TempFolder::Write(game.folder.Game() + "/page.png", std::string(png.begin(), png.end()));
    CapturedConsole console;
    SpriteRuntime_InstallHooks();
    Sprite_Init();
    const int32_t index = Sprite_Add("hero.json", 1, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0) << console.Text();
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(sprite->numb, 2147483647);
    ASSERT_TRUE(sprite->skeletonData);
    EXPECT_EQ(sprite->skeletonData->atlas->pages[0].width, 64);
    EXPECT_TRUE(console.Contains("Default skin name: default\n"));

    // Replacing a precise image sprite by the skeleton file leaves nothing of the image.
    const int32_t image = Sprite_Add("page.png", 1, true, false, true, false, 0, 0);
    ASSERT_GE(image, 0);
    ASSERT_GT(Sprite_Get(image)->bitmapCount, 0);
    ASSERT_TRUE(Sprite_Replace(image, "hero.json", 1, false, false, false, false, 0, 0));
    const CSprite* replaced = Sprite_Get(image);
    EXPECT_EQ(replaced->kind, SPRITE_KIND_SKELETON);
    EXPECT_EQ(replaced->bitmapCount, 0);
    EXPECT_EQ(replaced->pageEntries, nullptr);
    EXPECT_FALSE(replaced->masksBuilt);
    EXPECT_STREQ(replaced->name, Sprite_GetName(image));
    Sprite_Release();
    SpriteHooks = SpriteServices();
    SpriteFileHooks = SpriteFileServices();
    InstancePrecise = InstancePreciseTests();
    TextureGroup_SetSkeletonHooks({});
}

// sprite_add of a ".json" file makes no sprite when its atlas is missing, or when the atlas or
// the JSON is refused: the reason is on the console and the page textures made are freed.
TEST(SkeletonFiles, SpriteAddOfAJsonFileRefusedMakesNoSpriteAndSaysWhy)
{
    GameFolder game("skeletons");
    const std::vector<uint8_t> png = PagePng();
    TempFolder::Write(game.folder.Game() + "/page.png", std::string(png.begin(), png.end()));
    TempFolder::Write(game.folder.Game() + "/lone.json", kSkeleton);
    TempFolder::Write(game.folder.Game() + "/outside.json", kSkeleton);
    TempFolder::Write(game.folder.Game() + "/outside.atlas",
                      "page.png\nsize: 64,32\nwide\n  xy: 60, 0\n  size: 20, 10\n");
    TempFolder::Write(game.folder.Game() + "/boneless.json", R"({"bones": []})");
    TempFolder::Write(game.folder.Game() + "/boneless.atlas", kAtlas);
    CapturedConsole console;
    SpriteRuntime_InstallHooks();
    Sprite_Init();
    auto live = [] {
        int32_t n = 0;
        for (int32_t id = 0; id < GR_Texture_Count(); ++id) n += GR_Texture_Exists(id) ? 1 : 0;
        return n;
    };
    const struct
    {
        const char* file;
        const char* error; // null: nothing said
    } cases[] = {
        {"lone.json", nullptr},
        {"outside.json", "Error: Region 'wide' lies outside its page\n"},
        {"boneless.json", "Error: Skeleton has no bones\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        console.Clear();
        const int32_t before = live();
        EXPECT_LT(Sprite_Add(c.file, 1, false, false, false, false, 0, 0), 0);
        EXPECT_EQ(live(), before);
        if (c.error)
            EXPECT_TRUE(console.Contains(c.error)) << console.Text();
        else
            EXPECT_FALSE(console.Contains("Error: ")) << console.Text();
    }
    Sprite_Release();
    SpriteHooks = SpriteServices();
    SpriteFileHooks = SpriteFileServices();
    InstancePrecise = InstancePreciseTests();
    TextureGroup_SetSkeletonHooks({});
}

} // namespace
