// TestStage00Looks: the HUD stage fixture in the test stage (room 15) or in stage 00's room
// (room 5), with the draws of sprites, alpha, colour, rectangles, shaders and the layer moves
// recorded from the boot on. In stage 00's room the player can be held in a pause-map cell
// (the pause map works the cell out from where the player stands, as in play).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
class Stage00LooksStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    static constexpr int32_t STAGE00_ROOM = 5;
    // The pause-map cell of stage 00's top-left screen.
    static constexpr int STAGE00_FIRST_ROW = 9;

    void BootLooks(int32_t room = STAGE_ROOM)
    {
        stageRoom = room;
        BootHud({"draw_sprite", "draw_sprite_ext", "draw_self", "draw_set_alpha", "draw_set_colour",
                 "draw_rectangle", "shader_set", "shader_reset", "layer_x", "layer_y", "tilemap_x",
                 "tilemap_y"});
    }

    // Holds the player in the middle of stage 00's pause-map cell (column, row) as a scene
    // holds it (its own step does nothing) and runs a step: the pause map has the cell then.
    void StepInCell(int column, int row)
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", 640.0 * column + 320);
            harness.Set(part, "y", 360.0 * (row - STAGE00_FIRST_ROW) + 180);
        }
        TestHoldPlayer(harness);
        Step();
    }

    // The time stop started by its button and in force (the player's `pause` set).
    void StopTime()
    {
        TapStop();
        harness.RunUntil([&] { return PlayerReal("pause") == 1; }, 60, "the time stop");
    }

    // The recorded calls of the last frame, in order, of the named built-ins.
    std::vector<GameHarnessCall> LastFrameCalls(const std::vector<std::string>& names)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            for (const std::string& name : names)
                if (call.name == name) calls.push_back(call);
        }
        return calls;
    }
    // The last frame's draw_sprite calls of one sprite (sprite, frame, x, y).
    std::vector<GameHarnessCall> SpriteDraws(double sprite)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : LastFrameCalls({"draw_sprite", "draw_sprite_ext"}))
            if (!call.args.empty() && call.args[0].real == sprite) draws.push_back(call);
        return draws;
    }
    double ViewX() { return HudReal("xx"); }

    // A game script run as the player runs it (its result).
    GameHarnessValue RunScript(GameScript script, const GameValue& argument = GameValue())
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        GameValue result = Game_Script(script, player, player, argument);
        return GameHarnessValue::From(&result.v);
    }
    // Whether the game is paused, as the objects' gates ask.
    bool Paused() { return RunScript(psl_Script_pause_code).real == 1; }
};
#endif
