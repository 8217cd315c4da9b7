// PhysicsWorld_Class: the room's physics world over the physics library, its contact stack and
// contact listener, its collision categories and its pass in the frame.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Files/Physics/PhysicsObject_Class.h"

class CInstance;
class CPhysicsFixture;
class CPhysicsJoint;
class CPhysicsWorld;
class CPhysicsDebugRender;
namespace particles
{
class ParticleSystem;
class ParticleGroup;
struct ParticleGroupDef;
} // namespace particles

// One fixture pair's contact of a frame: up to 8 manifolds, each with its world form. A
// manifold and its world form sit side by side, right after the fixtures, so that a record of
// one manifold (nearly all of them) is 112 bytes in a row and a push or a copy of it touches
// no more.
struct PhysicsContact
{
    static constexpr int32_t MAX_MANIFOLDS = 8;
    struct WorldManifold
    {
        float normalX, normalY;
        float point0X, point0Y;
        float point1X, point1Y;
    };
    struct Entry
    {
        b2Manifold manifold;
        WorldManifold world;
    };
    int32_t manifoldCount;
    b2Fixture* fixtureA; // null once the fixture was destroyed
    b2Fixture* fixtureB;
    Entry entries[MAX_MANIFOLDS];

    void AddManifold(const b2Manifold& manifold, const WorldManifold& world);
    // Takes the source's fixtures and its manifolds in use; the entries past them are left as
    // they were (nothing reads past manifoldCount).
    void CopyInUse(const PhysicsContact& source);
};

// The contacts recorded during one step; capacity grows by 10 and never shrinks.
struct PhysicsContactStack
{
    PhysicsContact* records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    using Pair = std::pair<uintptr_t, uintptr_t>; // the two fixtures, lower address first
    // The record of each fixture pair on the stack (either order finds it), so that a push
    // finds the pair's record without walking them all: an open-addressed table of a power of
    // two slots, at most half full. A slot holds the pair's hash and its record's index only,
    // which keeps the table small enough to stay in cache; the pair itself is read from the
    // record when the hashes agree. A record stays indexed only while both its fixtures are
    // the ones it was indexed with (forgetting a fixture takes its records out first).
    struct PairIndex
    {
        struct Slot
        {
            uint32_t hash;
            int32_t record; // -1: an empty slot
        };
        Slot* slots = nullptr;
        uint32_t mask = 0; // slot count - 1, when there are slots
        uint32_t used = 0;

        PairIndex() = default;
        PairIndex(const PairIndex&) = delete;
        PairIndex& operator=(const PairIndex&) = delete;
        ~PairIndex() { delete[] slots; }
        // The index of the pair's record among records, or -1.
        int32_t Find(const Pair& key, const PhysicsContact* records) const;
        // Holds record for the pair, which is not held yet.
        void Insert(const Pair& key, int32_t record);
        // Lets go of the pair if it is held with this record.
        void Erase(const Pair& key, int32_t record);
        size_t Size() const { return used; }

      private:
        void Grow();
    };
    PairIndex byPair;

    void Push(b2Contact* contact);
    PhysicsContact* Pop();
    // The pair's record no longer matches (one of its fixtures was forgotten).
    void Unindex(const PhysicsContact& record);
};

// Records solid contacts when they are solved and sensor contacts when they begin.
class CRunnerContactListener : public b2ContactListener
{
  public:
    explicit CRunnerContactListener(CPhysicsWorld* owner) : world(owner) {}
    ~CRunnerContactListener() override = default;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulses) override;

    CPhysicsWorld* world;
};

// Decides contacts from the fixtures' own 32-bit category and mask bits (kept in the
// fixture's user data) and their group index, as the stock filter does with 16 bits.
class CRunnerContactFilter : public b2ContactFilter
{
  public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

// The 32-bit category and mask of a library fixture, packed into its user data.
void PhysicsFixture_SetBits(b2Fixture* fixture, uint32_t category, uint32_t mask);
uint32_t PhysicsFixture_CategoryBits(const b2Fixture* fixture);
uint32_t PhysicsFixture_MaskBits(const b2Fixture* fixture);

class CPhysicsWorld
{
  public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    CPhysicsWorld(const CPhysicsWorld& source);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    virtual ~CPhysicsWorld();

    // One step of the frame: paths, sub-steps, synchronisation and contact dispatch.
    void PhysicsWorldUpdate(int32_t framesPerSecond, bool pathsActive);
    // Gravity in metres per second squared; a non-zero gravity wakes every sleeping dynamic body.
    void SetGravity(float gx, float gy);

    // Bodies and fixtures.
    int32_t BindFixture(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY);
    void DestroyBody(CPhysicsObject* object);

    // Collision categories.
    int32_t AssignCategory(int32_t objectIndex);
    int32_t FindCategoryOwner(int32_t objectIndex, int32_t partnerCount);
    int32_t AllocCategorySlot(int32_t objectIndex);
    void ApplyCategories();

    // Contacts.
    void RecordContact(b2Contact* contact);
    void DispatchContacts();
    void ForgetFixture(b2Fixture* fixture);
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* nx, float* ny) const;
    bool TestOverlap(CInstance* self, CInstance* other, float x, float y, float angle);

    // Debug drawing of the whole world with the script's flags.
    void DrawDebug(uint32_t flags);

    // Joints (PhysicsJoint_Class.cpp); each returns the new joint id, or -1.
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax1, float ay1, float ax2, float ay2,
                                bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float maxForce,
                                float maxTorque, bool collide);
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* jointA, CPhysicsJoint* jointB,
                            float ratio);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX, float axisY,
                                 float lower, float upper, bool enableLimit, float maxMotorForce, float motorSpeed,
                                 bool enableMotor, bool collide);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gax1, float gay1, float gax2, float gay2,
                              float lax1, float lay1, float lax2, float lay2, float ratio, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float lowerRad,
                                float upperRad, bool enableLimit, float maxMotorTorque, float motorSpeed,
                                bool enableMotor, bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax1, float ay1, float ax2, float ay2,
                            float maxLength, bool collide);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float refAngle,
                            float frequency, float damping, bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX, float axisY,
                             bool enableMotor, float maxMotorTorque, float motorSpeed, float frequency,
                             float damping, bool collide);
    void DeleteJoint(int32_t id);

    // Particles (Function_Physics_Particles.cpp works through these).
    particles::ParticleSystem* Particles();
    // How many particles the world holds (0 before its particle system is made; none is made).
    int32_t ParticleCount() const;
    int32_t AllocParticleGroupSlot();
    particles::ParticleGroup* ParticleGroupAt(int32_t id);

    // Whether the world still exists (bodies keep a pointer to their world).
    static bool IsLive(const CPhysicsWorld* world);

    PhysicsContactStack contacts;
    PhysicsContact* currentContact = nullptr;
    b2World* world = nullptr;
    particles::ParticleGroupDef* particleGroupDef = nullptr; // owned
    std::vector<particles::ParticleGroup*> particleGroups;    // a null entry is an empty slot
    std::vector<uint64_t> particleGroupSerials;               // each slot's group's serial
    CPhysicsDebugRender* debugRender = nullptr;               // owned
    CRunnerContactListener* contactListener = nullptr;        // owned
    CRunnerContactFilter contactFilter;
    int32_t updateSpeed = 60;
    int32_t iterations = 10;
    float scale = 0.1f;
    bool paused = false;
    struct CategorySlot
    {
        int32_t objectIndex = -1;
        uint32_t bit = 0;
        uint32_t mask = 0;
    };
    static constexpr int32_t CATEGORY_SLOTS = 32;
    CategorySlot categories[CATEGORY_SLOTS];

  private:
    void Create(b2Vec2 gravity);
    void PathPass();
    void PreparationPass();
    void SynchronisationPass();
    particles::ParticleSystem* particleSystem = nullptr; // owned, made on first use
};

// Installs the handler that reports failed conditions of the particle layer as runtime
// errors (only when debugging is on) and clears its context text.
void Physics_SetAssertHandler();

// Whether a float is finite; every number given to the physics library passes this first.
inline bool Physics_Finite(float v)
{
    return v - v == 0.0f;
}

// Whether a fixture of the shape at the density can be part of a dynamic body: the body's
// fixtures with it (in place of replaced, or new at the front when replaced is null; a null
// body is one still to be made), and the fixture alone (so that removing the others later
// still leaves a mass the library takes), each have a mass the library takes when it resets
// the body's mass. The library asserts that a dynamic body's inertia about its centre of mass
// stays positive, which a total mass whose inverse leaves the float range (a density just
// above 0) or that is infinite breaks; an inverse mass past the range also ruins every step.
bool Physics_DensityAccepted(const b2Body* body, const b2Fixture* replaced, const b2Shape* shape, float density);
