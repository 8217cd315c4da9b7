// Particle_Main: the type and system tables, emitters, systems on room layers, the per-step
// update, birth and drawing of particles, and the shape images.
#include "Files/Particle/Particle_Main.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_TexturePage.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_LayerFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"
#include "PondrelM.h"

namespace
{
// The index into this table is the type number handed to the game. A destroyed type leaves a null
// entry and the table does not shrink, so the other numbers stay valid; the next creation refills
// the lowest null entry.
std::vector<CParticleType*> s_types;
// Same scheme as the type table: the index is the system number, null means free, and the table is
// emptied only when all systems go at once.
std::vector<CParticleSystem*> s_systems;
int32_t s_emitterCounter = 0;
// One optional layer name per system slot, remembered at room end.
std::vector<std::string> s_roomLayerNames;
// Kept apart from the name so that a layer whose name is an empty string still differs from a
// system that had no named layer.
std::vector<bool> s_hasRoomLayerName;

// Standalone images of the built-in shapes, indexed by shape number. DrawRange falls back on them
// when the shape has no page entry.
DeviceTexture* s_shapeTextures[PARTICLE_SHAPE_COUNT] = {};
// Places of the shapes on the game's own texture pages; null where the game data has none. The
// entries are not freed here, only forgotten.
TexturePageEntry* s_shapeEntries[PARTICLE_SHAPE_COUNT] = {};
DeviceTexture* s_whiteTexture = nullptr;

// The order is the shape number: ParticleType_SetShape's value indexes this list, the textures and
// the entries alike, so a name moved here would bind its picture to another shape.
const char* const SHAPE_NAMES[PARTICLE_SHAPE_COUNT] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square",    "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere",    "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

constexpr float DEG_TO_RAD_PI = 3.1415927f;

float Radians(float degrees) { return degrees * DEG_TO_RAD_PI / 180.0f; }

// rand(a, b): a when the range is empty, else a + a random fraction of it (worked in double).
float RandRange(float a, float b)
{
    // An empty or reversed range gives the first bound without drawing a random number: (3, 3)
    // gives 3 and (5, 2) gives 5.
    if (static_cast<double>(b) - a <= 0.0) return a;
    return static_cast<float>(a + Random_Real(1.0) * (static_cast<double>(b) - a));
}

// A triangle wave between -1 and 1 for t in [0, 4).
float Tri(float t) { return (t > 2.0f ? 4.0f - t : t) - 1.0f; }

// Negating INT32_MIN would overflow, so it gives INT32_MAX, one less than its true size.
int32_t Magnitude(int32_t n) { return n == INT32_MIN ? INT32_MAX : (n < 0 ? -n : n); }

// A float that is a whole number of steps, truncated toward zero; NaN and values beyond the
// int range give 0 and the nearest end.
int32_t Trunc(double d)
{
    // NaN must be caught first, since it fails both comparisons below and would reach the cast,
    // which is undefined for a value that does not fit an int.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Sets the defaults of a new type: a still, white, opaque particle of size 1 that lives 100 steps.
// It works in place, so living particles of the type take on the new step and look values at their
// next update.
void ResetType(CParticleType* t)
{
    // Blend mode and the last three colour words survive a reset. The words are read in colour
    // modes 3 and 4 alone, and the setters of those modes write all six, so a reset type in mode 0
    // does not show them.
    const uint8_t additive = t->additive;
    const int32_t c4 = t->colour[3], c5 = t->colour[4], c6 = t->colour[5];
    *t = CParticleType{};
    t->sprite = -1;
    t->animate = 1;
    t->sizeMin = t->sizeMax = 1.0f;
    t->xscale = t->yscale = 1.0f;
    t->lifeMin = t->lifeMax = 100;
    // Directions run counter-clockwise from the right, so 270 points down the screen; it has no
    // effect while the amount is 0.
    t->gravityDirection = 270.0f;
    t->colour[0] = t->colour[1] = t->colour[2] = 0xFFFFFF;
    t->colour[3] = c4;
    t->colour[4] = c5;
    t->colour[5] = c6;
    t->alpha1 = t->alpha2 = t->alpha3 = 1.0f;
    t->additive = additive;
}

// Gives the slot whether or not its emitter is alive; LiveEmitter adds that test. The pointer
// holds until the emitter list next grows or is freed.
CParticleEmitter* EmitterAt(CParticleSystem* s, int32_t emitter)
{
    if (!s || emitter < 0 || emitter >= s->emitterCount) return nullptr;
    return &s->emitters[emitter];
}

CParticleEmitter* LiveEmitter(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = EmitterAt(ParticleSystem_Get(system), emitter);
    return e && e->alive ? e : nullptr;
}

// The null pointer and zero capacity left behind are a valid empty list: realloc on null allocates
// afresh, so the next birth starts a new one.
void FreeParticles(CParticleSystem* s)
{
    std::free(s->particles);
    s->particles = nullptr;
    s->capacity = 0;
    s->count = 0;
}

void FreeEmitters(CParticleSystem* s)
{
    std::free(s->emitters);
    s->emitters = nullptr;
    s->emitterCount = 0;
}

// Grows the particle list to hold `capacity` records; false (list unchanged) when memory is short.
bool Reserve(CParticleSystem* s, int64_t capacity)
{
    if (capacity <= s->capacity) return true;
    if (capacity > INT32_MAX) return false;
    // The list may move, so no reference to a particle may be used after a call that can create
    // particles. The result goes to a separate pointer because a failed realloc leaves the old
    // block in place, still owned by the system.
    void* grown = std::realloc(s->particles, static_cast<size_t>(capacity) * sizeof(CParticle));
    if (!grown) return false;
    s->particles = static_cast<CParticle*>(grown);
    s->capacity = static_cast<int32_t>(capacity);
    return true;
}

// ---- Layer elements -----------------------------------------------------------------------

void RemoveElement(CParticleSystem* s)
{
    // The id is looked up in the current room only. Setting it to -1 afterwards makes a second
    // call harmless and marks the system as having no place on a layer, which
    // ParticleSystem_RoomStart looks for.
    if (s->elementId != -1 && CurrentRoom) Room_RemoveLayerElement(CurrentRoom, s->elementId, true, false);
    s->elementId = -1;
}

// The caller owns the new element until it passes it to AddAtDepth or AddToLayer. Those put it on
// a layer or, on failure, give it back to its pool, so the pointer must not be used after they
// return -1.
CLayerParticleElement* NewElement(int32_t system)
{
    CLayerParticleElement* e = Layer_NewParticleSystemElement();
    if (e) e->systemIndex = system;
    return e;
}

// Adds the element on the managed layer at the depth (made when missing); the id, or -1 with
// the element returned to its pool.
int32_t AddAtDepth(CLayerParticleElement* e, int32_t depth)
{
    int32_t id = CurrentRoom ? Layer_AddElementAtDepth(CurrentRoom, depth, e, true, true) : -1;
    if (id < 0) Layer_FreeElement(e);
    return id;
}

int32_t AddToLayer(CRoom* room, CLayer* layer, CLayerParticleElement* e)
{
    int32_t id = Layer_AddElement(room, layer, e, true);
    if (id < 0) Layer_FreeElement(e);
    return id;
}

// Brings a system back to its starting state, for creation, for ParticleSystem_Clear and before
// freeing. It reads elementId, so that field must hold a real id or -1 beforehand.
void ClearSystem(CParticleSystem* s)
{
    FreeParticles(s);
    FreeEmitters(s);
    s->oldestFirst = 1;
    s->depth = 0.0f;
    s->x = s->y = 0.0f;
    s->autoUpdate = 1;
    s->autoDraw = 1;
    // With layered rooms the clear also takes the system off its layer and lets it outlive the
    // room. It has no element again until a layer or depth change or the next room start gives it
    // one.
    if (Runner.version2Data)
    {
        RemoveElement(s);
        s->destroyAtRoomEnd = 0;
    }
}

// Frees one slot but keeps the table length, so callers may loop over the indexes while systems
// are freed.
void FreeSystemAt(size_t index)
{
    CParticleSystem* s = s_systems[index];
    if (!s) return;
    ClearSystem(s);
    std::free(s);
    s_systems[index] = nullptr;
    // A depth change still queued for the freed system must not move the next system that
    // takes its slot off the layer it was made on.
    std::erase(PendingParticleDepth, static_cast<int32_t>(index));
    // Told last, when the slot is already empty, so the effects do not go on using a number that a
    // later system may receive.
    Effect_SystemFreed(static_cast<int32_t>(index));
}

// ---- Update ---------------------------------------------------------------------------------

// A spawn count as the step spawning reads it: negative gives one with chance 1 in |n|.
int32_t SpawnCount(int32_t n)
{
    if (n >= 0) return n;
    // For -4, a random fraction of 0.1 gives 0.4, truncated to 0, so one particle is made; 0.6
    // gives 2.4, truncated to 2, so none is.
    return static_cast<int32_t>(Random_Real(1.0) * Magnitude(n)) == 0 ? 1 : 0;
}

// First half of a step: ages the particles, lets them spawn others, then drops the dead. Births
// append to the list being walked and the count is read anew on each pass, so a particle spawned
// here is also aged, and later moved, in this same step.
void AgeAndSpawn(int32_t system, CParticleSystem* s)
{
    for (int32_t i = 0; i < s->count; ++i)
    {
        CParticle& p = s->particles[i];
        p.age += 1;
        // Copied before any birth: making particles can move the list and leave p dangling, so p
        // is not touched after a create call below.
        const float x = p.x, y = p.y;
        const int32_t ownType = p.type;
        CParticleType* t = ParticleType_Get(ownType);
        // Age has just gone up, so a life of 1 or less ends at the first update. A dying particle
        // spawns its death type but no longer its step type.
        if (p.age >= p.life)
        {
            p.alive = 0;
            if (t && t->deathCount != 0)
            {
                int32_t n = SpawnCount(t->deathCount);
                if (n > 0) ParticleSystem_CreateParticles(system, x, y, t->deathType, n);
            }
            continue;
        }
        if (!t) continue;
        int32_t n = SpawnCount(t->stepCount);
        if (n <= 0) continue;
        // A type that spawned itself every step would multiply without end, and since newborns are
        // visited in this same loop, the loop might not finish. Deaths have no such check, so a
        // type may follow itself when it dies.
        if (t->stepType == ownType)
        {
            // A runtime-error report of the running code, with its place and script stack.
            Error_ReportAction("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        ParticleSystem_CreateParticles(system, x, y, t->stepType, n);
    }
    // Survivors slide down over the dead without changing their order. The list thus stays sorted
    // from oldest to newest, which the drawing order relies on.
    int32_t kept = 0;
    for (int32_t i = 0; i < s->count; ++i)
        if (s->particles[i].alive)
        {
            if (kept != i) s->particles[kept] = s->particles[i];
            ++kept;
        }
    s->count = kept;
}

// Second part of a step: changes speed and direction, then moves. Angles are in degrees, and y is
// subtracted because it grows downwards on screen. A particle whose type was destroyed stays where
// it is but still ages.
void Move(CParticleSystem* s)
{
    for (int32_t i = 0; i < s->count; ++i)
    {
        CParticle& p = s->particles[i];
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed += t->speedIncrease;
        if (p.speed < 0.0f) p.speed = 0.0f;
        p.direction += t->directionIncrease;
        p.orientation += t->orientationIncrease;
        // Gravity is added as a vector and the sum is turned back into direction and speed, so it
        // builds up from step to step. With direction 270 and amount 0.5 the vertical part grows
        // by 0.5 downwards each step.
        if (t->gravityAmount != 0.0f)
        {
            const float d = Radians(p.direction), g = Radians(t->gravityDirection);
            const float vx = std::cos(d) * p.speed + std::cos(g) * t->gravityAmount;
            const float vy = -std::sin(d) * p.speed - std::sin(g) * t->gravityAmount;
            Particle_VectorToMotion(vx, vy, &p.direction, &p.speed);
        }
        // The direction wiggle repeats every 24 steps and the speed wiggle every 20. A remainder
        // of 12 gives 12 / 6 = 2 and a wave value of 1, the full swing; 0 gives -1. The random
        // phase keeps particles of one age from swaying together.
        const float wd = Tri(static_cast<float>((p.age + 3 * static_cast<int64_t>(p.phase)) % 24) / 6.0f);
        const float ws = Tri(static_cast<float>((p.age + 4 * static_cast<int64_t>(p.phase)) % 20) / 5.0f);
        // The wiggle goes into local values only. Stored back in the particle, it would add up
        // over the steps instead of swinging around the true direction and speed.
        const float d = Radians(p.direction + t->directionWiggle * wd);
        const float sp = p.speed + t->speedWiggle * ws;
        p.x += std::cos(d) * sp;
        p.y -= std::sin(d) * sp;
    }
}

// Last part of a step: size, colour and alpha for the new age. It runs after the dead are gone, so
// age is below life here and the alpha curve stays within its two halves.
void Looks(CParticleSystem* s)
{
    for (int32_t i = 0; i < s->count; ++i)
    {
        CParticle& p = s->particles[i];
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.size += t->sizeIncrease;
        if (p.size < 0.0f) p.size = 0.0f;
        Particle_ComputeColour(&p);
        if (p.life >= 1)
        {
            // Runs from 0 to 2 over the life, with the middle alpha at 1. With a life of 100, age
            // 25 gives 0.5, halfway from alpha1 to alpha2, and age 75 gives 1.5, halfway from
            // alpha2 to alpha3.
            const float f = 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
            p.alpha = f < 1.0f ? (1.0f - f) * t->alpha1 + f * t->alpha2 : (2.0f - f) * t->alpha2 + (f - 1.0f) * t->alpha3;
        }
        else
        {
            p.alpha = t->alpha2;
        }
    }
}

// ---- Drawing --------------------------------------------------------------------------------

uint32_t VertexColour(int32_t colour, float alpha)
{
    // Alpha becomes the top byte, truncated: 0.5 gives 127.5 and so 127. Values are clamped
    // because more than 255 would not fit the byte.
    double a = std::trunc(static_cast<double>(alpha) * 255.0);
    // Written as a negated test so that NaN, which fails every comparison, becomes 0 as well.
    if (!(a > 0.0)) a = 0.0;
    if (a > 255.0) a = 255.0;
    return (static_cast<uint32_t>(colour) & 0xFFFFFFu) | (static_cast<uint32_t>(a) << 24);
}

// Draws a shape from its standalone texture as two triangles. At scale 1 the quad is 64 units
// wide, centred on the position cut to whole pixels. The angle is in degrees, and nothing is drawn
// when the batch has no room to give.
void DrawShapeQuad(DeviceTexture* texture, float x, float y, float xs, float ys, float angle, uint32_t colour)
{
    auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, 6));
    if (!v) return;
    const float cx = std::trunc(x), cy = std::trunc(y);
    const float hw = 32.0f * xs, hh = 32.0f * ys;
    float px[4] = {-hw, hw, hw, -hw};
    float py[4] = {-hh, -hh, hh, hh};
    // The corner (32, 0) turned by 90 degrees becomes (0, -32), which is straight up.
    if (std::fabs(angle) >= 0.0001f)
    {
        const float r = Radians(angle);
        const float c = std::cos(r), sn = std::sin(r);
        for (int k = 0; k < 4; ++k)
        {
            const float ox = px[k], oy = py[k];
            // Counter-clockwise on a screen whose y grows downwards.
            px[k] = ox * c + oy * sn;
            py[k] = -ox * sn + oy * c;
        }
    }
    const float z = GR_GetDrawDepth();
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Corners run clockwise from the top left, and the two triangles share the diagonal between
    // corners 0 and 2.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k)
    {
        const int c = order[k];
        v[k] = GR_VertexTextured{us[c], vs[c], colour, cx + px[c], cy + py[c], z};
    }
}

// Draws one system with its own blend changes. The list is walked forwards or backwards, so later
// particles in the walk cover earlier ones. Callers decide whether autoDraw matters; it is not
// tested here.
void DrawRange(CParticleSystem* s)
{
    const int32_t count = s->count;
    const int32_t first = s->oldestFirst ? 0 : count - 1;
    const int32_t end = s->oldestFirst ? count : -1;
    const int32_t step = s->oldestFirst ? 1 : -1;
    // Tracks the blend mode set so far, starting from the normal one, so that the mode changes
    // only where neighbouring particles differ.
    bool additive = false;
    for (int32_t i = first; i != end; i += step)
    {
        const CParticle& p = s->particles[i];
        // A particle without life ends the drawing of the whole system, so the division by life
        // below never meets zero.
        if (p.life <= 0) break;
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        // The sprite is looked up on each draw, so a sprite that no longer exists makes the type
        // fall back on its shape.
        CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
        int32_t frame = 0;
        TexturePageEntry* entry = nullptr;
        DeviceTexture* texture = nullptr;
        if (sprite)
        {
            const int32_t n = sprite->numb;
            if (n < 1) break;
            if (!t->animate)
                frame = p.imageOffset;
            else if (t->stretch)
                frame = static_cast<int32_t>(static_cast<int64_t>(n) * p.age / p.life) + p.imageOffset;
            else
                frame = p.imageOffset + p.age;
        }
        else
        {
            if (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT) break;
            entry = s_shapeEntries[t->shape];
            texture = s_shapeTextures[t->shape];
            if (!entry && !texture) continue;
        }
        // Orientation and size both wiggle over 16 steps but use different multiples of the phase,
        // as the two wiggles in Move do, so one particle's wobbles do not all peak together.
        const float wo = Tri(static_cast<float>((p.age + 2 * static_cast<int64_t>(p.phase)) % 16) * 0.25f);
        const float wz = Tri(static_cast<float>((p.age + static_cast<int64_t>(p.phase)) % 16) * 0.25f);
        float angle = p.orientation;
        if (t->orientationRelative) angle += p.direction;
        angle += t->orientationWiggle * wo;
        const float size = p.size + t->sizeWiggle * wz;
        if (t->additive != additive)
        {
            GR_SetBlendModePreset(t->additive ? 1 : 0);
            additive = t->additive;
        }
        // The system position is added at drawing time and is not stored in the particles, so
        // moving a system shifts those already alive.
        const float x = p.x + s->x, y = p.y + s->y;
        const float xs = t->xscale * size, ys = t->yscale * size;
        if (sprite)
            sprite->Draw(static_cast<float>(frame), x, y, xs, ys, angle, p.colour, p.alpha);
        else if (entry)
            GR_PageEntry_DrawExt(entry, 32.0f, 32.0f, x, y, xs, ys, angle * 0.017453292f, p.colour, p.alpha);
        else
            DrawShapeQuad(texture, x, y, xs, ys, angle, VertexColour(p.colour, p.alpha));
    }
    // Whatever is drawn next expects the normal blend mode, so it is restored even when the loop
    // broke off early.
    GR_SetBlendModePreset(0);
}

// The white image block: the "RAW " tag, 64, 64, 0, then opaque white words.
std::vector<uint32_t> WhiteBlock()
{
    // Four header words and 4096 pixels make 4100 words, or 16400 bytes; the creating call needs
    // that size in bytes.
    std::vector<uint32_t> block(4 + 64 * 64, 0xFFFFFFFFu);
    std::memcpy(&block[0], "RAW ", 4);
    block[1] = 64;
    block[2] = 64;
    block[3] = 0;
    return block;
}
} // namespace

// ---- Types ------------------------------------------------------------------------------------

CParticleType* ParticleType_Get(int32_t type)
{
    // Empty slots give null too, so callers need a single null test for a wrong number and for a
    // destroyed type.
    if (type < 0 || static_cast<size_t>(type) >= s_types.size()) return nullptr;
    return s_types[type];
}

// Takes the lowest free slot, so a number can come back after a destroy. Particles still alive
// with that number then follow the new type.
int32_t ParticleType_Create()
{
    size_t slot = 0;
    while (slot < s_types.size() && s_types[slot]) ++slot;
    if (slot == s_types.size()) s_types.push_back(nullptr);
    // Zeroed memory matters because ResetType keeps some of the old fields, which would otherwise
    // be garbage in a new type.
    auto* t = static_cast<CParticleType*>(std::calloc(1, sizeof(CParticleType)));
    if (!t) return -1;
    ResetType(t);
    s_types[slot] = t;
    return static_cast<int32_t>(slot);
}

void ParticleType_Destroy(int32_t type)
{
    CParticleType* t = ParticleType_Get(type);
    if (!t) return;
    ResetType(t);
    std::free(t);
    s_types[type] = nullptr;
    // The slot may be given out again, so the effects must drop the number now, or they would
    // configure a type that belongs to the game.
    Effect_TypeFreed(type);
}

bool ParticleType_Exists(int32_t type) { return ParticleType_Get(type) != nullptr; }

void ParticleType_Reset(int32_t type)
{
    if (CParticleType* t = ParticleType_Get(type)) ResetType(t);
}

void ParticleType_DestroyAll()
{
    for (size_t i = 0; i < s_types.size(); ++i)
        ParticleType_Destroy(static_cast<int32_t>(i));
    s_types.clear();
    s_types.shrink_to_fit();
    // Comes after the single destroys: those leave the effects with missing types, and only this
    // call lets a whole new set be made.
    Effect_ForgetTypes();
}

int32_t ParticleType_Count()
{
    int32_t n = 0;
    for (CParticleType* t : s_types)
        n += t != nullptr;
    return n;
}

// Declares t for the setters below and leaves the function quietly when the type does not exist.
// It needs a void function with a parameter named type.
#define WITH_TYPE                                                                                            \
    CParticleType* t = ParticleType_Get(type);                                                               \
    if (!t) return

void ParticleType_SetShape(int32_t type, int32_t shape)
{
    WITH_TYPE;
    t->shape = shape;
    // A sprite wins over a shape when drawing, so it must be cleared for the shape to show.
    t->sprite = -1;
}

void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    WITH_TYPE;
    t->sprite = sprite;
    t->animate = animate;
    t->stretch = stretch;
    t->randomImage = random;
}

// Birth picks a size between min and max, while increase and wiggle are read from the type at each
// update or draw. Changing those two therefore also affects living particles; the speed, direction
// and orientation setters work the same way.
void ParticleType_SetSize(int32_t type, float min, float max, float increase, float wiggle)
{
    WITH_TYPE;
    t->sizeMin = min;
    t->sizeMax = max;
    t->sizeIncrease = increase;
    t->sizeWiggle = wiggle;
}

void ParticleType_SetScale(int32_t type, float xscale, float yscale)
{
    WITH_TYPE;
    t->xscale = xscale;
    t->yscale = yscale;
}

void ParticleType_SetLife(int32_t type, int32_t min, int32_t max)
{
    WITH_TYPE;
    t->lifeMin = min;
    t->lifeMax = max;
}

// A positive count is the number spawned per step. A negative one gives a single particle with
// chance 1 in its size, so -5 means one about every five steps.
void ParticleType_SetStep(int32_t type, int32_t count, int32_t stepType)
{
    WITH_TYPE;
    t->stepCount = count;
    t->stepType = stepType;
}

void ParticleType_SetDeath(int32_t type, int32_t count, int32_t deathType)
{
    WITH_TYPE;
    t->deathCount = count;
    t->deathType = deathType;
}

void ParticleType_SetSpeed(int32_t type, float min, float max, float increase, float wiggle)
{
    WITH_TYPE;
    t->speedMin = min;
    t->speedMax = max;
    t->speedIncrease = increase;
    t->speedWiggle = wiggle;
}

void ParticleType_SetDirection(int32_t type, float min, float max, float increase, float wiggle)
{
    WITH_TYPE;
    t->directionMin = min;
    t->directionMax = max;
    t->directionIncrease = increase;
    t->directionWiggle = wiggle;
}

void ParticleType_SetOrientation(int32_t type, float min, float max, float increase, float wiggle, bool relative)
{
    WITH_TYPE;
    t->orientationMin = min;
    t->orientationMax = max;
    t->orientationIncrease = increase;
    t->orientationWiggle = wiggle;
    t->orientationRelative = relative;
}

void ParticleType_SetGravity(int32_t type, float amount, float direction)
{
    WITH_TYPE;
    t->gravityAmount = amount;
    t->gravityDirection = direction;
}

void ParticleType_SetBlend(int32_t type, bool additive)
{
    WITH_TYPE;
    t->additive = additive;
}

// The mode tells Particle_ComputeColour how to read the six colour words, which all modes share,
// so setting one kind of colour overwrites another.
void ParticleType_SetColour1(int32_t type, int32_t c)
{
    WITH_TYPE;
    t->colourMode = 0;
    t->colour[0] = c;
}

void ParticleType_SetColour2(int32_t type, int32_t c1, int32_t c2)
{
    WITH_TYPE;
    t->colourMode = 1;
    t->colour[0] = c1;
    t->colour[1] = c2;
}

void ParticleType_SetColour3(int32_t type, int32_t c1, int32_t c2, int32_t c3)
{
    WITH_TYPE;
    t->colourMode = 2;
    t->colour[0] = c1;
    t->colour[1] = c2;
    t->colour[2] = c3;
}

// Mode 3 reads the words as three pairs of bounds, and each channel is drawn from its pair once,
// at birth.
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax)
{
    WITH_TYPE;
    t->colourMode = 3;
    const int32_t words[6] = {rmin, rmax, gmin, gmax, bmin, bmax};
    std::memcpy(t->colour, words, sizeof words);
}

void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax)
{
    WITH_TYPE;
    t->colourMode = 4;
    const int32_t words[6] = {hmin, hmax, smin, smax, vmin, vmax};
    std::memcpy(t->colour, words, sizeof words);
}

void ParticleType_SetColourMix(int32_t type, int32_t c1, int32_t c2)
{
    WITH_TYPE;
    t->colourMode = 5;
    t->colour[0] = c1;
    t->colour[1] = c2;
}

void ParticleType_SetAlpha1(int32_t type, float a)
{
    WITH_TYPE;
    t->alpha1 = t->alpha2 = t->alpha3 = a;
}

void ParticleType_SetAlpha2(int32_t type, float a1, float a2)
{
    WITH_TYPE;
    t->alpha1 = a1;
    // The mean as middle value turns the two-part curve in Looks into one straight line: 1 and 0
    // give 0.5 at half life.
    t->alpha2 = (a1 + a2) / 2.0f;
    t->alpha3 = a2;
}

void ParticleType_SetAlpha3(int32_t type, float a1, float a2, float a3)
{
    WITH_TYPE;
    t->alpha1 = a1;
    t->alpha2 = a2;
    t->alpha3 = a3;
}
#undef WITH_TYPE

// ---- Systems ----------------------------------------------------------------------------------

CParticleSystem* ParticleSystem_Get(int32_t system)
{
    if (system < 0 || static_cast<size_t>(system) >= s_systems.size()) return nullptr;
    return s_systems[system];
}

// Makes a system and, with layered rooms, an element to draw it. The element comes first, because
// a wrong layer must fail before a slot is used. Its system number is therefore -1 until the slot
// is known.
int32_t ParticleSystem_Create(int32_t layer, bool persistent)
{
    CLayerParticleElement* element = nullptr;
    int32_t elementId = -1;
    bool fromLayer = false;
    if (Runner.version2Data)
    {
        // Without a layer the system goes on the managed layer at depth 0. If that fails it is
        // still created, only without an element.
        if (layer == -1)
        {
            element = NewElement(-1);
            elementId = element ? AddAtDepth(element, 0) : -1;
        }
        else
        {
            CRoom* room = Layer_GetTargetRoom();
            CLayer* target = room ? Room_FindLayerById(room, layer) : nullptr;
            if (!target) return -1;
            element = NewElement(-1);
            if (!element) return -1;
            if (room == CurrentRoom)
            {
                elementId = AddToLayer(room, target, element);
                if (elementId < 0) return -1;
            }
            else
            {
                // A layer of a room other than the current one cannot hold the element now, so it
                // waits on the managed layer at depth 0 of the current room.
                elementId = AddAtDepth(element, 0);
            }
            fromLayer = true;
        }
        // A failed add has already returned the element to its pool, so the pointer must not be
        // used below.
        if (elementId < 0) element = nullptr;
    }
    size_t slot = 0;
    while (slot < s_systems.size() && s_systems[slot]) ++slot;
    if (slot == s_systems.size()) s_systems.push_back(nullptr);
    auto* s = static_cast<CParticleSystem*>(std::calloc(1, sizeof(CParticleSystem)));
    if (!s) return -1;
    // Must come before ClearSystem: the zeroed record would otherwise name element 0, and clearing
    // would remove that from the room.
    s->elementId = -1;
    ClearSystem(s);
    s_systems[slot] = s;
    const auto index = static_cast<int32_t>(slot);
    if (Runner.version2Data)
    {
        if (element)
        {
            element->systemIndex = index;
            s->elementId = elementId;
            if (fromLayer && element->layer) s->depth = static_cast<float>(element->layer->depth);
        }
        // Set after ClearSystem, which resets it to 0.
        s->destroyAtRoomEnd = !persistent;
    }
    return index;
}

void ParticleSystem_Destroy(int32_t system)
{
    if (ParticleSystem_Get(system)) FreeSystemAt(static_cast<size_t>(system));
}

void ParticleSystem_DestroyAll()
{
    for (size_t i = 0; i < s_systems.size(); ++i)
        FreeSystemAt(i);
    s_systems.clear();
    s_systems.shrink_to_fit();
}

bool ParticleSystem_Exists(int32_t system) { return ParticleSystem_Get(system) != nullptr; }

int32_t ParticleSystem_Count()
{
    int32_t n = 0;
    for (CParticleSystem* s : s_systems)
        n += s != nullptr;
    return n;
}

void ParticleSystem_Clear(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) ClearSystem(s);
}

// The new depth is stored at once, but the move to another layer waits for
// ParticleSystem_ApplyDepth. That reads the stored value, so one queue entry per system is enough:
// depths 10 and then 20 lead to a single move, to 20.
void ParticleSystem_SetDepth(int32_t system, float depth)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    s->depth = depth;
    for (int32_t queued : PendingParticleDepth)
        if (queued == system) return;
    PendingParticleDepth.push_back(system);
}

void ParticleSystem_SetPosition(int32_t system, float x, float y)
{
    if (CParticleSystem* s = ParticleSystem_Get(system))
    {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldestFirst)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) s->oldestFirst = oldestFirst;
}

void ParticleSystem_SetAutoUpdate(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) s->autoUpdate = on;
}

void ParticleSystem_SetAutoDraw(int32_t system, bool on)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) s->autoDraw = on;
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s || s->elementId == -1 || !CurrentRoom) return -1;
    CLayer* layer = nullptr;
    if (!Room_FindLayerElement(CurrentRoom, s->elementId, &layer) || !layer) return -1;
    return layer->id;
}

// Replaces the element by one on the given layer and takes over that layer's depth. If the current
// room has no such layer, the system goes on the managed layer at its own depth instead.
void ParticleSystem_SetLayer(int32_t system, int32_t layerId)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s || !Runner.version2Data) return;
    RemoveElement(s);
    CLayerParticleElement* e = NewElement(system);
    if (!e) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room ? Room_FindLayerById(room, layerId) : nullptr;
    if (room && room == CurrentRoom && layer)
    {
        int32_t id = AddToLayer(room, layer, e);
        if (id < 0) return; // the element went back to its pool
        s->elementId = id;
        s->depth = static_cast<float>(layer->depth);
        return;
    }
    s->elementId = AddAtDepth(e, Trunc(s->depth));
}

int32_t ParticleSystem_ParticleCount(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    return s ? s->count : 0;
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) FreeParticles(s);
}

// Births are appended at the end, which keeps the list sorted by age. A count of 0 or less makes
// nothing, and when memory runs out the particles made so far remain.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t count)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s)
    {
        DebugConsole->Printf("part_particles_create :: particle system does not exist!");
        return;
    }
    if (!ParticleType_Exists(type))
    {
        DebugConsole->Printf("part_particles_create :: particle type does not exist!");
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // Growing by 100 at a time spares a reallocation for each single birth.
        if (s->count >= s->capacity && !Reserve(s, static_cast<int64_t>(s->count) + 100)) return;
        Particle_Init(x, y, type, &s->particles[s->count]);
        ++s->count;
    }
}

// Recolours just the particles this call added. In colour modes 1 and 2 the next update computes
// the colour anew and replaces it; in the other modes it lasts for life.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour,
                                          int32_t count)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    const int32_t before = s ? s->count : 0;
    ParticleSystem_CreateParticles(system, x, y, type, count);
    if (!s) return;
    for (int32_t i = before; i < s->count; ++i)
        s->particles[i].colour = colour;
}

// Prepares the systems for leaving the room: removes their elements, frees those bound to the room
// and remembers layer names for the rest. ParticleSystem_RoomStart uses the names to find matching
// layers in the next room.
void ParticleSystem_RoomEnd()
{
    if (!Runner.version2Data) return;
    s_roomLayerNames.assign(s_systems.size(), std::string());
    s_hasRoomLayerName.assign(s_systems.size(), false);
    for (size_t i = 0; i < s_systems.size(); ++i)
    {
        CParticleSystem* s = s_systems[i];
        if (!s) continue;
        bool named = false;
        std::string name;
        if (s->elementId != -1 && CurrentRoom)
        {
            CLayer* layer = nullptr;
            // Managed layers are left out, because they stand for a depth and the next room can
            // make one from the depth alone.
            if (Room_FindLayerElement(CurrentRoom, s->elementId, &layer) && layer && !layer->managed && layer->name)
            {
                named = true;
                name = layer->name;
            }
        }
        // Must follow the name lookup, which needs the element id that this resets.
        RemoveElement(s);
        if (s->destroyAtRoomEnd)
        {
            FreeSystemAt(i);
            continue;
        }
        s_hasRoomLayerName[i] = named;
        s_roomLayerNames[i] = std::move(name);
    }
}

void ParticleSystem_RoomStart()
{
    if (!Runner.version2Data) return;
    for (size_t i = 0; i < s_systems.size(); ++i)
    {
        CParticleSystem* s = s_systems[i];
        // A system that already has an element, such as one created since the last room ended,
        // keeps its place.
        if (!s || s->elementId != -1) continue;
        CLayer* layer = nullptr;
        if (i < s_hasRoomLayerName.size() && s_hasRoomLayerName[i] && CurrentRoom)
        {
            const char* name = s_roomLayerNames[i].c_str();
            layer = Room_FindLayerByName(CurrentRoom, name);
            // A room without a layer of that name gets one at the system's depth, so the name can
            // be found again at later room changes.
            if (!layer) layer = Layer_Create(CurrentRoom, Trunc(s->depth), name);
        }
        CLayerParticleElement* e = NewElement(static_cast<int32_t>(i));
        if (!e) continue;
        if (layer)
            s->elementId = AddToLayer(CurrentRoom, layer, e);
        else
            s->elementId = AddAtDepth(e, Trunc(s->depth));
    }
    // The names serve one room change; later systems may sit in the same slots.
    s_roomLayerNames.clear();
    s_hasRoomLayerName.clear();
}

// Carries out a queued depth change. The system leaves its present layer, even a named one, for
// the managed layer at its depth, cut to a whole number.
void ParticleSystem_ApplyDepth(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s || !Runner.version2Data) return;
    RemoveElement(s);
    if (CLayerParticleElement* e = NewElement(system)) s->elementId = AddAtDepth(e, Trunc(s->depth));
}

// ---- Emitters ---------------------------------------------------------------------------------

int32_t ParticleEmitter_Create(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    int32_t slot = 0;
    while (slot < s->emitterCount && s->emitters[slot].alive) ++slot;
    if (slot == s->emitterCount)
    {
        void* grown = std::realloc(s->emitters, (static_cast<size_t>(s->emitterCount) + 1) * sizeof(CParticleEmitter));
        if (!grown) return -1;
        s->emitters = static_cast<CParticleEmitter*>(grown);
        ++s->emitterCount;
    }
    // The slot holds either a dead emitter's settings or raw memory from realloc, so it is wiped
    // before use.
    s->emitters[slot] = CParticleEmitter{};
    s->emitters[slot].alive = 1;
    ++s_emitterCounter;
    return slot;
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = LiveEmitter(system, emitter);
    if (!e) return;
    // Only marked dead, since removing the record would shift the numbers of the emitters after
    // it.
    e->alive = 0;
    --s_emitterCounter;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    for (int32_t i = 0; i < s->emitterCount; ++i)
        if (s->emitters[i].alive) --s_emitterCounter;
    FreeEmitters(s);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return LiveEmitter(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = LiveEmitter(system, emitter);
    if (!e) return;
    *e = CParticleEmitter{};
    e->alive = 1;
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution)
{
    CParticleEmitter* e = LiveEmitter(system, emitter);
    if (!e) return;
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t count)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s)
    {
        DebugConsole->Printf("part_emitter_stream :: particle system does not exist!");
        return;
    }
    // Takes a destroyed emitter's slot as well. The stream has no effect there: the update skips
    // dead emitters, and reusing the slot wipes it.
    CParticleEmitter* e = EmitterAt(s, emitter);
    if (!e)
    {
        DebugConsole->Printf("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    e->streamType = type;
    e->streamCount = count;
}

// Places points in a unit square, rejects those outside the shape and scales the rest to the
// region. Working in the unit square means an empty or reversed region cannot stall the loop.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t count)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* found = LiveEmitter(system, emitter);
    if (!found) return;
    if (count < 0)
    {
        // A negative count makes one particle, and only when this draw comes out as 0.
        if (Random_Int(Magnitude(count)) != 0) return;
        count = 1;
    }
    if (count == 0) return;
    // A burst the list cannot grow to hold (past the largest list, or more than memory gives)
    // makes nothing: made one at a time instead, its particles would fill the memory, or be
    // dropped one by one while the loop ran on through the whole count.
    if (static_cast<int64_t>(s->count) + count >= s->capacity &&
        !Reserve(s, static_cast<int64_t>(s->count) + count))
        return;
    // The region is copied: making particles never moves the emitter list, but stays safe if it did.
    const CParticleEmitter e = *found;
    // The inverse distribution favours both ends of a range, so using it for both axes would crowd
    // the corners. Making one axis uniform spreads the points along the edges instead. A line
    // (shape 3) has a single coordinate and needs no such step.
    const bool inverse = e.distribution == 2 && e.shape != 3;
    for (int32_t made = 0; made < count;)
    {
        float u = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        float v = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        if (inverse)
        {
            if (Random_Real(1.0) < 0.5)
                u = static_cast<float>(Random_Real(1.0));
            else
                v = static_cast<float>(Random_Real(1.0));
        }
        const float du = u - 0.5f, dv = v - 0.5f;
        // Ellipse: with both offsets 0.4 the sum of squares is 0.32, above 0.25, so the point is
        // drawn again. Rejected points do not count, so the full number is still made.
        if (e.shape == 1 && du * du + dv * dv > 0.25f) continue;
        // Diamond: offsets of 0.3 and 0.3 add up to 0.6, above 0.5, and are rejected.
        if (e.shape == 2 && std::fabs(du) + std::fabs(dv) > 0.5f) continue;
        // Equal coordinates put the point on the line from (xmin, ymin) to (xmax, ymax).
        if (e.shape == 3) v = u;
        ParticleSystem_CreateParticles(system, e.xmin + (e.xmax - e.xmin) * u, e.ymin + (e.ymax - e.ymin) * v, type, 1);
        ++made;
    }
}

int32_t ParticleEmitter_Count() { return s_emitterCounter; }

// ---- Update -----------------------------------------------------------------------------------

void ParticleSystem_UpdateAll()
{
    for (size_t i = 0; i < s_systems.size(); ++i)
    {
        CParticleSystem* s = s_systems[i];
        if (s && s->autoUpdate == 1) ParticleSystem_Update(static_cast<int32_t>(i));
    }
}

// Runs one step even when automatic updating is off. The order matters: the dead must go before
// the others are moved and recoloured.
void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    AgeAndSpawn(system, s);
    Move(s);
    Looks(s);
    // Streams come last, so their particles are first drawn at age 0, at the place and with the
    // look they were born with.
    for (int32_t i = 0; i < s->emitterCount; ++i)
    {
        const CParticleEmitter& e = s->emitters[i];
        if (e.alive && e.streamCount != 0) ParticleEmitter_Burst(system, i, e.streamType, e.streamCount);
    }
}

// Fills a raw record, which the caller then counts into its list. The zeroing matters because
// memory from Reserve is not cleared.
void Particle_Init(float x, float y, int32_t type, CParticle* p)
{
    const CParticleType* t = ParticleType_Get(type);
    *p = CParticle{};
    p->alive = 1;
    p->type = type;
    p->x = p->xprevious = x;
    p->y = p->yprevious = y;
    // With no type the life stays 0, so the next update removes the particle.
    if (!t) return;
    p->speed = RandRange(t->speedMin, t->speedMax);
    p->direction = RandRange(t->directionMin, t->directionMax);
    p->orientation = RandRange(t->orientationMin, t->orientationMax);
    p->life = Trunc(RandRange(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax)));
    p->age = 0;
    // Needs the age of 0 set above: that makes it choose a birth colour instead of a blend along
    // the life.
    Particle_ComputeColour(p);
    p->alpha = t->alpha1;
    p->size = RandRange(t->sizeMin, t->sizeMax);
    p->imageOffset = t->randomImage ? Random_Int(10000) : 0;
    p->phase = Random_Int(100000);
}

// Has two uses: at birth it picks the starting colour for any mode, later it blends for modes 1
// and 2 only. In the other modes the birth colour stays, so random colours do not flicker.
void Particle_ComputeColour(CParticle* p)
{
    const CParticleType* t = ParticleType_Get(p->type);
    if (!t) return;
    const int32_t* w = t->colour;
    if (p->age < 1 || p->life < 1)
    {
        switch (t->colourMode)
        {
        case 3: {
            const int32_t r = Trunc(RandRange(static_cast<float>(w[0]), static_cast<float>(w[1])));
            const int32_t g = Trunc(RandRange(static_cast<float>(w[2]), static_cast<float>(w[3])));
            const int32_t b = Trunc(RandRange(static_cast<float>(w[4]), static_cast<float>(w[5])));
            // Red is the low byte: 255, 128 and 0 give 255 + 128 * 256 = 33023. Masking wraps a
            // value past 255, so 256 counts as 0.
            p->colour = (r & 255) + (g & 255) * 256 + (b & 255) * 65536;
            break;
        }
        case 4: {
            const float h = static_cast<float>(Trunc(RandRange(static_cast<float>(w[0]), static_cast<float>(w[1]))));
            const float sat = static_cast<float>(Trunc(RandRange(static_cast<float>(w[2]), static_cast<float>(w[3]))));
            const float v = static_cast<float>(Trunc(RandRange(static_cast<float>(w[4]), static_cast<float>(w[5]))));
            p->colour = Colour_HSVToRGB(Colour_HSVClamped(h, sat, v));
            break;
        }
        case 5:
            p->colour = Colour_Merge(w[0], w[1], static_cast<float>(Random_Real(1.0)));
            break;
        default:
            p->colour = w[0];
            break;
        }
        return;
    }
    const float f = static_cast<float>(p->age) / static_cast<float>(p->life);
    if (t->colourMode == 1)
    {
        p->colour = Colour_Merge(w[0], w[1], f < 1.0f ? f : 1.0f);
    }
    else if (t->colourMode == 2)
    {
        // Runs from 0 to 2, with the middle colour at 1. Age 75 of 100 gives 1.5, halfway from the
        // second colour to the third.
        float m = 2.0f * f;
        if (m > 2.0f) m = 2.0f;
        p->colour = m < 1.0f ? Colour_Merge(w[0], w[1], m) : Colour_Merge(w[1], w[2], m - 1.0f);
    }
}

// Distribution 1 gathers values around the middle and 2 around both ends; anything else is even.
// An empty or reversed range gives min.
float Particle_RandomInRange(float min, float max, int32_t distribution)
{
    const float r = max - min;
    if (r <= 0.0f) return min;
    if (distribution == 1 || distribution == 2)
    {
        double x;
        // Draws x between -3 and 3 and keeps it with the probability of the bell curve at x, so
        // values near 0 survive most often.
        do
            x = (Random_Real(1.0) - 0.5) * 6.0;
        while (!(std::exp(-0.5 * x * x) > Random_Real(1.0)));
        // Shifts and scales x to a fraction of the range: for 0 to 60, x = 1.5 gives 4.5 / 6 of
        // it, or 45, and x = 0 gives the middle, 30.
        if (distribution == 1) return static_cast<float>(min + (x + 3.0) * 0.16666667f * r);
        // Moving the negative half up by 6 puts the peak at both ends: for 0 to 60, x = 0.1 gives
        // 1 and x = -0.1 becomes 5.9 and gives 59.
        if (x < 0.0) x += 6.0;
        return static_cast<float>(min + x * 0.16666667f * r);
    }
    return static_cast<float>(min + Random_Real(1.0) * r);
}

// Turns a screen vector into direction and speed. The direction is also an input, kept when the
// vector is zero, so a particle that gravity brings to a halt does not snap to 0 degrees.
void Particle_VectorToMotion(float vx, float vy, float* direction, float* speed)
{
    float d = *direction;
    if (vx == 0.0f)
    {
        // A still vector keeps the direction it had.
        if (vy > 0.0f) d = 270.0f;
        else if (vy < 0.0f) d = 90.0f;
    }
    else
    {
        const float a = static_cast<float>(std::atan2(static_cast<double>(vy), static_cast<double>(vx)) * 180.0 /
                                           3.141592653589793);
        // Flips the angle, as y grows downwards: (1, 1) has atan2 of 45 and becomes 315, down to
        // the right, while (1, -1) has -45 and becomes 45.
        d = a <= 0.0f ? -a : 360.0f - a;
    }
    // Brings the angle into the range from 0 up to 360, also when the kept direction had grown
    // past it.
    d -= std::floor(d / 360.0f) * 360.0f;
    *direction = d;
    *speed = std::sqrt(vx * vx + vy * vy);
}

// ---- Drawing ----------------------------------------------------------------------------------

void ParticleSystem_Draw(int32_t system)
{
    if (CParticleSystem* s = ParticleSystem_Get(system)) DrawRange(s);
}

// Unlike ParticleSystem_Draw, this respects autoDraw, so a system set to manual drawing does not
// appear through its layer.
void ParticleSystem_DrawElement(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s && s->autoDraw) DrawRange(s);
}

// With ParticleSystem_GetDepthBelow this walks the depths from far to near: systems at 10 and 5
// give 10, then 5, then PARTICLE_NO_DEPTH. The flag makes the first system count whatever its
// depth is.
float ParticleSystem_GetMaxDepth()
{
    float best = PARTICLE_NO_DEPTH;
    bool any = false;
    for (CParticleSystem* s : s_systems)
        if (s && s->autoDraw && (!any || s->depth > best))
        {
            best = s->depth;
            any = true;
        }
    return best;
}

// The comparison is strict, so passing in the last depth returned moves the walk on.
float ParticleSystem_GetDepthBelow(float depth)
{
    float best = PARTICLE_NO_DEPTH;
    bool any = false;
    for (CParticleSystem* s : s_systems)
        if (s && s->autoDraw && s->depth < depth && (!any || s->depth > best))
        {
            best = s->depth;
            any = true;
        }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth)
{
    // Depths are floats, so a small tolerance stands in for equality. Systems sharing a depth are
    // drawn in slot order.
    for (CParticleSystem* s : s_systems)
        if (s && s->autoDraw && std::fabs(s->depth - depth) < 0.01f) DrawRange(s);
}

// ---- Start-up and end -------------------------------------------------------------------------

void Particle_ResetTables()
{
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    s_emitterCounter = 0;
    s_roomLayerNames.clear();
    s_hasRoomLayerName.clear();
    // Entries of an earlier game's data are gone with it; the next embedded images bind anew.
    for (TexturePageEntry*& e : s_shapeEntries)
        e = nullptr;
}

// Makes only what is missing, so repeated calls are harmless. Shape k uses embedded texture k + 1.
void Particle_CreateShapeTextures()
{
    for (int32_t k = 0; k < PARTICLE_SHAPE_COUNT; ++k)
        if (!s_shapeTextures[k]) s_shapeTextures[k] = CreateEmbeddedTexture(static_cast<uint32_t>(k + 1));
    if (!s_whiteTexture)
    {
        static const std::vector<uint32_t> block = WhiteBlock();
        GR_TextureInfo info{};
        s_whiteTexture = GR_D3D_CreateTextureFromImage(block.data(), static_cast<int32_t>(block.size() * 4), &info, 1,
                                                       true);
    }
}

// Looks for the shapes by name among the game's embedded images. An entry is bound only when the
// image lies at or after the start of the game data, because it is named by its offset from there;
// otherwise drawing uses the standalone texture.
void Particle_BindShapePageEntries()
{
    for (int32_t k = 0; k < PARTICLE_SHAPE_COUNT; ++k)
    {
        s_shapeEntries[k] = nullptr;
        const EmbeddedImage* image = EmbeddedImage_Find(SHAPE_NAMES[k], true);
        if (image && image->data && GameDataView.base && image->data >= GameDataView.base)
            s_shapeEntries[k] =
                TexturePage_GameDataEntry(GameDataView, static_cast<uint32_t>(image->data - GameDataView.base));
    }
}

// Releases everything, textures included, without touching the room: the records are freed
// directly and no layer elements are removed.
void Particle_Shutdown()
{
    for (CParticleSystem* s : s_systems)
        if (s)
        {
            FreeParticles(s);
            FreeEmitters(s);
        }
    ParticleType_DestroyAll();
    for (CParticleSystem*& s : s_systems)
    {
        std::free(s);
        s = nullptr;
    }
    s_systems.clear();
    s_emitterCounter = 0;
    for (DeviceTexture*& t : s_shapeTextures)
    {
        if (t) GR_D3D_DestroyTexture(t);
        t = nullptr;
    }
    if (s_whiteTexture) GR_D3D_DestroyTexture(s_whiteTexture);
    s_whiteTexture = nullptr;
    for (TexturePageEntry*& e : s_shapeEntries)
        e = nullptr;
    s_roomLayerNames.clear();
    s_hasRoomLayerName.clear();
    // Needed because the direct freeing above bypasses FreeSystemAt, which would have told the
    // effects.
    Effect_ForgetSystems();
}

DeviceTexture* Particle_ShapeTexture(int32_t shape)
{
    return shape >= 0 && shape < PARTICLE_SHAPE_COUNT ? s_shapeTextures[shape] : nullptr;
}

TexturePageEntry* Particle_ShapePageEntry(int32_t shape)
{
    return shape >= 0 && shape < PARTICLE_SHAPE_COUNT ? s_shapeEntries[shape] : nullptr;
}

DeviceTexture* Particle_WhiteTexture() { return s_whiteTexture; }

void Particle_InstallHooks()
{
    Mainloop.particles = ParticleSystem_UpdateAll;
    Mainloop.particleDepthChanged = ParticleSystem_ApplyDepth;
    // The systems first get their place in the new room, then the effect systems are emptied.
    // Those systems persist, so without the clear the last room's effects would go on playing.
    RoomHooks.particlesRoomStart = [] {
        ParticleSystem_RoomStart();
        Effect_Clear();
    };
    RoomHooks.particlesRoomEnd = ParticleSystem_RoomEnd;
    RunnerHooks.particleCreateTextures = Particle_CreateShapeTextures;
}
