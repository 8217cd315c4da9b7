// The mist bands' parallax, wrap, drift and drawing.
#include "game/shapes/MistBand.h"

namespace
{
constexpr int WRAP = 320;
constexpr int SETTLING_PASSES = 40;
constexpr int SETTLING_COUNT = 2;
constexpr int VIEW_HEIGHT = 360;
constexpr int LAST_SHOWN_COLUMN = 26;
constexpr int SPRITE = 726;

GameValue Parallax(CInstance* self, const MistBand& band, const GameValue& viewX)
{
    const GameValue anchor = Game_Var(self, VAR_pos_x);
    // A share of 0 keeps the band at its anchor and 1 moves it with the view: anchor 100, view x
    // 500 and share 0.25 give 200.
    return anchor + (viewX - anchor) * band.share;
}

// One wrap of at most a step each way, keeping the band from view x - 320 up to view x.
void Wrap(CInstance* self, const GameValue& viewX)
{
    const GameValue temp = Game_Var(self, VAR_temp_x);
    GameValue& space = Game_Var(self, VAR_space);
    // The wrap goes into `space`, since `temp_x` is computed afresh every step. With view x 1000,
    // temp 600 and space 0, 600 is not above 680, so space becomes 320 and the band stands at 920.
    if (temp + space <= viewX - WRAP) space += WRAP;
    if (temp + space >= viewX) space -= WRAP;
}
} // namespace

bool Stage03_SceneryShown()
{
    return Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0) <= LAST_SHOWN_COLUMN;
}

void MistBand_Create(CInstance* self, const MistBand& band)
{
    Game_SetBuiltin(self, BV_depth, band.depth);
    Game_Var(self, VAR_pos_x) = Game_X(self);
    if (band.stillImage) Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_temp_x) = 0;
    Game_Var(self, VAR_space) = 0;
    Game_Var(self, VAR_count) = 0;
}

bool MistBand_EndStep(CInstance* self, CInstance* other, const MistBand& band)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    const GameValue viewX = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue viewY = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    // One wrap moves the band 320 pixels at most, so a band made far from the view needs many. The
    // second unpaused step runs 40 at once, enough for 12800 pixels; later steps need only the
    // single wrap below.
    if (count == SETTLING_COUNT)
        for (int i = 0; i < SETTLING_PASSES; ++i)
        {
            Game_Var(self, VAR_temp_x) = Parallax(self, band, viewX);
            Wrap(self, viewX);
        }
    Game_Var(self, VAR_temp_x) = Parallax(self, band, viewX);
    Wrap(self, viewX);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + Game_Var(self, VAR_space));
    Game_SetBuiltin(self, BV_y, viewY + (VIEW_HEIGHT - band.above));
    // The position is set before this test, so during the time stop the band still follows the
    // view and only its drift waits.
    if (Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Var(self, VAR_space) += band.drift;
    return true;
}

void MistBand_Draw(CInstance* self, CInstance* other, const MistBand& band)
{
    if (!Stage03_SceneryShown()) return;
    Game_Call(self, other, FN_draw_set_alpha, band.alpha);
    Game_Call(self, other, FN_draw_sprite, SPRITE, 0, Game_X(self), Game_Y(self));
    // The alpha is shared drawing state, so it goes back to 1 for whatever is drawn next.
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
