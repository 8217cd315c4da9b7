// TestInstanceAccess: the instance reads and writes that the game-object stages share, put on
// top of any stage that owns a `harness`: an instance's variable (read, read as a number,
// written), whether one still lives, an enemy made with its hit points, and the live
// instances of an object in the room's order.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/GameHarness.h"

template <class Stage> class TestInstanceAccess : public Stage
{
  protected:
    GameHarnessValue Of(int32_t id, const char* variable)
    {
        return this->harness.Call("variable_instance_get", {id, variable});
    }
    double RealOf(int32_t id, const char* variable) { return Of(id, variable).real; }
    void SetOf(int32_t id, const char* variable, const GameHarnessValue& value)
    {
        this->harness.Call("variable_instance_set", {id, variable, value});
    }

    bool Alive(int32_t id) { return this->harness.Call("instance_exists", {id}).real == 1; }
    // An enemy of the object at (x, y) with `hp` hit points and the given `invincible`.
    int32_t EnemyWith(const char* object, double x, double y, double hp, double invincible)
    {
        const int32_t enemy = this->harness.Create(object, x, y);
        SetOf(enemy, "enemy_hp", hp);
        SetOf(enemy, "invincible", invincible);
        return enemy;
    }

    // The live instances of an object, in the room's order.
    std::vector<int32_t> Instances(const char* object)
    {
        std::vector<int32_t> ids;
        const int32_t index = this->harness.ObjectIndex(object);
        const int count = static_cast<int>(this->harness.Call("instance_number", {index}).real);
        for (int i = 0; i < count; ++i)
            ids.push_back(static_cast<int32_t>(this->harness.Call("instance_find", {index, i}).real));
        return ids;
    }
};
