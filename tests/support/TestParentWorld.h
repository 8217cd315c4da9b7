// A world of the game library's data in which QVenemy_0_02 is a child of QVenemy_0_01: two
// instances of the parent, one of the child and a player, for the glue's object-target reads.
#pragma once

#include <gtest/gtest.h>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

class TestParentWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(OBJ_QVenemy_0_02))].parent =
            GameLibraryLoad::PlacedIndex(OBJ_QVenemy_0_01);
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        parent = Game_Object(OBJ_QVenemy_0_01);
        first = GameLibraryLoad::Spawn(parent, 10, 0);
        second = GameLibraryLoad::Spawn(parent, 20, 0);
        child = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_02), 30, 0);
        player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 40, 0);
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    int32_t parent = -1;
    CInstance *first = nullptr, *second = nullptr, *child = nullptr, *player = nullptr;
};
