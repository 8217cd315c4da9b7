// Particle_Effects: the built-in effects over the particle module's types and systems.
#include "Files/Particle/Particle_Effects.h"

#include <cmath>

#include "Files/Base/Common.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Pondrel.h"

namespace
{
// The ids of the two systems the effects draw into, -1 while there is none. Prepare fills them and
// the type slots at the first effect, Effect_Create then styles the types of the wanted kind anew
// and spawns particles, and the Forget and Freed functions drop ids the module no longer holds.
int32_t s_below = -1, s_above = -1;
// The ids in s_types count only while this is true; before that the array holds zeros, which are
// not ids of effect types.
bool s_typesMade = false;
int32_t s_types[EFFECT_TYPE_COUNT] = {};

// The first type slot of each kind (explosion has six, rain and snow one, the others three).
constexpr int32_t FIRST_TYPE[EFFECT_KIND_COUNT] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};

// The shape numbers handed to ParticleType_SetShape, limited to those the effects use.
constexpr int32_t SHAPE_LINE = 3, SHAPE_STAR = 4, SHAPE_RING = 6, SHAPE_FLARE = 8, SHAPE_SPARK = 9,
                  SHAPE_EXPLOSION = 10, SHAPE_SNOW = 13;

// Makes whatever the effects lack. The systems are tested one by one, so a destroyed one comes
// back alone, but the types are made only as a whole set: a single slot set to -1 stays so until
// Effect_ForgetTypes.
void Prepare()
{
    const bool layers = Runner.version2Data;
    if (!ParticleSystem_Exists(s_below))
    {
        s_below = ParticleSystem_Create(-1, true);
        // Larger depths lie further back, so the system below gets the large positive depth and
        // the one above the negative. The depth is set only on creation; a later change lasts as
        // long as the system does.
        ParticleSystem_SetDepth(s_below, layers ? 50.0f : 100000.0f);
    }
    if (!ParticleSystem_Exists(s_above))
    {
        s_above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(s_above, layers ? -15000.0f : -100000.0f);
    }
    if (!s_typesMade)
    {
        for (int32_t& t : s_types)
            t = ParticleType_Create();
        s_typesMade = true;
    }
}

// A life of n steps at the speed factor: round(n / k), ties to even.
int32_t Life(double n, double k)
{
    // With the default rounding mode a half goes to the even neighbour: 15 steps at factor 0.4 are
    // 37.5 and become 38, while 25 steps are 62.5 and become 62.
    double steps = std::nearbyint(n / k);
    // Written as a negated comparison so that NaN also ends here. The two limits come before the
    // cast, since converting a double outside the int32 range is undefined.
    if (!(steps > -2147483648.0)) return INT32_MIN;
    if (steps > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(steps);
}

void Orient360(int32_t t) { ParticleType_SetOrientation(t, 0.0f, 360.0f, 0.0f, 0.0f, false); }
void Direction360(int32_t t) { ParticleType_SetDirection(t, 0.0f, 360.0f, 0.0f, 0.0f); }

// One row per size for the two types of an explosion: the burst that flies apart and the single
// core that stays. Speeds and growth are per step at factor 1, lives are in steps.
struct ExplosionSize
{
    float burstSize, burstGrow, speed, slow;
    int32_t lifeMin, lifeMax;
    float coreSize, coreGrow;
    int32_t coreLife;
};
constexpr ExplosionSize EXPLOSION[3] = {
    {0.1f, 0.05f, 2.0f, -0.1f, 10, 15, 0.1f, 0.1f, 15},
    {0.3f, 0.1f, 4.0f, -0.18f, 12, 17, 0.3f, 0.2f, 17},
    {0.4f, 0.2f, 7.0f, -0.2f, 15, 20, 0.4f, 0.4f, 20},
};

void Explosion(int32_t system, int32_t si, float x, float y, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    const ExplosionSize& e = EXPLOSION[si];
    // Each size owns two neighbouring slots: size 2 uses slot 4 for the burst and slot 5 for the
    // core.
    const int32_t burst = s_types[FIRST_TYPE[EFFECT_EXPLOSION] + 2 * si];
    const int32_t core = s_types[FIRST_TYPE[EFFECT_EXPLOSION] + 2 * si + 1];
    ParticleType_SetShape(burst, SHAPE_EXPLOSION);
    ParticleType_SetSize(burst, e.burstSize, e.burstSize, e.burstGrow * k, 0.0f);
    Orient360(burst);
    Direction360(burst);
    // The speed shrinks by the factor that lengthens the life, which keeps the reach. At factor
    // 0.5 the medium burst starts at 2 instead of 4 and its shortest life is 24 steps instead of
    // 12.
    ParticleType_SetSpeed(burst, e.speed * k, e.speed * k, e.slow * k, 0.0f);
    ParticleType_SetAlpha2(burst, 0.6f, 0.0f);
    ParticleType_SetLife(burst, Life(e.lifeMin, exact), Life(e.lifeMax, exact));
    ParticleType_SetShape(core, SHAPE_EXPLOSION);
    ParticleType_SetSize(core, e.coreSize, e.coreSize, e.coreGrow * k, 0.0f);
    Orient360(core);
    ParticleType_SetAlpha2(core, 0.8f, 0.0f);
    ParticleType_SetLife(core, Life(e.coreLife, exact), Life(e.coreLife, exact));
    ParticleSystem_CreateParticlesColour(system, x, y, burst, colour, 20);
    // The core is created with colour 0, black, whatever colour the caller gave; only the 20 burst
    // particles take that one.
    ParticleSystem_CreateParticlesColour(system, x, y, core, 0, 1);
}

void Ring(int32_t system, int32_t kind, int32_t si, float x, float y, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    static constexpr float RING[3] = {0.15f, 0.25f, 0.4f};
    static constexpr float ELLIPSE[3] = {0.2f, 0.35f, 0.6f};
    static constexpr int32_t LIFE[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t t = s_types[FIRST_TYPE[kind] + si];
    ParticleType_SetShape(t, SHAPE_RING);
    ParticleType_SetAlpha2(t, 1.0f, 0.0f);
    // A ring starts at size 0 and lives by its growth alone. The small one gains 0.15 for at least
    // 10 steps and reaches 1.5; at factor 0.5 it gains 0.075 for 20 steps and reaches the same.
    ParticleType_SetSize(t, 0.0f, 0.0f, (kind == EFFECT_RING ? RING[si] : ELLIPSE[si]) * k, 0.0f);
    if (kind == EFFECT_ELLIPSE) ParticleType_SetScale(t, 1.0f, 0.5f);
    ParticleType_SetLife(t, Life(LIFE[si][0], exact), Life(LIFE[si][1], exact));
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

void Firework(int32_t system, int32_t si, float x, float y, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    static constexpr float SPEED_MAX[3] = {3.0f, 6.0f, 8.0f};
    static constexpr int32_t LIFE[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    static constexpr float GRAVITY[3] = {0.1f, 0.15f, 0.17f};
    static constexpr int32_t COUNT[3] = {75, 150, 250};
    // All three sizes style the same slot, the second of the firework's three, so each call sets
    // every size-dependent value again.
    const int32_t t = s_types[FIRST_TYPE[EFFECT_FIREWORK] + 1];
    ParticleType_SetShape(t, SHAPE_FLARE);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0.0f, 0.0f);
    Direction360(t);
    ParticleType_SetAlpha2(t, 1.0f, 0.4f);
    ParticleType_SetSpeed(t, 0.5f * k, SPEED_MAX[si] * k, 0.0f, 0.0f);
    ParticleType_SetLife(t, Life(LIFE[si][0], exact), Life(LIFE[si][1], exact));
    // Direction 270 is down the screen, opposite to the 90 that rising smoke uses.
    ParticleType_SetGravity(t, GRAVITY[si] * k, 270.0f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, COUNT[si]);
}

void Smoke(int32_t system, int32_t kind, int32_t si, float x, float y, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    static constexpr float SIZE[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1.0f}};
    static constexpr int32_t LIFE[3] = {25, 30, 50};
    static constexpr int32_t COUNT[3] = {6, 11, 16};
    static constexpr int32_t HALF[3] = {5, 15, 30};
    static constexpr float UP[3][2] = {{3.0f, 4.0f}, {5.0f, 6.0f}, {6.0f, 7.0f}};
    const int32_t t = s_types[FIRST_TYPE[kind] + si];
    ParticleType_SetShape(t, SHAPE_EXPLOSION);
    ParticleType_SetAlpha2(t, 0.4f, 0.0f);
    ParticleType_SetSize(t, SIZE[si][0], SIZE[si][1], -0.01f * k, 0.0f);
    ParticleType_SetLife(t, Life(LIFE[si], exact), Life(LIFE[si], exact));
    // Only the rising kind gets a direction and speed. Both kinds have slots of their own, so
    // these settings do not reach plain smoke.
    if (kind == EFFECT_SMOKEUP)
    {
        ParticleType_SetDirection(t, 90.0f, 90.0f, 0.0f, 0.0f);
        ParticleType_SetSpeed(t, UP[si][0] * k, UP[si][1] * k, 0.0f, 0.0f);
    }
    const int32_t h = HALF[si];
    for (int32_t i = 0; i < COUNT[si]; ++i)
    {
        // Each puff is placed by its own two random draws, x before y, starting h to the left of
        // and above the point. For the small size that is x - 5 plus Random_Int(10).
        const float px = x - h + Random_Int(2 * h);
        const float py = y - h + Random_Int(2 * h);
        ParticleSystem_CreateParticlesColour(system, px, py, t, colour, 1);
    }
}

void Sparkle(int32_t system, int32_t kind, int32_t si, float x, float y, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    static constexpr float SIZE[3] = {0.4f, 0.75f, 1.2f};
    static constexpr float GROW[3] = {-0.02f, -0.03f, -0.04f};
    static constexpr int32_t LIFE[3] = {20, 25, 30};
    static constexpr int32_t SHAPE[3] = {SHAPE_STAR, SHAPE_SPARK, SHAPE_FLARE};
    const int32_t t = s_types[FIRST_TYPE[kind] + si];
    // Needs star, spark and flare to be consecutive kinds in this order, as the difference is the
    // index into SHAPE.
    ParticleType_SetShape(t, SHAPE[kind - EFFECT_STAR]);
    // The small star keeps a maximum below its minimum, so its size is always the minimum.
    const float max = kind == EFFECT_STAR && si == 0 ? 0.3f : SIZE[si];
    // Growth and life are matched so that the particle shrinks to nothing as it ends: 0.4 - 20 *
    // 0.02 = 0 for the small size and 1.2 - 30 * 0.04 = 0 for the large.
    ParticleType_SetSize(t, SIZE[si], max, GROW[si] * k, 0.0f);
    Orient360(t);
    ParticleType_SetLife(t, Life(LIFE[si], exact), Life(LIFE[si], exact));
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

void Cloud(int32_t system, int32_t si, float x, float y, int32_t colour, double exact)
{
    static constexpr float SIZE[3] = {2.0f, 4.0f, 8.0f};
    const int32_t t = s_types[FIRST_TYPE[EFFECT_CLOUD] + si];
    ParticleType_SetShape(t, SHAPE_EXPLOSION);
    ParticleType_SetScale(t, 1.0f, 0.5f);
    // The cloud fades in from nothing to 0.3 and out again over its life of 100 steps at factor 1.
    ParticleType_SetAlpha3(t, 0.0f, 0.3f, 0.0f);
    ParticleType_SetLife(t, Life(100, exact), Life(100, exact));
    ParticleType_SetSize(t, SIZE[si], SIZE[si], 0.0f, 0.0f);
    ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
}

// Rain and snow fill the room from just above its top edge.
void Weather(int32_t system, int32_t kind, int32_t si, int32_t colour, double exact)
{
    const float k = static_cast<float>(exact);
    // Without a current room both measures are 0, which gives a life of 0 steps and no horizontal
    // spread.
    const double w = CurrentRoom ? CurrentRoom->width : 0, h = CurrentRoom ? CurrentRoom->height : 0;
    const int32_t t = s_types[FIRST_TYPE[kind]];
    int32_t count;
    if (kind == EFFECT_RAIN)
    {
        static constexpr int32_t COUNT[3] = {2, 5, 9};
        ParticleType_SetShape(t, SHAPE_LINE);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0.0f, 0.0f);
        ParticleType_SetOrientation(t, 0.0f, 0.0f, 0.0f, 0.0f, true);
        ParticleType_SetSpeed(t, 7.0f * k, 7.0f * k, 0.0f, 0.0f);
        ParticleType_SetDirection(t, 260.0f, 260.0f, 0.0f, 0.0f);
        ParticleType_SetAlpha1(t, 0.4f);
        // The life follows the room's height so that the drops get past the bottom: a height of
        // 480 gives 96 steps, and at speed 7 that is a path of 672.
        ParticleType_SetLife(t, Life(h * 0.2, exact), Life(h * 0.2, exact));
        count = COUNT[si];
    }
    else
    {
        static constexpr int32_t COUNT[3] = {1, 3, 7};
        ParticleType_SetShape(t, SHAPE_SNOW);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0.0f, 0.0f);
        ParticleType_SetAlpha1(t, 0.6f);
        Orient360(t);
        ParticleType_SetSpeed(t, 2.5f * k, 3.0f * k, 0.0f, 0.0f);
        ParticleType_SetDirection(t, 240.0f, 300.0f, 0.0f, 20.0f);
        ParticleType_SetLife(t, Life(h * 0.5, exact), Life(h * 0.5, exact));
        count = COUNT[si];
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const float py = static_cast<float>(Random_Real(20.0) - 30.0);
        // The spread is 1.2 times the room's width because rain falls at 260 degrees and drifts
        // left, so the right side needs drops from beyond the edge. Snow drifts both ways and is
        // shifted 60 to the left: in a room 640 wide it starts between -60 and 708.
        const float px = kind == EFFECT_RAIN ? static_cast<float>(Random_Real(1.0) * 1.2 * w)
                                             : static_cast<float>(Random_Real(1.0) * 1.2 * w - 60.0);
        ParticleSystem_CreateParticlesColour(system, px, py, t, colour, 1);
    }
}
} // namespace

// Returns the factor that slows the effects per step when the game runs faster than 30 steps a
// second; it is never above 1 for ordinary rates.
double Effect_SpeedFactor()
{
    double s;
    if (Runner.version2Data)
    {
        // The game speed's rate: the set one, else the clock's last frame, else 30.
        const double fps = Timing_GetFPS();
        // NaN becomes 0 and so leads to factor 1 below; left as it is, it would pass both
        // comparisons and end up in every speed and life.
        s = std::isnan(fps) ? 0.0 : std::trunc(fps);
    }
    else
    {
        s = CurrentRoom ? CurrentRoom->speed : 30;
    }
    const double f = Fps;
    if (s <= 30.0 || f <= 30.0) return 1.0;
    // The set speed counts while the measured rate is near it, else the measured one. With speed
    // 60, a rate of 60 gives 30 / 60 = 0.5, while a rate of 40 gives a ratio of 1.5 and so 30 / 40
    // = 0.75.
    return s / f < 1.2 ? 30.0 / s : 30.0 / f;
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour)
{
    // Must come before the system id is read, since it may replace that id. It also runs for an
    // unknown kind, which then creates no particles.
    Prepare();
    const int32_t system = below ? s_below : s_above;
    if (kind < 0 || kind >= EFFECT_KIND_COUNT) return;
    // Any size other than 0 and 2 counts as medium, so si is always a valid index into the tables
    // of three.
    const int32_t si = size == 0 ? 0 : (size == 2 ? 2 : 1);
    // Speeds, gravity and growth are scaled by k as a float; lives are rounded from the exact
    // factor, as a float k (0.4 held as 0.40000001) would turn a half step such as 37.5 into 37.
    const double k = Effect_SpeedFactor();
    switch (kind)
    {
    case EFFECT_EXPLOSION: Explosion(system, si, x, y, colour, k); break;
    case EFFECT_RING:
    case EFFECT_ELLIPSE: Ring(system, kind, si, x, y, colour, k); break;
    case EFFECT_FIREWORK: Firework(system, si, x, y, colour, k); break;
    case EFFECT_SMOKE:
    case EFFECT_SMOKEUP: Smoke(system, kind, si, x, y, colour, k); break;
    case EFFECT_STAR:
    case EFFECT_SPARK:
    case EFFECT_FLARE: Sparkle(system, kind, si, x, y, colour, k); break;
    case EFFECT_CLOUD: Cloud(system, si, x, y, colour, k); break;
    // Only rain and snow are left here. They take no position, as they spread over the room; a new
    // kind without a case of its own would also land here.
    default: Weather(system, kind, si, colour, k); break;
    }
}

// Removes the particles only; the systems, their depths and the types stay for the next effect.
void Effect_Clear()
{
    ParticleSystem_ClearParticles(s_below);
    ParticleSystem_ClearParticles(s_above);
}

int32_t Effect_Type(int32_t n) { return s_typesMade && n >= 0 && n < EFFECT_TYPE_COUNT ? s_types[n] : -1; }

int32_t Effect_System(bool below) { return below ? s_below : s_above; }

// Destroys nothing: it only makes the next Prepare create a full new set, so it belongs where the
// module has dropped its types itself.
void Effect_ForgetTypes() { s_typesMade = false; }

void Effect_ForgetSystems()
{
    s_below = -1;
    s_above = -1;
}

// Clears the slot so that a later effect does not restyle a foreign type should the module give
// the same id out again.
void Effect_TypeFreed(int32_t type)
{
    if (!s_typesMade || type < 0) return;
    for (int32_t& t : s_types)
        if (t == type) t = -1;
}

// The counterpart for systems. Here the -1 is made good by the next Prepare, which creates the
// missing system with its depth.
void Effect_SystemFreed(int32_t system)
{
    if (system < 0) return;
    if (s_below == system) s_below = -1;
    if (s_above == system) s_above = -1;
}
