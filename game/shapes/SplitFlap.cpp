// The split-flap caption's logic and drawing, for all three caption objects. Per character
// the caption keeps a row of `string_array`: the character, its target position, the current
// position, the glyph boundary up to which flip sounds were asked for, and the back-step of
// the glyph being covered. Positions count tenths of a glyph.
#include "game/shapes/SplitFlap.h"

#include <cmath>

#include "game/shapes/SoundRequests.h"

const char* const SPLIT_FLAP_LATIN_GLYPHS = "abcdefghijklmnopqrstuvwxyz0123456789 ";

namespace
{
// The story captions' kanji: every character of the area titles and of the fight captions,
// and a few more (45, all different).
constexpr const char* JAPANESE_GLYPHS = "開始決着妖魔の書蔵庫蓋世時計塔終焉摩天楼仮初亜空間黄昏古城門静寂森林道紅蓮大聖堂月星風雪花";
// The Chinese edition's big and story captions: every character of their texts (the HUD's
// captions, game over, the game's title, the area titles and the fight captions), two of them
// twice (the later one is the target), space last (59).
constexpr const char* CHINA_GLYPHS =
    "获得物品等级提升游戏结束莫尔瓦奎芬开始决斗妖魔的藏书库盖世时钟塔终焉摩天楼临亚空间黄昏古城门静寂森林道红莲大圣堂的开 ";
// The Chinese menu captions: the 19 characters of the menu texts, one of them twice, space
// last (21).
constexpr const char* CHINA_MENU_GLYPHS = "游戏开始设置退出重试离开返回进行编辑选择 ";

constexpr int FADE_END = 60;
constexpr double FADE_STEP = 2;
constexpr double FAST_FORWARD = 100;
constexpr int WHITE = 16777215;
constexpr int BLACK = 0;

enum SplitFlapColumn
{
    COL_CHARACTER = 0,
    COL_TARGET = 1,
    COL_POSITION = 2,
    COL_SOUND_MARK = 3,
    COL_BACK_STEP = 4,
};

GameValue SplitFlapCell(CInstance* self, int32_t row, SplitFlapColumn column)
{
    return Game_Element(Game_Var(self, VAR_string_array), Game_Index(row, column));
}
void SplitFlapSetCell(CInstance* self, int32_t row, SplitFlapColumn column, const GameValue& value)
{
    Game_SetElement(Game_Var(self, VAR_string_array), Game_Index(row, column), value);
}

GameValue SplitFlapFloor(const GameValue& v)
{
    return std::floor(v.Real());
}

// The rows built so far (0 once the room end has released the array).
GameValue SplitFlapRows(CInstance* self, CInstance* other)
{
    const GameValue& cells = Game_Var(self, VAR_string_array);
    if (cells.Kind() != ValueKind::Array) return 0;
    return Game_Call(self, other, FN_array_height_2d, cells);
}

void SplitFlapFollowView(CInstance* self, CInstance* other)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_camera_get_view_x, camera) + Game_Var(self, VAR_relative_x));
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_camera_get_view_y, camera) + Game_Var(self, VAR_relative_y));
}

// Cell i starts anim_len + 4i positions before its target, one full turn of the list beyond
// its character's index; a character that occurs twice takes its later index, one that the
// list lacks takes the list's last glyph.
void SplitFlapBuild(CInstance* self, CInstance* other, const GameValue& length, const GameValue& turn)
{
    const GameValue& text = Game_Var(self, VAR_set_string);
    const GameValue& list = Game_Var(self, VAR_string_list);
    const GameValue n = Game_Call(self, other, FN_string_length, text);
    for (GameValue i = 0; i < n; i += 1)
    {
        const int32_t row = i.Int();
        const GameValue ch = Game_Call(self, other, FN_string_char_at, text, i + 1);
        SplitFlapSetCell(self, row, COL_CHARACTER, ch);
        GameValue found = length - 1;
        for (GameValue j = 0; j < length; j += 1)
            if (Game_Call(self, other, FN_string_char_at, list, j + 1) == ch) found = j;
        const GameValue position = found * 10 + turn - Game_Var(self, VAR_anim_len) - i * 4;
        SplitFlapSetCell(self, row, COL_TARGET, found * 10 + turn);
        SplitFlapSetCell(self, row, COL_POSITION, position);
        SplitFlapSetCell(self, row, COL_SOUND_MARK, SplitFlapFloor(position / 10) * 10);
        SplitFlapSetCell(self, row, COL_BACK_STEP, 0);
    }
    Game_Var(self, VAR_first_on) = 1;
}

void SplitFlapMove(CInstance* self, CInstance* other, const SplitFlapVariant& variant)
{
    const bool sounding = !variant.soundGate || Game_Var(self, VAR_sound).Bool();
    const bool jumping = variant.alwaysFastForward || Game_Var(self, VAR_skip).Bool();
    for (GameValue i = 0; i < SplitFlapRows(self, other); i += 1)
    {
        const int32_t row = i.Int();
        const GameValue target = SplitFlapCell(self, row, COL_TARGET);
        GameValue position = SplitFlapCell(self, row, COL_POSITION);
        if (target > position) position += Game_Var(self, VAR_anim_speed);
        const GameValue mark = SplitFlapCell(self, row, COL_SOUND_MARK);
        if (position > mark)
        {
            SplitFlapSetCell(self, row, COL_SOUND_MARK, mark + 10);
            if (sounding) Game_RequestSound(VAR_loop_audio_1009);
        }
        if (jumping)
        {
            if (target - FAST_FORWARD > position)
            {
                SplitFlapSetCell(self, row, COL_BACK_STEP, 10);
                position += FAST_FORWARD;
            }
            else
                SplitFlapSetCell(self, row, COL_BACK_STEP, 0);
        }
        SplitFlapSetCell(self, row, COL_POSITION, position);
    }
}

// Each built cell takes its character of the new text ("" past its end) and turns forwards
// to it from the same glyph one turn back.
void SplitFlapChange(CInstance* self, CInstance* other, const GameValue& length, const GameValue& turn)
{
    const GameValue& text = Game_Var(self, VAR_set_string);
    const GameValue& list = Game_Var(self, VAR_string_list);
    for (GameValue i = 0; i < SplitFlapRows(self, other); i += 1)
    {
        const int32_t row = i.Int();
        const GameValue ch = Game_Call(self, other, FN_string_char_at, text, i + 1);
        SplitFlapSetCell(self, row, COL_CHARACTER, ch);
        for (GameValue j = 0; j < length; j += 1)
            if (Game_Call(self, other, FN_string_char_at, list, j + 1) == ch)
                SplitFlapSetCell(self, row, COL_TARGET, j * 10 + turn);
        const GameValue position = SplitFlapCell(self, row, COL_POSITION);
        if (position >= turn) SplitFlapSetCell(self, row, COL_POSITION, position - turn);
        const GameValue mark = SplitFlapCell(self, row, COL_SOUND_MARK);
        if (mark >= turn) SplitFlapSetCell(self, row, COL_SOUND_MARK, SplitFlapFloor((mark - turn) / 10) * 10);
    }
    Game_Var(self, VAR_change_string) = 0;
}

struct SplitFlapPen
{
    CInstance* self;
    CInstance* other;
    int upper, lower;
    GameValue alpha;

    void Plain(int sprite, const GameValue& frame, const GameValue& x, const GameValue& y) const
    {
        Game_Call(self, other, FN_draw_sprite, sprite, frame, x, y);
    }
    void Ext(int sprite, const GameValue& frame, const GameValue& x, const GameValue& y, const GameValue& yscale,
             const GameValue& colour) const
    {
        Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, 1, yscale, 0, colour, alpha);
    }
    GameValue Grey(const GameValue& v) const
    {
        const double c = std::trunc(v.Real());
        return Game_Call(self, other, FN_make_colour_rgb, c, c, c);
    }
};

// One cell: at rest its glyph; while it moves on, the old upper half folds down over the new
// one, then the new lower half unfolds over the old one; a shadow grows under the hinge.
void SplitFlapCellDraw(const SplitFlapPen& pen, const SplitFlapVariant& variant, const GameValue& x,
                       const GameValue& top, const GameValue& position, const GameValue& back)
{
    const GameValue g = SplitFlapFloor(position / 10);
    const GameValue f = g * 10 + 10 - position;
    const GameValue old = g - back;
    const GameValue next = g + 1;
    const GameValue h = variant.halfHeight;
    Game_Call(pen.self, pen.other, FN_draw_set_alpha, pen.alpha);
    if (f <= 0)
    {
        pen.Plain(pen.upper, next, x, top);
        pen.Plain(pen.lower, next, x, top + h);
    }
    if (f > 0 && f <= 5)
    {
        pen.Plain(pen.upper, next, x, top);
        pen.Ext(pen.lower, old, x, top + h, 1, pen.Grey(f * 25.6));
        pen.Ext(pen.lower, next, x, top + h, GameValue(1) - f * 0.2, WHITE);
    }
    if (f > 5 && f < 10)
    {
        pen.Plain(pen.upper, next, x, top);
        pen.Plain(pen.lower, old, x, top + h);
        pen.Ext(pen.upper, old, x, top + h * (GameValue(10) - f) * 0.2, (f - 5) * 0.2, pen.Grey((f - 5) * 51.2));
    }
    Game_Call(pen.self, pen.other, FN_draw_set_colour, BLACK);
    Game_Call(pen.self, pen.other, FN_draw_set_alpha, pen.alpha * 0.5);
    Game_Call(pen.self, pen.other, FN_draw_rectangle, x, top + h, x + variant.shadowWidth,
              top + h + (GameValue(10) - f) * variant.shadowGrowth, false);
    Game_Call(pen.self, pen.other, FN_draw_set_alpha, pen.alpha);
    if (f >= 10)
    {
        pen.Plain(pen.upper, old, x, top);
        pen.Plain(pen.lower, old, x, top + h);
    }
}
} // namespace

const SplitFlapVariant SPLIT_FLAP_BIG = {
    SPLIT_FLAP_LATIN_GLYPHS, CHINA_GLYPHS, true, false, false, 118, 119, 178, 179, 33, 0, 24, 32, 4.4,
};
const SplitFlapVariant SPLIT_FLAP_STORY = {
    JAPANESE_GLYPHS, CHINA_GLYPHS, true, false, false, 145, 146, 178, 179, 33, 0, 24, 32, 4.4,
};
const SplitFlapVariant SPLIT_FLAP_SMALL = {
    SPLIT_FLAP_LATIN_GLYPHS, CHINA_MENU_GLYPHS, false, true, true, 123, 124, 180, 181, 15, 1, 11, 14, 2,
};

const SplitFlapStageTitle SPLIT_FLAP_STAGE_TITLES[7] = {
    {"黄昏の古城門", "黄昏的古城门"}, {"静寂の森林道", "静寂的森林道"}, {"妖魔の書蔵庫", "妖魔的藏书库"},
    {"蓋世の時計塔", "盖世的时钟塔"}, {"終焉の摩天楼", "终焉的摩天楼"}, {"紅蓮の大聖堂", "红莲的大圣堂"},
    {"仮初の亜空間", "临时的亚空间"},
};

void SplitFlap_Create(CInstance* self, CInstance* other, const SplitFlapVariant& variant)
{
    Game_Var(self, VAR_set_string) = "";
    Game_Var(self, VAR_anim_speed) = 1;
    Game_Var(self, VAR_anim_len) = 100;
    if (variant.soundGate)
        Game_Var(self, VAR_sound) = 1;
    else
        Game_Var(self, VAR_skip) = 0;
    Game_Var(self, VAR_timer) = 0;
    Game_Var(self, VAR_timer_mode) = 0;
    Game_Var(self, VAR_string_array) = Game_Array(self, other, 0, 0);
    Game_Var(self, VAR_string_list) = Game_Global(VAR_steam_china) ? variant.chinaGlyphs : variant.glyphs;
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    Game_Var(self, VAR_relative_x) = Game_Builtin(self, BV_x) - Game_Call(self, other, FN_camera_get_view_x, camera);
    Game_Var(self, VAR_relative_y) = Game_Builtin(self, BV_y) - Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_Var(self, VAR_first_on) = 0;
    Game_Var(self, VAR_fadeout) = 0;
    Game_Var(self, VAR_fadeout_count) = 0;
    Game_Var(self, VAR_change_string) = 0;
}

void SplitFlap_Step(CInstance* self, CInstance* other, const SplitFlapVariant& variant)
{
    if (variant.followsView) SplitFlapFollowView(self, other);
    if (Game_Var(self, VAR_timer_mode))
    {
        Game_Var(self, VAR_timer) -= 1;
        if (Game_Var(self, VAR_timer) <= 0) Game_Var(self, VAR_fadeout) = 1;
    }
    else if (Game_Var(self, VAR_timer) > 0)
        Game_Var(self, VAR_timer_mode) = 1;

    const GameValue length = Game_Call(self, other, FN_string_length, Game_Var(self, VAR_string_list));
    const GameValue turn = length * 10;
    if (!Game_Var(self, VAR_first_on))
    {
        if (Game_Call(self, other, FN_string_length, Game_Var(self, VAR_set_string)) == 0)
        {
            Game_Call(self, other, FN_instance_destroy);
            return;
        }
        SplitFlapBuild(self, other, length, turn);
    }
    SplitFlapMove(self, other, variant);
    if (Game_Var(self, VAR_fadeout)) Game_Var(self, VAR_fadeout_count) += FADE_STEP;
    if (Game_Var(self, VAR_fadeout_count) >= FADE_END) Game_Call(self, other, FN_instance_destroy);
    if (Game_Var(self, VAR_change_string)) SplitFlapChange(self, other, length, turn);
}

void SplitFlap_RoomEnd(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_string_array) = 0;
}

void SplitFlap_Draw(CInstance* self, CInstance* other, const SplitFlapVariant& variant)
{
    const bool china = Game_Global(VAR_steam_china).Bool();
    SplitFlapPen pen{self, other, china ? variant.chinaUpperSprite : variant.upperSprite,
                     china ? variant.chinaLowerSprite : variant.lowerSprite, 1};
    if (variant.followsView) SplitFlapFollowView(self, other);
    const GameValue n = Game_Call(self, other, FN_string_length, Game_Var(self, VAR_set_string));
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue left =
        Game_Call(self, other, FN_round, x - n * variant.pitch / 2) + variant.leftNudge;
    const GameValue top = Game_Builtin(self, BV_y) - variant.halfHeight;
    if (Game_Var(self, VAR_first_on))
    {
        GameValue alpha = GameValue(1) - Game_Var(self, VAR_fadeout_count) * 0.01666666666;
        if (alpha >= 1) alpha = 1;
        if (alpha <= 0) alpha = 0;
        pen.alpha = alpha;
        // As many cells as the text has characters, but never past the cells built.
        const GameValue rows = SplitFlapRows(self, other);
        for (GameValue i = 0; i < n && i < rows; i += 1)
            SplitFlapCellDraw(pen, variant, left + i * variant.pitch, top, SplitFlapCell(self, i.Int(), COL_POSITION),
                              SplitFlapCell(self, i.Int(), COL_BACK_STEP));
    }
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

int32_t SplitFlap_Make(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                       const GameValue& depth, GameObject object, const GameValue& text, int animLen, int timer)
{
    const int32_t made = Game_Make(self, other, x, y, depth, object);
    Game_SetVarOn(made, VAR_set_string, text);
    Game_SetVarOn(made, VAR_anim_speed, 1);
    Game_SetVarOn(made, VAR_anim_len, animLen);
    if (timer > 0) Game_SetVarOn(made, VAR_timer, timer);
    return made;
}
