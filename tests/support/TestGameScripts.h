// TestGameScripts (header only: for tests that link the game library): a game-library file
// with the named scripts declared and a room to create instances in, calls of those scripts
// by their script ids through the call by index as the runner makes them, and a stand-in
// draw_sprite that records its calls in place of the engine's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Function/Function_Game.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

// One draw_sprite call: sprite, frame, x, y.
struct GameScriptsDraw
{
    double sprite, frame, x, y;
};

inline std::vector<GameScriptsDraw>& GameScriptsDraws()
{
    static std::vector<GameScriptsDraw> draws;
    return draws;
}

class GameScriptsFixture : public ::testing::Test
{
  protected:
    // Loads a file that declares the scripts; the room becomes the running room.
    void LoadScripts(const std::vector<std::string>& names)
    {
        GameScriptsDraws().clear();
        GameDataDescription d = GameLibraryLoad::Describe();
        for (const std::string& name : names)
            d.scripts.push_back({true, name, CodeOf(name)});
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        ASSERT_TRUE(Script_Prepare());
        CurrentRoom = &room;
        // The engine's draw_sprite gives way to the recorder (the slots bound at load keep
        // pointing at its row).
        Function_Replace("draw_sprite",
                         [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue* args)
                         {
                             GameScriptsDraws().push_back({Arg_GetReal(args, 0), Arg_GetReal(args, 1),
                                                           Arg_GetReal(args, 2), Arg_GetReal(args, 3)});
                         });
    }
    ~GameScriptsFixture() override
    {
        CurrentRoom = nullptr;
        Run_Command_Reset();
        Sprite_Release();
    }

    static int32_t CodeOf(const std::string& name)
    {
        for (int32_t i = 0; i < GAME_FUNCTION_COUNT; ++i)
            if (Game_Functions[i].name == "psl_Script_" + name) return i;
        ADD_FAILURE() << name;
        return -1;
    }

    // The script's result; a runtime error fails the test.
    GameValue Call(const char* script, std::vector<GameValue> arguments, CInstance* self = nullptr)
    {
        std::vector<ScriptValue*> pointers;
        for (GameValue& a : arguments)
            pointers.push_back(&a.v);
        GameValue result;
        const int32_t id = Script_Find(script);
        EXPECT_GE(id, 0) << script;
        VM_CallBuiltin(self, self, &result.v, static_cast<int>(arguments.size()),
                       FUNCTION_ID_SCRIPT_BASE + id, pointers.data());
        EXPECT_FALSE(trap.Reported()) << script << ": " << trap.LastReport();
        return result;
    }

    // An instance of the game object at (x, y); with a box, a 16 x 16 collision box from there.
    CInstance* Make(GameObject object, float x, float y, bool box = false)
    {
        CInstance* instance = GameLibraryLoad::Spawn(Game_Object(object), x, y);
        if (box)
        {
            if (boxSprite < 0)
            {
                boxSprite = Sprite_CreateEmpty();
                CSprite* s = Sprite_Get(boxSprite);
                s->numb = 1;
                s->bboxRight = 15;
                s->bboxBottom = 15;
            }
            instance->SetSpriteIndex(boxSprite);
            instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        }
        return instance;
    }
    static void MoveTo(CInstance* instance, float x, float y)
    {
        instance->x = x;
        instance->y = y;
        instance->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    }
    static int32_t Count(GameObject object)
    {
        return Instance_NumberDirect(nullptr, nullptr, Game_Object(object));
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CRoom room;
    int32_t boxSprite = -1;
};
