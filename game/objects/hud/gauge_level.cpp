// The HUD's level: derived from the experience and the table of thresholds, it rises by at
// most one a step; each level gained shows a "levelup" caption at the view's centre, plays
// two sounds and freezes the game for 90 steps. The draw shows the level as two digits over a
// small experience bar that fills toward the next level. Nothing moves while the shop is open.
#include "game/objects/hud/Gauge.h"
#include "game/shapes/SplitFlap.h"

namespace
{
constexpr int LEVEL_TOP = 99;
constexpr int SOUND_LEVEL_UP = 80, SOUND_LEVEL_UP_PRIORITY = 20;
constexpr int SOUND_LEVEL_CHIME = 162;
constexpr int CAPTION_DEPTH = -1000;
constexpr int CAPTION_ANIM_LEN = 15;
constexpr int FREEZE_FADE = 60;
constexpr int FREEZE_END = 90;
constexpr int BAR_DARK = 32768, BAR_BRIGHT = 65280;
constexpr int BAR_FRAMES = 3;

// The threshold that level i + 1 needs.
GameValue Threshold(const GameValue& i)
{
    return Game_Element(Game_Global(VAR_exp_list), i.Int());
}

// The experience as the level counts it: a value that is not a number, or below 0, counts as
// none, so the level is at least 1.
GameValue CountedExperience(const GameValue& experience)
{
    if (!experience.IsNumber() || !(experience.Real() >= 0)) return 0;
    return experience;
}

GameValue TwoDigits(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_string_right, self, other,
                       GameValue("0") + Game_Call(self, other, FN_string, Game_Var(self, VAR_player_level)),
                       2);
}

void LevelUpTest(CInstance* self, CInstance* other, GameValue& caption)
{
    if (!(CountedExperience(Game_Var(self, VAR_experience_temp)) >=
              Threshold(Game_Var(self, VAR_player_level)) &&
          Game_Var(self, VAR_player_level) < LEVEL_TOP))
        return;
    Game_Var(self, VAR_player_level) += 1;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_outpause, 1);
    Game_Call(self, other, FN_audio_play_sound, SOUND_LEVEL_UP, SOUND_LEVEL_UP_PRIORITY, false);
    const GameValue x = Gauge_X(self) - 32 + 320;
    const GameValue y = Gauge_Y(self) - 32 + 180;
    caption = SplitFlap_Make(self, other, x, y, CAPTION_DEPTH, OBJ_patapata_anim,
                             Game_Global(VAR_steam_china) ? "等级提升" : "levelup", CAPTION_ANIM_LEN);
    Game_Var(self, VAR_level_up_stop) = 1;
    Game_Sound(self, other, SOUND_LEVEL_CHIME);
}

void Freeze(CInstance* self, CInstance* other, const GameValue& caption)
{
    if (!Game_Var(self, VAR_level_up_stop)) return;
    GameValue& count = Game_Var(self, VAR_level_up_stop_count);
    count += 1;
    const int32_t holder = Game_Target(caption);
    if (count == FREEZE_FADE && Game_Call(self, other, FN_instance_exists, holder))
        Game_SetVarOn(holder, VAR_fadeout, 1);
    if (Game_Var(self, VAR_level_up_stop_count) == FREEZE_END)
    {
        Game_Var(self, VAR_level_up_stop_count) = 0;
        Game_Var(self, VAR_level_up_stop) = 0;
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_outpause, 0);
    }
}
} // namespace

GameValue Gauge_StartLevel(CInstance*, CInstance*)
{
    GameValue level = 0;
    const GameValue experience = CountedExperience(Game_Global(VAR_experience));
    for (int i = 0; i < LEVEL_TOP; ++i)
        if (experience >= Threshold(level)) level += 1;
    return level;
}

void Gauge_LevelUp(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_purchase)) return;
    // The caption the freeze tells to fade: the one made in this step (by the item window or
    // the level-up), else every caption.
    GameValue caption = Gauge_StepCaption();
    LevelUpTest(self, other, caption);
    Freeze(self, other, caption);
    Game_Var(self, VAR_experience_temp) = Game_Global(VAR_experience);
}

void Gauge_LevelNumber(CInstance* self, CInstance* other, GaugeDraw&)
{
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font2a));
    Game_Call(self, other, FN_draw_set_halign, 0);
    Game_Call(self, other, FN_draw_text, Gauge_X(self) + 29, Gauge_Y(self) + 6, TwoDigits(self, other));
}

void Gauge_ExperienceGauge(CInstance* self, CInstance* other, GaugeDraw&)
{
    const GameValue level = Game_Var(self, VAR_player_level);
    const GameValue low = Threshold(level - 1);
    GameValue ratio =
        (CountedExperience(Game_Var(self, VAR_experience_temp)) - low) / (Threshold(level) - low);
    if (ratio >= 1) ratio = 1;
    GameValue& colour = Game_Var(self, VAR_level_gauge_color);
    colour += 1;
    if (colour > BAR_FRAMES) colour = 0;
    Game_Call(self, other, FN_draw_set_colour,
              Game_Var(self, VAR_level_gauge_color) <= 1 ? BAR_DARK : BAR_BRIGHT);
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_rectangle, x + 29, y + 22 - GameValue(16) * ratio, x + 52, y + 22, false);
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font2));
    Game_Call(self, other, FN_draw_text, x + 29, y + 6, TwoDigits(self, other));
}
