// Function_Particle: the part_* and effect_* built-ins. Each unpacks its arguments by position
// and calls the particle module; bad indices are the module's to ignore or report. Each value
// is read into a variable of its own, first to last: the arguments of one call have no order of
// evaluation, and a conversion may report an error.
#include "Files/Particle/Function_Particle.h"

#include <iterator>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Pondrel.h"

// Gives each built-in the one signature the table rows expect and the name F_ plus its script
// name: PART_BUILTIN(part_type_life) defines F_part_type_life, which is also the name the AS rows
// paste together. A body checks the argument count, converts the arguments from index 0 upwards,
// makes one call into the particle module and, where there is an answer, stores it with SetReal.
// No body here reads self or other, and many leave result alone, hence [[maybe_unused]] on every
// parameter.
#define PART_BUILTIN(name)                                                                                   \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
// Stores a number as the built-in's answer. Integer ids and counts from the module widen to double
// without loss, so -1 arrives in the script as exactly -1.
void SetReal(ScriptValue* result, double d)
{
    // The old content is let go before it is overwritten; in the other order the release would act
    // on the new number and whatever result held before would be lost.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// I, F and B keep the conversions short enough to stand several to a line. They check no bounds,
// so a caller must have made sure that args has an element n.
int32_t I(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
float F(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
bool B(const ScriptValue* args, int n) { return Arg_GetBool(args, n); }

// The layer named by a string (any case) or by id in the target room of the layer functions.
CLayer* LayerArg(const ScriptValue* args, int n)
{
    // The target room is asked for on each call and not kept, as the layer functions may point at
    // another room between two calls. Without a room there is no layer to find.
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return nullptr;
    // The kind of the value decides, not its text: the string "5" is looked up as a layer named 5,
    // while the number 5 is looked up as an id.
    if (args[n].Is(ValueKind::String)) return Room_FindLayerByName(room, Arg_GetString(args, n));
    return Room_FindLayerById(room, Arg_GetInt32(args, n));
}

// ---- Types ----------------------------------------------------------------------------------
PART_BUILTIN(part_type_create) { SetReal(result, ParticleType_Create()); }
PART_BUILTIN(part_type_destroy)
{
    // The check stands before the first read of args. Its number must be at least the highest
    // index read below plus one, and it agrees with the count in this function's row in
    // Particle_RegisterBuiltins, so both change together.
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleType_Destroy(I(args, 0));
}
PART_BUILTIN(part_type_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Scripts get truth values as the reals 1 and 0. When the count check fails, result is not
    // touched at all.
    SetReal(result, ParticleType_Exists(I(args, 0)) ? 1.0 : 0.0);
}
PART_BUILTIN(part_type_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleType_Reset(I(args, 0));
}
PART_BUILTIN(part_type_shape)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Declarators in one declaration are initialised strictly left to right, so type is converted
    // before shape. Putting both I() calls straight into the call below would leave that order to
    // the compiler.
    const int32_t type = I(args, 0), shape = I(args, 1);
    ParticleType_SetShape(type, shape);
}
PART_BUILTIN(part_type_sprite)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t type = I(args, 0), sprite = I(args, 1);
    // Three flags in a row have the same type, so the compiler would not notice a swap: index 2 is
    // animate, 3 is stretch and 4 is randomImage.
    const bool animate = B(args, 2), stretch = B(args, 3), randomImage = B(args, 4);
    ParticleType_SetSprite(type, sprite, animate, stretch, randomImage);
}
PART_BUILTIN(part_type_size)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t type = I(args, 0);
    // Size, speed, direction and orientation share this layout of minimum, maximum, increase and
    // wiggle at indices 1 to 4. Nothing here puts the minimum and maximum in order; a maximum
    // below the minimum goes to the module as it is.
    const float min = F(args, 1), max = F(args, 2), increase = F(args, 3), wiggle = F(args, 4);
    ParticleType_SetSize(type, min, max, increase, wiggle);
}
PART_BUILTIN(part_type_scale)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t type = I(args, 0);
    // Unlike the size, a scale is one fixed pair of factors with no range: index 1 is for x and
    // index 2 for y.
    const float xscale = F(args, 1), yscale = F(args, 2);
    ParticleType_SetScale(type, xscale, yscale);
}
PART_BUILTIN(part_type_life)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Lives are whole steps, so they are read as integers where sizes and speeds are floats.
    const int32_t type = I(args, 0), min = I(args, 1), max = I(args, 2);
    ParticleType_SetLife(type, min, max);
}
PART_BUILTIN(part_type_step)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // The count comes before the type to create, the reverse of part_emitter_burst and
    // part_emitter_stream, which take the type first. part_type_death uses the same order as here.
    const int32_t type = I(args, 0), count = I(args, 1), stepType = I(args, 2);
    ParticleType_SetStep(type, count, stepType);
}
PART_BUILTIN(part_type_death)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t type = I(args, 0), count = I(args, 1), deathType = I(args, 2);
    ParticleType_SetDeath(type, count, deathType);
}
PART_BUILTIN(part_type_speed)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t type = I(args, 0);
    const float min = F(args, 1), max = F(args, 2), increase = F(args, 3), wiggle = F(args, 4);
    ParticleType_SetSpeed(type, min, max, increase, wiggle);
}
PART_BUILTIN(part_type_direction)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t type = I(args, 0);
    // Same reading order as the speed; the values are angles, and they are passed on without being
    // wrapped into 0 to 360.
    const float min = F(args, 1), max = F(args, 2), increase = F(args, 3), wiggle = F(args, 4);
    ParticleType_SetDirection(type, min, max, increase, wiggle);
}
PART_BUILTIN(part_type_orientation)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    const int32_t type = I(args, 0);
    const float min = F(args, 1), max = F(args, 2), increase = F(args, 3), wiggle = F(args, 4);
    // The sixth argument exists only for the orientation. It is read last, after the four floats,
    // to keep the conversions in argument order.
    const bool relative = B(args, 5);
    ParticleType_SetOrientation(type, min, max, increase, wiggle, relative);
}
PART_BUILTIN(part_type_gravity)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t type = I(args, 0);
    // Amount first, then direction: the pull is given as a strength and an angle, not as an x and
    // y part.
    const float amount = F(args, 1), direction = F(args, 2);
    ParticleType_SetGravity(type, amount, direction);
}
PART_BUILTIN(part_type_color_mix)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    // Colours travel as plain 32-bit integers; no channel is split, swapped or masked on the way
    // to the module.
    const int32_t type = I(args, 0), c1 = I(args, 1), c2 = I(args, 2);
    ParticleType_SetColourMix(type, c1, c2);
}
PART_BUILTIN(part_type_color_rgb)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    // The bounds come in pairs per channel, not as three minimums followed by three maximums. For
    // the arguments (type, 10, 20, 30, 40, 50, 60) red runs from 10 to 20, green from 30 to 40 and
    // blue from 50 to 60.
    const int32_t type = I(args, 0), rmin = I(args, 1), rmax = I(args, 2), gmin = I(args, 3), gmax = I(args, 4),
                  bmin = I(args, 5), bmax = I(args, 6);
    ParticleType_SetColourRGB(type, rmin, rmax, gmin, gmax, bmin, bmax);
}
PART_BUILTIN(part_type_color_hsv)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    // Paired like the RGB form, with hue, saturation and value in place of the three channels.
    const int32_t type = I(args, 0), hmin = I(args, 1), hmax = I(args, 2), smin = I(args, 3), smax = I(args, 4),
                  vmin = I(args, 5), vmax = I(args, 6);
    ParticleType_SetColourHSV(type, hmin, hmax, smin, smax, vmin, vmax);
}
PART_BUILTIN(part_type_color1)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t type = I(args, 0), c = I(args, 1);
    ParticleType_SetColour1(type, c);
}
PART_BUILTIN(part_type_color2)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t type = I(args, 0), c1 = I(args, 1), c2 = I(args, 2);
    ParticleType_SetColour2(type, c1, c2);
}
PART_BUILTIN(part_type_color3)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // This body also serves the names part_type_color, part_type_colour and part_type_colour3, so
    // a change here changes four script functions.
    const int32_t type = I(args, 0), c1 = I(args, 1), c2 = I(args, 2), c3 = I(args, 3);
    ParticleType_SetColour3(type, c1, c2, c3);
}
PART_BUILTIN(part_type_alpha1)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t type = I(args, 0);
    const float a = F(args, 1);
    ParticleType_SetAlpha1(type, a);
}
PART_BUILTIN(part_type_alpha2)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t type = I(args, 0);
    const float a1 = F(args, 1), a2 = F(args, 2);
    ParticleType_SetAlpha2(type, a1, a2);
}
PART_BUILTIN(part_type_alpha3)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t type = I(args, 0);
    // The body behind both part_type_alpha3 and the shorter name part_type_alpha. The values are
    // not clamped here.
    const float a1 = F(args, 1), a2 = F(args, 2), a3 = F(args, 3);
    ParticleType_SetAlpha3(type, a1, a2, a3);
}
PART_BUILTIN(part_type_blend)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t type = I(args, 0);
    const bool additive = B(args, 1);
    ParticleType_SetBlend(type, additive);
}

// ---- Systems --------------------------------------------------------------------------------
PART_BUILTIN(part_system_create) { SetReal(result, ParticleSystem_Create(-1, true)); }
PART_BUILTIN(part_system_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Only the id is passed on. If the system is one of the two effect systems, Prepare in
    // Particle_Effects.cpp makes a new one at the next effect.
    ParticleSystem_Destroy(I(args, 0));
}
PART_BUILTIN(part_system_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, ParticleSystem_Exists(I(args, 0)) ? 1.0 : 0.0);
}
PART_BUILTIN(part_system_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleSystem_Clear(I(args, 0));
}
PART_BUILTIN(part_system_draw_order)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0);
    // The script's second argument is a plain truth value: true asks for the oldest particles
    // first.
    const bool oldestFirst = B(args, 1);
    ParticleSystem_SetDrawOrder(system, oldestFirst);
}
PART_BUILTIN(part_system_depth)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0);
    // The depth is read as a real and narrowed to float here, so large whole depths can lose their
    // last digit: 16777217 becomes 16777216.
    const auto depth = static_cast<float>(Arg_GetReal(args, 1));
    ParticleSystem_SetDepth(system, depth);
}
PART_BUILTIN(part_system_position)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t system = I(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    ParticleSystem_SetPosition(system, x, y);
}
PART_BUILTIN(part_system_automatic_update)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0);
    // This switch and the one of part_system_automatic_draw are separate calls into the module, so
    // a script can turn off the updating and keep the drawing, or the other way round.
    const bool on = B(args, 1);
    ParticleSystem_SetAutoUpdate(system, on);
}
PART_BUILTIN(part_system_automatic_draw)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0);
    const bool on = B(args, 1);
    ParticleSystem_SetAutoDraw(system, on);
}
PART_BUILTIN(part_system_update)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleSystem_Update(I(args, 0));
}
PART_BUILTIN(part_system_drawit)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleSystem_Draw(I(args, 0));
}
PART_BUILTIN(part_system_create_layer)
{
    // There is no Function_ArgsPassed here: a missing layer argument counts as a layer that was
    // not found and the answer is -1, whereas a failed count check would leave result unset.
    CLayer* layer = argc >= 1 ? LayerArg(args, 0) : nullptr;
    // The second argument may be left out, which makes the system not persistent. The test of argc
    // comes first so that args[1] is not read when it is absent.
    const bool persistent = argc >= 2 && B(args, 1);
    SetReal(result, layer ? ParticleSystem_Create(layer->id, persistent) : -1);
}
PART_BUILTIN(part_system_get_layer)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, ParticleSystem_GetLayer(I(args, 0)));
}
PART_BUILTIN(part_system_layer)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // The answer is -1 whether or not the layer is found. It is stored before the conversions, so
    // it is already in place if one of them reports an error.
    SetReal(result, -1.0);
    // The system is converted before the layer is looked up: a script object's valueOf, run by
    // that conversion, may destroy the layer.
    const int32_t system = I(args, 0);
    if (CLayer* layer = LayerArg(args, 1)) ParticleSystem_SetLayer(system, layer->id);
}

// ---- Particles ------------------------------------------------------------------------------
PART_BUILTIN(part_particles_create)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t system = I(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    // The type comes after the position here, so the integers stand on both sides of the floats;
    // the reads follow the script's order and not the types.
    const int32_t type = I(args, 3), count = I(args, 4);
    ParticleSystem_CreateParticles(system, x, y, type, count);
}
PART_BUILTIN(part_particles_create_color)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    const int32_t system = I(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    // The colour sits between type and count, so the count moves from index 4 to index 5 compared
    // with part_particles_create.
    const int32_t type = I(args, 3), colour = I(args, 4), count = I(args, 5);
    ParticleSystem_CreateParticlesColour(system, x, y, type, colour, count);
}
PART_BUILTIN(part_particles_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleSystem_ClearParticles(I(args, 0));
}
PART_BUILTIN(part_particles_count)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, ParticleSystem_ParticleCount(I(args, 0)));
}

// ---- Emitters -------------------------------------------------------------------------------
PART_BUILTIN(part_emitter_create)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, ParticleEmitter_Create(I(args, 0)));
}
PART_BUILTIN(part_emitter_destroy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Emitter functions take the system first and then the emitter, as the module looks an emitter
    // up by both ids.
    const int32_t system = I(args, 0), emitter = I(args, 1);
    ParticleEmitter_Destroy(system, emitter);
}
PART_BUILTIN(part_emitter_destroy_all)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ParticleEmitter_DestroyAll(I(args, 0));
}
PART_BUILTIN(part_emitter_exists)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0), emitter = I(args, 1);
    SetReal(result, ParticleEmitter_Exists(system, emitter) ? 1.0 : 0.0);
}
PART_BUILTIN(part_emitter_clear)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t system = I(args, 0), emitter = I(args, 1);
    ParticleEmitter_Clear(system, emitter);
}
PART_BUILTIN(part_emitter_region)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    const int32_t system = I(args, 0), emitter = I(args, 1);
    // The region is given as two x bounds and then two y bounds, not as two corners: 0, 640, 10,
    // 20 is a strip 640 wide and 10 high.
    const float xmin = F(args, 2), xmax = F(args, 3), ymin = F(args, 4), ymax = F(args, 5);
    const int32_t shape = I(args, 6), distribution = I(args, 7);
    ParticleEmitter_SetRegion(system, emitter, xmin, xmax, ymin, ymax, shape, distribution);
}
PART_BUILTIN(part_emitter_burst)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Burst and stream read the same four arguments and differ only in the module function they
    // call. The count is passed on unchanged, so what zero or a negative number means is decided
    // there.
    const int32_t system = I(args, 0), emitter = I(args, 1), type = I(args, 2), count = I(args, 3);
    ParticleEmitter_Burst(system, emitter, type, count);
}
PART_BUILTIN(part_emitter_stream)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t system = I(args, 0), emitter = I(args, 1), type = I(args, 2), count = I(args, 3);
    ParticleEmitter_SetStream(system, emitter, type, count);
}

// ---- Effects --------------------------------------------------------------------------------
PART_BUILTIN(effect_create_below)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t kind = I(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const int32_t size = I(args, 3), colour = I(args, 4);
    // The two create functions differ only in this first flag: true picks the system below, false
    // the one above. The kind and size are checked in Effect_Create, not here.
    Effect_Create(true, kind, x, y, size, colour);
}
PART_BUILTIN(effect_create_above)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t kind = I(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const int32_t size = I(args, 3), colour = I(args, 4);
    Effect_Create(false, kind, x, y, size, colour);
}
// Takes no arguments and clears the particles of both effect systems at once.
PART_BUILTIN(effect_clear) { Effect_Clear(); }
} // namespace

void Particle_RegisterBuiltins()
{
#define ROW BUILTIN_ROW
// Builds a row whose script name differs from the function behind it: AS(part_type_alpha,
// part_type_alpha3, 4) gives the name "part_type_alpha" with the body F_part_type_alpha3. Its
// count must be the one the body checks.
#define AS(name, body, count) BuiltinRow{#name, F_##body, count}
    // The names before the layer functions, 45 of them, both spellings of colour included. Their
    // sequence is the order in which they enter the table, so a new row in the middle moves all
    // later ones.
    static const BuiltinRow before[] = {
        ROW(part_type_create, 0),
        ROW(part_type_destroy, 1),
        ROW(part_type_exists, 1),
        ROW(part_type_clear, 1),
        ROW(part_type_shape, 2),
        ROW(part_type_sprite, 5),
        ROW(part_type_size, 5),
        ROW(part_type_scale, 3),
        ROW(part_type_life, 3),
        ROW(part_type_step, 3),
        ROW(part_type_death, 3),
        ROW(part_type_speed, 5),
        ROW(part_type_direction, 5),
        ROW(part_type_orientation, 6),
        ROW(part_type_gravity, 3),
        ROW(part_type_color_mix, 3),
        ROW(part_type_color_rgb, 7),
        ROW(part_type_color_hsv, 7),
        ROW(part_type_color1, 2),
        ROW(part_type_color2, 3),
        ROW(part_type_color3, 4),
        AS(part_type_color, part_type_color3, 4),
        AS(part_type_colour_mix, part_type_color_mix, 3),
        AS(part_type_colour_rgb, part_type_color_rgb, 7),
        AS(part_type_colour_hsv, part_type_color_hsv, 7),
        AS(part_type_colour1, part_type_color1, 2),
        AS(part_type_colour2, part_type_color2, 3),
        AS(part_type_colour3, part_type_color3, 4),
        AS(part_type_colour, part_type_color3, 4),
        ROW(part_type_alpha1, 2),
        ROW(part_type_alpha2, 3),
        ROW(part_type_alpha3, 4),
        AS(part_type_alpha, part_type_alpha3, 4),
        ROW(part_type_blend, 2),
        ROW(part_system_create, 0),
        ROW(part_system_destroy, 1),
        ROW(part_system_exists, 1),
        ROW(part_system_clear, 1),
        ROW(part_system_draw_order, 2),
        ROW(part_system_depth, 2),
        ROW(part_system_position, 3),
        ROW(part_system_automatic_update, 2),
        ROW(part_system_automatic_draw, 2),
        ROW(part_system_update, 1),
        ROW(part_system_drawit, 1),
    };
    // Kept apart because these three are added conditionally, and placed between the other two
    // lists because that is their position in the fixed order.
    static const BuiltinRow layers[] = {
        ROW(part_system_create_layer, 2),
        ROW(part_system_get_layer, 1),
        ROW(part_system_layer, 2),
    };
    // The remaining 16 names: particles, emitters and effects.
    static const BuiltinRow after[] = {
        ROW(part_particles_create, 5),
        ROW(part_particles_create_color, 6),
        AS(part_particles_create_colour, part_particles_create_color, 6),
        ROW(part_particles_clear, 1),
        ROW(part_particles_count, 1),
        ROW(part_emitter_create, 1),
        ROW(part_emitter_destroy, 2),
        ROW(part_emitter_destroy_all, 1),
        ROW(part_emitter_exists, 2),
        ROW(part_emitter_clear, 2),
        ROW(part_emitter_region, 8),
        ROW(part_emitter_burst, 4),
        ROW(part_emitter_stream, 4),
        ROW(effect_create_below, 5),
        ROW(effect_create_above, 5),
        ROW(effect_clear, 0),
    };
#undef AS
#undef ROW
    // Catches a row lost or added by accident at compile time: 45 + 3 + 16 = 64. The sum covers
    // the layer rows even when they are not added at run time.
    static_assert(std::size(before) + std::size(layers) + std::size(after) == 64, "the particle family has 64 names");
    Function_AddRows(before);
    // Without version-2 data only 61 names are added, and the rows of the last list follow
    // straight after part_system_drawit.
    if (Runner.version2Data) Function_AddRows(layers);
    Function_AddRows(after);
}
