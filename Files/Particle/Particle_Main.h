// Particle_Main: particle types, particle systems and their emitters; the systems' places on room
// layers across room changes; birth, the per-step update and the drawing of particles; the
// shape images.
#pragma once

#include <cstdint>

struct DeviceTexture;
struct TexturePageEntry;

// The depth reported when no automatically drawn particle system is left.
constexpr float PARTICLE_NO_DEPTH = -1e9f;
constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

// A template of how particles look, move, change and die.
struct CParticleType
{
    int32_t sprite;
    uint8_t animate;
    uint8_t stretch;
    uint8_t randomImage;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrease, sizeWiggle;
    float xscale, yscale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathCount;
    int32_t stepType, stepCount;
    float speedMin, speedMax, speedIncrease, speedWiggle;
    float directionMin, directionMax, directionIncrease, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrease, orientationWiggle;
    uint8_t orientationRelative;
    int32_t colourMode; // 0 one colour, 1 two, 2 three, 3 RGB ranges, 4 HSV ranges, 5 random mix
    int32_t colour[6];
    float alpha1, alpha2, alpha3;
    uint8_t additive;
};

// One live particle; whole records are copied when dead ones are removed.
struct CParticle
{
    uint8_t alive;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;
    float xprevious, yprevious;
    float speed;
    float direction;
    float orientation;
    int32_t colour;
    float alpha;
    float size;
    int32_t imageOffset;
    int32_t phase;
};
static_assert(sizeof(CParticle) == 64, "particle records are 64 bytes");

// A region of a system that makes particles in bursts or a steady stream.
struct CParticleEmitter
{
    uint8_t alive;
    int32_t streamCount;
    float xmin, xmax, ymin, ymax;
    int32_t distribution; // ps_distr_*
    int32_t shape;        // ps_shape_*
    int32_t streamType;
};
static_assert(sizeof(CParticleEmitter) == 36, "emitter records are 36 bytes");

// A container of live particles and of emitters, drawn at a depth or on a room layer.
struct CParticleSystem
{
    int32_t capacity;
    CParticle* particles; // oldest first
    int32_t count;
    int32_t emitterCount; // slots, dead emitters included
    CParticleEmitter* emitters;
    uint8_t oldestFirst;
    float depth;
    float x, y;
    uint8_t autoUpdate;
    uint8_t autoDraw;
    int32_t elementId; // its layer element in the current room, -1 when none
    uint8_t destroyAtRoomEnd;
};

// ---- Types ------------------------------------------------------------------------------------
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
void ParticleType_Reset(int32_t type);
void ParticleType_DestroyAll();
int32_t ParticleType_Count();
// The record of a live type; null for a bad index.
CParticleType* ParticleType_Get(int32_t type);
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetScale(int32_t type, float xscale, float yscale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t count, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t count, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increase, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increase, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetBlend(int32_t type, bool additive);
void ParticleType_SetColour1(int32_t type, int32_t c);
void ParticleType_SetColour2(int32_t type, int32_t c1, int32_t c2);
void ParticleType_SetColour3(int32_t type, int32_t c1, int32_t c2, int32_t c3);
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetColourMix(int32_t type, int32_t c1, int32_t c2);
void ParticleType_SetAlpha1(int32_t type, float a);
void ParticleType_SetAlpha2(int32_t type, float a1, float a2);
void ParticleType_SetAlpha3(int32_t type, float a1, float a2, float a3);

// ---- Systems ----------------------------------------------------------------------------------
// With room layers the system gets a layer element: layer -1 puts it on the managed layer at
// depth 0; a layer id that the target room does not have gives -1 and makes nothing.
int32_t ParticleSystem_Create(int32_t layer, bool persistent);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t system);
int32_t ParticleSystem_Count();
// The record of a live system; null for a bad index.
CParticleSystem* ParticleSystem_Get(int32_t system);
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldestFirst);
void ParticleSystem_SetAutoUpdate(int32_t system, bool on);
void ParticleSystem_SetAutoDraw(int32_t system, bool on);
int32_t ParticleSystem_GetLayer(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layer);
int32_t ParticleSystem_ParticleCount(int32_t system);
void ParticleSystem_ClearParticles(int32_t system);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t count);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour,
                                          int32_t count);
// Room changes (room layers only) and the move of a system whose depth was set.
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
void ParticleSystem_ApplyDepth(int32_t system);

// ---- Emitters ---------------------------------------------------------------------------------
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t count);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t count);
// Live emitters over all systems.
int32_t ParticleEmitter_Count();

// ---- Update -----------------------------------------------------------------------------------
// The frame's pass: every system with automatic update.
void ParticleSystem_UpdateAll();
void ParticleSystem_Update(int32_t system);
void Particle_Init(float x, float y, int32_t type, CParticle* particle);
void Particle_ComputeColour(CParticle* particle);
float Particle_RandomInRange(float min, float max, int32_t distribution);
void Particle_VectorToMotion(float vx, float vy, float* direction, float* speed);

// ---- Drawing ----------------------------------------------------------------------------------
void ParticleSystem_Draw(int32_t system);
// A layer element's system: drawn when it exists and draws automatically.
void ParticleSystem_DrawElement(int32_t system);
// Without room layers: the depth interleaving of the room renderer.
float ParticleSystem_GetMaxDepth();
float ParticleSystem_GetDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// ---- Start-up and end -------------------------------------------------------------------------
void Particle_ResetTables();
// The 14 shape textures from the runner's images and the white texture.
void Particle_CreateShapeTextures();
// Each shape's first embedded image whose name holds the shape's constant name.
void Particle_BindShapePageEntries();
void Particle_Shutdown();
DeviceTexture* Particle_ShapeTexture(int32_t shape);
TexturePageEntry* Particle_ShapePageEntry(int32_t shape);
DeviceTexture* Particle_WhiteTexture();
// Installs the frame pass, the depth move, the room hooks and the start-up textures.
void Particle_InstallHooks();
