// PhysicsWorld_Class: the room's physics world over the physics library, its contact stack and
// contact listener, its collision categories and its pass in the frame.
#include "Files/Physics/PhysicsWorld_Class.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "Files/Debug/Profiler.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsJoint_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "host/particles/particles.h"

namespace
{
constexpr int32_t OTHER_END_OF_PATH = 8;
// Both the first capacity and the step of growth, so the stack holds 10, 20, 30 records and so on.
constexpr int32_t CONTACT_STACK_GROWTH = 10;

// Holds the addresses of worlds between the end of Create and the end of their destructor. Being a
// local static, the set exists from its first use, whatever order the program's globals start in.
std::set<const CPhysicsWorld*>& LiveWorlds()
{
    static std::set<const CPhysicsWorld*> worlds;
    return worlds;
}

CInstance* BodyInstance(const b2Body* body)
{
    // BindFixture stores the instance in the body's user data; a body without one gives null, and
    // callers skip it.
    return body ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// One key for a fixture pair in either order.
PhysicsContactStack::Pair PairKey(const b2Fixture* a, const b2Fixture* b)
{
    uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    // Ordering by address makes (0x20, 0x10) and (0x10, 0x20) the same key. It also puts a null
    // first, so testing the first half for 0 finds a null on either side.
    if (x > y) std::swap(x, y);
    return {x, y};
}

// The fixture's user data keeps the category in the low 32 bits and the mask in the high ones.
static_assert(sizeof(uintptr_t) >= 8, "fixture user data holds two 32-bit words");
} // namespace

// ---- Fixture bits and the contact filter ---------------------------------------------------

void PhysicsFixture_SetBits(b2Fixture* fixture, uint32_t category, uint32_t mask)
{
    // Category 4 with mask 3 is stored as 0x0000000300000004. The shift is done at pointer width;
    // in 32 bits the mask would be lost.
    fixture->GetUserData().pointer = static_cast<uintptr_t>(category) | (static_cast<uintptr_t>(mask) << 32);
}

uint32_t PhysicsFixture_CategoryBits(const b2Fixture* fixture)
{
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer & 0xffffffffu);
}

uint32_t PhysicsFixture_MaskBits(const b2Fixture* fixture)
{
    return static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer >> 32);
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b)
{
    const int16_t groupA = a->GetFilterData().groupIndex;
    const int16_t groupB = b->GetFilterData().groupIndex;
    // A shared non-zero group settles the matter alone: positive collides, negative does not.
    // Otherwise both sides must agree. Category 1 with mask 2 meets category 2 with mask 1; a
    // fixture whose category and mask are both 0 meets nothing.
    if (groupA == groupB && groupA != 0) return groupA > 0;
    return (PhysicsFixture_MaskBits(a) & PhysicsFixture_CategoryBits(b)) != 0 &&
           (PhysicsFixture_MaskBits(b) & PhysicsFixture_CategoryBits(a)) != 0;
}

// ---- Contacts ------------------------------------------------------------------------------

void PhysicsContact::AddManifold(const b2Manifold& manifold, const WorldManifold& world)
{
    // A full record keeps the manifolds it has and drops the new one, so the collision is still
    // reported with fewer points.
    if (manifoldCount >= MAX_MANIFOLDS)
    {
        DebugConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    entries[manifoldCount].manifold = manifold;
    entries[manifoldCount].world = world;
    ++manifoldCount;
}

void PhysicsContact::CopyInUse(const PhysicsContact& source)
{
    manifoldCount = source.manifoldCount;
    fixtureA = source.fixtureA;
    fixtureB = source.fixtureB;
    // Entries past the count keep whatever they held before, so readers must stay below
    // manifoldCount.
    for (int32_t i = 0; i < source.manifoldCount; ++i)
        entries[i] = source.entries[i];
}

// ---- The pair index ------------------------------------------------------------------------

namespace
{
// The hash of a pair: both addresses mixed, so that fixtures a fixed stride apart spread.
uint32_t HashOf(const PhysicsContactStack::Pair& key)
{
    // The unsigned products wrap around by design. The high half is returned because
    // multiplication carries the influence of the low bits upwards.
    uint64_t h = static_cast<uint64_t>(key.first) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(key.second) + (h >> 29);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h >> 32);
}
} // namespace

// Probes from the pair's home slot until it meets an empty one. The table is kept at most half
// full, so an empty slot exists and the loop ends.
int32_t PhysicsContactStack::PairIndex::Find(const Pair& key, const PhysicsContact* records) const
{
    if (key.first == 0 || !slots) return -1; // a null fixture is never held
    const uint32_t hash = HashOf(key);
    for (uint32_t i = hash & mask; slots[i].record >= 0; i = (i + 1) & mask)
    {
        if (slots[i].hash != hash) continue;
        const PhysicsContact& r = records[slots[i].record];
        // Equal hashes may belong to different pairs, so the record's own fixtures decide. They
        // must therefore be unchanged for as long as the record is indexed.
        if (PairKey(r.fixtureA, r.fixtureB) == key) return slots[i].record;
    }
    return -1;
}

void PhysicsContactStack::PairIndex::Insert(const Pair& key, int32_t record)
{
    if (key.first == 0) return;
    // Keeps the table at most half full: with 64 slots the 33rd pair makes 66 > 64 and doubles it.
    // The pair must not be held already, which Push makes sure of by calling Find first.
    if (!slots || (used + 1) * 2 > mask + 1) Grow();
    const uint32_t hash = HashOf(key);
    uint32_t i = hash & mask;
    while (slots[i].record >= 0)
        i = (i + 1) & mask;
    // The hash is stored beside the record number so that Erase and Grow can work out a slot's
    // home without reading the record.
    slots[i] = Slot{hash, record};
    ++used;
}

void PhysicsContactStack::PairIndex::Erase(const Pair& key, int32_t record)
{
    if (key.first == 0 || !slots) return;
    // The pair's slot is the one of its run holding this record with the pair's hash: a record
    // is held for the pair it was indexed with, and each pair once.
    const uint32_t hash = HashOf(key);
    uint32_t hole = hash & mask;
    while (slots[hole].record >= 0 && (slots[hole].record != record || slots[hole].hash != hash))
        hole = (hole + 1) & mask;
    // The run ended without a match, so the pair was not indexed and the table stays as it is.
    if (slots[hole].record < 0) return;
    // Later slots of the same run move back into the hole when their home is not between
    // the hole and them, so that every pair stays reachable from its home.
    for (uint32_t i = (hole + 1) & mask; slots[i].record >= 0; i = (i + 1) & mask)
    {
        const uint32_t home = slots[i].hash & mask;
        // With the hole at 5 and a slot at 7, home 6 stays put, while home 5 moves into the hole
        // and 7 becomes the new hole. The second form serves a run that wraps past the end: with
        // the hole at 62 and a slot at 1, home 63 stays and home 62 moves.
        const bool between = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (between) continue;
        slots[hole] = slots[i];
        hole = i;
    }
    // The hole has travelled to the last slot moved, so this is the one to empty; no pair is left
    // cut off behind it.
    slots[hole].record = -1;
    --used;
}

void PhysicsContactStack::PairIndex::Grow()
{
    const uint32_t oldCount = slots ? mask + 1 : 0;
    Slot* old = slots;
    // The count goes 64, 128, 256 and stays a power of two, which is what lets a hash be reduced
    // with the mask instead of a division.
    const uint32_t count = oldCount ? oldCount * 2 : 64;
    slots = new Slot[count];
    for (uint32_t i = 0; i < count; ++i)
        slots[i] = Slot{0, -1};
    // The mask must be the new one before the old slots are placed, since their homes depend on
    // it.
    mask = count - 1;
    for (uint32_t j = 0; j < oldCount; ++j)
    {
        if (old[j].record < 0) continue;
        uint32_t i = old[j].hash & mask;
        while (slots[i].record >= 0)
            i = (i + 1) & mask;
        slots[i] = old[j];
    }
    delete[] old;
}

// ---- The contact stack ---------------------------------------------------------------------

void PhysicsContactStack::Push(b2Contact* contact)
{
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const PhysicsContact::WorldManifold world{wm.normal.x, wm.normal.y,   wm.points[0].x,
                                              wm.points[0].y, wm.points[1].x, wm.points[1].y};
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const PhysicsContactStack::Pair key = PairKey(a, b);
    // A pair met again before the contacts are dispatched, in a later sub-step for example, adds
    // its manifold to the existing record. The pair then gets one round of events, not one for
    // each sub-step.
    const int32_t found = byPair.Find(key, records);
    if (found >= 0)
    {
        records[found].AddManifold(*contact->GetManifold(), world);
        return;
    }
    if (count == capacity)
    {
        // Only the records' parts in use are carried over; nothing reads the rest.
        auto* grown = new PhysicsContact[capacity + CONTACT_STACK_GROWTH];
        for (int32_t i = 0; i < count; ++i)
            grown[i].CopyInUse(records[i]);
        delete[] records;
        // Pointers into the old array are dead from here on. The pair index survives the move
        // because it holds record numbers, not addresses.
        records = grown;
        capacity += CONTACT_STACK_GROWTH;
    }
    // The index takes the number the record is about to get, so this comes before count goes up.
    byPair.Insert(key, count);
    PhysicsContact& r = records[count++];
    // A popped record's place is used again with its old contents still in it, so the fields that
    // readers depend on are all set anew.
    r.manifoldCount = 1;
    r.fixtureA = a;
    r.fixtureB = b;
    r.entries[0].manifold = *contact->GetManifold();
    r.entries[0].world = world;
}

// Takes the newest record off, or gives null when the stack is empty. The pointer leads into the
// array just past the count, so a later Push can overwrite the record or free the array; a caller
// that runs other code in between needs a copy.
PhysicsContact* PhysicsContactStack::Pop()
{
    if (count <= 0) return nullptr;
    PhysicsContact* record = &records[--count];
    Unindex(*record);
    return record;
}

void PhysicsContactStack::Unindex(const PhysicsContact& record)
{
    // The record's number comes from its address, so it must be an element of the array and not a
    // copy. A record that has already lost a fixture has a key starting with 0, and Erase leaves
    // the index alone.
    byPair.Erase(PairKey(record.fixtureA, record.fixtureB), static_cast<int32_t>(&record - records));
}

void CRunnerContactListener::BeginContact(b2Contact* contact)
{
    // The library does not solve sensor contacts, so PostSolve would never report them. They are
    // recorded here as the touch begins, and solid contacts are left to PostSolve so that they are
    // not recorded twice.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) world->RecordContact(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*)
{
    // Runs while the library is inside its step, when bodies and fixtures may not be created or
    // destroyed. The contact is therefore only noted, and its events wait for DispatchContacts.
    world->RecordContact(contact);
}

void CPhysicsWorld::RecordContact(b2Contact* contact)
{
    contacts.Push(contact);
}

// Empties the stack from the newest record to the oldest and sends both instances of each pair a
// collision event. Records that lost a fixture, and pairs with a missing or marked instance, are
// dropped without events.
void CPhysicsWorld::DispatchContacts()
{
    while (PhysicsContact* popped = contacts.Pop())
    {
        // A copy: the events may record nothing, but they may destroy fixtures, which the
        // forgetting below then clears in this copy too. Only the manifolds in use are copied.
        PhysicsContact record;
        record.CopyInUse(*popped);
        if (!record.fixtureA || !record.fixtureB) continue;
        b2Body* bodyA = record.fixtureA->GetBody();
        b2Body* bodyB = record.fixtureB->GetBody();
        if (!bodyA || !bodyB) continue;
        // The collision queries read this pointer, so they give results during the two events and
        // nothing at other times.
        currentContact = &record;
        CInstance* a = BodyInstance(bodyA);
        CInstance* b = BodyInstance(bodyB);
        if (a && b && !(a->instFlags & INSTANCE_FLAG_MARKED) && !(b->instFlags & INSTANCE_FLAG_MARKED))
        {
            // Both indexes are read before the first event runs, so the second event is chosen by
            // the object its partner had when the contact was dispatched.
            const int32_t objectA = a->object_index, objectB = b->object_index;
            PerformEventInst(a, b, EVENT_COLLISION, objectB);
            PerformEventInst(b, a, EVENT_COLLISION, objectA);
        }
        // The record is local to this turn of the loop, so the pointer may not outlive it.
        currentContact = nullptr;
    }
}

// Must run before a fixture is destroyed. The records stay in the stack with a null in place of
// the fixture; taking them out would shift later records and make the index's numbers wrong.
void CPhysicsWorld::ForgetFixture(b2Fixture* fixture)
{
    for (int32_t i = 0; i < contacts.count; ++i)
    {
        PhysicsContact& r = contacts.records[i];
        if (r.fixtureA != fixture && r.fixtureB != fixture) continue;
        // The key is built from both addresses, so the index entry has to go while they are still
        // there. A stale entry could also match a new fixture made at the same address.
        contacts.Unindex(r);
        if (r.fixtureA == fixture) r.fixtureA = nullptr;
        if (r.fixtureB == fixture) r.fixtureB = nullptr;
    }
    // The record being dispatched is a copy outside the stack, so the loop above does not reach
    // it.
    if (currentContact)
    {
        if (currentContact->fixtureA == fixture) currentContact->fixtureA = nullptr;
        if (currentContact->fixtureB == fixture) currentContact->fixtureB = nullptr;
    }
}

namespace
{
// The current contact when it still has both fixtures and one of its bodies is the instance's.
const PhysicsContact* ContactOf(const PhysicsContact* c, const CInstance* instance)
{
    if (!c || !c->fixtureA || !c->fixtureB || !instance) return nullptr;
    if (BodyInstance(c->fixtureA->GetBody()) == instance || BodyInstance(c->fixtureB->GetBody()) == instance)
        return c;
    return nullptr;
}

// The manifold that holds point index, and the index within it; false past the last point.
bool PickManifold(const PhysicsContact* c, int32_t index, int32_t* manifold, int32_t* point)
{
    if (index < 0) return false;
    int32_t total = 0;
    for (int32_t i = 0; i < c->manifoldCount; ++i)
    {
        const int32_t n = c->entries[i].manifold.pointCount;
        // With manifolds of 2 and 1 points, index 2 passes the first (0 + 2 is not above 2) and
        // lands on manifold 1, point 0. Index 3 runs off the end.
        if (total + n > index)
        {
            *manifold = i;
            *point = index - total;
            return true;
        }
        total += n;
    }
    return false;
}
} // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    const PhysicsContact* c = ContactOf(currentContact, instance);
    // Outside a collision event, or for an instance that is not part of it, the count is 0.
    if (!c) return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < c->manifoldCount; ++i)
        total += c->entries[i].manifold.pointCount;
    return total;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t index, float* x, float* y) const
{
    const PhysicsContact* c = ContactOf(currentContact, instance);
    int32_t m = 0, p = 0;
    if (!c || !PickManifold(c, index, &m, &p)) return false;
    // The recorded point is in metres and scale is metres per pixel, so at scale 0.1 a point at 5
    // metres reads as pixel 50. On a false return the outputs are left unwritten.
    const PhysicsContact::WorldManifold& w = c->entries[m].world;
    *x = (p == 0 ? w.point0X : w.point1X) / scale;
    *y = (p == 0 ? w.point0Y : w.point1Y) / scale;
    return true;
}

// The normal is a direction, so it is not scaled. It is returned as the library gave it for the
// fixture pair and is not turned round for the instance that asks.
bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* nx, float* ny) const
{
    const PhysicsContact* c = ContactOf(currentContact, instance);
    int32_t m = 0, p = 0;
    if (!c || !PickManifold(c, index, &m, &p)) return false;
    *nx = c->entries[m].world.normalX;
    *ny = c->entries[m].world.normalY;
    return true;
}

// Tests self's fixtures at a pose given in metres and radians against the other body where it
// stands. Neither body is moved, and one overlapping pair of shapes is enough.
bool CPhysicsWorld::TestOverlap(CInstance* self, CInstance* other, float x, float y, float angle)
{
    if (!self || !other || !self->physicsBody || !other->physicsBody) return false;
    if (!Physics_Finite(x) || !Physics_Finite(y) || !Physics_Finite(angle)) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    b2Body* otherBody = other->physicsBody->body;
    for (b2Fixture* f = self->physicsBody->body->GetFixtureList(); f; f = f->GetNext())
        for (b2Fixture* g = otherBody->GetFixtureList(); g; g = g->GetNext())
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, placed, otherBody->GetTransform())) return true;
    return false;
}

// ---- World ---------------------------------------------------------------------------------

CPhysicsWorld::CPhysicsWorld(float worldScale, int32_t speed) : updateSpeed(speed), scale(worldScale)
{
    Create(b2Vec2(0.0f, 10.0f));
}

// Takes over the settings and the gravity but none of the contents: the new world starts without
// bodies, joints, contacts or particles.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : updateSpeed(source.updateSpeed), iterations(source.iterations), scale(source.scale)
{
    Create(source.world ? source.world->GetGravity() : b2Vec2(0.0f, 10.0f));
}

void CPhysicsWorld::Create(b2Vec2 gravity)
{
    contacts.records = new PhysicsContact[CONTACT_STACK_GROWTH]();
    contacts.capacity = CONTACT_STACK_GROWTH;
    contacts.count = 0;
    world = new b2World(gravity);
    world->SetAutoClearForces(true);
    particleGroupDef = new particles::ParticleGroupDef();
    contactListener = new CRunnerContactListener(this);
    world->SetContactListener(contactListener);
    // The library keeps this address, so the member filter must outlive the library world. It
    // does, because the destructor's body deletes that world before the members go.
    world->SetContactFilter(&contactFilter);
    debugRender = new CPhysicsDebugRender(this);
    world->SetDebugDraw(debugRender);
    // Registered once everything above is built, so a world that counts as live has its library
    // world in place.
    LiveWorlds().insert(this);
}

// Tears down in order of dependence: particle groups, the listener, the instances' physics
// objects, the joints left over, the particle system, then the library world. Each stage still
// needs those that come after it or could call back into those already gone.
CPhysicsWorld::~CPhysicsWorld()
{
    if (world)
    {
        for (particles::ParticleGroup*& group : particleGroups)
        {
            if (group && particleSystem) particleSystem->DestroyGroupParticles(group);
            group = nullptr;
        }
        // Destroying bodies ends their contacts, and the library would report that to a listener
        // that no longer exists.
        world->SetContactListener(nullptr);
        delete contactListener;
        contactListener = nullptr;
        // Every instance whose body lives here loses its physics object (joints first).
        b2Body* next = nullptr;
        for (b2Body* body = world->GetBodyList(); body; body = next)
        {
            // Read first, because deleting the physics object destroys the body that holds the
            // link.
            next = body->GetNext();
            CInstance* instance = BodyInstance(body);
            // The instance may have been bound to another body since, so the object is deleted
            // only when it owns this one.
            if (instance && instance->physicsBody && instance->physicsBody->body == body)
            {
                delete instance->physicsBody;
                instance->physicsBody = nullptr;
            }
        }
        // What remains joins bodies that have no physics object. The head is read again on each
        // turn, since deleting a record can remove gear joints as well.
        while (b2Joint* joint = world->GetJointList())
        {
            CPhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(joint);
            if (record)
                PhysicsJoint_Delete(record->id);
            else
                world->DestroyJoint(joint);
        }
        // The particle system was built on the library world, so it goes while that world still
        // exists.
        delete particleSystem;
        particleSystem = nullptr;
        delete world;
        world = nullptr;
    }
    // Not earlier: the physics objects deleted above ask IsLive before they release their bodies,
    // and would leave them behind if the world were already off the list.
    LiveWorlds().erase(this);
    delete debugRender;
    debugRender = nullptr;
    delete particleGroupDef;
    particleGroupDef = nullptr;
    delete[] contacts.records;
    contacts.records = nullptr;
}

bool CPhysicsWorld::IsLive(const CPhysicsWorld* w)
{
    // Looks the address up without reading through it, so it can be asked about a world that has
    // been deleted.
    return w && LiveWorlds().count(w) != 0;
}

void CPhysicsWorld::SetGravity(float gx, float gy)
{
    if (!Physics_Finite(gx) || !Physics_Finite(gy)) return;
    world->SetGravity(b2Vec2(gx, gy));
    // Zero gravity gives sleeping bodies no reason to move. Any other value wakes the dynamic
    // ones, which would otherwise hang where they fell asleep and ignore the change.
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) Physics_WakeBody(body);
}

void CPhysicsWorld::PathPass()
{
    CInstance* next = nullptr;
    for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
    {
        // The link is read before the path and its event run, since they may change this instance.
        next = instance->listNext;
        if (!instance->pathState) continue;
        const bool ended = instance->UpdatePath();
        CPhysicsObject* object = instance->physicsBody;
        if (ended) PerformEventInst(instance, instance, EVENT_OTHER, OTHER_END_OF_PATH);
        object = instance->physicsBody; // the event may have released it
        // Static and kinematic bodies follow the instance along its path. A dynamic body is moved
        // by the simulation, and the synchronisation pass brings its instance along instead.
        if (object && object->body->GetType() != b2_dynamicBody)
            object->SetPosition(instance->x * scale, instance->y * scale);
    }
}

// Runs before the steps: marked instances give up their bodies so that these take no part in the
// simulation, and the others store their position as the previous one.
void CPhysicsWorld::PreparationPass()
{
    b2Body* next = nullptr;
    for (b2Body* body = world->GetBodyList(); body; body = next)
    {
        // The body may be destroyed below, so the link is taken while it can still be read.
        next = body->GetNext();
        CInstance* instance = BodyInstance(body);
        if (!instance) continue;
        CPhysicsObject* object = instance->physicsBody;
        if ((instance->instFlags & INSTANCE_FLAG_MARKED) && object)
        {
            // The release may destroy joints and gear joints, never other bodies.
            delete object;
            instance->physicsBody = nullptr;
            continue;
        }
        if (object)
        {
            object->previousX = body->GetPosition().x;
            object->previousY = body->GetPosition().y;
        }
    }
}

void CPhysicsWorld::SynchronisationPass()
{
    // Scale is metres per pixel, so at 0.1 each metre becomes 10 pixels.
    const float k = 1.0f / scale;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        CInstance* instance = BodyInstance(body);
        if (!instance || !instance->physicsBody) continue;
        const CPhysicsObject* object = instance->physicsBody;
        const float a = body->GetAngle();
        float rx = 0.0f, ry = 0.0f;
        if (object->offsetX != 0.0f || object->offsetY != 0.0f)
        {
            // The binding offset turns with the body: an offset of (10, 0) at a quarter turn
            // becomes (0, 10). BindFixture subtracts the same rotated offset, so an instance that
            // has not moved gets its own position back.
            rx = object->offsetX * std::cos(a) - object->offsetY * std::sin(a);
            ry = object->offsetX * std::sin(a) + object->offsetY * std::cos(a);
        }
        instance->x = body->GetPosition().x * k + rx;
        instance->y = body->GetPosition().y * k + ry;
        // Body angles are radians with the opposite sign to the image angle, so pi / 2 becomes
        // -90.
        instance->SetImageAngle(a * -180.0f / b2_pi);
        instance->MarkMoved();
    }
}

// The order matters. Paths move their bodies before the simulation and do so even while the world
// is paused; marked instances are released before the steps; instances are synchronised before the
// collision events, so event code sees the new positions. Those events run after the last step,
// when the library allows bodies and fixtures to be changed again.
void CPhysicsWorld::PhysicsWorldUpdate(int32_t framesPerSecond, bool pathsActive)
{
    // Closed on every way out of the update, an exception included.
    ProfileScope region(PROFILE_REGION, PROFILE_PHYSICS_WORLD_UPDATE);
    if (framesPerSecond <= 0) return;
    if (pathsActive) PathPass();
    if (paused) return;
    PreparationPass();
    if (updateSpeed > 0)
    {
        // Here d is the length of a full sub-step in seconds, and e is how many sub-steps fit in a
        // frame. An update speed of 60 at 30 frames per second gives e = 2, two steps of 1/60.
        const float d = 1.0f / static_cast<float>(updateSpeed);
        const float e = static_cast<float>(updateSpeed) / static_cast<float>(framesPerSecond);
        // The sub-steps are counted as a whole number: a float count loses its units place
        // once it passes 2^24 and "e - 1" then stays e, which never ended the frame. Below that
        // the part left, e - i, is exact in float and the same as the count down by 1 gave.
        const int64_t steps = static_cast<int64_t>(std::ceil(static_cast<double>(e)));
        for (int64_t i = 0; i < steps; ++i)
        {
            const float left = static_cast<float>(static_cast<double>(e) - static_cast<double>(i));
            // The last sub-step covers what is left of the frame. At 60 updates and 40 frames per
            // second e is 1.5, so there are two steps, 1/60 and 0.5/60, which add up to 1/40 of a
            // second.
            const float step = left > 1.0f ? d : left * d;
            world->Step(step, iterations, iterations);
            // Particles advance by the same length right after the bodies, so the two simulations
            // keep the same time.
            if (particleSystem) particleSystem->Step(step);
        }
    }
    // The library already clears forces after a step. This call covers an update speed of 0 or
    // less, where no step runs and forces would pile up from frame to frame.
    world->ClearForces();
    SynchronisationPass();
    DispatchContacts();
}

// ---- Categories ----------------------------------------------------------------------------

namespace
{
// Gives the other side of the pair, or -1 when the object is not in it. An object paired with
// itself is its own partner.
int32_t PartnerOf(const CollisionPair& pair, int32_t object)
{
    if (pair.first == object) return pair.second;
    if (pair.second == object) return pair.first;
    return -1;
}
} // namespace

// Finds the objects this one has collisions with, takes a slot for it or for an ancestor that can
// stand for it, and links the masks. An object without partners gets -1 and uses up no slot.
int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex)
{
    std::vector<int32_t> partners;
    for (int32_t i = 0; i < CollisionPairs.count; ++i)
    {
        const int32_t p = PartnerOf(CollisionPairs.pairs[i], objectIndex);
        if (p != -1) partners.push_back(p);
    }
    if (partners.empty()) return -1;
    const int32_t owner = FindCategoryOwner(objectIndex, static_cast<int32_t>(partners.size()));
    const int32_t slot = AllocCategorySlot(owner);
    if (slot < 0) return -1;
    for (int32_t p : partners)
        for (CategorySlot& s : categories)
            if (s.objectIndex == p)
            {
                // Both directions are set because the filter asks both masks. With bit 1 here and
                // bit 2 for the partner, this mask gains 2 and the partner's gains 1. A partner
                // that has no slot under its own index is passed over.
                categories[slot].mask |= s.bit;
                s.mask |= categories[slot].bit;
            }
    return slot;
}

// Climbs the parent chain while the parent takes part in as many pairs as the object, so that
// relatives share one slot. For an object with 3 pairs, a parent with 3 and a grandparent with 2,
// the parent is the owner. The counts are compared, not the partners themselves.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t objectIndex, int32_t partnerCount)
{
    int32_t current = objectIndex;
    // The climb stops at a loop in the parent chain too (each object is visited once).
    std::set<int32_t> seen{current};
    for (;;)
    {
        CObjectPN* object = Object_FindByIndex(current);
        if (!object) break;
        const int32_t parent = object->parentIndex;
        if (parent < 0 || !Object_Exists(parent) || seen.count(parent)) break;
        int32_t n = 0;
        for (int32_t i = 0; i < CollisionPairs.count; ++i)
            if (PartnerOf(CollisionPairs.pairs[i], parent) != -1) ++n;
        if (n != partnerCount) break;
        current = parent;
        seen.insert(current);
    }
    return current;
}

int32_t CPhysicsWorld::AllocCategorySlot(int32_t objectIndex)
{
    // An existing slot is looked for in the whole table before a free one is taken, so one object
    // does not end up with two bits.
    for (int32_t i = 0; i < CATEGORY_SLOTS; ++i)
        if (categories[i].objectIndex == objectIndex) return i;
    for (int32_t i = 0; i < CATEGORY_SLOTS; ++i)
        if (categories[i].objectIndex == -1)
        {
            // Slot 3 gets bit 8. The mask starts empty and is filled by AssignCategory. One bit
            // per slot in a 32-bit word allows no more than 32 slots.
            categories[i] = CategorySlot{objectIndex, 1u << i, 0u};
            return i;
        }
    CObjectPN* object = Object_FindByIndex(objectIndex);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                  "collision overheads where possible.",
                  object && object->name ? object->name : "");
    Error_ReportAction(text, false);
    return -1;
}

// Fixtures carry their own copy of the bits, so a mask that grew in the slot table reaches
// existing fixtures only through this pass.
void CPhysicsWorld::ApplyCategories()
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
    {
        CInstance* instance = BodyInstance(body);
        if (!instance || !instance->physicsBody) continue;
        const int32_t slot = instance->physicsBody->categorySlot;
        if (slot < 0 || slot >= CATEGORY_SLOTS) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        {
            // Fixtures that are already up to date are skipped, which spares their contacts a
            // needless new filtering.
            if (PhysicsFixture_CategoryBits(f) == categories[slot].bit &&
                PhysicsFixture_MaskBits(f) == categories[slot].mask)
                continue;
            PhysicsFixture_SetBits(f, categories[slot].bit, categories[slot].mask);
            f->Refilter(); // contacts made under the old bits are filtered again
        }
    }
}

// ---- Binding -------------------------------------------------------------------------------

namespace
{
const char* ObjectName(const CInstance* instance)
{
    CObjectPN* object = instance ? instance->ObjectRecord() : nullptr;
    return object && object->name ? object->name : "";
}
} // namespace

// Adds a fixture to the instance's body, making the body first when there is none, and returns the
// fixture's index within the instance's physics object. A result of -1 means that nothing was
// attached.
int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CInstance* instance, float ox, float oy)
{
    if (!fixture || !instance) return -1;
    const bool shapeReady = fixture->ApplyShape(instance);
    if (!fixture->Shape())
    {
        char text[1024];
        std::snprintf(text, sizeof text, "No fixture shape data present for %s\n", ObjectName(instance));
        Error_Report(text, true);
        return -1;
    }
    // A shape the library cannot take (reported by ApplyShape) makes no library fixture.
    if (!shapeReady) return -1;
    // Asked for only once the shape is usable, so a fixture without a proper shape does not claim
    // a slot.
    const int32_t slot = AssignCategory(instance->object_index);
    if (slot >= 0)
    {
        fixture->categoryBits = categories[slot].bit;
        fixture->maskBits = categories[slot].mask;
    }
    else
    {
        // With no bits at all the filter finds no match in either direction, so such a fixture
        // collides only through a shared positive group.
        fixture->categoryBits = 0;
        fixture->maskBits = 0;
    }
    // Works on a copy, so the filter and user data set below do not alter the fixture's own
    // definition and it can be bound again.
    b2FixtureDef def = fixture->definition;
    def.filter.categoryBits = 0xffff; // the contact filter decides from the 32-bit bits
    def.filter.maskBits = 0xffff;
    def.userData.pointer =
        static_cast<uintptr_t>(fixture->categoryBits) | (static_cast<uintptr_t>(fixture->maskBits) << 32);
    if (!Physics_Finite(def.density) || !Physics_Finite(def.friction) || !Physics_Finite(def.restitution))
        return -1;
    // Any positive density makes the body dynamic, even when the fixture is marked kinematic; the
    // flag counts only at a density of 0 or below.
    const b2BodyType type = def.density > 0.0f ? b2_dynamicBody
                            : fixture->kinematic ? b2_kinematicBody
                                                 : b2_staticBody;

    // An instance that already has a body gains another fixture on it. The body keeps its offset,
    // damping, awake state and category slot; those settings apply only when a body is made.
    if (CPhysicsObject* object = instance->physicsBody)
    {
        b2Body* body = object->body;
        // A body whose fixtures have all been removed takes its type from this fixture, as a new
        // one would; otherwise the present type stands.
        const b2BodyType bodyType = body->GetFixtureList() ? body->GetType() : type;
        if (bodyType == b2_dynamicBody && def.density > 0.0f &&
            !Physics_DensityAccepted(body, nullptr, def.shape, def.density))
            return -1;
        // The type is set before the fixture is made, because creating the fixture recomputes the
        // mass according to the type.
        if (!body->GetFixtureList()) body->SetType(type);
        b2Fixture* made = body->CreateFixture(&def);
        return object->AddFixture(made);
    }

    if (type == b2_dynamicBody && !Physics_DensityAccepted(nullptr, nullptr, def.shape, def.density))
        return -1;
    // The image angle is in degrees with the opposite sign, so 90 becomes -pi / 2.
    const float a = instance->image_angle * -b2_pi / 180.0f;
    float rx = 0.0f, ry = 0.0f;
    if (ox != 0.0f || oy != 0.0f)
    {
        rx = ox * std::cos(a) - oy * std::sin(a);
        ry = ox * std::sin(a) + oy * std::cos(a);
    }
    b2BodyDef bodyDef;
    bodyDef.type = type;
    bodyDef.angle = a;
    // The body sits at the instance's position less the rotated offset. For an instance at (100,
    // 50) with offset (10, 0), angle 0 and scale 0.1 the body goes to (9, 5), and the
    // synchronisation pass returns 9 * 10 + 10 = 100.
    bodyDef.position.Set((instance->x - rx) * scale, (instance->y - ry) * scale);
    bodyDef.awake = fixture->awake;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    // Tested before the body is created, so a refusal leaves no body to undo.
    if (!Physics_Finite(bodyDef.angle) || !Physics_Finite(bodyDef.position.x) ||
        !Physics_Finite(bodyDef.position.y) || !Physics_Finite(fixture->linearDamping) ||
        !Physics_Finite(fixture->angularDamping))
        return -1;
    b2Body* body = world->CreateBody(&bodyDef);
    // The library's body definition refuses a negative damping (it stops the process); the
    // body's own setters take any value, so the fixture's damping goes in once the body exists.
    body->SetLinearDamping(fixture->linearDamping);
    body->SetAngularDamping(fixture->angularDamping);
    b2Fixture* made = body->CreateFixture(&def);
    auto* object = new CPhysicsObject(this, body, slot, ox, oy);
    // Must be in place before ApplyCategories, which passes over instances without a physics
    // object.
    instance->physicsBody = object;
    const int32_t index = object->AddFixture(made);
    // Taking a slot may have widened the partners' masks too, so the whole world is brought up to
    // date and not just this fixture.
    ApplyCategories();
    return index;
}

// The caller deletes the joints first. The fixtures are forgotten one by one before the library
// frees them with the body, and the cleared pointer makes a second call do nothing.
void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (!object || !object->body) return;
    for (b2Fixture* f = object->body->GetFixtureList(); f; f = f->GetNext())
        ForgetFixture(f);
    world->DestroyBody(object->body);
    object->body = nullptr;
}

// ---- Debug drawing -------------------------------------------------------------------------

void CPhysicsWorld::DrawDebug(uint32_t flags)
{
    const uint32_t library = PhysicsDebug_LibraryFlags(flags);
    // The library draws no broad-phase pairs of its own: a line joins the boxes' centres of
    // every pair the contact manager holds.
    debugRender->SetFlags(library & ~static_cast<uint32_t>(b2Draw::e_pairBit));
    world->DebugDraw();
    if (library & b2Draw::e_pairBit)
    {
        const b2Color colour(0.3f, 0.9f, 0.9f);
        for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
        {
            // A shape may have several children with a box each, so the contact's child index
            // picks the box that is part of this pair.
            const b2Vec2 ca = c->GetFixtureA()->GetAABB(c->GetChildIndexA()).GetCenter();
            const b2Vec2 cb = c->GetFixtureB()->GetAABB(c->GetChildIndexB()).GetCenter();
            debugRender->DrawSegment(ca, cb, colour);
        }
    }
    // The flags hold for this one drawing and are cleared again afterwards.
    debugRender->SetFlags(0);
}

// ---- Particles -----------------------------------------------------------------------------

particles::ParticleSystem* CPhysicsWorld::Particles()
{
    // Made on first use, so a world without particles keeps a null here, which the update and
    // ParticleCount allow for.
    if (!particleSystem) particleSystem = new particles::ParticleSystem(world);
    return particleSystem;
}

int32_t CPhysicsWorld::ParticleCount() const { return particleSystem ? particleSystem->GetCount() : 0; }

// Returns the first empty slot, or grows the list and returns the first new one. The slot stays
// null until the caller fills it, so a second call before that gives the same answer.
int32_t CPhysicsWorld::AllocParticleGroupSlot()
{
    for (size_t i = 0; i < particleGroups.size(); ++i)
        if (!particleGroups[i]) return static_cast<int32_t>(i);
    const size_t n = particleGroups.size();
    // The size goes 0, 1, 3, 6, 10. The added 1 is what lets an empty list grow at all.
    particleGroups.resize(((n + 1) * 3) / 2, nullptr);
    // The serials must stay as long as the groups, because ParticleGroupAt uses one index for
    // both.
    particleGroupSerials.resize(particleGroups.size(), 0);
    return static_cast<int32_t>(n);
}

particles::ParticleGroup* CPhysicsWorld::ParticleGroupAt(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= particleGroups.size()) return nullptr;
    particles::ParticleGroup* group = particleGroups[static_cast<size_t>(id)];
    // A group the layer destroyed on its own (all its particles gone) reads as an empty slot,
    // also when a later group was made at its address: the serial tells them apart.
    if (group &&
        (!particleSystem || !particleSystem->HasGroup(group, particleGroupSerials[static_cast<size_t>(id)])))
    {
        // Emptying the slot lets AllocParticleGroupSlot hand it out again.
        particleGroups[static_cast<size_t>(id)] = nullptr;
        return nullptr;
    }
    return group;
}

// ---- Assertion handler ---------------------------------------------------------------------

namespace
{
std::string s_assertContext;

void ReportFailedCondition(bool condition, const char* expression)
{
    // The handler is given the result of the check as well as its text, so a condition that held
    // returns here without a report.
    if (condition) return;
    char text[1024];
    std::snprintf(text, sizeof text, "%s %s", expression ? expression : "", s_assertContext.c_str());
    Error_ReportAction(text, false);
}
} // namespace

// Installs the report function for the particle layer and clears the context, so a text left from
// earlier is not added to a later report.
void Physics_SetAssertHandler()
{
    s_assertContext.clear();
    particles::SetAssertHandler(ReportFailedCondition);
}
