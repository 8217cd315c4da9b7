// Function_Physics: the physics_* built-ins of worlds, fixtures, bodies and joints. Each
// converts script units (pixels x the world's scale, degrees to radians) and calls the world.
#include "Files/Physics/Function_Physics.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsFixture_Class.h"
#include "Files/Physics/PhysicsJoint_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Physics/Physics_BuiltinArgs.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

// Callers still return by themselves after a report; nothing here ends the built-in for them.
void Physics_Report(const char* text)
{
    Error_ReportAction(text, false);
}

// Null means either that no room is current or that the room has no world. Code that must tell the
// two apart calls CheckRoom first.
CPhysicsWorld* Physics_CurrentWorld()
{
    return CurrentRoom ? CurrentRoom->physicsWorld : nullptr;
}

namespace
{
using PhysicsArgs::SetReal;
// Kept as a float so that degree conversions stay in single precision: 180 * PI_F / 180 gives
// 3.1415927.
constexpr float PI_F = 3.1415927f;
constexpr const char* NO_WORLD = "The current room does not have a physics world representation";
constexpr const char* NO_WORLD_BIND = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* NO_BODY = "The instance does not have an associated physics representation";
constexpr const char* NO_FIXTURE = "The physics fixture does not exist";
constexpr const char* NO_JOINT = "A joint does not exist";

// The checks shared by the built-ins: each reports and gives null/false when it fails.
CPhysicsWorld* CheckWorld(const char* message = NO_WORLD)
{
    // The message can be replaced because binding and pausing word the same failure differently.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) Physics_Report(message);
    return world;
}
bool CheckRoom()
{
    if (CurrentRoom) return true;
    Physics_Report("No room is available to create a physics world for");
    return false;
}
CPhysicsObject* CheckBody(CInstance* self)
{
    // self may be a script object, which has no physicsBody to read, so its kind is tested before
    // the member is touched. Both the physics object and the body inside it must exist; a caller
    // that gets non-null may use either.
    CPhysicsObject* object = Instance_IsInstance(self) ? self->physicsBody : nullptr;
    if (!object || !object->body)
    {
        Physics_Report(NO_BODY);
        return nullptr;
    }
    return object;
}
CPhysicsFixture* CheckFixture(int32_t id)
{
    // Scripts hold fixtures by number, so each built-in looks its fixture up again and a deleted
    // one ends in the report.
    CPhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (!fixture) Physics_Report(NO_FIXTURE);
    return fixture;
}

// The live instances of a target (-1 self, -2 other, -3 all, an id or an object index).
std::vector<CInstance*> Targets(int32_t target, CInstance* self, CInstance* other)
{
    // The targets are gathered before the caller acts on them, so binding or removing fixtures
    // doesn't happen in the middle of the walk.
    std::vector<CInstance*> found;
    WithIterator it;
    it.Begin(target, self, other, false);
    for (; it.Current(); it.Advance())
    {
        CInstance* instance = it.Current();
        if (!instance->IsLive()) continue;
        // An instance the walk reaches twice is listed once; otherwise a bind would give it the
        // same fixture twice. The search is linear, so the cost grows with the square of the
        // number of targets.
        bool seen = false;
        for (CInstance* f : found)
            seen = seen || f == instance;
        if (!seen) found.push_back(instance);
    }
    return found;
}

// The update speed a world created now takes: the game speed for version-2 game data, else
// the room speed.
int32_t UpdateSpeedSource()
{
    // The frame rate is brought into the int32_t range by saturation, since a plain cast of an
    // out-of-range value would be undefined.
    if (Runner.version2Data) return Real_SaturateToInt32(Timing_GetFPS());
    // 30 stands in only when no room is current. physics_world_create has already checked the
    // room, so it gets the room's speed here.
    return CurrentRoom ? CurrentRoom->speed : 30;
}

// ---- World ---------------------------------------------------------------------------------

PHYSICS_BUILTIN(physics_world_create)
{
    if (!CheckRoom()) return;
    const float scale = AF(0);
    // Written as !(scale > 0) so that NaN is refused as well: every ordered comparison with NaN is
    // false. Infinity passes that test and is left to Physics_Finite. Other built-ins multiply by
    // the scale, and physics_draw_debug divides by it, so 0 must not get in.
    if (!(scale > 0.0f) || !Physics_Finite(scale))
    {
        Physics_Report("The physics world scale must be a number above 0");
        return;
    }
    const int32_t speed = UpdateSpeedSource();
    // Calling this again in a room that has a world keeps the world with its bodies and joints and
    // changes only these two fields. Lengths converted earlier are not converted again, so the new
    // scale counts for later calls only.
    if (CPhysicsWorld* world = CurrentRoom->physicsWorld)
    {
        world->scale = scale;
        world->updateSpeed = speed;
        return;
    }
    CurrentRoom->physicsWorld = new CPhysicsWorld(scale, speed);
    // The global must name the same world as the room's own pointer, so the two are set together.
    CurrentRoomPhysicsWorld = CurrentRoom->physicsWorld;
}

PHYSICS_BUILTIN(physics_world_gravity)
{
    // The room is tested first so that a missing room gets its own message; CheckWorld alone would
    // report it as a missing world.
    if (!CheckRoom()) return;
    if (CPhysicsWorld* world = CheckWorld())
    {
        // Gravity is handed on as the script gave it; the world's scale is not applied here as it
        // is to positions and sizes.
        const float gx = AF(0), gy = AF(1);
        world->SetGravity(gx, gy);
    }
}

PHYSICS_BUILTIN(physics_world_update_speed)
{
    if (!CheckRoom()) return;
    if (CPhysicsWorld* world = CheckWorld()) world->updateSpeed = AI(0);
}

PHYSICS_BUILTIN(physics_world_update_iterations)
{
    if (!CheckRoom()) return;
    // Taken as given: the library steps with no (or a negative count of) iterations by solving
    // no constraints.
    if (CPhysicsWorld* world = CheckWorld()) world->iterations = AI(0);
}

PHYSICS_BUILTIN(physics_world_draw_debug)
{
    if (CPhysicsWorld* world = CheckWorld()) world->DrawDebug(AU(0));
}

PHYSICS_BUILTIN(physics_pause_enable)
{
    if (CPhysicsWorld* world =
            CheckWorld("physics_pause_enable() The current room does not have a physics world representation"))
        world->paused = AB(0);
}

// ---- Fixtures ------------------------------------------------------------------------------

PHYSICS_BUILTIN(physics_fixture_create)
{
    // The script gets the id and not the object. The setters, the shape calls and the binds take
    // that number as their first argument.
    SetReal(result, PhysicsFixture_Create()->id);
}

PHYSICS_BUILTIN(physics_fixture_delete)
{
    // No CheckFixture here, so this function itself reports nothing for an unknown id.
    PhysicsFixture_Delete(AI(0));
}

PHYSICS_BUILTIN(physics_fixture_set_kinematic)
{
    // There is no flag argument: the call can only turn the setting on.
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->kinematic = true;
}

PHYSICS_BUILTIN(physics_fixture_set_awake)
{
    // The flag may be read after the lookup, unlike a number, because reading a flag runs no
    // script code that could delete the fixture.
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->awake = AB(1);
}

// The built-ins below that take numbers after a fixture, joint or the acting instance's body
// convert them all before they look it up: a script object's valueOf, run by a conversion, may
// delete the fixture or joint (physics_fixture_delete, physics_joint_delete) or the body
// (instance_change).

PHYSICS_BUILTIN(physics_fixture_set_density)
{
    // The value goes into the fixture's definition, not into a body. Bodies are reached
    // separately, by physics_set_density and its neighbours.
    const int32_t id = AI(0);
    const float density = AF(1);
    if (CPhysicsFixture* f = CheckFixture(id)) f->definition.density = density;
}

PHYSICS_BUILTIN(physics_fixture_set_restitution)
{
    const int32_t id = AI(0);
    const float restitution = AF(1);
    if (CPhysicsFixture* f = CheckFixture(id)) f->definition.restitution = restitution;
}

PHYSICS_BUILTIN(physics_fixture_set_friction)
{
    const int32_t id = AI(0);
    const float friction = AF(1);
    // A negative friction becomes 0: -0.5 is stored as 0, while 0.2 stays 0.2.
    // physics_set_friction applies the same lower bound to a fixture already on a body.
    if (CPhysicsFixture* f = CheckFixture(id)) f->definition.friction = friction < 0.0f ? 0.0f : friction;
}

PHYSICS_BUILTIN(physics_fixture_set_collision_group)
{
    // Only the low 16 bits of the group are kept and then read as signed: 5 stays 5, 65535 becomes
    // -1 and 70000 becomes 4464. Going through uint16_t makes the cut explicit before the sign is
    // taken.
    const int32_t id = AI(0), group = AI(1);
    if (CPhysicsFixture* f = CheckFixture(id))
        f->definition.filter.groupIndex = static_cast<int16_t>(static_cast<uint16_t>(group & 0xffff));
}

PHYSICS_BUILTIN(physics_fixture_set_sensor)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->definition.isSensor = AB(1);
}

PHYSICS_BUILTIN(physics_fixture_set_linear_damping)
{
    const int32_t id = AI(0);
    const float damping = AF(1);
    // Damping is kept on the fixture object itself, beside the definition that holds density,
    // friction and restitution.
    if (CPhysicsFixture* f = CheckFixture(id)) f->linearDamping = damping;
}

PHYSICS_BUILTIN(physics_fixture_set_angular_damping)
{
    const int32_t id = AI(0);
    const float damping = AF(1);
    if (CPhysicsFixture* f = CheckFixture(id)) f->angularDamping = damping;
}

PHYSICS_BUILTIN(physics_fixture_set_circle_shape)
{
    const int32_t id = AI(0);
    const float radius = AF(1);
    CPhysicsFixture* f = CheckFixture(id);
    if (!f) return;
    // The shape is stored in world units, using the scale at the time of this call: a radius of 32
    // at scale 0.1 is stored as 3.2. That is why setting a shape needs a world even though the
    // fixture is not bound to anything yet.
    if (CPhysicsWorld* world = CheckWorld()) f->SetCircleShape(radius * world->scale);
}

PHYSICS_BUILTIN(physics_fixture_set_box_shape)
{
    const int32_t id = AI(0);
    // These are half sizes: 16 and 8 make a box 32 by 16 pixels, which at scale 0.1 goes in as 1.6
    // and 0.8.
    const float halfWidth = AF(1), halfHeight = AF(2);
    CPhysicsFixture* f = CheckFixture(id);
    if (!f) return;
    if (CPhysicsWorld* world = CheckWorld())
        f->SetBoxShape(halfWidth * world->scale, halfHeight * world->scale);
}

PHYSICS_BUILTIN(physics_fixture_set_edge_shape)
{
    const int32_t id = AI(0);
    // Each declarator is finished before the next begins, so the conversions run in argument
    // order. Written straight into the SetEdgeShape call they could run in any order, which shows
    // when a script object's valueOf has side effects.
    const float x1 = AF(1), y1 = AF(2), x2 = AF(3), y2 = AF(4);
    CPhysicsFixture* f = CheckFixture(id);
    if (!f) return;
    if (CPhysicsWorld* world = CheckWorld())
    {
        const float s = world->scale;
        f->SetEdgeShape(x1 * s, y1 * s, x2 * s, y2 * s);
    }
}

PHYSICS_BUILTIN(physics_fixture_set_polygon_shape)
{
    // Only chooses the kind of shape; the corners follow one at a time through
    // physics_fixture_add_point, so this call has to come first.
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->SetPolygonShape();
}

PHYSICS_BUILTIN(physics_fixture_set_chain_shape)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->SetChainShape(AB(1));
}

PHYSICS_BUILTIN(physics_fixture_add_point)
{
    const int32_t id = AI(0);
    const float x = AF(1), y = AF(2);
    CPhysicsFixture* f = CheckFixture(id);
    if (!f) return;
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    // AddPoint gives one false for every reason it refuses a point, so the message lists all the
    // conditions together. Points are scaled as they are added and need a world, like the other
    // shapes.
    if (!f->AddPoint(x * world->scale, y * world->scale))
        Physics_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

// Binds one fixture to each target and gives the value of the last bind: with three targets the
// script sees only the third one's. The -1 is set first, so it remains when the fixture or the
// world is missing or no instance matches.
void Bind(ScriptValue* result, CInstance* self, int32_t fixtureId, int32_t target, float ox, float oy)
{
    SetReal(result, -1);
    CPhysicsFixture* f = CheckFixture(fixtureId);
    if (!f) return;
    CPhysicsWorld* world = CheckWorld(NO_WORLD_BIND);
    if (!world) return;
    int32_t last = -1;
    // self is passed as other too, so a target of -2 binds to the acting instance here, whereas
    // physics_remove_fixture takes -2 as the event's other instance.
    for (CInstance* instance : Targets(target, self, self))
        last = world->BindFixture(f, instance, ox, oy);
    SetReal(result, last);
}

PHYSICS_BUILTIN(physics_fixture_bind)
{
    const int32_t fixture = AI(0), target = AI(1);
    // The plain form is the extended one with a zero offset, so both share the checks and the
    // result rule in Bind.
    Bind(result, self, fixture, target, 0.0f, 0.0f);
}

PHYSICS_BUILTIN(physics_fixture_bind_ext)
{
    const int32_t fixture = AI(0), target = AI(1);
    // The offsets reach BindFixture in the script's units; no scale is applied on this side of the
    // call.
    const float ox = AF(2), oy = AF(3);
    Bind(result, self, fixture, target, ox, oy);
}

// ---- Bodies --------------------------------------------------------------------------------

// The acting instance's physics object and the world (both checked), or null.
CPhysicsObject* BodyAndWorld(CInstance* self, CPhysicsWorld** world)
{
    // The body is checked before the world, so when both are missing only the body is reported.
    // *world is written only once the body is found; callers read it only after a non-null return.
    CPhysicsObject* object = CheckBody(self);
    if (!object) return nullptr;
    *world = CheckWorld();
    return *world ? object : nullptr;
}

// The first four number arguments, converted in order.
struct FourNumbers
{
    // A braced initializer evaluates its items from left to right, which gives the promised order;
    // arguments of an ordinary call would have none. AF takes argc and args from the surrounding
    // scope, so the parameters must keep these names.
    FourNumbers(int argc, const ScriptValue* args) : v{AF(0), AF(1), AF(2), AF(3)} {}
    float v[4];
};

// A force or an impulse at a point: the point's x and y and the vector's are the first four
// number arguments, converted in order, and the point is scaled into the world.
void ApplyAtPoint(CInstance* self, int argc, const ScriptValue* args,
                  void (CPhysicsObject::*apply)(float, float, float, float))
{
    // The conversions stand before BodyAndWorld because one of them may take the body away; looked
    // up earlier, the pointer could be stale by the time it is used.
    const FourNumbers n(argc, args);
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        (o->*apply)(n.v[0] * w->scale, n.v[1] * w->scale, n.v[2], n.v[3]);
}

PHYSICS_BUILTIN(physics_apply_force)
{
    // The four point built-ins differ only in the member function they pass, so the method chosen
    // must take the point first and the vector second, as four floats. At scale 0.1 a point of
    // (100, 50) arrives as (10, 5), while the vector arrives unchanged.
    ApplyAtPoint(self, argc, args, &CPhysicsObject::ApplyForce);
}

PHYSICS_BUILTIN(physics_apply_impulse)
{
    ApplyAtPoint(self, argc, args, &CPhysicsObject::ApplyImpulse);
}

PHYSICS_BUILTIN(physics_apply_local_force)
{
    ApplyAtPoint(self, argc, args, &CPhysicsObject::ApplyLocalForce);
}

PHYSICS_BUILTIN(physics_apply_local_impulse)
{
    ApplyAtPoint(self, argc, args, &CPhysicsObject::ApplyLocalImpulse);
}

PHYSICS_BUILTIN(physics_apply_angular_impulse)
{
    const float impulse = AF(0);
    CPhysicsWorld* w = nullptr;
    // The world's value is not used; asking for it makes the call report and do nothing in a room
    // without a world.
    if (CPhysicsObject* o = BodyAndWorld(self, &w)) o->ApplyAngularImpulse(impulse);
}

PHYSICS_BUILTIN(physics_apply_torque)
{
    const float torque = AF(0);
    // Needs only the body: there is no position to scale, and the world is not asked for.
    if (CPhysicsObject* o = CheckBody(self)) o->ApplyTorque(torque);
}

PHYSICS_BUILTIN(physics_mass_properties)
{
    const FourNumbers n(argc, args);
    CPhysicsWorld* w = nullptr;
    // The two middle numbers are a position and are scaled; the first and the last go through as
    // given.
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        o->SetMassProperties(n.v[0], n.v[1] * w->scale, n.v[2] * w->scale, n.v[3]);
}

PHYSICS_BUILTIN(physics_draw_debug)
{
    // Drawing turns world units back into pixels, hence the inverse scale: 0.1 gives a factor of
    // 10. An instance without a body draws nothing and reports nothing, but a missing world is
    // reported.
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    // A script object acting as self (a with block over it) has no body.
    if (Instance_IsInstance(self) && self->physicsBody) self->physicsBody->DrawDebug(1.0f / world->scale);
}

PHYSICS_BUILTIN(physics_test_overlap)
{
    // 0 is the answer for each early return as well, so a script can't tell "no overlap" from a
    // missing body or world by the result alone.
    SetReal(result, 0);
    if (!CheckBody(self)) return;
    int32_t target = AI(3);
    // self is known to be an instance by now, because CheckBody has passed, so its id can be read.
    if (target == -1) target = self->id;
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    // The place to test is given by the arguments and not by where the body is: x and y are scaled
    // into the world and degrees become radians, so 90 turns into about 1.5708.
    const float x = AF(0) * world->scale, y = AF(1) * world->scale, angle = AF(2) * PI_F / 180.0f;
    // The first overlapping target settles the answer and ends the walk; the remaining ones are
    // not tested.
    for (CInstance* instance : Targets(target, self, other))
        if (world->TestOverlap(self, instance, x, y, angle))
        {
            SetReal(result, 1);
            return;
        }
}

PHYSICS_BUILTIN(physics_remove_fixture)
{
    // -1 remains when there is no world or no target has a body. Otherwise each target overwrites
    // the result, so it speaks for the last one with a body: removed from the first but not from
    // the second gives 0.
    SetReal(result, -1);
    if (!CheckWorld(NO_WORLD_BIND)) return;
    const int32_t target = AI(0), index = AI(1);
    // -2 names the calling event's other instance (only the binding walks name self by it).
    for (CInstance* instance : Targets(target, self, other))
        if (instance->physicsBody) SetReal(result, instance->physicsBody->RemoveFixture(index) ? 1 : 0);
}

PHYSICS_BUILTIN(physics_get_density)
{
    // The three getters answer -1 when the acting instance has no body. The index picks a fixture
    // on that body and is not a fixture id from physics_fixture_create.
    SetReal(result, -1);
    const int32_t index = AI(0);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetDensity(index));
}

PHYSICS_BUILTIN(physics_get_friction)
{
    SetReal(result, -1);
    const int32_t index = AI(0);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetFriction(index));
}

PHYSICS_BUILTIN(physics_get_restitution)
{
    SetReal(result, -1);
    const int32_t index = AI(0);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetRestitution(index));
}

PHYSICS_BUILTIN(physics_set_density)
{
    // The result is 0 whether or not the value was set, so the three setters tell a script nothing
    // about success.
    SetReal(result, 0);
    const int32_t index = AI(0);
    const float density = AF(1);
    if (CPhysicsObject* o = CheckBody(self)) o->SetDensity(index, density);
}

PHYSICS_BUILTIN(physics_set_friction)
{
    SetReal(result, 0);
    const int32_t index = AI(0);
    const float friction = AF(1);
    if (CPhysicsObject* o = CheckBody(self)) o->SetFriction(index, friction < 0.0f ? 0.0f : friction);
}

PHYSICS_BUILTIN(physics_set_restitution)
{
    SetReal(result, 0);
    const int32_t index = AI(0);
    const float restitution = AF(1);
    if (CPhysicsObject* o = CheckBody(self)) o->SetRestitution(index, restitution);
}

// ---- Joints --------------------------------------------------------------------------------

// The instance an argument names: -1 self, -2 other, an object's first instance (children
// included) or the instance with the id; null after "Unable to find instance: %d". A script
// object acting as self or other (a with block over it) is no instance.
CInstance* JointInstance(int32_t n, CInstance* self, CInstance* other)
{
    CInstance* found = nullptr;
    if (n == -1 || n == -2)
    {
        // self and other are taken directly, without a walk, and must pass the instance test,
        // since a script object has no body to join.
        CInstance* acting = n == -1 ? self : other;
        found = Instance_IsInstance(acting) ? acting : nullptr;
    }
    else if (n < 100000)
    {
        // Below 100000 the number is an object index, from there on an instance id: 99999 is
        // looked up as an object and 100000 as an id. Negative numbers other than -1 and -2 match
        // nothing, so -3 (all) ends in the report.
        if (n >= 0)
        {
            WithIterator it;
            it.Begin(n, self, other, false);
            // A joint needs exactly one instance on each side, so only the first of the walk is
            // taken however many the object has.
            found = it.Current();
        }
    }
    else
        found = Instance_FindByID(n);
    if (!found)
    {
        char text[256];
        std::snprintf(text, sizeof text, "Unable to find instance: %d", n);
        Physics_Report(text);
    }
    return found;
}

// Resolves both instances and checks their bodies and the world; false after the report.
struct JointPair
{
    // Borrowed pointers, used only within the built-in that asked for them. They may be relied on
    // only after JointBodies has returned true.
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    CPhysicsWorld* world = nullptr;
};
// A joint maker's arguments, converted in order before any instance, body or joint is looked
// up: kinds holds 'i' for an integer (the instances, a gear's joints), 'f' for a number and
// 'b' for a flag, which is read where it is used (a flag's reading runs no code).
struct JointArgs
{
    JointArgs(int argc, const ScriptValue* args, const char* kinds)
    {
        // Each value is stored at its argument's own position, so the arrays have gaps: "iiffffb"
        // fills i[0], i[1] and f[2] to f[5] and leaves slot 6 at 0 for the caller to read as
        // AB(6). A number after a flag keeps its position too.
        for (int n = 0; kinds[n] && n < MAX; ++n)
            if (kinds[n] == 'i')
                i[n] = AI(n);
            else if (kinds[n] == 'f')
                f[n] = AF(n);
    }
    // Equal to the longest argument list, that of physics_joint_prismatic_create. The loop stops
    // here without a report, so a maker with more arguments needs a larger MAX.
    static constexpr int MAX = 13;
    int32_t i[MAX] = {};
    float f[MAX] = {};
};

// The common front half of the joint makers. It stops at the first failure, with one report, and
// the maker then leaves its -1 result in place. With gear set, arguments 2 and 3 must also be the
// ids of existing joints.
bool JointBodies(const char* missing, const JointArgs& v, CInstance* self, CInstance* other, JointPair* out,
                 bool gear = false)
{
    CInstance* a = JointInstance(v.i[0], self, other);
    if (!a) return false;
    CInstance* b = JointInstance(v.i[1], self, other);
    if (!b) return false;
    if (!a->physicsBody || !b->physicsBody)
    {
        // Without a world, missing bodies are only a consequence, so the world is reported then;
        // the maker's own text is used when the world is there.
        Physics_Report(Physics_CurrentWorld() ? missing : NO_WORLD);
        return false;
    }
    if (gear && (!PhysicsJoint_Find(v.i[2]) || !PhysicsJoint_Find(v.i[3])))
    {
        Physics_Report(NO_JOINT);
        return false;
    }
    // The bodies are stored even if this check fails, so the return value, and not the pointers,
    // tells whether the pair can be used.
    out->world = CheckWorld();
    out->a = a->physicsBody;
    out->b = b->physicsBody;
    return out->world != nullptr;
}

PHYSICS_BUILTIN(physics_joint_distance_create)
{
    SetReal(result, -1);
    // The letters must match the argument list position by position, because the maker reads v.f
    // and AB by those same numbers. A wrong letter leaves a 0 in the slot that is read.
    const JointArgs v(argc, args, "iiffffb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_distance_create: An instance does not have an associated physics representation",
            v, self, other, &p))
        return;
    // Arguments 2 to 5 are positions in pixels: at scale 0.1 an anchor of (200, 100) becomes (20,
    // 10).
    const float s = p.world->scale;
    SetReal(result,
            p.world->CreateDistanceJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4] * s, v.f[5] * s, AB(6)));
}

PHYSICS_BUILTIN(physics_joint_rope_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iifffffb");
    JointPair p;
    if (!JointBodies(
            "physics_rope_distance_create: An instance does not have an associated physics representation", v,
            self, other, &p))
        return;
    // Argument 6 is scaled along with the two anchor points, because it is a length as well.
    const float s = p.world->scale;
    SetReal(result, p.world->CreateRopeJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4] * s, v.f[5] * s,
                                             v.f[6] * s, AB(7)));
}

PHYSICS_BUILTIN(physics_joint_revolute_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iiffffbffbb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_revolute_create: An instance does not have an associated physics representation",
            v, self, other, &p))
        return;
    // Arguments 4 and 5 are angles and go from degrees to radians, so a limit of 45 becomes about
    // 0.785; 7 and 8 go through unchanged. Argument 6 is a flag, which is why v.f[6] is never
    // read.
    const float s = p.world->scale;
    const bool limit = AB(6), motor = AB(9), collide = AB(10);
    SetReal(result,
            p.world->CreateRevoluteJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4] * PI_F / 180.0f,
                                         v.f[5] * PI_F / 180.0f, limit, v.f[7], v.f[8], motor, collide));
}

PHYSICS_BUILTIN(physics_joint_prismatic_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iiffffffbffbb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_prismatic_create: An instance does not have an associated physics representation",
            v, self, other, &p))
        return;
    // Arguments 6 and 7 are distances here and are scaled, where the revolute joint has angles at
    // 4 and 5. The pair at 4 and 5 goes through unscaled.
    const float s = p.world->scale;
    const bool limit = AB(8), motor = AB(11), collide = AB(12);
    SetReal(result, p.world->CreatePrismaticJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4], v.f[5], v.f[6] * s,
                                                  v.f[7] * s, limit, v.f[9], v.f[10], motor, collide));
}

PHYSICS_BUILTIN(physics_joint_pulley_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iifffffffffb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_pulley_create: An instance does not have an associated physics representation", v,
            self, other, &p))
        return;
    // Only the first four numbers are scaled; 6 to 10 reach the world as the script gave them.
    const float s = p.world->scale;
    SetReal(result, p.world->CreatePulleyJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4] * s, v.f[5] * s,
                                               v.f[6], v.f[7], v.f[8], v.f[9], v.f[10], AB(11)));
}

PHYSICS_BUILTIN(physics_joint_wheel_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iiffffbffffb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_wheel_create: An instance does not have an associated physics representation", v,
            self, other, &p))
        return;
    // The motor flag sits at 6, in the middle of the numbers, so they resume at v.f[7].
    const float s = p.world->scale;
    const bool motor = AB(6), collide = AB(11);
    SetReal(result, p.world->CreateWheelJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4], v.f[5], motor, v.f[7],
                                              v.f[8], v.f[9], v.f[10], collide));
}

PHYSICS_BUILTIN(physics_joint_gear_create)
{
    SetReal(result, -1);
    // Four integers: two instances, then two joint ids. The last argument is a plain number that
    // is not scaled, so this maker never reads the world's scale.
    const JointArgs v(argc, args, "iiiif");
    JointPair p;
    if (!JointBodies(
            "physics_joint_gear_create: An instance does not have an associated physics representation", v,
            self, other, &p, true))
        return;
    // The joints are looked up again because JointBodies only tests that they exist and doesn't
    // hand them back. No argument is converted in between, so no script code can delete one of
    // them.
    SetReal(result,
            p.world->CreateGearJoint(p.a, p.b, PhysicsJoint_Find(v.i[2]), PhysicsJoint_Find(v.i[3]), v.f[4]));
}

PHYSICS_BUILTIN(physics_joint_weld_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iifffffb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_weld_create: An instance does not have an associated physics representation", v,
            self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result,
            p.world->CreateWeldJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4], v.f[5], v.f[6], AB(7)));
}

PHYSICS_BUILTIN(physics_joint_friction_create)
{
    SetReal(result, -1);
    const JointArgs v(argc, args, "iiffffb");
    JointPair p;
    if (!JointBodies(
            "physics_joint_friction_create: An instance does not have an associated physics representation",
            v, self, other, &p))
        return;
    // Only the anchor is scaled; arguments 4 and 5 go through as given.
    const float s = p.world->scale;
    SetReal(result, p.world->CreateFrictionJoint(p.a, p.b, v.f[2] * s, v.f[3] * s, v.f[4], v.f[5], AB(6)));
}

// Shared by the calls that act on a joint already made. Callers convert their numbers first, so
// the pointer is used straight after the lookup.
CPhysicsJoint* CheckJoint(int32_t id)
{
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    if (!joint) Physics_Report(NO_JOINT);
    return joint;
}

PHYSICS_BUILTIN(physics_joint_enable_motor)
{
    if (CPhysicsJoint* j = CheckJoint(AI(0))) j->EnableMotor(AB(1));
}

PHYSICS_BUILTIN(physics_joint_get_value)
{
    // A missing joint reads as 0, unlike the joint makers, whose failure value is -1. The report
    // is what tells it from a real 0.
    SetReal(result, 0);
    const int32_t id = AI(0), property = AI(1);
    if (CPhysicsJoint* j = CheckJoint(id)) SetReal(result, j->GetValue(property));
}

PHYSICS_BUILTIN(physics_joint_set_value)
{
    // property selects what is set and is passed on unchecked. The value is not converted here
    // either: no scale and no change from degrees to radians, unlike the arguments of the joint
    // makers.
    const int32_t id = AI(0), property = AI(1);
    const float value = AF(2);
    if (CPhysicsJoint* j = CheckJoint(id)) j->SetValue(property, value);
}

PHYSICS_BUILTIN(physics_joint_delete)
{
    // Deletion goes through the current room's world and not through CheckJoint, so an unknown id
    // brings no NO_JOINT report from here.
    if (CPhysicsWorld* world = CheckWorld()) world->DeleteJoint(AI(0));
}
} // namespace

// Hands the script system the table of names, functions and argument counts; until it has run,
// these rows are not registered.
void Physics_RegisterBuiltins()
{
#define ROW BUILTIN_ROW
    // The number in each row is the argument count, so it must be one more than the highest index
    // the built-in reads: physics_joint_gear_create reads 0 to 4 and has 5. The array is static,
    // so pointers to its rows stay valid after this function returns.
    static const BuiltinRow rows[] = {
        ROW(physics_world_create, 1),
        ROW(physics_world_gravity, 2),
        ROW(physics_world_update_speed, 1),
        ROW(physics_world_update_iterations, 1),
        ROW(physics_world_draw_debug, 1),
        ROW(physics_pause_enable, 1),
        ROW(physics_fixture_create, 0),
        ROW(physics_fixture_delete, 1),
        ROW(physics_fixture_set_kinematic, 1),
        ROW(physics_fixture_set_awake, 2),
        ROW(physics_fixture_set_density, 2),
        ROW(physics_fixture_set_restitution, 2),
        ROW(physics_fixture_set_friction, 2),
        ROW(physics_fixture_set_collision_group, 2),
        ROW(physics_fixture_set_sensor, 2),
        ROW(physics_fixture_set_linear_damping, 2),
        ROW(physics_fixture_set_angular_damping, 2),
        ROW(physics_fixture_set_circle_shape, 2),
        ROW(physics_fixture_set_box_shape, 3),
        ROW(physics_fixture_set_edge_shape, 5),
        ROW(physics_fixture_set_polygon_shape, 1),
        ROW(physics_fixture_set_chain_shape, 2),
        ROW(physics_fixture_add_point, 3),
        ROW(physics_fixture_bind, 2),
        ROW(physics_fixture_bind_ext, 4),
        ROW(physics_apply_force, 4),
        ROW(physics_apply_impulse, 4),
        ROW(physics_apply_local_force, 4),
        ROW(physics_apply_local_impulse, 4),
        ROW(physics_apply_angular_impulse, 1),
        ROW(physics_apply_torque, 1),
        ROW(physics_mass_properties, 4),
        ROW(physics_draw_debug, 0),
        ROW(physics_test_overlap, 4),
        ROW(physics_remove_fixture, 2),
        ROW(physics_get_density, 1),
        ROW(physics_get_friction, 1),
        ROW(physics_get_restitution, 1),
        ROW(physics_set_density, 2),
        ROW(physics_set_friction, 2),
        ROW(physics_set_restitution, 2),
        ROW(physics_joint_distance_create, 7),
        ROW(physics_joint_rope_create, 8),
        ROW(physics_joint_revolute_create, 11),
        ROW(physics_joint_prismatic_create, 13),
        ROW(physics_joint_pulley_create, 12),
        ROW(physics_joint_wheel_create, 12),
        ROW(physics_joint_gear_create, 5),
        ROW(physics_joint_weld_create, 8),
        ROW(physics_joint_friction_create, 7),
        ROW(physics_joint_enable_motor, 2),
        ROW(physics_joint_get_value, 2),
        ROW(physics_joint_set_value, 3),
        ROW(physics_joint_delete, 1),
    };
#undef ROW
    // Compilation stops if a row is added or dropped without changing this number, so a new
    // built-in needs its row and the count changed together.
    static_assert(std::size(rows) == 54, "worlds, fixtures, bodies and joints have 54 names");
    Function_AddRows(rows);
    // The particle built-ins keep their own table elsewhere. Only a pointer to its first row comes
    // back, so the length has to be passed along, whereas the array above carries its own.
    size_t particleCount = 0;
    const BuiltinRow* particleRows = PhysicsParticles_Rows(&particleCount);
    Function_AddRows(particleRows, particleCount);
}
