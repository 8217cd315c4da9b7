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

void Physics_Report(const char* text)
{
    Error_ReportAction(text, false);
}

CPhysicsWorld* Physics_CurrentWorld()
{
    return CurrentRoom ? CurrentRoom->physicsWorld : nullptr;
}

namespace
{
using PhysicsArgs::SetReal;
constexpr float PI_F = 3.1415927f;
constexpr const char* NO_WORLD = "The current room does not have a physics world representation";
constexpr const char* NO_WORLD_BIND = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* NO_BODY = "The instance does not have an associated physics representation";
constexpr const char* NO_FIXTURE = "The physics fixture does not exist";
constexpr const char* NO_JOINT = "A joint does not exist";

// The checks shared by the built-ins: each reports and gives null/false when it fails.
CPhysicsWorld* CheckWorld(const char* message = NO_WORLD)
{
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
    CPhysicsObject* object = self ? self->physicsBody : nullptr;
    if (!object || !object->body)
    {
        Physics_Report(NO_BODY);
        return nullptr;
    }
    return object;
}
CPhysicsFixture* CheckFixture(int32_t id)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (!fixture) Physics_Report(NO_FIXTURE);
    return fixture;
}

// The live instances of a target (-1 self, -2 other, -3 all, an id or an object index).
std::vector<CInstance*> Targets(int32_t target, CInstance* self, CInstance* other)
{
    std::vector<CInstance*> found;
    WithIterator it;
    it.Begin(target, self, other, false);
    for (; it.Current(); it.Advance())
    {
        CInstance* instance = it.Current();
        if (!instance->IsLive()) continue;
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
    if (Runner.version2Data) return Real_SaturateToInt32(Timing_GetFPS());
    return CurrentRoom ? CurrentRoom->speed : 30;
}

// ---- World ---------------------------------------------------------------------------------

PHYSICS_BUILTIN(physics_world_create)
{
    if (!CheckRoom()) return;
    const float scale = AF(0);
    if (!(scale > 0.0f) || !Physics_Finite(scale))
    {
        Physics_Report("The physics world scale must be a number above 0");
        return;
    }
    const int32_t speed = UpdateSpeedSource();
    if (CPhysicsWorld* world = CurrentRoom->physicsWorld)
    {
        world->scale = scale;
        world->updateSpeed = speed;
        return;
    }
    CurrentRoom->physicsWorld = new CPhysicsWorld(scale, speed);
    CurrentRoomPhysicsWorld = CurrentRoom->physicsWorld;
}

PHYSICS_BUILTIN(physics_world_gravity)
{
    if (!CheckRoom()) return;
    if (CPhysicsWorld* world = CheckWorld()) world->SetGravity(AF(0), AF(1));
}

PHYSICS_BUILTIN(physics_world_update_speed)
{
    if (!CheckRoom()) return;
    if (CPhysicsWorld* world = CheckWorld()) world->updateSpeed = AI(0);
}

PHYSICS_BUILTIN(physics_world_update_iterations)
{
    if (!CheckRoom()) return;
    // The library needs at least one iteration.
    if (CPhysicsWorld* world = CheckWorld()) world->iterations = AI(0) < 1 ? 1 : AI(0);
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
    SetReal(result, PhysicsFixture_Create()->id);
}

PHYSICS_BUILTIN(physics_fixture_delete)
{
    PhysicsFixture_Delete(AI(0));
}

PHYSICS_BUILTIN(physics_fixture_set_kinematic)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->kinematic = true;
}

PHYSICS_BUILTIN(physics_fixture_set_awake)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->awake = AB(1);
}

PHYSICS_BUILTIN(physics_fixture_set_density)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->definition.density = AF(1);
}

PHYSICS_BUILTIN(physics_fixture_set_restitution)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->definition.restitution = AF(1);
}

PHYSICS_BUILTIN(physics_fixture_set_friction)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->definition.friction = AF(1) < 0.0f ? 0.0f : AF(1);
}

PHYSICS_BUILTIN(physics_fixture_set_collision_group)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0)))
        f->definition.filter.groupIndex = static_cast<int16_t>(static_cast<uint16_t>(AI(1) & 0xffff));
}

PHYSICS_BUILTIN(physics_fixture_set_sensor)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->definition.isSensor = AB(1);
}

PHYSICS_BUILTIN(physics_fixture_set_linear_damping)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->linearDamping = AF(1);
}

PHYSICS_BUILTIN(physics_fixture_set_angular_damping)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->angularDamping = AF(1);
}

PHYSICS_BUILTIN(physics_fixture_set_circle_shape)
{
    CPhysicsFixture* f = CheckFixture(AI(0));
    if (!f) return;
    if (CPhysicsWorld* world = CheckWorld()) f->SetCircleShape(AF(1) * world->scale);
}

PHYSICS_BUILTIN(physics_fixture_set_box_shape)
{
    CPhysicsFixture* f = CheckFixture(AI(0));
    if (!f) return;
    if (CPhysicsWorld* world = CheckWorld()) f->SetBoxShape(AF(1) * world->scale, AF(2) * world->scale);
}

PHYSICS_BUILTIN(physics_fixture_set_edge_shape)
{
    CPhysicsFixture* f = CheckFixture(AI(0));
    if (!f) return;
    if (CPhysicsWorld* world = CheckWorld())
    {
        const float s = world->scale;
        f->SetEdgeShape(AF(1) * s, AF(2) * s, AF(3) * s, AF(4) * s);
    }
}

PHYSICS_BUILTIN(physics_fixture_set_polygon_shape)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->SetPolygonShape();
}

PHYSICS_BUILTIN(physics_fixture_set_chain_shape)
{
    if (CPhysicsFixture* f = CheckFixture(AI(0))) f->SetChainShape(AB(1));
}

PHYSICS_BUILTIN(physics_fixture_add_point)
{
    CPhysicsFixture* f = CheckFixture(AI(0));
    if (!f) return;
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    if (!f->AddPoint(AF(1) * world->scale, AF(2) * world->scale))
        Physics_Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

void Bind(ScriptValue* result, CInstance* self, int32_t fixtureId, int32_t target, float ox, float oy)
{
    SetReal(result, -1);
    CPhysicsFixture* f = CheckFixture(fixtureId);
    if (!f) return;
    CPhysicsWorld* world = CheckWorld(NO_WORLD_BIND);
    if (!world) return;
    int32_t last = -1;
    for (CInstance* instance : Targets(target, self, self))
        last = world->BindFixture(f, instance, ox, oy);
    SetReal(result, last);
}

PHYSICS_BUILTIN(physics_fixture_bind)
{
    Bind(result, self, AI(0), AI(1), 0.0f, 0.0f);
}

PHYSICS_BUILTIN(physics_fixture_bind_ext)
{
    Bind(result, self, AI(0), AI(1), AF(2), AF(3));
}

// ---- Bodies --------------------------------------------------------------------------------

// The acting instance's physics object and the world (both checked), or null.
CPhysicsObject* BodyAndWorld(CInstance* self, CPhysicsWorld** world)
{
    CPhysicsObject* object = CheckBody(self);
    if (!object) return nullptr;
    *world = CheckWorld();
    return *world ? object : nullptr;
}

PHYSICS_BUILTIN(physics_apply_force)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w)) o->ApplyForce(AF(0) * w->scale, AF(1) * w->scale, AF(2), AF(3));
}

PHYSICS_BUILTIN(physics_apply_impulse)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        o->ApplyImpulse(AF(0) * w->scale, AF(1) * w->scale, AF(2), AF(3));
}

PHYSICS_BUILTIN(physics_apply_local_force)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        o->ApplyLocalForce(AF(0) * w->scale, AF(1) * w->scale, AF(2), AF(3));
}

PHYSICS_BUILTIN(physics_apply_local_impulse)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        o->ApplyLocalImpulse(AF(0) * w->scale, AF(1) * w->scale, AF(2), AF(3));
}

PHYSICS_BUILTIN(physics_apply_angular_impulse)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w)) o->ApplyAngularImpulse(AF(0));
}

PHYSICS_BUILTIN(physics_apply_torque)
{
    if (CPhysicsObject* o = CheckBody(self)) o->ApplyTorque(AF(0));
}

PHYSICS_BUILTIN(physics_mass_properties)
{
    CPhysicsWorld* w = nullptr;
    if (CPhysicsObject* o = BodyAndWorld(self, &w))
        o->SetMassProperties(AF(0), AF(1) * w->scale, AF(2) * w->scale, AF(3));
}

PHYSICS_BUILTIN(physics_draw_debug)
{
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    if (self && self->physicsBody) self->physicsBody->DrawDebug(1.0f / world->scale);
}

PHYSICS_BUILTIN(physics_test_overlap)
{
    SetReal(result, 0);
    if (!CheckBody(self)) return;
    int32_t target = AI(3);
    if (target == -1) target = self->id;
    CPhysicsWorld* world = CheckWorld();
    if (!world) return;
    const float x = AF(0) * world->scale, y = AF(1) * world->scale, angle = AF(2) * PI_F / 180.0f;
    for (CInstance* instance : Targets(target, self, other))
        if (world->TestOverlap(self, instance, x, y, angle))
        {
            SetReal(result, 1);
            return;
        }
}

PHYSICS_BUILTIN(physics_remove_fixture)
{
    SetReal(result, -1);
    if (!CheckWorld(NO_WORLD_BIND)) return;
    const int32_t index = AI(1);
    for (CInstance* instance : Targets(AI(0), self, self))
        if (instance->physicsBody) SetReal(result, instance->physicsBody->RemoveFixture(index) ? 1 : 0);
}

PHYSICS_BUILTIN(physics_get_density)
{
    SetReal(result, -1);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetDensity(AI(0)));
}

PHYSICS_BUILTIN(physics_get_friction)
{
    SetReal(result, -1);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetFriction(AI(0)));
}

PHYSICS_BUILTIN(physics_get_restitution)
{
    SetReal(result, -1);
    if (CPhysicsObject* o = CheckBody(self)) SetReal(result, o->GetRestitution(AI(0)));
}

PHYSICS_BUILTIN(physics_set_density)
{
    SetReal(result, 0);
    if (CPhysicsObject* o = CheckBody(self)) o->SetDensity(AI(0), AF(1));
}

PHYSICS_BUILTIN(physics_set_friction)
{
    SetReal(result, 0);
    if (CPhysicsObject* o = CheckBody(self)) o->SetFriction(AI(0), AF(1) < 0.0f ? 0.0f : AF(1));
}

PHYSICS_BUILTIN(physics_set_restitution)
{
    SetReal(result, 0);
    if (CPhysicsObject* o = CheckBody(self)) o->SetRestitution(AI(0), AF(1));
}

// ---- Joints --------------------------------------------------------------------------------

// The instance an argument names: -1 self, -2 other, an object's first instance (children
// included) or the instance with the id; null after "Unable to find instance: %d".
CInstance* JointInstance(int32_t n, CInstance* self, CInstance* other)
{
    CInstance* found = nullptr;
    if (n == -1)
        found = self;
    else if (n == -2)
        found = other;
    else if (n < 100000)
    {
        if (n >= 0)
        {
            WithIterator it;
            it.Begin(n, self, other, false);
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
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    CPhysicsWorld* world = nullptr;
};
bool JointBodies(const char* missing, int argc, const ScriptValue* args, CInstance* self, CInstance* other,
                 JointPair* out, bool gear = false)
{
    CInstance* a = JointInstance(AI(0), self, other);
    if (!a) return false;
    CInstance* b = JointInstance(AI(1), self, other);
    if (!b) return false;
    if (!a->physicsBody || !b->physicsBody)
    {
        Physics_Report(Physics_CurrentWorld() ? missing : NO_WORLD);
        return false;
    }
    if (gear && (!PhysicsJoint_Find(AI(2)) || !PhysicsJoint_Find(AI(3))))
    {
        Physics_Report(NO_JOINT);
        return false;
    }
    out->world = CheckWorld();
    out->a = a->physicsBody;
    out->b = b->physicsBody;
    return out->world != nullptr;
}

PHYSICS_BUILTIN(physics_joint_distance_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_distance_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreateDistanceJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4) * s, AF(5) * s, AB(6)));
}

PHYSICS_BUILTIN(physics_joint_rope_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_rope_distance_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result,
            p.world->CreateRopeJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4) * s, AF(5) * s, AF(6) * s, AB(7)));
}

PHYSICS_BUILTIN(physics_joint_revolute_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_revolute_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreateRevoluteJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4) * PI_F / 180.0f,
                                                 AF(5) * PI_F / 180.0f, AB(6), AF(7), AF(8), AB(9), AB(10)));
}

PHYSICS_BUILTIN(physics_joint_prismatic_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_prismatic_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreatePrismaticJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4), AF(5), AF(6) * s,
                                                  AF(7) * s, AB(8), AF(9), AF(10), AB(11), AB(12)));
}

PHYSICS_BUILTIN(physics_joint_pulley_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_pulley_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreatePulleyJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4) * s, AF(5) * s, AF(6), AF(7),
                                               AF(8), AF(9), AF(10), AB(11)));
}

PHYSICS_BUILTIN(physics_joint_wheel_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_wheel_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreateWheelJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4), AF(5), AB(6), AF(7), AF(8),
                                              AF(9), AF(10), AB(11)));
}

PHYSICS_BUILTIN(physics_joint_gear_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_gear_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p, true))
        return;
    SetReal(result,
            p.world->CreateGearJoint(p.a, p.b, PhysicsJoint_Find(AI(2)), PhysicsJoint_Find(AI(3)), AF(4)));
}

PHYSICS_BUILTIN(physics_joint_weld_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_weld_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreateWeldJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4), AF(5), AF(6), AB(7)));
}

PHYSICS_BUILTIN(physics_joint_friction_create)
{
    SetReal(result, -1);
    JointPair p;
    if (!JointBodies("physics_joint_friction_create: An instance does not have an associated physics representation",
                     argc, args, self, other, &p))
        return;
    const float s = p.world->scale;
    SetReal(result, p.world->CreateFrictionJoint(p.a, p.b, AF(2) * s, AF(3) * s, AF(4), AF(5), AB(6)));
}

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
    SetReal(result, 0);
    if (CPhysicsJoint* j = CheckJoint(AI(0))) SetReal(result, j->GetValue(AI(1)));
}

PHYSICS_BUILTIN(physics_joint_set_value)
{
    if (CPhysicsJoint* j = CheckJoint(AI(0))) j->SetValue(AI(1), AF(2));
}

PHYSICS_BUILTIN(physics_joint_delete)
{
    if (CPhysicsWorld* world = CheckWorld()) world->DeleteJoint(AI(0));
}
} // namespace

void Physics_RegisterBuiltins()
{
#define ROW BUILTIN_ROW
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
    static_assert(std::size(rows) == 54, "worlds, fixtures, bodies and joints have 54 names");
    Function_AddRows(rows);
    size_t particleCount = 0;
    const BuiltinRow* particleRows = PhysicsParticles_Rows(&particleCount);
    Function_AddRows(particleRows, particleCount);
}
