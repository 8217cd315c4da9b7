// particles: liquid particles beside the physics library's world.
//
// One particle system per world. Particles are points of one radius with flags, position,
// velocity, four colour bytes and a user-data word, kept in parallel buffers by index; groups
// are runs of consecutive indices. Each step the system:
//   1. removes particles marked as zombies (compacting the buffers in index order; a group
//      left empty is destroyed when it was made to be destroyed automatically);
//   2. adds the world's gravity (times the gravity scale) to every velocity;
//   3. pushes apart particles closer than one diameter (a soft pressure, half the overlap
//      per step, shared by the two) and removes the given damping share of their approach
//      speed, which makes them behave like an incompressible, slightly viscous liquid;
//   4. moves every particle by its velocity;
//   5. pushes every particle out of the world's solid fixtures (circles, polygons, edges and
//      chains) and takes away its speed into the surface.
// Wall particles (the wall flag) never move. Particles do not push bodies back, and moving
// bodies carry no particles along: the coupling is one-way, with fixtures as still obstacles.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace particles
{
// Flag bits a particle's flag word may carry; the solver reads the zombie and wall bits.
constexpr uint32_t PARTICLE_WATER = 0;
constexpr uint32_t PARTICLE_ZOMBIE = 1u << 1;
constexpr uint32_t PARTICLE_WALL = 1u << 2;

// Failed conditions go to a replaceable handler (condition, expression text); the default
// does nothing.
using AssertHandler = void (*)(bool condition, const char* expression);
void SetAssertHandler(AssertHandler handler);
void Check(bool condition, const char* expression);

class ParticleGroup;

struct ParticleDef
{
    uint32_t flags = 0;
    b2Vec2 position{0.0f, 0.0f};
    b2Vec2 velocity{0.0f, 0.0f};
    uint8_t colour[4] = {0, 0, 0, 0};
    intptr_t userData = 0;
};

// The definition of a group; it owns its shape (null: a group without particles).
struct ParticleGroupDef
{
    ParticleGroupDef() = default;
    ~ParticleGroupDef() { delete shape; }
    ParticleGroupDef(const ParticleGroupDef&) = delete;
    ParticleGroupDef& operator=(const ParticleGroupDef&) = delete;

    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    uint8_t colour[4] = {0, 0, 0, 0};
    float strength = 1.0f;
    b2Shape* shape = nullptr; // a circle or a polygon
    bool destroyAutomatically = true;
    intptr_t userData = 0;
};

class ParticleSystem;

class ParticleGroup
{
  public:
    int32_t GetBufferIndex() const { return first; }
    int32_t GetParticleCount() const { return last - first; }
    uint32_t GetGroupFlags() const { return groupFlags; }
    void SetGroupFlags(uint32_t flags) { groupFlags = flags; }
    float GetMass() const;
    float GetInertia() const;
    b2Vec2 GetCenter() const;
    b2Vec2 GetLinearVelocity() const;
    float GetAngularVelocity() const;
    b2Vec2 GetPosition() const { return position; }
    float GetAngle() const { return angle; }
    intptr_t GetUserData() const { return userData; }
    // The number the system gave the group when it made it: no other group of the system has
    // it, even one made later at the same address.
    uint64_t GetSerial() const { return serial; }

  private:
    friend class ParticleSystem;
    ParticleSystem* system = nullptr;
    uint64_t serial = 0;
    int32_t first = 0, last = 0; // [first, last)
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    bool destroyAutomatically = true;
    intptr_t userData = 0;
};

class ParticleSystem
{
  public:
    explicit ParticleSystem(b2World* world);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The new particle's index, or -1 when the maximum count is reached.
    int32_t CreateParticle(const ParticleDef& def);
    // Marks the particle; it is removed at the next step.
    void DestroyParticle(int32_t index);
    // Marks every particle inside the placed shape; the number marked.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf);
    // Fills the definition's shape (placed at its position and angle) with particles on a grid
    // of 0.75 diameters; never null.
    ParticleGroup* CreateParticleGroup(const ParticleGroupDef& def);
    // Moves b's particles into a (both live, a != b) and destroys b.
    void JoinParticleGroups(ParticleGroup* a, ParticleGroup* b);
    // Marks the group's particles; the emptied group goes at the next step.
    void DestroyGroupParticles(ParticleGroup* group);
    bool HasGroup(const ParticleGroup* group) const;
    // Whether the group is live and is the one made with that serial (a pointer kept after its
    // group went may name a later group made at the same address).
    bool HasGroup(const ParticleGroup* group, uint64_t serial) const;

    void Step(float dt);

    int32_t GetCount() const { return static_cast<int32_t>(flags.size()); }
    uint32_t* GetFlagsBuffer() { return flags.data(); }
    b2Vec2* GetPositionBuffer() { return positions.data(); }
    b2Vec2* GetVelocityBuffer() { return velocities.data(); }
    uint8_t* GetColourBuffer() { return colours.data(); } // four bytes a particle: r, g, b, a
    intptr_t* GetUserDataBuffer() { return userData.data(); }

    int32_t GetMaxCount() const { return maxCount; }
    void SetMaxCount(int32_t count) { maxCount = count < 0 ? 0 : count; } // 0: no limit
    float GetRadius() const { return radius; }
    void SetRadius(float r);
    float GetDensity() const { return density; }
    void SetDensity(float d) { density = d; }
    float GetDamping() const { return damping; }
    void SetDamping(float d) { damping = d; }
    float GetGravityScale() const { return gravityScale; }
    void SetGravityScale(float g) { gravityScale = g; }
    // The mass of one particle: density x (0.75 diameter) squared.
    float GetParticleMass() const;

  private:
    friend class ParticleGroup;
    void RemoveZombies();
    void Separate(float dt);
    void CollideWithFixtures();

    b2World* world;
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> positions;
    std::vector<b2Vec2> velocities;
    std::vector<uint8_t> colours;
    std::vector<intptr_t> userData;
    std::vector<ParticleGroup*> groupOf;
    std::vector<std::unique_ptr<ParticleGroup>> groups;
    uint64_t nextGroupSerial = 1;
    int32_t maxCount = 0;
    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;
};
} // namespace particles
