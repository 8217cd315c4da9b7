// Saved games through the built-ins and the frame loop of a written game in the
// camera-and-layer format: saving at once, loading at the start of the next step, the load
// queue's rules, state that continues after a load, a whole room round trip, and damaged
// streams that change nothing.
#include "Files/Room/Room_GameSave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testvalues::Real;
using testvalues::Str;

namespace
{
enum SaveEntry : int32_t
{
    SAVE_CREATE = 1,
    SAVE_ROOM_START,
    SAVE_BEGIN_STEP,
    SAVE_STEP,
    SAVE_END_STEP,
    SAVE_CREATION_CODE,
    SAVE_ALARM,
};

// The bytes of a buffer from 0 up to its position.
std::vector<uint8_t> SaveBytes(int32_t buffer)
{
    IBuffer* b = Buffer_Get(buffer);
    return b ? std::vector<uint8_t>(b->data, b->data + b->position) : std::vector<uint8_t>{};
}

class GameSaveRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestFrameLoop_OpenDisplay());
        Cameras_InstallHooks();
        RoomLayers_InstallHooks();
        for (int32_t entry = SAVE_CREATE; entry <= SAVE_ALARM; ++entry)
            code.SetAction(entry, [this, entry](CInstance*, CInstance*) { trace.push_back(entry); });
    }
    void TearDown() override
    {
        GameSaveLoad_Reset();
        IO_FreeVirtualKeys();
        Function_Clear();
        Variable_BuiltIn_ResetGlobals();
        Cameras_Reset();
        Buffer_FreeAll();
        TestFrameLoop_CloseGame(); // the run, the display, the quit request, the option switches
    }

    // Room 0: a 320 x 240 room with a view, an instance layer holding two heroes and a
    // background layer, a legacy tile and a creation code; room 1: persistent, one other.
    GameDataDescription Game()
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.roomOrder = {0, 1};
        GDObject hero;
        hero.name = "hero";
        hero.events = {{0, 0, {SAVE_CREATE}},   {7, 4, {SAVE_ROOM_START}}, {3, 1, {SAVE_BEGIN_STEP}},
                       {3, 0, {SAVE_STEP}},     {3, 2, {SAVE_END_STEP}},   {2, 0, {SAVE_ALARM}}};
        GDObject other;
        other.name = "other";
        d.objects = {hero, other};
        GDRoom first;
        first.name = "rm_first";
        first.width = 320;
        first.height = 240;
        first.creationCode = SAVE_CREATION_CODE;
        first.viewsEnabled = true;
        GDRoomView view;
        view.visible = true;
        view.wview = 160;
        view.hview = 120;
        first.views = {view};
        GDRoomInstance a;
        a.object = 0;
        a.id = 100001;
        a.x = 10;
        a.y = 20;
        GDRoomInstance b = a;
        b.id = 100002;
        b.x = 40;
        first.instances = {a, b};
        GDRoomTile tile;
        tile.x = 8;
        tile.y = 8;
        tile.width = 16;
        tile.height = 16;
        tile.depth = 50;
        tile.id = 10000001;
        first.tiles = {tile};
        GDLayer instances;
        instances.name = "Instances";
        instances.id = 1;
        instances.depth = 0;
        instances.instances = {100001, 100002};
        GDLayer back;
        back.name = "Backdrop";
        back.id = 2;
        back.kind = 1;
        back.depth = 100;
        back.background.imageSpeed = 0.0f; // still between steps, so that saves compare
        first.layers = {instances, back};
        GDRoom second;
        second.name = "rm_second";
        second.persistent = true;
        GDRoomInstance c;
        c.object = 1;
        c.id = 100003;
        second.instances = {c};
        GDLayer secondLayer = instances;
        secondLayer.instances = {100003};
        second.layers = {secondLayer};
        d.rooms = {first, second};
        return d;
    }

    // Loads the game and starts its first room with the built-ins and the load service in
    // place, as the runner has them.
    void Start(uint64_t optionFlags = 0)
    {
        GameDataDescription d = Game();
        if (optionFlags != 0)
        {
            d.writeOptions = true;
            d.options.flags |= optionFlags;
        }
        ASSERT_TRUE(game.Load(GameData_Write(d))) << console.Text();
        ASSERT_TRUE(g_CameraMode);
        Function_Game_Register();
        GameSaveLoad_InstallHooks();
        Mainloop_Prepare();
        ASSERT_EQ(CurrentRoomIndex, 0);
        Runner.runningFlag = true;
        trace.clear();
    }
    static CInstance* Hero(int32_t id) { return Instance_FindByID(id); }
    static void SetCaption(SharedString** slot, const char* text)
    {
        SharedString* replaced = *slot;
        *slot = SharedString_Create(text, std::strlen(text));
        if (replaced) SharedString_Release(replaced);
    }
    static void Call(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = CallBuiltin(name, std::move(args));
        ScriptValue_Release(&result);
    }
    // A new grow buffer holding a save of the game as it is now, rewound.
    static int32_t SaveNow()
    {
        const int32_t buffer = Buffer_Create(1024, buffer_grow, 1);
        Call("game_save_buffer", {Real(buffer)});
        return buffer;
    }

    TempFolder folder;
    TestClock clock;
    TestCode code;
    CapturedConsole console;
    TestGameData game{nullptr, nullptr, 4, 4};
    std::vector<int32_t> trace;
};
} // namespace

TEST_F(GameSaveRun, SaveWritesAtOnceAndTheLoadReplacesTheStateAtTheNextStep)
{
    Start();
    CInstance* hero = Hero(100001);
    ASSERT_NE(hero, nullptr);
    hero->SetHSpeed(2.0f);
    hero->SetAlarm(0, 10);
    BuiltinGlobals.score = 7;
    MemoryManager::Free(CurrentRoom->creationCodeText); // a room without creation-code text
    CurrentRoom->creationCodeText = nullptr;
    int32_t savedLastId = 0;
    bool saved = false;
    std::vector<int32_t> endStepScores;
    code.SetAction(SAVE_STEP,
                   [&](CInstance* self, CInstance*)
                   {
                       if (saved || self->id != 100001) return;
                       saved = true;
                       Call("game_save", {Str("slot.sav")});
                       EXPECT_TRUE(LoadSave_SaveFileExists("slot.sav")); // written before the call returns
                       savedLastId = LastInstanceId;
                       Call("game_load", {Str("slot.sav")});
                       // The rest of this step runs on the state before the load.
                       BuiltinGlobals.score = 99;
                       CurrentRoom->CreateInstance(200, 200, 1);
                   });
    code.SetAction(SAVE_END_STEP, [&](CInstance*, CInstance*) { endStepScores.push_back(BuiltinGlobals.score); });
    Mainloop_Process();
    EXPECT_EQ(endStepScores, (std::vector<int32_t>{99, 99}));
    const float xAtSave = Hero(100001)->x - 2.0f; // the motion pass moved it after the save
    EXPECT_EQ(LastInstanceId, savedLastId + 1);

    trace.clear();
    endStepScores.clear();
    Mainloop_Process();
    // Loaded at the start of the step: the score and the instances as saved; no create,
    // room-start or creation code ran; the alarm and the speed went on from their values.
    EXPECT_EQ(endStepScores, (std::vector<int32_t>{7, 7}));
    for (int32_t entry : trace)
        EXPECT_TRUE(entry != SAVE_CREATE && entry != SAVE_ROOM_START && entry != SAVE_CREATION_CODE) << entry;
    hero = Hero(100001);
    ASSERT_NE(hero, nullptr);
    EXPECT_FLOAT_EQ(hero->x, xAtSave + 2.0f);
    EXPECT_EQ(hero->GetAlarm(0), 8); // 9 when saved, one alarm pass since
    EXPECT_EQ(CurrentRoom->ActiveList()->count, 2);
    // The room had no caption and no creation-code text: both come back as the text 0x04.
    EXPECT_STREQ(CurrentRoom->caption, "\x04");
    EXPECT_STREQ(CurrentRoom->creationCodeText, "\x04");
    // New ids continue from the saved counters.
    EXPECT_EQ(LastInstanceId, savedLastId);
    EXPECT_EQ(CurrentRoom->CreateInstance(0, 0, 1)->id, savedLastId + 1);
    const int32_t lastTile = LastTileId;
    RoomTile tile;
    EXPECT_EQ(CurrentRoom->Tile(CurrentRoom->InsertTile(&tile))->id, lastTile + 1);
    EXPECT_FALSE(console.Contains("WARNING"));
}

// The save and load actions of an object's event do what game_save and game_load do: the file
// is written before the action returns, and the load replaces the state at the next step.
TEST_F(GameSaveRun, TheSaveAndLoadActionsWriteAtOnceAndLoadAtTheNextStep)
{
    Start();
    Function_Action_Register();
    BuiltinGlobals.score = 7;
    bool saved = false;
    std::vector<int32_t> endStepScores;
    code.SetAction(SAVE_STEP,
                   [&](CInstance* self, CInstance*)
                   {
                       if (saved || self->id != 100001) return;
                       saved = true;
                       Call("action_save_game", {Str("action.sav")});
                       EXPECT_TRUE(LoadSave_SaveFileExists("action.sav"));
                       Call("action_load_game", {Str("action.sav")});
                       BuiltinGlobals.score = 99;
                   });
    code.SetAction(SAVE_END_STEP, [&](CInstance*, CInstance*) { endStepScores.push_back(BuiltinGlobals.score); });
    Mainloop_Process();
    EXPECT_EQ(endStepScores, (std::vector<int32_t>{99, 99}));
    endStepScores.clear();
    Mainloop_Process();
    EXPECT_EQ(endStepScores, (std::vector<int32_t>{7, 7}));
}

TEST_F(GameSaveRun, TheQueueLoadsTheFirstFileOrTheLastBufferOfAStep)
{
    Start();
    auto saveFileWithScore = [](const char* name, int32_t score)
    {
        BuiltinGlobals.score = score;
        Call("game_save", {Str(name)});
    };
    saveFileWithScore("one.sav", 1);
    saveFileWithScore("two.sav", 2);
    const int32_t buffersBefore = Buffer_CountLive();
    Call("game_load", {Str("one.sav")});
    Call("game_load", {Str("two.sav")});
    EXPECT_TRUE(console.Contains("WARNING: Load game being ignored due to load game already queued\n"));
    EXPECT_EQ(Buffer_CountLive(), buffersBefore + 1); // the second file's buffer went at once
    BuiltinGlobals.score = 50;
    Mainloop_Process();
    EXPECT_EQ(BuiltinGlobals.score, 1);
    EXPECT_EQ(Buffer_CountLive(), buffersBefore); // the file's buffer went after the load

    // Buffers: the last one asked for in a step is loaded, without a warning, and stays.
    BuiltinGlobals.score = 3;
    const int32_t three = SaveNow();
    BuiltinGlobals.score = 4;
    const int32_t four = SaveNow();
    Buffer_Get(three)->Seek(buffer_seek_start, 0);
    Buffer_Get(four)->Seek(buffer_seek_start, 0);
    console.Clear();
    Call("game_load_buffer", {Real(three)});
    Call("game_load_buffer", {Real(four)});
    Mainloop_Process();
    EXPECT_EQ(BuiltinGlobals.score, 4);
    EXPECT_FALSE(console.Contains("WARNING"));
    EXPECT_NE(Buffer_Get(four), nullptr);

    // Not rewound: the load reads from the end of what was written, finds nothing and
    // changes nothing.
    BuiltinGlobals.score = 5;
    const int32_t five = SaveNow();
    BuiltinGlobals.score = 6;
    Call("game_load_buffer", {Real(five)});
    Mainloop_Process();
    EXPECT_EQ(BuiltinGlobals.score, 6);
    EXPECT_TRUE(console.Contains("WARNING: Game load failed"));

    // Missing names and buffers are refused with their warnings.
    console.Clear();
    Call("game_load", {Str("none.sav")});
    Call("game_load_buffer", {Real(999)});
    EXPECT_TRUE(console.Contains("WARNING: Game load failed,  not found\n"));
    EXPECT_TRUE(console.Contains("WARNING: No buffer available for 999\n"));

    // A save shipped among the game's own files loads from there when the save area has none.
    BuiltinGlobals.score = 8;
    Call("game_save", {Str("shipped.sav")});
    char saved[1024] = "";
    LoadSave_MapToSave(saved, sizeof saved, "shipped.sav");
    const std::vector<uint8_t> bytes = TempFolder::ReadBytes(saved);
    TempFolder::Write(folder.Game() + "/shipped.sav", std::string(bytes.begin(), bytes.end()));
    std::remove(saved);
    ASSERT_FALSE(LoadSave_SaveFileExists("shipped.sav"));
    BuiltinGlobals.score = 9;
    Call("game_load", {Str("shipped.sav")});
    Mainloop_Process();
    EXPECT_EQ(BuiltinGlobals.score, 8);
}

TEST_F(GameSaveRun, AWholeRoomComesBackAsSavedAfterEverythingChanged)
{
    Start();
    // Two hundred more instances, some deactivated, with variables; a second camera-mode
    // layer, a moved view, more tiles, global values and a visit to the persistent room.
    SwitchRoom(1);
    SwitchRoom(0);
    for (int32_t i = 0; i < 200; ++i)
    {
        CInstance* instance = CurrentRoom->CreateInstanceAtDepth(float(i), float(2 * i), float(i % 7), i % 2);
        instance->image_speed = 0.0f;
        ScriptValue_SetReal(instance->GetVarRef(1), i * 0.5);
        if (i % 50 == 0) instance->SetDeactivated(true);
    }
    CurrentRoom->UpdateActivation();
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        i->image_speed = 0.0f;
    // The view is left of the room: its position is kept truncated toward zero.
    CurrentRoom->views[0].xview = -12.5f;
    CurrentRoom->views[0].hborder = 10;
    CurrentRoom->views[0].vborder = 20;
    CurrentRoom->backgrounds[0].hspeed = 1.0f;
    CurrentRoom->backgrounds[0].vspeed = 2.0f;
    CurrentRoom->speed = 45;
    MemoryManager::Free(CurrentRoom->caption);
    CurrentRoom->caption = static_cast<char*>(MemoryManager::Alloc(10, __FILE__, __LINE__, true));
    std::memcpy(CurrentRoom->caption, "Level one", 10);
    RoomTile tile;
    tile.depth = 7;
    tile.xscale = 2.0f;
    tile.yscale = 3.0f;
    CurrentRoom->InsertTile(&tile);
    // A layer of every element kind a save holds, and a hero with a path-and-timeline record.
    CLayer* decor = Layer_Create(CurrentRoom, 60, "Decor");
    CLayerTilemapElement* tilemap = Layer_NewTilemapElement();
    tilemap->tileSet = -1;
    tilemap->width = 2;
    tilemap->height = 1;
    Layer_AddElement(CurrentRoom, decor, tilemap, true);
    CLayerSpriteElement* spriteElement = Layer_NewSpriteElement();
    spriteElement->spriteIndex = -1;
    spriteElement->x = 3.0f;
    Layer_AddElement(CurrentRoom, decor, spriteElement, true);
    CLayerTileElement* tileElement = Layer_NewTileElement();
    tileElement->spriteIndex = -1;
    tileElement->sourceLeft = 16;
    Layer_AddElement(CurrentRoom, decor, tileElement, true);
    Hero(100001)->PathTimelineState().path_scale = 2.0f;
    // The global flags table as the runner makes it at start, and the virtual keys.
    Variable_Global_InitFlags();
    Variable_Global_SetDeclared(1, true);
    IO_CreateVirtualKeys();
    ScriptValue_SetReal(GlobalObject->GetVarRef(0), 42.0);
    ScriptValue_MakeString(GlobalObject->GetVarRef(2), "kept");
    BuiltinGlobals.score = 11;
    BuiltinGlobals.lives = 3;
    BuiltinGlobals.health = 0.1;
    SetCaption(&BuiltinGlobals.captionScore, "Score: ");
    SetCaption(&BuiltinGlobals.captionLives, "Lives: ");
    BuiltinGlobals.cursorSprite = 1;
    DrawEventsEnabled = false;
    const int32_t instancesAtSave = Instance_IdTableCount();

    std::vector<uint8_t> before, after;
    int32_t saved = -1;
    bool loading = false;
    code.SetAction(SAVE_BEGIN_STEP,
                   [&](CInstance* self, CInstance*)
                   {
                       if (self->id != 100001) return;
                       if (saved < 0)
                       {
                           saved = SaveNow();
                           before = SaveBytes(saved);
                           Buffer_Get(saved)->Seek(buffer_seek_start, 0);
                       }
                       else if (loading && after.empty())
                       {
                           const int32_t again = SaveNow();
                           after = SaveBytes(again);
                       }
                   });
    Mainloop_Process();
    ASSERT_FALSE(before.empty());

    // Everything changes: instances go and come, values, tiles and the view move.
    int32_t gone = 0;
    for (CInstance* i = RoomInstanceList.first; i && gone < 30; i = i->listNext)
        if (i->id != 100001 && i->IsLive())
        {
            Instance_DestroyNoEvents(i);
            ++gone;
        }
    CurrentRoom->CreateInstance(5, 5, 0);
    Hero(100001)->SetPosition(300, 200);
    CurrentRoom->views[0].xview = 50.0f;
    CurrentRoom->DeleteTile(0);
    ScriptValue_SetReal(GlobalObject->GetVarRef(0), -1.0);
    BuiltinGlobals.score = 0;
    BuiltinGlobals.lives = 0;
    BuiltinGlobals.health = 50.0;
    SetCaption(&BuiltinGlobals.captionLives, "changed");
    BuiltinGlobals.cursorSprite = -1;
    BuiltinGlobals.transitionKind = 2;
    DrawEventsEnabled = true;
    Mainloop_Process();

    loading = true;
    Call("game_load_buffer", {Real(saved)});
    Mainloop_Process();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(Instance_IdTableCount(), instancesAtSave);
    EXPECT_EQ(GlobalObject->GetVarRef(0)->real, 42.0);
    EXPECT_STREQ(ScriptValue_GetStringText(GlobalObject->GetVarRef(2)), "kept");
    EXPECT_EQ(BuiltinGlobals.lives, 3);
    EXPECT_EQ(BuiltinGlobals.health, 0.1);
    EXPECT_FALSE(DrawEventsEnabled);
    EXPECT_STREQ(CurrentRoom->caption, "Level one");
    EXPECT_EQ(CurrentRoom->views[0].xview, -12.0f);

    // The persistent room came back in its slot; its instance enters the id table only
    // when the room starts again.
    ASSERT_NE(Room_GetLive(1), nullptr);
    EXPECT_TRUE(Room_GetLive(1)->persistent);
    EXPECT_EQ(Instance_FindByID(100003), nullptr);
    EXPECT_STREQ(Room_GetLive(1)->caption, "\x04"); // it had no caption
    SwitchRoom(1);
    ASSERT_NE(Instance_FindByID(100003), nullptr);
}

// A game saved in the pass that asked for an activation or a deactivation comes back with
// that change still to be made: the first pass after the load makes it, and the instance is
// in its object's lists once while it is active and not at all while it is deactivated, also
// after later activation passes of other instances.
TEST_F(GameSaveRun, AnActivationChangeWaitingAtTheSaveIsMadeOnceAfterTheLoad)
{
    struct Case
    {
        const char* what;
        bool deactivatedFirst; // 100002 is deactivated a step before the save
        const char* asked;     // the change asked for in the pass of the save
        bool activeAfter;
    } const cases[] = {
        {"activation", true, "instance_activate_object", true},
        {"deactivation", false, "instance_deactivate_object", false},
    };
    Start();
    auto entries = [](const CInstance* instance)
    {
        int32_t n = 0;
        for (auto* node = Object_FindByIndex(0)->instances.first; node; node = node->next)
            if (node->item == instance) ++n;
        return n;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.deactivatedFirst)
        {
            Call("instance_deactivate_object", {Real(100002)});
            Mainloop_Process();
            ASSERT_TRUE(RoomDeactivatedList.Contains(Hero(100002)));
        }
        Call(c.asked, {Real(100002)});
        const int32_t saved = SaveNow();
        Mainloop_Process();
        Buffer_Get(saved)->Seek(buffer_seek_start, 0);
        Call("game_load_buffer", {Real(saved)});
        Mainloop_Process();
        CInstance* hero = Hero(100002);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(RoomInstanceList.Contains(hero), c.activeAfter);
        EXPECT_EQ(RoomDeactivatedList.Contains(hero), !c.activeAfter);
        // Another instance's activation passes leave 100002 where it is.
        Call("instance_deactivate_object", {Real(100001)});
        Mainloop_Process();
        Call("instance_activate_object", {Real(100001)});
        Mainloop_Process();
        EXPECT_EQ(entries(hero), c.activeAfter ? 1 : 0);
        EXPECT_EQ(entries(Hero(100001)), 1);
        ScriptValue number = CallBuiltin("instance_number", {Real(0)});
        EXPECT_EQ(number.real, c.activeAfter ? 2.0 : 1.0);
        ScriptValue_Release(&number);
        // Back to both active for the next case.
        Call("instance_activate_object", {Real(100002)});
        Mainloop_Process();
        ASSERT_EQ(entries(Hero(100002)), 1);
    }
}

// A game saved while a destroyed instance waits to be removed comes back with that removal
// still to be made: the first pass after the load removes it, and its object's lists hold
// only live instances, also after the room is left and visited again.
TEST_F(GameSaveRun, AnInstanceDestroyedBeforeTheSaveIsRemovedAfterTheLoad)
{
    struct Case
    {
        const char* what;
        int32_t room, id, object;
    } const cases[] = {
        {"a room that ends", 0, 100002, 0},
        {"a kept room", 1, 100003, 1},
    };
    Start();
    auto gotoRoom = [](int32_t room)
    {
        Call("room_goto", {Real(room)});
        Mainloop_Process();
        ASSERT_EQ(CurrentRoomIndex, room);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (CurrentRoomIndex != c.room) gotoRoom(c.room);
        Call("instance_destroy", {Real(c.id)});
        const int32_t saved = SaveNow();
        Mainloop_Process();
        Buffer_Get(saved)->Seek(buffer_seek_start, 0);
        Call("game_load_buffer", {Real(saved)});
        Mainloop_Process();
        EXPECT_EQ(Instance_FindByID(c.id), nullptr);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            EXPECT_NE(i->id, c.id);
        gotoRoom(1 - c.room);
        gotoRoom(c.room);
        ScriptValue number = CallBuiltin("instance_number", {Real(c.object)});
        EXPECT_EQ(Object_FindByIndex(c.object)->instances.count, static_cast<int32_t>(number.real));
        ScriptValue_Release(&number);
    }
}

TEST_F(GameSaveRun, APendingRoomSwitchHappensAfterTheStepOfTheLoad)
{
    Start();
    Call("room_goto", {Real(1)});
    const int32_t saved = SaveNow();
    Buffer_Get(saved)->Seek(buffer_seek_start, 0);
    RoomSwitchCode = ROOM_SWITCH_NONE;
    Call("game_load_buffer", {Real(saved)});
    // The load brings the switch back at the start of the step; the step ends after its
    // first pass (no event runs while a switch is pending) and the switch follows.
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE);
    Mainloop_Process();
    EXPECT_EQ(CurrentRoomIndex, 1);
    EXPECT_EQ(Room_GetLive(0), nullptr); // not persistent: gone with the switch
}

// A game that stands still while its window is inactive still carries out a queued load at
// the start of its next step.
TEST_F(GameSaveRun, AGameFrozenWhileItsWindowIsInactiveStillLoads)
{
    Start(1ull << 15); // the option that freezes the game while its window is inactive
    ASSERT_TRUE(GameOptions.freezeWhenInactive);
    BuiltinGlobals.score = 4;
    const int32_t saved = SaveNow();
    Buffer_Get(saved)->Seek(buffer_seek_start, 0);
    BuiltinGlobals.score = 5;
    Window_Proc(nullptr, WM_KILLFOCUS, 0, 0);
    Call("game_load_buffer", {Real(saved)});
    Mainloop_Process();
    Window_Proc(nullptr, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(BuiltinGlobals.score, 4);
}

TEST_F(GameSaveRun, DamagedStreamsChangeNothingAndSayWhy)
{
    Start();
    IO_CreateVirtualKeys(); // the keys block holds the table's records
    BuiltinGlobals.score = 21;
    const int32_t good = SaveNow();
    const std::vector<uint8_t> stream = SaveBytes(good);
    const size_t keysStart = stream.size() - 8 - 44 * static_cast<size_t>((VirtualKeys ? VirtualKeyCount : 0));
    auto poke = [](std::vector<uint8_t> bytes, size_t at, int32_t value)
    {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // The stream of a game with a third room, saved there: a copy of room 0's record in slot 2.
    IBuffer* scratch = Buffer_Get(Buffer_Create(256, buffer_grow, 1));
    GameSave_WriteGlobals(scratch);
    Variable_Global_Save(scratch);
    const size_t camerasStart = static_cast<size_t>(scratch->position);
    g_CameraManager.Write(scratch);
    const size_t roomsStart = static_cast<size_t>(scratch->position);
    IBuffer* record = Buffer_Get(Buffer_Create(256, buffer_grow, 1));
    ASSERT_TRUE(CurrentRoom->Save(record));
    const auto firstRoom = stream.begin() + static_cast<std::ptrdiff_t>(roomsStart + 16);
    std::vector<uint8_t> thirdRoom = poke(stream, roomsStart, 3);
    thirdRoom.insert(thirdRoom.begin() + static_cast<std::ptrdiff_t>(keysStart), {1, 0, 0, 0});
    thirdRoom.insert(thirdRoom.begin() + static_cast<std::ptrdiff_t>(keysStart + 4), firstRoom,
                     firstRoom + record->position);
    // The cameras block: its slot count, and the first slot holds a camera whose id leads it.
    int32_t cameraSlots = 0, firstPresent = 0;
    std::memcpy(&cameraSlots, stream.data() + camerasStart, 4);
    std::memcpy(&firstPresent, stream.data() + camerasStart + 4, 4);
    ASSERT_EQ(firstPresent, 1);
    // A cameras block of more empty slots than a save may hold, followed by the rest.
    std::vector<uint8_t> manySlots(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(camerasStart));
    manySlots.resize(manySlots.size() + 4 * (static_cast<size_t>(CAMERA_MAX_STORED_SLOTS) + 2), 0);
    manySlots = poke(manySlots, camerasStart, CAMERA_MAX_STORED_SLOTS + 1);
    manySlots.insert(manySlots.end(), stream.begin() + static_cast<std::ptrdiff_t>(roomsStart), stream.end());
    // The variable count of the first hero's record (object 0, no sprite), 45 words after
    // its id (the stream's texts leave its words unaligned), made larger than the stream holds.
    size_t heroVariables = 0;
    int heroRecords = 0;
    for (size_t at = 0; at + 184 <= stream.size(); ++at)
    {
        int32_t id = 0, object = 0, sprite = 0, variables = 0;
        std::memcpy(&id, stream.data() + at, 4);
        std::memcpy(&object, stream.data() + at + 8, 4);
        std::memcpy(&sprite, stream.data() + at + 12, 4);
        std::memcpy(&variables, stream.data() + at + 180, 4);
        if (id != 100001 || object != 0 || sprite != -1 || variables < 0 || variables > 64) continue;
        heroVariables = at + 180;
        ++heroRecords;
    }
    ASSERT_EQ(heroRecords, 1);
    // One key record more than the table holds, all of it there.
    std::vector<uint8_t> moreKeys = poke(stream, keysStart + 4, VIRTUAL_KEY_COUNT + 1);
    moreKeys.resize(moreKeys.size() + 44, 0);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "WARNING: Game load failed"},
        {"cut in the globals", {stream.begin(), stream.begin() + 10}, "WARNING: Game load failed"},
        {"cut in the rooms",
         {stream.begin(), stream.begin() + stream.size() / 2},
         "WARNING: Game load failed"},
        {"cut in the keys", {stream.begin(), stream.end() - 1}, "WARNING: Game load failed"},
        {"globals of another version", poke(stream, 0, 853), "another format version"},
        {"keys of another version", poke(stream, keysStart, 851), "another format version"},
        {"more keys than the table", moreKeys, "more virtual keys than the table holds"},
        {"a camera named past its slots", poke(stream, camerasStart + 8, cameraSlots), "a camera record is damaged"},
        {"more camera slots than a save holds", manySlots, "too many camera slots"},
        {"a room slot without a room", poke(stream, 8, 7), "holds no room"},
        {"a room the game does not have", poke(thirdRoom, 8, 2), "not one of this game's rooms"},
        {"a switch to a room the game does not have", poke(stream, 12, 5), "not one of this game's rooms"},
        {"an instance's variables past the stream", poke(stream, heroVariables, 0x7FFFFFFF), "WARNING: Game load failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BuiltinGlobals.score = 33;
        // A buffer holding exactly the bytes (an empty one: read from its end).
        const int32_t size = c.bytes.empty() ? 1 : static_cast<int32_t>(c.bytes.size());
        const int32_t index = Buffer_Create(size, buffer_grow, 1);
        IBuffer* b = Buffer_Get(index);
        if (!c.bytes.empty()) b->WriteBytes(c.bytes.data(), 1, size);
        b->Seek(buffer_seek_start, c.bytes.empty() ? 1 : 0);
        const std::vector<uint8_t> state = SaveBytes(SaveNow());
        console.Clear();
        Call("game_load_buffer", {Real(index)});
        EXPECT_FALSE(Mainloop.gameLoad());
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        EXPECT_EQ(BuiltinGlobals.score, 33);
        EXPECT_TRUE(SaveBytes(SaveNow()) == state);
    }
    // The global variables of a game with one global fewer or one more: the runtime error, and
    // nothing changes. The globals were never set, so each is saved as its kind word alone.
    IBuffer* globals = Buffer_Get(Buffer_Create(256, buffer_grow, 1));
    GameSave_WriteGlobals(globals); // block 2 starts where the globals end
    const size_t block2 = static_cast<size_t>(globals->position);
    ASSERT_FALSE(GlobalObject->GetVarRef(3)->IsOwningKind());
    int32_t count = 0;
    std::memcpy(&count, stream.data() + block2, 4);
    ASSERT_EQ(count, 4);
    const auto lastGlobal = stream.begin() + static_cast<std::ptrdiff_t>(block2 + 4 + 3 * 4);
    std::vector<uint8_t> fewer = poke(stream, block2, 3);
    fewer.erase(fewer.begin() + (lastGlobal - stream.begin()), fewer.begin() + (lastGlobal - stream.begin()) + 4);
    std::vector<uint8_t> more = poke(stream, block2, 5);
    more.insert(more.begin() + (lastGlobal - stream.begin()), lastGlobal, lastGlobal + 4);
    for (const std::vector<uint8_t>* changed : {&fewer, &more})
    {
        SCOPED_TRACE(changed == &fewer ? "fewer" : "more");
        const int32_t index = Buffer_Create(static_cast<int32_t>(changed->size()), buffer_grow, 1);
        IBuffer* b = Buffer_Get(index);
        b->WriteBytes(changed->data(), 1, static_cast<int32_t>(changed->size()));
        b->Seek(buffer_seek_start, 0);
        RuntimeErrorTrap trap;
        BuiltinGlobals.score = 33;
        Call("game_load_buffer", {Real(index)});
        EXPECT_FALSE(Mainloop.gameLoad());
        EXPECT_NE(trap.LastReport().find("Save game format has changed"), std::string::npos) << trap.LastReport();
        EXPECT_EQ(BuiltinGlobals.score, 33);
    }
}

TEST_F(GameSaveRun, ValuesWithoutAPayloadAndPointersNeverComeBackAsAddresses)
{
    Start();
    ScriptValue* object = GlobalObject->GetVarRef(0);
    ScriptValue_Release(object);
    ScriptValue_SetKind(object, ValueKind::Object);
    object->obj = Hero(100001);
    ScriptValue* pointer = GlobalObject->GetVarRef(1);
    ScriptValue_Release(pointer);
    ScriptValue_SetKind(pointer, ValueKind::Pointer);
    pointer->i64 = 0x1234;
    ScriptValue* null = GlobalObject->GetVarRef(2);
    ScriptValue_Release(null);
    ScriptValue_SetKind(null, ValueKind::Null);
    const int32_t saved = SaveNow();
    Buffer_Get(saved)->Seek(buffer_seek_start, 0);
    ScriptValue_SetReal(object, 1.0);
    Call("game_load_buffer", {Real(saved)});
    Mainloop_Process();
    EXPECT_TRUE(GlobalObject->GetVarRef(0)->Is(ValueKind::Undefined));
    EXPECT_TRUE(GlobalObject->GetVarRef(1)->Is(ValueKind::Pointer));
    EXPECT_EQ(GlobalObject->GetVarRef(1)->i64, 0x1234);
    EXPECT_EQ(GlobalObject->GetVarRef(1)->flags & VALUE_FLAG_OWNED, 0u);
    // A null refers to nothing and comes back as null.
    EXPECT_TRUE(GlobalObject->GetVarRef(2)->Is(ValueKind::Null));
}

TEST_F(GameSaveRun, ArraysNestedDeeperThanASaveMayHoldAreSavedUndefinedThere)
{
    // A global holding an array nested as deep as a save may carry arrays comes back whole; in
    // one nested deeper (a script builds one in a loop) the arrays past that depth are saved as
    // undefined, so the save ends, loads, and holds everything down to that depth.
    Start();
    Function_Math_Register();
    struct Case
    {
        int levels;    // arrays, one inside the other, around the real 1
        bool innerOne; // the innermost array loaded still holds the 1 (else undefined)
    };
    const Case cases[] = {{64, true}, {65, false}, {100000, false}};
    for (const Case& c : cases)
    {
        ScriptValue nested = testbuiltins::NestedArray(c.levels, Real(1));
        ScriptValue::Assign(GlobalObject->GetVarRef(0), &nested);
        ScriptValue_Release(&nested);
        const int32_t saved = SaveNow();
        Buffer_Get(saved)->Seek(buffer_seek_start, 0);
        ScriptValue two = Real(2);
        ScriptValue::Assign(GlobalObject->GetVarRef(0), &two);
        Call("game_load_buffer", {Real(saved)});
        Mainloop_Process();
        int depth = 0;
        const ScriptValue* v = GlobalObject->GetVarRef(0);
        while (v->Is(ValueKind::Array) && v->arr && v->arr->rowCount > 0 && v->arr->rows[0].length > 0)
        {
            ++depth;
            v = &v->arr->rows[0].values[0];
        }
        EXPECT_EQ(depth, 64) << c.levels;
        EXPECT_EQ(v->Is(ValueKind::Real) && v->real == 1.0, c.innerOne) << c.levels;
        EXPECT_EQ(v->Is(ValueKind::Undefined), !c.innerOne) << c.levels;
        Buffer_Delete(saved);
    }
    ScriptValue_Release(GlobalObject->GetVarRef(0));
}

// Saving and asking for a load tell the remote debugger, but only when the game data's header
// lets the game's output go to it.
TEST_F(GameSaveRun, SaveAndLoadAreToldToTheDebuggerOnlyWhenTheGameDataAllowsIt)
{
    Start();
    DebuggerOutputSettings settings;
    struct Case
    {
        uint8_t noDebugger;
        std::vector<std::string> told;
    } const cases[] = {{0, {"Save game", "Load game"}}, {1, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.noDebugger));
        settings.Set(Runner.version2Data, c.noDebugger);
        TakeDebuggerMessages();
        const int32_t saved = SaveNow();
        Buffer_Get(saved)->Seek(buffer_seek_start, 0);
        Call("game_load_buffer", {Real(saved)});
        EXPECT_EQ(TakeDebuggerTexts(2), c.told);
        GameSaveLoad_Reset();
    }
}
