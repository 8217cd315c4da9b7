// The ending room's breakable scenery. Once the ending controller sets an instance's
// `white_on`, it shakes and turns white over 20 steps, and on the 21st bursts into gems and is
// gone. The members differ in their number of gems, where the gems come from, how they are
// drawn and what they do every step besides (the two turning gears, the swaying boar and
// fairies). Nothing gates them: they move and break through the pause and the time stop.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WhiteCopy.h"

namespace
{
// Added to `white_count`, which serves as the fuse, the strength of the shake and the alpha of the
// white copy, so changing it alters all three together.
constexpr double SCENERY_WHITENING = 0.05;
constexpr double SCENERY_SHAKE = 4;

// Each call takes the next number from the game's random stream, so the order of the draws decides
// which number lands in which coordinate. The callers below keep that order fixed by drawing x in
// a statement of its own or inside braces, which C++ evaluates from left to right.
GameValue R(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

struct GemPlace
{
    GameValue x, y;
};

// Where a member's gems come from.
using GemPlaceFn = GemPlace (*)(CInstance* self, CInstance* other);

// The sizes are template arguments, so each box becomes a plain function whose address fits the
// constant member tables. `DownY` moves the middle of the box below the origin: GemsInBox<14, 12,
// 8> gives x from -14 to 14 and y from 8 - 12 = -4 to 8 + 12 = 20.
template <int HalfX, int HalfY, int DownY = 0> GemPlace GemsInBox(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self) + R(self, other, -HalfX, HalfX);
    const GameValue y = (Game_Y(self) + DownY) + R(self, other, -HalfY, HalfY);
    return {x, y};
}

// The letter rack's spread narrows and lowers with its frame; frames past 2 spread as frame 2.
GemPlace GemsOfRack(CInstance* self, CInstance* other)
{
    const GameValue frame = Game_Builtin(self, BV_image_index);
    // These are the middle of the widest spread, not its edges. Frame 0 covers x + 0 to 32 and y +
    // 0 to 64, frame 1 covers x + 4 to 28 and y + 37 to 64, and later frames cover x + 8 to 24 and
    // y + 48 to 64, so the lower edge stays put while the top sinks.
    const GameValue left = Game_X(self) + 16, top = Game_Y(self) + 32;
    if (frame == 0)
    {
        const GameValue x = left + R(self, other, -16, 16);
        return {x, top + R(self, other, -32, 32)};
    }
    if (frame == 1)
    {
        const GameValue x = left + R(self, other, -12, 12);
        return {x, top + R(self, other, 5, 32)};
    }
    const GameValue x = left + R(self, other, -8, 8);
    return {x, top + R(self, other, 16, 32)};
}

// A 150-degree sector of radius 48 centred up from the gear, turning with it.
GemPlace GemsOfSector(CInstance* self, CInstance* other)
{
    // With sine for x and cosine for y, 180 degrees points up the screen, because y grows
    // downward. The range 105 to 255 is therefore 75 degrees to either side of up before the
    // gear's own angle is added.
    const GameValue dir = R(self, other, 105, 255);
    // An even draw of the distance, not of the area, so the gems lie denser near the gear's
    // centre.
    const GameValue dist = R(self, other, 0, 48);
    const GameValue a = Game_Builtin(self, BV_image_angle) + dir;
    return {Game_X(self) + Game_Sin360(self, other, a) * dist, Game_Y(self) + Game_Cos360(self, other, a) * dist};
}

// A disc of radius 48 about the gear.
GemPlace GemsOfDisc(CInstance* self, CInstance* other)
{
    // The gear's angle is not added here, since a full circle is the same at every turn.
    const GameValue dir = R(self, other, 0, 360);
    const GameValue dist = R(self, other, 0, 48);
    return {Game_X(self) + Game_Sin360(self, other, dir) * dist, Game_Y(self) + Game_Cos360(self, other, dir) * dist};
}

enum class SceneryDraw
{
    Plain,  // draw_sprite
    Scaled, // the instance's scales and angle
    Turned, // unscaled, at the instance's angle
};

// One row describes one kind of scenery. Step and draw code is shared, so a new kind needs a row
// and a use of the macro below, plus functions only for a new gem spread or motion.
struct SceneryMember
{
    int gems;
    GemPlaceFn place;
    SceneryDraw draw;
    // What the member does every step after its count (none for most).
    void (*after)(CInstance* self, CInstance* other);
};

// The place function runs once per gem, so each gem gets its own random spot. The instance is
// destroyed only after the loop, because the place functions read its position, angle and frame.
void Burst(CInstance* self, CInstance* other, int gems, GemPlaceFn place)
{
    for (int i = 0; i < gems; ++i)
    {
        const GemPlace at = place(self, other);
        const int32_t gem = Game_Make(self, other, at.x, at.y, 0, OBJ_juel_ending);
        Game_SetVarOn(gem, VAR_angle, R(self, other, 0, 360));
        // The upper bound of 6.99 keeps the floored result within 0 to 6, where 7 itself could
        // otherwise come up.
        Game_SetVarOn(gem, VAR_juel_number, Game_Call(self, other, FN_floor, R(self, other, 0, 6.99)));
    }
    Game_Call(self, other, FN_instance_destroy);
}

// The gem count is a parameter of its own, apart from `member.gems`, because the letter rack works
// its number out from its frame at each step.
void SceneryStep(CInstance* self, CInstance* other, const SceneryMember& member, int gems)
{
    if (Game_Var(self, VAR_white_on).Bool())
    {
        GameValue& white = Game_Var(self, VAR_white_count);
        if (white < 1)
            white += GameValue(SCENERY_WHITENING);
        else
            Burst(self, other, gems, member.place);
    }
    // The count runs from creation, not from `white_on`, so the shake begins at whatever phase it
    // has reached. No jump shows, because `white_count` is still near 0 then.
    Game_Var(self, VAR_count) += 1;
    // Motion comes after the burst, so the gems are placed with the position and angle the member
    // had when it was last drawn.
    if (member.after) member.after(self, other);
}

// The plain call has no alpha argument, so `alpha` reaches only the other two kinds. For the plain
// kind the caller's draw_set_alpha has to carry it.
void ScenerySprite(CInstance* self, CInstance* other, SceneryDraw draw, const GameValue& x, const GameValue& y,
                   const GameValue& alpha)
{
    const GameValue sprite = Game_Builtin(self, BV_sprite_index), frame = Game_Builtin(self, BV_image_index);
    switch (draw)
    {
    case SceneryDraw::Plain:
        Game_Call(self, other, FN_draw_sprite, sprite, frame, x, y);
        break;
    case SceneryDraw::Scaled:
        Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, Game_Builtin(self, BV_image_xscale),
                  Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle), GAME_WHITE, alpha);
        break;
    case SceneryDraw::Turned:
        Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, 1, 1, Game_Builtin(self, BV_image_angle),
                  GAME_WHITE, alpha);
        break;
    }
}

void SceneryDrawn(CInstance* self, CInstance* other, SceneryDraw draw)
{
    const GameValue count = Game_Var(self, VAR_count);
    const GameValue white = Game_Var(self, VAR_white_count);
    // The shake is at most 4 pixels each way and grows with the white. At count 3 and full white,
    // x moves by 4 * sin 30 * cos 45 = 1.4 and y by 4 * cos 60 * sin 75 = 1.9. The pattern repeats
    // every 72 steps.
    const GameValue x = Game_X(self) + GameValue(SCENERY_SHAKE) * Game_Sin360(self, other, count * 10) *
                                           Game_Cos360(self, other, count * 15) * white;
    const GameValue y = Game_Y(self) + GameValue(SCENERY_SHAKE) * Game_Cos360(self, other, count * 20) *
                                           Game_Sin360(self, other, count * 25) * white;
    ScenerySprite(self, other, draw, x, y, 1);
    if (!(white > 0)) return;
    Game_Call(self, other, FN_draw_set_alpha, white);
    // The copy uses the same shaken x and y as the sprite under it, so the white covers it
    // exactly.
    Game_WhiteCopy(self, other, [&] { ScenerySprite(self, other, draw, x, y, white); });
    // The draw alpha is shared state, and without this reset whatever is drawn next would inherit
    // the fade.
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void Unanimated(CInstance* self, CInstance*)
{
    Game_SetBuiltin(self, BV_image_speed, 0);
}
// At 6 degrees a step a full turn takes 60 steps; the other gear turns the opposite way at 5, in
// 72 steps.
void GearTurn(CInstance* self, CInstance*)
{
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + 6);
}
void GearTurnBack(CInstance* self, CInstance*)
{
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) - 5);
}
// The place is worked out afresh from the resting point, so no error builds up and any other
// change to x or y is overwritten. At count 60 the offset is 8 * sin 60 = 6.9 across and 16 * sin
// 90 = 16 down; the whole path repeats after 720 steps.
void BoarSway(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_count);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_start_x) + Game_Sin360(self, other, count) * 8);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_start_y) + Game_Sin360(self, other, count * 1.5) * 16);
}
void FairySway(CInstance* self, CInstance* other)
{
    // A phase separate from `count`, because it starts at a random value in the create event. The
    // fairies thus drift out of step with one another, while `count` still starts at 0 for the
    // shake.
    const GameValue phase = (Game_Var(self, VAR_huwa_rot) += 1);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_start_x) + Game_Sin360(self, other, phase) * 8);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_start_y) + Game_Sin360(self, other, phase * 1.5) * 12);
}

constexpr SceneryMember LANTERN{10, GemsInBox<4, 24>, SceneryDraw::Plain, nullptr};
constexpr SceneryMember TALL_LANTERN{10, GemsInBox<2, 40>, SceneryDraw::Plain, nullptr};
constexpr SceneryMember BOOK{10, GemsInBox<14, 12, 8>, SceneryDraw::Scaled, Unanimated};
constexpr SceneryMember RACK{10, GemsOfRack, SceneryDraw::Scaled, nullptr};
constexpr SceneryMember GEAR{15, GemsOfSector, SceneryDraw::Turned, GearTurn};
constexpr SceneryMember GEAR_BACK{25, GemsOfDisc, SceneryDraw::Turned, GearTurnBack};
constexpr SceneryMember GARGOYLE{20, GemsInBox<32, 40>, SceneryDraw::Plain, nullptr};
constexpr SceneryMember BOAR{20, GemsInBox<32, 48>, SceneryDraw::Plain, BoarSway};
constexpr SceneryMember FAIRY{10, GemsInBox<16, 16>, SceneryDraw::Plain, FairySway};
constexpr SceneryMember VOLCANO{20, GemsInBox<48, 20>, SceneryDraw::Plain, nullptr};

void SceneryCreate(CInstance* self)
{
    Game_Var(self, VAR_white_on) = 0;
    Game_Var(self, VAR_white_count) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_number) = 0;
}
// Needed by the members that sway, whose steps rebuild their place from these two values; it must
// run in the create event, before the first step.
void SceneryRest(CInstance* self)
{
    Game_Var(self, VAR_start_x) = Game_X(self);
    Game_Var(self, VAR_start_y) = Game_Y(self);
}
} // namespace

// A member with the shared create, step and draw; `extra` runs after its create's four values.
#define ENDING_SCENERY(object, member, extra)                                                                \
    void psl_Object_##object##_Create_0(CInstance* self, CInstance* other)                                   \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SceneryCreate(self);                                                                                 \
        extra;                                                                                               \
        (void)other;                                                                                         \
    }                                                                                                        \
    GAME_PRECREATE_INHERITED(object)                                                                         \
    void psl_Object_##object##_Step_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SceneryStep(self, other, member, member.gems);                                                       \
    }                                                                                                        \
    void psl_Object_##object##_Draw_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        SceneryDrawn(self, other, member.draw);                                                              \
    }

// An empty last argument leaves just a stray semicolon in the create event. Semicolons do not
// split macro arguments and commas inside parentheses do not either, which is how the fairies pass
// two statements as one `extra`.
ENDING_SCENERY(ending_tourou_A_ob, LANTERN, )
ENDING_SCENERY(ending_tourou_B_ob, LANTERN, )
ENDING_SCENERY(ending_tourou_C_ob, TALL_LANTERN, )
ENDING_SCENERY(ending_book_ob, BOOK, )
ENDING_SCENERY(ending_haguruma, GEAR, )
ENDING_SCENERY(ending_haguruma2, GEAR_BACK, )
ENDING_SCENERY(ending_gagoiru, GARGOYLE, )
ENDING_SCENERY(ending_inoshishi, BOAR, SceneryRest(self))
ENDING_SCENERY(ending_yousei_A, FAIRY, SceneryRest(self); Game_Var(self, VAR_huwa_rot) = R(self, other, 0, 1000))
ENDING_SCENERY(ending_yousei_B, FAIRY, SceneryRest(self); Game_Var(self, VAR_huwa_rot) = R(self, other, 0, 1000))
ENDING_SCENERY(ending_bulkan, VOLCANO, )
#undef ENDING_SCENERY

// The letter rack holds its frame, which sets how many gems it bursts into: 25 from frame 0,
// 10 from the others.
void psl_Object_ending_bessi_ob_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    SceneryCreate(self);
    Game_SetBuiltin(self, BV_image_speed, 0);
}

GAME_PRECREATE_INHERITED(ending_bessi_ob)

void psl_Object_ending_bessi_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    // The frame is read before the shared step runs, and this number takes the place of the one in
    // the RACK row; the row still supplies the spread.
    SceneryStep(self, other, RACK, Game_Builtin(self, BV_image_index) == 0 ? 25 : 10);
}

void psl_Object_ending_bessi_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    SceneryDrawn(self, other, RACK.draw);
}

// The desk and the tea house are plain decoration.
GAME_PRECREATE_INHERITED(ending_desk_ob)
GAME_PRECREATE_INHERITED(ending_tyaya)
