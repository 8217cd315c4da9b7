// Function_Action_Output: the drawing, sound and CD actions, the action particle system with its
// numbered type and emitter slots, resource replacement from files, and the window, message,
// caption, cursor, sleep and high-score actions.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Action_Builtins.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_Math.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Score.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/CDAudio.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

namespace
{
// All three bytes full, 0xFFFFFF. It serves as the blend of the sprite and background draws and as
// the top colour of bar code 1.
constexpr int32_t WHITE = 16777215;

// The point (x, y) of a drawing action, moved by self's position when the flag is set.
void RelativePoint(const CInstance* self, float* x, float* y)
{
    // Without the relative flag, or when self is not a real instance, the point stays as given and
    // counts as room coordinates. Callers can therefore call this unconditionally.
    if (!Action_Relative() || !Instance_IsInstance(self)) return;
    *x += self->x;
    *y += self->y;
}

// The two corners of a drawing action: arguments 0 to 3, moved together.
struct Corners
{
    // The first corner is (x1, y1) and the opposite one is (x2, y2). Nothing here sorts them, so a
    // caller's reversed corners reach the drawing call reversed.
    float x1, y1, x2, y2;
};
Corners ReadCorners(const CInstance* self, const ScriptValue* args)
{
    // A braced list is evaluated left to right, so arguments 0 to 3 are converted in that order;
    // an ordinary call would not promise it. With self at (100, 200) and the flag set, arguments
    // 0, 0, 50, 20 become (100, 200) to (150, 220): the box moves but keeps its size.
    Corners c{Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3)};
    RelativePoint(self, &c.x1, &c.y1);
    RelativePoint(self, &c.x2, &c.y2);
    return c;
}

// A caption followed by a number, as the score and lives actions draw it.
void DrawCaptionedNumber(const CInstance* self, const ScriptValue* args, int32_t number)
{
    // Arguments 0 and 1 are the position and argument 2 is the caption. The number comes from the
    // caller, not from the arguments.
    float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // The longest int32_t text, "-2147483648", needs 12 bytes with its terminator, so 16 never
    // truncates.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    const std::string text = Interaction_ShownText(&args[2]) + digits;
    RelativePoint(self, &x, &y);
    Text_Draw(x, y, text.c_str(), -1, -1);
}

// ---- The health bar's colours ----

constexpr int32_t BAR_BACKS[] = {0,        0,        8421504,  12632256, 16777215, 128,
                                 32768,    32896,    8388608,  8388736,  8421376,  255,
                                 65280,    65535,    16711680, 16711935, 16776960};
// Bar codes 2 to 17: one colour for the minimum, middle and maximum.
constexpr int32_t BAR_PLAIN[] = {0,       8421504, 12632256, 16777215, 128,      32768,    32896,    8388608,
                                 8388736, 8421376, 255,      65280,    65535,    16711680, 16711935, 16776960};

// Maps a back code to its colour; codes outside 0 to 16 give 0. Codes 0 and 1 both give 0 and
// differ only in the health action, which also reads the code as a switch for whether a back is
// drawn.
int32_t BackColour(int32_t code)
{
    return code >= 0 && code < static_cast<int32_t>(std::size(BAR_BACKS)) ? BAR_BACKS[code] : 0;
}

// Fills the minimum, middle and maximum colours in that order. Codes 0 and 1 are gradients, and
// the others use one colour for all three.
void BarColours(int32_t code, int32_t colours[3])
{
    if (code == 0)
    {
        colours[0] = 255, colours[1] = 65535, colours[2] = 65280; // red, yellow, lime
        return;
    }
    if (code == 1)
    {
        colours[0] = 0, colours[1] = 8421504, colours[2] = WHITE;
        return;
    }
    // The table starts at code 2, hence the shift by two. Bar codes run one ahead of back codes
    // for the same colour: 255 is back code 11 but bar code 12, at index 10 here. Codes outside 2
    // to 17 that reach this line give 0.
    const int32_t plain = code >= 2 && code < 2 + static_cast<int32_t>(std::size(BAR_PLAIN)) ? BAR_PLAIN[code - 2] : 0;
    colours[0] = colours[1] = colours[2] = plain;
}

// ---- The action particle system ----

int32_t System()
{
    // The system is made on first use and its id is kept, with -1 meaning that there is none.
    // After a destroy resets the id, the next caller gets a new system.
    if (ActionParticles.system == -1) ActionParticles.system = ParticleSystem_Create(-1, true);
    return ActionParticles.system;
}

// The types and emitters arrays share this bound, so one check serves both. It must come before
// any indexing, because slot numbers come straight from the game's arguments.
bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < ACTION_PARTICLE_SLOTS;
}

// The type id held in a slot; -1 for an empty slot or a number outside the slots.
int32_t TypeIn(int32_t slot)
{
    return ValidSlot(slot) ? ActionParticles.types[slot] : -1;
}

// The type of the slot, made when the slot holds none (the system first); -1 for a number
// outside the slots, which the type actions ignore.
int32_t SlotType(const ScriptValue* args)
{
    const int32_t slot = Arg_GetInt32(args, 0);
    // An out-of-range number returns before System() runs, so a bad slot does not create the
    // particle system as a side effect.
    if (!ValidSlot(slot)) return -1;
    System();
    // A filled slot keeps its type, so repeated type actions on one slot keep changing the same
    // type. Any of the type actions may come first, since each of them gets here and can create
    // it.
    if (ActionParticles.types[slot] == -1) ActionParticles.types[slot] = ParticleType_Create();
    return ActionParticles.types[slot];
}

// The emitter of a burst or stream: the system made, then the emitter slot's emitter, or -1
// (reported) when the slot holds none. A number outside the slots does nothing.
bool SlotEmitter(const ScriptValue* args, int32_t* emitter)
{
    const int32_t slot = Arg_GetInt32(args, 0);
    // *emitter is left unwritten on this path, so callers must test the return value before using
    // it.
    if (!ValidSlot(slot)) return false;
    System();
    *emitter = ActionParticles.emitters[slot];
    // A true result also guarantees that ActionParticles.system holds an id, which is why the
    // burst and stream actions read that field directly.
    if (*emitter != -1) return true;
    Error_ReportAction("The particle emitter must first be created.", false);
    return false;
}

void ForgetSlots()
{
    // Only the ids are reset; no particle call is made. Afterwards every slot counts as empty, and
    // the next type or emitter action on it creates a new one.
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
    {
        ActionParticles.types[i] = -1;
        ActionParticles.emitters[i] = -1;
    }
}

// ---- Resources ----

// The checks every replacement makes, in order: the resource, then the file.
bool CanReplace(bool exists, const char* file)
{
    // At most one error is reported per call. When both the resource and the file are missing,
    // only the resource is named.
    if (!exists)
    {
        Error_ReportAction("Trying to replace non-existing resource.", false);
        return false;
    }
    // A null name takes the same path as a missing file and never reaches FileExists.
    if (!file || !FileExists(file))
    {
        Error_ReportAction("File does not exist.", false);
        return false;
    }
    return true;
}

// Replaces the caption held in a slot. The slot owns one reference to its record: the old one is
// released here and the new one takes its place.
void SetCaption(SharedString** slot, const ScriptValue* args, int n)
{
    const char* text = Arg_GetString(args, n);
    if (!text) text = "";
    // The new record is made before the old one is released, so text that happens to point into
    // the old caption is still readable while it is used.
    SharedString* record = SharedString_Create(text, std::strlen(text));
    if (*slot) SharedString_Release(*slot);
    *slot = record;
}
} // namespace

// ---- Drawing ------------------------------------------------------------------------------------

// The two resource-drawing actions check the resource, convert the later arguments and find
// the resource again by its index: a script object's valueOf run by a conversion may have
// deleted it, and then nothing is drawn.
ACTION_BUILTIN(action_draw_sprite)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(index))
    {
        Error_ReportAction("Trying to draw a non-existing sprite.", false);
        return;
    }
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    const int32_t subimage = Arg_GetInt32(args, 3);
    // A negative subimage means the instance's own current frame, or frame 0 when self is not an
    // instance. A subimage of 3 draws frame 3 whatever the instance is showing.
    const float frame =
        subimage < 0 ? (Instance_IsInstance(self) ? self->image_index : 0.0f) : static_cast<float>(subimage);
    // The offset is added after the last argument conversion, so if a conversion's script moves
    // self, the new position is the one used.
    RelativePoint(self, &x, &y);
    if (CSprite* sprite = Sprite_Get(index)) sprite->Draw(frame, x, y, 1.0f, 1.0f, 0.0f, WHITE, 1.0f);
}

ACTION_BUILTIN(action_draw_background)
{
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Background_Exists(index))
    {
        Error_ReportAction("Trying to draw a non-existing background.", false);
        return;
    }
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    // One flag controls both directions: it is passed twice below, so the background repeats both
    // horizontally and vertically or not at all.
    const bool tiled = Arg_GetInt32(args, 3) > 0;
    RelativePoint(self, &x, &y);
    const CBackground* background = Background_Data(index);
    if (!background) return;
    // The room's size is handed over as the area for the tiling; without a current room it is 0 by
    // 0.
    const float width = CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f;
    const float height = CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f;
    background->DrawTiled(x, y, 1.0f, 1.0f, tiled, tiled, 0.0f, 0.0f, width, height, WHITE, 1.0f);
}

ACTION_BUILTIN(action_draw_text)
{
    // The text is held in a local string, so it stays valid while the later arguments are
    // converted, even if one of those conversions runs script.
    const std::string text = Interaction_ShownText(&args[0]);
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    RelativePoint(self, &x, &y);
    Text_Draw(x, y, text.c_str(), -1, -1);
}

ACTION_BUILTIN(action_draw_text_transformed)
{
    const std::string text = Interaction_ShownText(&args[0]);
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    // Here the position is added before the scales and angle are converted, so script run by those
    // conversions cannot shift where the text lands.
    RelativePoint(self, &x, &y);
    const float xscale = Arg_GetFloat(args, 3), yscale = Arg_GetFloat(args, 4), angle = Arg_GetFloat(args, 5);
    Text_DrawTransformed(x, y, text.c_str(), -1, -1, xscale, yscale, angle);
}

ACTION_BUILTIN(action_draw_variable)
{
    // The new string belongs to this action and must be freed after the draw. A null result is
    // drawn as an empty text.
    char* text = Value_ToNewString(&args[0]);
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    RelativePoint(self, &x, &y);
    Text_Draw(x, y, text ? text : "", -1, -1);
    MemoryManager::Free(text);
}

ACTION_BUILTIN(action_draw_score)
{
    DrawCaptionedNumber(self, args, BuiltinGlobals.score);
}

ACTION_BUILTIN(action_draw_life)
{
    DrawCaptionedNumber(self, args, BuiltinGlobals.lives);
}

ACTION_BUILTIN(action_draw_life_images)
{
    float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 2));
    // A missing sprite draws nothing and reports nothing, unlike action_draw_sprite.
    if (!sprite) return;
    RelativePoint(self, &x, &y);
    // One image per life, side by side with no gap. With 3 lives, x at 100 and a sprite 16 wide,
    // they start at 100, 116 and 132. Zero or negative lives draw none.
    for (int32_t i = 0; i < BuiltinGlobals.lives; ++i)
        sprite->Draw(0.0f, x + static_cast<float>(i) * static_cast<float>(sprite->width), y, 1.0f, 1.0f, 0.0f, WHITE,
                     1.0f);
}

ACTION_BUILTIN(action_draw_health)
{
    // The corners are converted before the colour codes, which keeps the arguments in order from 0
    // to 5.
    const Corners c = ReadCorners(self, args);
    // The back code gives the back's colour; read as a switch, it says whether a back is drawn.
    const int32_t back = Arg_GetInt32(args, 4), bar = Arg_GetInt32(args, 5);
    int32_t colours[3];
    BarColours(bar, colours);
    // Argument 4 is used twice: as a number it selects the back's colour, and as a boolean it
    // decides whether the back is drawn. Code 0 thus means no back, and code 1 a back of colour 0.
    GR_Draw_Healthbar(c.x1, c.y1, c.x2, c.y2, static_cast<float>(BuiltinGlobals.health), BackColour(back), colours[0],
                      colours[1], colours[2], 0, Arg_GetBool(args, 4), true);
}

ACTION_BUILTIN(action_draw_rectangle)
{
    const Corners c = ReadCorners(self, args);
    GR_Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, Arg_GetInt32(args, 4) > 0);
}

ACTION_BUILTIN(action_draw_gradient_hor)
{
    const Corners c = ReadCorners(self, args);
    const int32_t left = Arg_GetInt32(args, 4), right = Arg_GetInt32(args, 5);
    // The four colours go round the corners from the top left: top left, top right, bottom right,
    // bottom left. Left, right, right, left therefore changes the colour only across the width.
    GR_Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, left, right, right, left, false);
}

ACTION_BUILTIN(action_draw_gradient_vert)
{
    const Corners c = ReadCorners(self, args);
    const int32_t top = Arg_GetInt32(args, 4), bottom = Arg_GetInt32(args, 5);
    // With the same corner order as the horizontal gradient, top, top, bottom, bottom changes the
    // colour only down the height.
    GR_Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, top, top, bottom, bottom, false);
}

ACTION_BUILTIN(action_draw_ellipse)
{
    const Corners c = ReadCorners(self, args);
    GR_Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Arg_GetBool(args, 4));
}

ACTION_BUILTIN(action_draw_ellipse_gradient)
{
    const Corners c = ReadCorners(self, args);
    // Both colours are read into locals because C++ does not fix the order in which a call's
    // arguments are evaluated. Separate declarations convert argument 4 before argument 5, which
    // matters when a conversion runs script. Other actions here do the same.
    const int32_t centre = Arg_GetInt32(args, 4), edge = Arg_GetInt32(args, 5);
    GR_Draw_EllipseColour(c.x1, c.y1, c.x2, c.y2, centre, edge, false);
}

ACTION_BUILTIN(action_draw_line)
{
    const Corners c = ReadCorners(self, args);
    GR_Draw_Line(c.x1, c.y1, c.x2, c.y2);
}

ACTION_BUILTIN(action_draw_arrow)
{
    const Corners c = ReadCorners(self, args);
    GR_Draw_Arrow(c.x1, c.y1, c.x2, c.y2, Arg_GetFloat(args, 4));
}

ACTION_BUILTIN(action_color)
{
    GR_SetDrawColour(Arg_GetInt32(args, 0));
}

ACTION_BUILTIN(action_font)
{
    Text_SetFont(Arg_GetInt32(args, 0));
    // 0 left, 1 centre, 2 right; anything else left.
    Text_SetHAlign(Arg_GetInt32(args, 1));
}

ACTION_BUILTIN(action_effect)
{
    const int32_t kind = Arg_GetInt32(args, 0);
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    const int32_t size = Arg_GetInt32(args, 3), colour = Arg_GetInt32(args, 4);
    const bool below = Arg_GetBool(args, 5);
    // Only the position is relative; size and colour are passed on as given.
    RelativePoint(self, &x, &y);
    Effect_Create(below, kind, x, y, size, colour);
}

// ---- Sound and CD -------------------------------------------------------------------------------

ACTION_BUILTIN(action_sound)
{
    const int32_t sound = Arg_GetInt32(args, 0);
    const bool loop = Arg_GetBool(args, 1);
    // The option chooses between two sound systems. With the new one, the index goes straight to
    // the audio call, and this action neither checks that the sound exists nor reports an error
    // itself.
    if (NewAudioOption)
    {
        Audio_PlaySound(sound, 1.0, loop ? 1 : 0);
        return;
    }
    CSoundLegacy* legacy = Sound_Data(sound);
    if (!legacy)
    {
        Error_ReportAction("Trying to play non-existing sound.", false);
        return;
    }
    // Taking the id in its own statement makes GetHardwareId run before fileName is read. Inside
    // the call below, the order of the two would be unspecified.
    const int32_t hardwareId = legacy->GetHardwareId();
    LegacySound_Play(legacy->fileName, hardwareId, loop);
}

ACTION_BUILTIN(action_end_sound)
{
    const int32_t sound = Arg_GetInt32(args, 0);
    // This must branch on the same option as action_sound, so that a sound is stopped in the
    // system that started it.
    if (NewAudioOption)
    {
        Audio_StopSound(sound);
        return;
    }
    CSoundLegacy* legacy = Sound_Data(sound);
    if (!legacy)
    {
        Error_ReportAction("Trying to stop non-existing sound.", false);
        return;
    }
    const int32_t hardwareId = legacy->GetHardwareId();
    LegacySound_Stop(legacy->fileName, hardwareId);
}

ACTION_BUILTIN(action_cd_play)
{
    const int32_t first = Arg_GetInt32(args, 0), last = Arg_GetInt32(args, 1);
    CDAudio_Play(first, last);
}

ACTION_BUILTIN(action_cd_stop)
{
    CDAudio_Stop();
}

ACTION_BUILTIN(action_cd_pause)
{
    CDAudio_Pause();
}

ACTION_BUILTIN(action_cd_resume)
{
    CDAudio_Resume();
}

ACTION_BUILTIN(action_cd_present)
{
    Action_SetAnswer(result, CDAudio_IsPresent());
}

ACTION_BUILTIN(action_cd_playing)
{
    Action_SetAnswer(result, CDAudio_IsPlaying());
}

// ---- Resources ----------------------------------------------------------------------------------

ACTION_BUILTIN(action_replace_sprite)
{
    const int32_t index = Arg_GetInt32(args, 0);
    const char* file = Arg_GetString(args, 1);
    const int32_t frames = Arg_GetInt32(args, 2);
    // The lookup follows all the argument conversions, so script run by one of them cannot delete
    // the sprite between the lookup and its use.
    CSprite* sprite = Sprite_Get(index);
    if (!CanReplace(sprite != nullptr, file)) return;
    // The sprite's present settings and origin are read and passed back in, so the action changes
    // only the image file and the frame count.
    Sprite_Replace(index, file, frames, sprite->transparent, sprite->smooth, sprite->precise, sprite->preload,
                   sprite->xOrigin, sprite->yOrigin);
}

ACTION_BUILTIN(action_replace_sound)
{
    const int32_t index = Arg_GetInt32(args, 0);
    const char* file = Arg_GetString(args, 1);
    CSoundLegacy* sound = Sound_Data(index);
    if (!CanReplace(sound != nullptr, file)) return;
    // The sound keeps its kind and preload setting; only the file is new.
    Sound_Replace(index, file, sound->kind, sound->preload);
}

ACTION_BUILTIN(action_replace_background)
{
    const int32_t index = Arg_GetInt32(args, 0);
    const char* file = Arg_GetString(args, 1);
    const CBackground* background = Background_Data(index);
    if (!CanReplace(background != nullptr, file)) return;
    // Transparency, smoothing and preload are carried over from the present background.
    Background_Replace(index, file, background->GetTransparent(), background->GetSmooth(), background->GetPreload());
}

// ---- Particles ----------------------------------------------------------------------------------

ACTION_BUILTIN(action_partsyst_create)
{
    // An existing system is reused rather than replaced: it keeps its id and is cleared, then
    // given the new depth.
    const int32_t system = System();
    ParticleSystem_Clear(system);
    ParticleSystem_SetDepth(system, Arg_GetFloat(args, 0));
    // The types and emitters made before are forgotten, not destroyed.
    ForgetSlots();
}

ACTION_BUILTIN(action_partsyst_destroy)
{
    // Tests the id directly instead of calling System(), which would create a system only to
    // destroy it.
    if (ActionParticles.system == -1) return;
    ParticleSystem_Destroy(ActionParticles.system);
    ActionParticles.system = -1;
}

ACTION_BUILTIN(action_partsyst_clear)
{
    // With no system there is nothing to clear, and none is created.
    if (ActionParticles.system != -1) ParticleSystem_ClearParticles(ActionParticles.system);
}

ACTION_BUILTIN(action_parttype_create)
{
    const int32_t type = SlotType(args);
    // SlotType returned -1 for a slot number outside the range; the action then does nothing and
    // reports nothing.
    if (type == -1) return;
    ParticleType_SetShape(type, Arg_GetInt32(args, 1));
    ParticleType_SetSprite(type, Arg_GetInt32(args, 2), true, false, false);
    const float min = Arg_GetFloat(args, 3), max = Arg_GetFloat(args, 4), increase = Arg_GetFloat(args, 5);
    // The last value, the random variation in size, is fixed at 0 because the action has no
    // argument for it.
    ParticleType_SetSize(type, min, max, increase, 0.0f);
}

ACTION_BUILTIN(action_parttype_create_old)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    ParticleType_SetShape(type, Arg_GetInt32(args, 1));
    const float min = Arg_GetFloat(args, 2), max = Arg_GetFloat(args, 3);
    // This form has no size increase, so both the increase and the variation are 0. It takes two
    // colours in the same action instead of a sprite.
    ParticleType_SetSize(type, min, max, 0.0f, 0.0f);
    const int32_t c1 = Arg_GetInt32(args, 4), c2 = Arg_GetInt32(args, 5);
    ParticleType_SetColour2(type, c1, c2);
}

ACTION_BUILTIN(action_parttype_color)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    const int32_t kind = Arg_GetInt32(args, 1), first = Arg_GetInt32(args, 2), second = Arg_GetInt32(args, 3);
    // Kind 0 mixes the two colours, and every other value, negative ones included, uses the
    // two-colour form.
    if (kind != 0)
        ParticleType_SetColour2(type, first, second);
    else
        ParticleType_SetColourMix(type, first, second);
    const float a1 = Arg_GetFloat(args, 4), a2 = Arg_GetFloat(args, 5);
    ParticleType_SetAlpha2(type, a1, a2);
}

ACTION_BUILTIN(action_parttype_life)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    const int32_t min = Arg_GetInt32(args, 1), max = Arg_GetInt32(args, 2);
    ParticleType_SetLife(type, min, max);
}

ACTION_BUILTIN(action_parttype_speed)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    const float speedMin = Arg_GetFloat(args, 1), speedMax = Arg_GetFloat(args, 2);
    const float directionMin = Arg_GetFloat(args, 3), directionMax = Arg_GetFloat(args, 4);
    const float friction = Arg_GetFloat(args, 5);
    // The action takes a friction but the type takes a speed increase, so the sign is flipped: a
    // friction of 0.1 becomes an increase of -0.1 per step. A negative friction speeds the
    // particles up.
    ParticleType_SetSpeed(type, speedMin, speedMax, -friction, 0.0f);
    ParticleType_SetDirection(type, directionMin, directionMax, 0.0f, 0.0f);
}

ACTION_BUILTIN(action_parttype_gravity)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    const float amount = Arg_GetFloat(args, 1), direction = Arg_GetFloat(args, 2);
    ParticleType_SetGravity(type, amount, direction);
}

ACTION_BUILTIN(action_parttype_secondary)
{
    const int32_t type = SlotType(args);
    if (type == -1) return;
    const int32_t stepType = Arg_GetInt32(args, 1), stepCount = Arg_GetInt32(args, 2);
    // TypeIn does not create a type, unlike SlotType. If slot 3 is still empty when it is named
    // here, -1 is passed, and filling it later does not update this type. Create the secondary
    // types first. The action gives type then count, while the call takes count then type.
    ParticleType_SetStep(type, stepCount, TypeIn(stepType));
    const int32_t deathType = Arg_GetInt32(args, 3), deathCount = Arg_GetInt32(args, 4);
    ParticleType_SetDeath(type, deathCount, TypeIn(deathType));
}

ACTION_BUILTIN(action_partemit_create)
{
    const int32_t slot = Arg_GetInt32(args, 0);
    if (!ValidSlot(slot)) return;
    const int32_t system = System();
    // A filled slot keeps its emitter, so calling this again only changes the emitter's region.
    if (ActionParticles.emitters[slot] == -1) ActionParticles.emitters[slot] = ParticleEmitter_Create(system);
    const int32_t shape = Arg_GetInt32(args, 1);
    const float xmin = Arg_GetFloat(args, 2), xmax = Arg_GetFloat(args, 3), ymin = Arg_GetFloat(args, 4),
                ymax = Arg_GetFloat(args, 5);
    ParticleEmitter_SetRegion(system, ActionParticles.emitters[slot], xmin, xmax, ymin, ymax, shape, 0);
}

ACTION_BUILTIN(action_partemit_destroy)
{
    const int32_t slot = Arg_GetInt32(args, 0);
    if (!ValidSlot(slot)) return;
    // The system is made if needed even when the slot turns out to be empty.
    const int32_t system = System();
    if (ActionParticles.emitters[slot] == -1) return;
    ParticleEmitter_Destroy(system, ActionParticles.emitters[slot]);
    // Resetting the slot lets a later create make a new emitter, and makes burst and stream report
    // the missing one until then.
    ActionParticles.emitters[slot] = -1;
}

ACTION_BUILTIN(action_partemit_burst)
{
    int32_t emitter;
    if (!SlotEmitter(args, &emitter)) return;
    const int32_t type = Arg_GetInt32(args, 1), count = Arg_GetInt32(args, 2);
    // The type argument is a slot number, not a type id, so TypeIn translates it; an empty or
    // invalid slot passes -1.
    ParticleEmitter_Burst(ActionParticles.system, emitter, TypeIn(type), count);
}

ACTION_BUILTIN(action_partemit_stream)
{
    int32_t emitter;
    if (!SlotEmitter(args, &emitter)) return;
    const int32_t type = Arg_GetInt32(args, 1), count = Arg_GetInt32(args, 2);
    // Takes the same arguments as a burst, but sets the emitter's stream instead of emitting once.
    ParticleEmitter_SetStream(ActionParticles.system, emitter, TypeIn(type), count);
}

// ---- Window, messages and the rest --------------------------------------------------------------

ACTION_BUILTIN(action_message)
{
    const std::string text = Interaction_ShownText(&args[0]);
    ShowMessageBox(text.c_str());
    IO_Clear();
}

ACTION_BUILTIN(action_show_info)
{
    IO_Clear();
}

ACTION_BUILTIN(action_show_video)
{
    // The first three arguments and the result slot are passed through unchanged, so show_video's
    // answer becomes this action's result.
    Action_CallNamed("show_video", result, self, other, 3, args);
}

ACTION_BUILTIN(action_webpage)
{
    const char* address = Arg_GetString(args, 0);
    bool opened = false;
    if (address)
    {
        char* folder = GetWorkingDirectory();
        opened = ExecuteShell(address, "", folder);
        MemoryManager::Free(folder);
    }
    // A missing address leaves opened false, so it is reported with the same error as a failed
    // launch.
    if (!opened) Error_ReportAction("Failed to open the webpage.", false);
}

ACTION_BUILTIN(action_set_caption)
{
    // Records that the game itself has chosen whether the score is shown, whichever value it
    // chose. The arguments then come in pairs of flag and caption: 0 and 1 for score, 2 and 3 for
    // lives, 4 and 5 for health.
    BuiltinGlobals.showScoreSetByGame = true;
    BuiltinGlobals.showScore = Arg_GetBool(args, 0);
    SetCaption(&BuiltinGlobals.captionScore, args, 1);
    BuiltinGlobals.showLives = Arg_GetBool(args, 2);
    SetCaption(&BuiltinGlobals.captionLives, args, 3);
    BuiltinGlobals.showHealth = Arg_GetBool(args, 4);
    SetCaption(&BuiltinGlobals.captionHealth, args, 5);
}

ACTION_BUILTIN(action_set_cursor)
{
    BuiltinGlobals.cursorSprite = Arg_GetInt32(args, 0);
    const bool show = Arg_GetInt32(args, 1) > 0;
    // The choice is stored in the options as well as applied to the window, so the two agree.
    // Cursor 0 is the shown state and -1 the hidden one.
    GameOptions.showCursor = show;
    Window_SetCursor(show ? 0 : -1);
}

ACTION_BUILTIN(action_fullscreen)
{
    const int32_t mode = Arg_GetInt32(args, 0);
    // Mode 1 is windowed and mode 2 is full screen. Any other value switches to the opposite of
    // the present state.
    if (mode == 1)
        Window_SetFullscreen(false);
    else if (mode == 2)
        Window_SetFullscreen(true);
    else
        Window_SetFullscreen(!Window_GetFullscreen());
}

ACTION_BUILTIN(action_sleep)
{
    const double milliseconds = Arg_GetReal(args, 0);
    if (Arg_GetBool(args, 1))
    {
        // The current picture reaches the screen before the wait.
        DrawRoom();
        // Ending the frame presents what DrawRoom drew. A new frame is started at once so that
        // drawing later in this step again has an open frame.
        End_Frame(true);
        Start_Frame();
    }
    // The wait is at most 3 seconds and none for 0 or less; the count is bounded before it
    // becomes an integer.
    double microseconds = std::nearbyint(milliseconds * 1000.0);
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0. A wait
    // of 2.5 milliseconds arrives here as 2500.
    if (!(microseconds > 0.0)) microseconds = 0.0;
    // Converting a double too large for int64_t is undefined behaviour. 1e12 fits easily, so even
    // an infinite argument gives a valid integer.
    if (microseconds > 1e12) microseconds = 1e12;
    Timing_SleepPrecise(static_cast<int64_t>(microseconds));
}

ACTION_BUILTIN(action_snapshot)
{
    const char* file = Arg_GetString(args, 0);
    // A missing name is passed on as an empty string, so the save call never receives null.
    Screen_SaveToFile(file ? file : "");
}

ACTION_BUILTIN(action_highscore_show)
{
    // The table in a 200 by 200 box at the middle of the room; its eleven values are not read.
    const int32_t width = CurrentRoom ? CurrentRoom->width : 0, height = CurrentRoom ? CurrentRoom->height : 0;
    // In a 640 by 480 room the box runs from (220, 140) to (420, 340). A room narrower than 200
    // gives a negative left edge, and without a room the box is centred on (0, 0).
    const int32_t x1 = (width >> 1) - 100, y1 = (height >> 1) - 100;
    ScriptValue box[4];
    ScriptValue_SetReal(&box[0], x1);
    ScriptValue_SetReal(&box[1], y1);
    ScriptValue_SetReal(&box[2], x1 + 200);
    ScriptValue_SetReal(&box[3], y1 + 200);
    // The table's answer goes into a local value, which leaves this action's own result untouched.
    // It is set to undefined before the call and released after it, in case the call stored
    // something that needs freeing.
    ScriptValue answer;
    ScriptValue_SetUndefined(&answer);
    Action_CallNamed("draw_highscore", &answer, self, other, 4, box);
    ScriptValue_Release(&answer);
}

ACTION_BUILTIN(action_highscore_clear)
{
    HighScore_Clear();
}
