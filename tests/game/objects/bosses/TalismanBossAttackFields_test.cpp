// The talisman boss's attack objects on the shot stage: the common fields each Create sets
// first, with each object's own contact damage, protection, graze magic and tile map.
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Creates each of the talisman boss's attack objects in turn and reads its variables back without
// stepping the stage, so the values checked are the ones it starts with. Each table row drives one
// object and carries its own numbers, while a list inside the loop gathers the fields compared
// exactly. Each object is destroyed before the next one is made.
class TalismanAttackFieldsStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
};

TEST_F(TalismanAttackFieldsStage, EachAttackObjectStartsWithTheCommonFieldsAndItsOwnValues)
{
    struct
    {
        const char* object;
        double attack, mpLow, mpHigh, invincible;
        bool tiles;
        // Rows that stop at tiles take these defaults; QVenemy_0_1c alone spells out its own id 2,
        // experience 2.5 and name.
        double id = 3, experience = 0;
        const char* name = "suiko";
    } const cases[] = {
        {"QVenemy_0_1b", 30, 3, 7.2, 2, false}, {"QVenemy_0_1c", 40, 10, 15, 3, true, 2, 2.5, "nekomata"},
        {"QVenemy_0_1d", 39, 3, 7.2, 3, true},  {"QVenemy_0_1e", 55, 3, 7.2, 3, true},
        {"QVenemy_0_1m", 45, 3, 7.2, 3, false}, {"QVenemy_0_0f", 37, 1, 1, 3, true},
        {"QVenemy_0_0g", 52, 5, 10, 3, false},  {"QVenemy_0_1h", 41, 8, 9, 3, false},
        {"QVenemy_0_1i", 25, 5, 10, 3, true},   {"QVenemy_0_1j", 30, 10, 12, 3, false},
        {"QVenemy_0_1k", 30, 5, 10, 2, false},  {"QVenemy_0_1l", 31, 3, 7.2, 3, true},
    };
    const GameHarnessValue tiles =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"collision_map"})});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        const int32_t id = harness.Create(c.object, PlayerX() + 200, PlayerY() - 150, 100);
        const struct
        {
            const char* variable;
            double value;
        } fields[] = {
            {"enemy_hp", 1},
            {"enemy_id", c.id},
            {"enemy_atk", c.attack},
            {"experience", c.experience},
            {"invincible", c.invincible},
            {"damage_flash", 0},
            {"flash_count", 0},
            {"dmage_shockwave", 0},
            {"shockwave_count", 0},
            {"image_blend", ICE_WHITE},
        };
        for (const auto& f : fields)
            EXPECT_EQ(RealOf(id, f.variable), f.value) << f.variable;
        EXPECT_EQ(Of(id, "enemy_name"), GameHarnessValue(c.name));
        EXPECT_EQ(TestInstanceArray(id, VAR_damage_category), std::vector<double>(6, 0.0));
        EXPECT_GE(RealOf(id, "enemy_mp"), c.mpLow);
        // Equal bounds stand for one exact value: with 1 and 1, as for QVenemy_0_0f, a strict
        // upper bound could never hold. Otherwise the high end is excluded, so 7.2 itself fails
        // for QVenemy_0_1b.
        if (c.mpHigh > c.mpLow)
            EXPECT_LT(RealOf(id, "enemy_mp"), c.mpHigh);
        else
            EXPECT_EQ(RealOf(id, "enemy_mp"), c.mpLow);
        // Without tiles the variable must be Undefined; merely differing from the map's id is not
        // enough.
        if (c.tiles)
            EXPECT_EQ(Of(id, "collision_Tiles"), tiles);
        else
            EXPECT_EQ(Of(id, "collision_Tiles").kind, GameHarnessValue::Kind::Undefined);
        harness.Destroy(id);
    }
}
} // namespace
#endif
