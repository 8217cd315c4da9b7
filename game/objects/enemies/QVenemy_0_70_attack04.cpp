// The winged boss's rock rain: two gems of its ring flash, the rocks of an earlier run fade,
// the view stops following and the boss glides to the view's middle; then one rock every two
// counts, sixty in all: ten rising up the view's right side, ten falling down its left side and
// forty along a row across the arena, each flying straight, stopping and then speeding off
// along a second direction of its own. Afterwards the view follows again and the boss goes
// back to its usual height above the player.
#include "game/objects/enemies/WingedBoss.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr double ROCKS_HIGH = 210;
constexpr double ROCKS_USUAL_HIGH = 200;
// The two gems of the ring that flash at the start.
constexpr int ROCKS_FLASHING_GEMS[] = {10, 11};
constexpr double ROCKS_CENTRE_AT = 30;
constexpr double ROCKS_THROWS_FROM = 80;
constexpr double ROCKS_FOLLOW_AFTER = 200;
constexpr double ROCKS_END = 250;
// A rock comes each time the throw timer reaches 2.
constexpr double ROCKS_EVERY = 2;
constexpr double VIEW_MIDDLE = 320;
constexpr int ROCKS_SOUND = 63;

// The columns stand 192 pixels either side of the view's middle, the row 128 above the floor;
// rocks are 32 pixels apart. Column rocks turn 36 degrees further each, row rocks 9.
constexpr double ROCKS_COLUMN_SIDE = 192;
constexpr double ROCKS_GAP = 32;
constexpr double ROCKS_RIGHT_LOWEST = 16;
constexpr double ROCKS_LEFT_HIGHEST = 336;
constexpr double ROCKS_ROW_HIGH = 128;
constexpr double ROCKS_COLUMN_TURN = 36;
constexpr double ROCKS_ROW_TURN = 9;
constexpr int ROCKS_COLUMN = 10;
constexpr int ROCKS_ALL = 60;
constexpr double ROCKS_UP = 180, ROCKS_DOWN = 0, ROCKS_RIGHTWARD = 90;

GameValue RocksViewLeft()
{
    return Game_VarOf(Game_Object(OBJ_gauge), VAR_xx);
}

// The rock of throw tick c: its place, its first and its second direction.
void RocksThrow(CInstance* self, CInstance* other, int c)
{
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    GameValue x, y, dir, second;
    if (c < ROCKS_COLUMN)
    {
        x = RocksViewLeft() + GameValue(VIEW_MIDDLE + ROCKS_COLUMN_SIDE);
        y = floor - GameValue(ROCKS_RIGHT_LOWEST) - GameValue(ROCKS_GAP * c);
        dir = ROCKS_UP;
        second = ROCKS_COLUMN_TURN * c;
    }
    else if (c < 2 * ROCKS_COLUMN)
    {
        const int k = c - ROCKS_COLUMN;
        x = RocksViewLeft() + GameValue(VIEW_MIDDLE - ROCKS_COLUMN_SIDE);
        y = floor - GameValue(ROCKS_LEFT_HIGHEST) + GameValue(ROCKS_GAP * k);
        dir = ROCKS_DOWN;
        second = ROCKS_COLUMN_TURN * k;
    }
    else
    {
        const int k = c - 2 * ROCKS_COLUMN;
        x = Game_Var(self, VAR_x_set_left) + GameValue(ROCKS_GAP * k);
        y = floor - GameValue(ROCKS_ROW_HIGH);
        dir = ROCKS_RIGHTWARD;
        second = ROCKS_ROW_TURN * k;
    }
    const int32_t rock = Game_Make(self, other, x, y, 0, OBJ_QVenemy_0_76);
    Game_SetVarOn(rock, VAR_set_dir, dir);
    Game_SetVarOn(rock, VAR_second_dir, second);
    Game_Sound(self, other, ROCKS_SOUND);
}

// The gems in the named entries of the ring flash white (an entry the ring does not hold, or
// whose gem is gone, is passed over).
void RocksFlashGems(CInstance* self, CInstance* other)
{
    for (int entry : ROCKS_FLASHING_GEMS)
    {
        const GameValue* gem = Game_ElementIn(Game_Var(self, VAR_juel_rist), entry);
        if (gem && Game_ExistsTarget(self, other, *gem)) Game_SetVarOn(Game_Target(*gem), VAR_white_on, 1);
    }
}
} // namespace

void WingedBoss_Attack04(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_04a) += slow;
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(ROCKS_HIGH);
    if (WingedBoss_At(self, other, VAR_attack_04a, 1))
    {
        RocksFlashGems(self, other);
        if (Game_Exists(self, other, OBJ_QVenemy_0_76))
            Game_SetVarOn(Game_Object(OBJ_QVenemy_0_76), VAR_des, 1);
    }
    if (WingedBoss_At(self, other, VAR_attack_04a, ROCKS_CENTRE_AT))
    {
        Game_Var(self, VAR_camera_vs) = 0;
        Game_Var(self, VAR_move_dis_x) = RocksViewLeft() + GameValue(VIEW_MIDDLE);
    }
    if (Game_Var(self, VAR_attack_04a) >= ROCKS_THROWS_FROM)
    {
        Game_Var(self, VAR_attack_04b) += slow;
        if (Game_Var(self, VAR_attack_04b) >= ROCKS_EVERY)
        {
            const GameValue tick = Game_Var(self, VAR_attack_04c);
            if (tick < ROCKS_ALL) RocksThrow(self, other, tick.Int());
            Game_Var(self, VAR_attack_04b) = 0;
            Game_Var(self, VAR_attack_04c) += 1;
        }
    }
    if (Game_Var(self, VAR_attack_04a) > ROCKS_FOLLOW_AFTER)
    {
        Game_Var(self, VAR_camera_vs) = 1;
        Game_Var(self, VAR_move_dis_x) = Player_X();
    }
    if (Game_Var(self, VAR_attack_04a) >= ROCKS_END)
    {
        for (GameVariable counter : {VAR_attack_04a, VAR_attack_04b, VAR_attack_04c})
            Game_Var(self, counter) = 0;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(ROCKS_USUAL_HIGH);
        Game_Var(self, VAR_attack_number) = WINGED_BETWEEN_ATTACKS;
    }
}
