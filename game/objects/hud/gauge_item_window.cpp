// The HUD's item-get window: when the player picks up an item, the game is held while a white
// band narrows onto the player and an "itemget" caption shows; the view darkens, a framed
// window opens across the screen with the item's icon, and the item's name and description
// are typed out from the dialogue text with a typing sound. A press of the confirm button (or
// a click) completes the typing at once; a press on the complete text closes the window, and
// once it has shrunk away the game runs on. While a dialogue box is open, a hint says that the
// pause button skips it.
#include "game/objects/hud/Gauge.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/KeyedLines.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/TypedText.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int DARKNESS_MAX = 75; // percent
constexpr int DARKNESS_STEP = 5;
constexpr int ICON_STEPS = 10;
constexpr int CAPTION_DEPTH = -1000;
constexpr int CAPTION_ANIM_LEN = 15;
constexpr int WINDOW_OPENS = 50; // the flash has closed, the caption fades, the window opens
constexpr int WINDOW_OPEN = 70;  // the icon and the texts appear
constexpr double WINDOW_GROWTH = 0.05;
constexpr int FLASH_NARROWING = 7; // pixels of half-height a step
constexpr double FLASH_BRIGHTENING = 0.02;
constexpr int FLASH_ABOVE_PLAYER = 24;
constexpr int SOUND_WINDOW = 52;
constexpr int SOUND_TYPING = 62;
constexpr int PRESS_USED = 2;
constexpr int SPRITE_FRAME = 238;
constexpr int SPRITE_ICONS = 209;
constexpr int FRAME_MARGIN = 16;
constexpr int FRAME_HALF_HEIGHT = 64;
constexpr int NAME_ABOVE_MIDDLE = 52;
constexpr int DESCRIPTION_BELOW_MIDDLE = 22;
constexpr int ICON_BELOW_MIDDLE = 12;
constexpr int ICON_RISE = 2; // pixels per step of the icon's visibility
constexpr int HINT_INSET = 32;
constexpr int HALIGN_LEFT = 0, HALIGN_RIGHT = 2;

// The view's centre, from the HUD's anchor.
GameValue ViewCentreX(CInstance* self)
{
    return Gauge_X(self) - GAUGE_ANCHOR_OFFSET + GAME_VIEW_WIDTH / 2;
}
GameValue ViewCentreY(CInstance* self)
{
    return Gauge_Y(self) - GAUGE_ANCHOR_OFFSET + GAME_VIEW_HEIGHT / 2;
}

bool Within(const GameValue& n, double low, double high)
{
    return n >= low && n < high;
}

// The number whose key line holds the item's texts: the upgrades of one kind share theirs, and
// 70 has a key of its own apart from 71 to 79.
GameValue KeyNumber(const GameValue& item)
{
    if (Within(item, 20, 40)) return 20;
    if (Within(item, 40, 60)) return 40;
    if (Within(item, 60, 70)) return 60;
    if (Within(item, 71, 80)) return 71;
    return item;
}

// The item's icon among the frames of sprite 209.
GameValue IconFrame(const GameValue& item)
{
    if (Within(item, 20, 40)) return 10;
    if (Within(item, 40, 60)) return 11;
    if (Within(item, 60, 70)) return 12;
    if (Within(item, 70, 80)) return 13;
    if (Within(item, 80, 89)) return item - 66;
    if (item == 89) return 24;
    if (Within(item, 90, 95)) return item - 71;
    if (item == 95) return 25;
    return item;
}

void SetOutpause(int value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_outpause, value);
}

// The view darkens once the window opens and stays dark while it closes; the game is held
// through the whole presentation; the icon fades in when the window is not closing.
void Darkening(CInstance* self, CInstance*)
{
    const bool presenting = Game_Var(self, VAR_item_get).Bool();
    const bool closing = Game_Var(self, VAR_item_close).Bool();
    GameValue& darkness = Game_Var(self, VAR_blacksolid_item);
    if (presenting && darkness < DARKNESS_MAX && Game_Var(self, VAR_item_get_count) >= WINDOW_OPENS)
    {
        darkness += DARKNESS_STEP;
        if (Gauge_Input(VAR_outpause) == 0) SetOutpause(1);
    }
    if (!presenting && darkness > 0)
    {
        darkness -= DARKNESS_STEP;
        if (Gauge_Input(VAR_outpause)) SetOutpause(0);
    }
    if (presenting)
    {
        Game_Var(self, VAR_item_get_count) += 1;
        if (Gauge_Input(VAR_outpause) == 0) SetOutpause(1);
    }
    if (closing && darkness > 0) darkness -= DARKNESS_STEP;
    GameValue& icon = Game_Var(self, VAR_item_vision_count);
    if (closing && icon > 0) icon -= 1;
    if (!closing && icon < ICON_STEPS) icon += 1;
}

// The step's caption holder: the caption object, or the caption this step made.
int32_t stepCaption = 0;

// The caption made in the presentation's first step; the step the window opens tells the one
// made in this step to fade, and in any other step every caption.
void Caption(CInstance* self, CInstance* other)
{
    GameValue holder = Game_Object(OBJ_patapata_anim);
    const GameValue count = Game_Var(self, VAR_item_get_count);
    if (count == 1)
        holder = SplitFlap_Make(self, other, ViewCentreX(self), ViewCentreY(self), CAPTION_DEPTH,
                                OBJ_patapata_anim, Game_Global(VAR_steam_china) ? "获得物品" : "itemget",
                                CAPTION_ANIM_LEN);
    const int32_t target = Game_Target(holder);
    stepCaption = target;
    if (count == WINDOW_OPENS && Game_Call(self, other, FN_instance_exists, target).Bool())
        Game_SetVarOn(target, VAR_fadeout, 1);
}

GameValue Length(CInstance* self, CInstance* other, const GameValue& text)
{
    return Game_Call(self, other, FN_string_length, text);
}

// The item's name and description from its key line: the key "@" and the two digits of the
// key number - 1, the name on the line after it, the description on the next.
void LookUp(CInstance* self, CInstance* other)
{
    const GameValue key =
        GameValue("@") + Game_TextTwoDigits(self, other, KeyNumber(Game_Var(self, VAR_item_sirial)) - 1);
    const GameValue line = Game_TextKeyLine(self, other, key);
    Game_Var(self, VAR_skilltext_number) = line;
    Game_Var(self, VAR_skillnametemp) = Game_TextLine(self, other, line + 1);
    Game_Var(self, VAR_skilldesctemp) = Game_TextLine(self, other, line + 2);
}

// The description's longer line, by which the block is centred: its first "*" splits it, the
// "*" counted with the first line; equal lengths pick the second.
void LongestLine(CInstance* self, CInstance* other)
{
    const GameValue description = Game_Var(self, VAR_skilldesctemp);
    const GameValue p = Game_Call(self, other, FN_string_pos, "*", description);
    if (!(p > 0))
    {
        Game_Var(self, VAR_skilldesconeline) = description;
        return;
    }
    const GameValue first = Game_Script(psl_Script_string_left, self, other, description, p);
    const GameValue second =
        Game_Script(psl_Script_string_right, self, other, description, Length(self, other, description) - p);
    Game_Var(self, VAR_skilldesconeline) =
        Length(self, other, first) > Length(self, other, second) ? first : second;
}

// A press while the texts are typing shows them whole, with no further typing sound, and is
// used up so that it cannot also close the window.
void Skip(CInstance* self, CInstance* other, const GameValue& nameLength, const GameValue& descLength,
          GameValue& click)
{
    const bool pressed = Gauge_Input(VAR_systembutton05_count) == 1 || click == 1;
    if (!pressed || !(Game_Var(self, VAR_skillname_count) + Game_Var(self, VAR_skilldesc_count) <
                      nameLength + descLength))
        return;
    Game_Var(self, VAR_skillname_count) = nameLength;
    Game_Var(self, VAR_skilldesc_count) = descLength;
    Game_Var(self, VAR_skillname_sound) = nameLength + 1;
    Game_Var(self, VAR_skilldesc_sound) = descLength + 1;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_systembutton05_count, PRESS_USED);
    if (Game_Exists(self, other, OBJ_tap))
    {
        Game_SetVarOn(Game_Object(OBJ_tap), VAR_tap_count, PRESS_USED);
        click = PRESS_USED;
    }
}

// Once the window has shrunk away after the closing press the game runs on and the window
// starts afresh; the last texts and the icon's visibility are kept.
void Reset(CInstance* self, CInstance*)
{
    SetOutpause(0);
    for (GameVariable var : {VAR_texton, VAR_blacksolid, VAR_item_get, VAR_item_sirial, VAR_item_get_count,
                             VAR_blacksolid_item, VAR_window_size, VAR_skilltext_number, VAR_skillname_count,
                             VAR_skilldesc_count, VAR_skillname_sound, VAR_skilldesc_sound, VAR_item_close})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_skillname_text) = "";
    Game_Var(self, VAR_skilldesc_text) = "";
}

// The texts of the open window, looked up again in every step: typed, completed by a press,
// closed by the next, and the window reset once it has shrunk away.
void Texts(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_texton)) return;
    LookUp(self, other);
    LongestLine(self, other);
    const GameValue name = Game_Var(self, VAR_skillnametemp);
    const GameValue description =
        Game_Call(self, other, FN_string_replace_all, Game_Var(self, VAR_skilldesctemp), "*", "\n");
    const GameValue nameLength = Length(self, other, name);
    const GameValue descLength = Length(self, other, description);
    Game_TypeNameThenDescription(self, other, nameLength, descLength, GameTypingStart::AfterName);
    GameValue click = Game_FirstVarOr(OBJ_tap, VAR_tap_count, 0);
    Skip(self, other, nameLength, descLength, click);
    Game_ShowTypedNameAndDescription(self, other, name, description);
    Game_TypingSounds(self, other, SOUND_TYPING);
    if (Game_Var(self, VAR_skilldesc_count) >= descLength &&
        (Gauge_Input(VAR_systembutton05_count) == 1 || click == 1))
        Game_Var(self, VAR_item_close) = 1;
    if (Game_Var(self, VAR_window_size) <= 0 && Game_Var(self, VAR_item_close)) Reset(self, other);
}

// The white band over the view's width, centred above the player: tall and faint at first,
// closed and opaque at the step the window opens.
void Flash(CInstance* self, CInstance* other, const GameValue& count)
{
    if (!(count > 0 && count <= WINDOW_OPENS)) return;
    const GameValue x = Gauge_X(self);
    const GameValue centre = Player_Y() - FLASH_ABOVE_PLAYER;
    const GameValue h = (GameValue(WINDOW_OPENS) - count) * FLASH_NARROWING;
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, count * FLASH_BRIGHTENING);
    Game_Call(self, other, FN_draw_rectangle, x + GAUGE_SCREEN_LEFT, centre - h,
              x + GAUGE_SCREEN_LEFT + GAME_VIEW_WIDTH, centre + h, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
}

// The window opens over 20 steps and shrinks over 20 once closed; its frame is a nine-slice
// band 16 pixels wider than the view on both sides.
void Frame(CInstance* self, CInstance* other, const GameValue& count)
{
    const bool closing = Game_Var(self, VAR_item_close).Bool();
    GameValue& size = Game_Var(self, VAR_window_size);
    if (count >= WINDOW_OPENS && count < WINDOW_OPEN && !closing) size += WINDOW_GROWTH;
    if (size > 0 && closing) size -= WINDOW_GROWTH;
    if (!(count >= WINDOW_OPENS)) return;
    const GameValue left = Game_Var(self, VAR_xx);
    const GameValue middle = ViewCentreY(self);
    const GameValue half = Game_Var(self, VAR_window_size) * FRAME_HALF_HEIGHT;
    Game_Script(psl_Script_draw_nineslice, self, other, SPRITE_FRAME, left - FRAME_MARGIN, middle - half,
                left + GAME_VIEW_WIDTH + FRAME_MARGIN, middle + half);
}

// The icon fades and sinks while the window closes; the texts show only while it is open.
void IconAndTexts(CInstance* self, CInstance* other, const GameValue& count)
{
    if (!(count >= WINDOW_OPEN)) return;
    const GameValue icon = Game_Var(self, VAR_item_vision_count);
    Game_Call(self, other, FN_draw_sprite_ext, SPRITE_ICONS, IconFrame(Game_Var(self, VAR_item_sirial)),
              ViewCentreX(self), ViewCentreY(self) + ICON_BELOW_MIDDLE - icon * ICON_RISE, 1, 1, 0,
              GAUGE_WHITE, icon * 0.1);
    if (Game_Var(self, VAR_item_close)) return;
    Game_Var(self, VAR_texton) = 1;
    // The name starts where its whole width would be centred, so it grows rightward; the
    // description block is placed by its longer line.
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font5x));
    GameValue w = Game_Call(self, other, FN_string_width, Game_Var(self, VAR_skillnametemp));
    Game_Call(self, other, FN_draw_text_ext, Game_Call(self, other, FN_floor, ViewCentreX(self) - w / 2),
              Game_Call(self, other, FN_floor, ViewCentreY(self) - NAME_ABOVE_MIDDLE),
              Game_Var(self, VAR_skillname_text), 0, GAME_VIEW_WIDTH);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
    w = Game_Call(self, other, FN_string_width, Game_Var(self, VAR_skilldesconeline));
    Game_Call(self, other, FN_draw_text, Game_Call(self, other, FN_floor, ViewCentreX(self) - w / 2),
              Game_Call(self, other, FN_floor, ViewCentreY(self) + DESCRIPTION_BELOW_MIDDLE),
              Game_Var(self, VAR_skilldesc_text));
}
} // namespace

int32_t Gauge_StepCaption()
{
    return stepCaption;
}

void Gauge_ItemWindowStep(CInstance* self, CInstance* other)
{
    Darkening(self, other);
    Caption(self, other);
    Texts(self, other);
}

void Gauge_ItemWindow(CInstance* self, CInstance* other, GaugeDraw&)
{
    const GameValue count = Game_Var(self, VAR_item_get_count);
    Flash(self, other, count);
    if (count == WINDOW_OPENS) Game_Sound(self, other, SOUND_WINDOW);
    Frame(self, other, count);
    IconAndTexts(self, other, count);
}

// While a dialogue box is open, the hint that the pause button skips it, right-aligned 32
// pixels inside the view's bottom-right corner.
void Gauge_SkipHint(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (Game_Exists(self, other, OBJ_textbox))
    {
        Game_Call(self, other, FN_draw_set_halign, HALIGN_RIGHT);
        Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
        Game_Call(self, other, FN_draw_text,
                  Gauge_X(self) - GAUGE_ANCHOR_OFFSET + GAME_VIEW_WIDTH - HINT_INSET,
                  Gauge_Y(self) - GAUGE_ANCHOR_OFFSET + GAME_VIEW_HEIGHT - HINT_INSET,
                  Game_Global(VAR_steam_china) ? "跳过=暂停按钮" : "SKIP = PAUSE BUTTON");
    }
    Game_Call(self, other, FN_draw_set_halign, HALIGN_LEFT);
}
