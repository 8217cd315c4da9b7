// The physics_* built-ins of worlds, fixtures, bodies and joints, called through the
// built-in table; and the world's debug drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Game.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsJoint_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
struct PhysicsBuiltins : ::testing::Test
{
    TestPhysicsRoom physics;

    // A fixture id made and shaped through the built-ins.
    int32_t BoxFixture(double density)
    {
        const int32_t f = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
        CallReal("physics_fixture_set_box_shape", {Real(f), Real(8), Real(8)});
        CallReal("physics_fixture_set_density", {Real(f), Real(density)});
        return f;
    }
};
} // namespace

TEST_F(PhysicsBuiltins, TheFamilyHas98NamesWithTheirArgumentCounts)
{
    const char* names[] = {"physics_world_create", "physics_fixture_bind_ext", "physics_set_restitution",
                           "physics_joint_delete", "physics_particle_create", "physics_particle_set_gravity_scale"};
    for (const char* name : names)
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
    }
    int32_t first = -1, last = -1;
    ASSERT_TRUE(Function_Find("physics_world_create", &first));
    ASSERT_TRUE(Function_Find("physics_particle_set_gravity_scale", &last));
    EXPECT_EQ(last - first, 97);
    BuiltinFunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    int32_t count = -2;
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("physics_particle_get_data_particle", &id));
    Function_GetEntry(id, &entry, &function, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(PhysicsBuiltins, ChecksReportTheirMessagesAndLeaveThePresetResult)
{
    physics.world.AddObject(0, "lonely");
    RuntimeErrorTrap trap;
    const int32_t f = BoxFixture(1);
    EXPECT_EQ(CallReal("physics_fixture_bind", {Real(f), Real(0)}), -1); // no instances: silent
    EXPECT_FALSE(trap.Reported());

    CallReal("physics_fixture_set_circle_shape", {Real(f), Real(4)});
    trap.Next();
    CallReal("physics_fixture_add_point", {Real(f), Real(1), Real(1)});
    EXPECT_NE(trap.LastReport().find("The fixture must be a polygon shape, convex, ordered clockwise and have no "
                                     "more than 8 points"),
              std::string::npos)
        << trap.LastReport();

    trap.Next();
    CallReal("physics_fixture_set_friction", {Real(f), Real(-0.5)});
    EXPECT_EQ(PhysicsFixture_Find(f)->definition.friction, 0.0f);
    EXPECT_EQ(CallReal("physics_get_friction", {Real(0)}), -1); // no physics object
    trap.Next();
    EXPECT_EQ(CallReal("physics_remove_fixture", {Real(0), Real(0)}), -1);
    EXPECT_FALSE(trap.Reported());
    trap.Next();
    CallReal("physics_fixture_set_density", {Real(9999), Real(1)});
    EXPECT_NE(trap.LastReport().find("The physics fixture does not exist"), std::string::npos);

    // A polygon takes 8 points, clockwise on screen; a 9th is refused and reported.
    trap.Next();
    CallReal("physics_fixture_set_polygon_shape", {Real(f)});
    for (int k = 0; k < 8; ++k)
        CallReal("physics_fixture_add_point",
                 {Real(f), Real(10 * std::cos(k * M_PI / 4)), Real(10 * std::sin(k * M_PI / 4))});
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    CallReal("physics_fixture_add_point", {Real(f), Real(9), Real(-1)});
    EXPECT_NE(trap.LastReport().find("no more than 8 points"), std::string::npos) << trap.LastReport();
    EXPECT_EQ(PhysicsFixture_Find(f)->pointCount, 8);
}

// physics_remove_fixture walks its target with the calling event's own other: -1 removes
// from the acting instance, -2 from the other one, and only that instance loses the fixture.
// Before, -2 named the acting instance as well.
TEST_F(PhysicsBuiltins, RemoveFixtureTakesMinusTwoAsTheOtherInstance)
{
    physics.world.AddObject(0, "holder");
    struct Case
    {
        double target;
        bool selfLoses, otherLoses;
    } cases[] = {{-1, true, false}, {-2, false, true}};
    for (const Case& c : cases)
    {
        CInstance* acting = physics.world.Spawn(0, 0.0f, 0.0f);
        CInstance* partner = physics.world.Spawn(0, 100.0f, 0.0f);
        const int32_t mine = physics.BindBox(acting, 4, 4, 1.0f);
        const int32_t theirs = physics.BindBox(partner, 4, 4, 1.0f);
        ASSERT_GE(mine, 0);
        ASSERT_GE(theirs, 0);
        int32_t id = -1;
        ASSERT_TRUE(Function_Find("physics_remove_fixture", &id));
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        ScriptValue args[2] = {Real(c.target), Real(mine)};
        ScriptValue* pointers[2] = {&args[0], &args[1]};
        VM_CallBuiltin(acting, partner, &result, 2, id, pointers);
        EXPECT_EQ(result.real, 1.0) << c.target;
        EXPECT_EQ(acting->physicsBody->FindFixture(mine) == nullptr, c.selfLoses) << c.target;
        EXPECT_EQ(partner->physicsBody->FindFixture(theirs) == nullptr, c.otherLoses) << c.target;
        delete acting;
        delete partner;
    }
}

// The world, binding and removal built-ins read their values first to last, so that the first
// one that is no number is the one the error names. Before, gravity and the bindings read them as
// the arguments of one call, last first in this build, and the removal read the fixture before
// the target.
TEST_F(PhysicsBuiltins, ValuesAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    testbuiltins::ExpectNumbersReadInArgumentOrder(
        trap, "physics_world_gravity physics_fixture_bind physics_fixture_bind_ext physics_remove_fixture", 0);
}

TEST_F(PhysicsBuiltins, DensitiesWhoseMassTheLibraryCannotTakeAreRefused)
{
    using testbuiltins::CallBuiltinFor;
    physics.world.AddObject(0, "crate");
    physics.world.AddObject(1, "other");
    CInstance* crate = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.world.Spawn(1, 40.0f, 0.0f);
    const int32_t made = static_cast<int32_t>(CallReal("physics_fixture_bind", {Real(BoxFixture(1)), Real(0)}));
    ASSERT_GE(made, 0);
    const float mass = crate->physicsBody->body->GetMass();
    ASSERT_GT(mass, 0.0f);
    auto density = [&] {
        std::vector<ScriptValue> args = {Real(made)};
        return CallBuiltinFor(crate, "physics_get_density", args).real;
    };
    // Just above 0 the inverse mass leaves the float range; far up the mass is infinite. The
    // library would stop the process on either: the change is refused and the body keeps its
    // mass. A density it takes goes through.
    struct Case
    {
        double density;
        double kept;
    } cases[] = {{4e-41, 1.0}, {1e-39, 1.0}, {3e38, 1.0}, {0.5, 0.5}, {1e-30, 1e-30}, {0.0, 0.0}};
    for (const Case& c : cases)
    {
        std::vector<ScriptValue> args = {Real(made), Real(c.density)};
        CallBuiltinFor(crate, "physics_set_density", args);
        EXPECT_FLOAT_EQ(static_cast<float>(density()), static_cast<float>(c.kept)) << c.density;
        if (c.kept > 0.0) // a body of no mass counts as one of 1 in the library
        {
            EXPECT_NEAR(crate->physicsBody->body->GetMass(), mass * c.kept, mass * c.kept * 1e-5) << c.density;
        }
        EXPECT_TRUE(Physics_Finite(crate->physicsBody->body->GetMass())) << c.density;
        std::vector<ScriptValue> back = {Real(made), Real(1)};
        CallBuiltinFor(crate, "physics_set_density", back);
    }
    EXPECT_FLOAT_EQ(crate->physicsBody->body->GetMass(), mass);

    // The same densities bound: onto the crate's body beside its fixture (whose removal would
    // leave the new one alone) and as the first fixture of the other object's new body.
    for (double refused : {4e-41, 3e38})
        for (int target : {0, 1})
            EXPECT_EQ(CallReal("physics_fixture_bind", {Real(BoxFixture(refused)), Real(target)}), -1)
                << refused << " on object " << target;
    EXPECT_GE(CallReal("physics_fixture_bind", {Real(BoxFixture(2)), Real(1)}), 0);
}

// A fixture's damping reaches the body it binds as the script set it, negative values too
// (the library's body definition would stop the process on those).
TEST_F(PhysicsBuiltins, TheBoundBodyTakesTheFixturesDampingNegativeValuesToo)
{
    physics.world.AddObject(0, "drifter");
    struct Case
    {
        double linear, angular;
    } cases[] = {{-0.5, 0.0}, {0.0, -2.0}, {-1.0, -1.0}, {0.25, 0.75}};
    for (const Case& c : cases)
    {
        CInstance* drifter = physics.world.Spawn(0, 0.0f, 0.0f);
        const int32_t f = BoxFixture(1);
        CallReal("physics_fixture_set_linear_damping", {Real(f), Real(c.linear)});
        CallReal("physics_fixture_set_angular_damping", {Real(f), Real(c.angular)});
        std::vector<ScriptValue> args = {Real(f), Real(drifter->id)};
        EXPECT_EQ(testbuiltins::CallBuiltinFor(drifter, "physics_fixture_bind", args).real, 0) << c.linear;
        CallReal("physics_fixture_delete", {Real(f)});
        ASSERT_NE(drifter->physicsBody, nullptr) << c.linear;
        const b2Body* body = drifter->physicsBody->body;
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), static_cast<float>(c.linear));
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), static_cast<float>(c.angular));
    }
    physics.Frame();
}

TEST_F(PhysicsBuiltins, ForcesNeedAWorldButTorqueOnlyABody)
{
    physics.world.AddObject(0, "spinner");
    CInstance* spinner = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(spinner, 4, 4, 1.0f);
    // The room loses its world; the body stays with the world that made it.
    CPhysicsWorld* world = physics.room->physicsWorld;
    physics.room->physicsWorld = nullptr;
    CurrentRoomPhysicsWorld = nullptr;
    RuntimeErrorTrap trap;
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("physics_apply_force", &id));
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    ScriptValue args[4] = {Real(0), Real(0), Real(10), Real(0)};
    ScriptValue* pointers[4] = {&args[0], &args[1], &args[2], &args[3]};
    VM_CallBuiltin(spinner, spinner, &result, 4, id, pointers);
    EXPECT_NE(trap.LastReport().find("The current room does not have a physics world representation"),
              std::string::npos)
        << trap.LastReport();
    trap.Next();
    ASSERT_TRUE(Function_Find("physics_apply_torque", &id));
    VM_CallBuiltin(spinner, spinner, &result, 1, id, pointers + 2);
    EXPECT_FALSE(trap.Reported());
    EXPECT_TRUE(spinner->physicsBody->body->IsAwake());
    physics.room->physicsWorld = world;
    CurrentRoomPhysicsWorld = world;
}

// Sizes, offsets and points in pixels reach the library multiplied by the world's scale and
// angles in degrees as radians; forces, gravity and the fixture's own numbers go as given.
TEST_F(PhysicsBuiltins, PixelsAndDegreesReachTheLibraryInItsUnits)
{
    using testbuiltins::CallBuiltinFor;
    const float s = physics.World()->scale;
    physics.world.AddObject(0, "block");
    const int32_t circle = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
    CallReal("physics_fixture_set_circle_shape", {Real(circle), Real(10)});
    EXPECT_FLOAT_EQ(PhysicsFixture_Find(circle)->Shape()->m_radius, 10.0f * s);
    const int32_t box = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
    CallReal("physics_fixture_set_box_shape", {Real(box), Real(10), Real(20)});
    const b2Vec2 corner = static_cast<const b2PolygonShape*>(PhysicsFixture_Find(box)->Shape())->m_vertices[2];
    EXPECT_FLOAT_EQ(corner.x, 10.0f * s);
    EXPECT_FLOAT_EQ(corner.y, 20.0f * s);
    EXPECT_FLOAT_EQ(PhysicsFixture_Find(box)->definition.friction, 0.2f);
    CallReal("physics_fixture_set_density", {Real(box), Real(1)});

    CallReal("physics_world_gravity", {Real(3), Real(-5)});
    EXPECT_EQ(physics.World()->world->GetGravity(), b2Vec2(3.0f, -5.0f));

    // The offset moves the body the other way, in pixels.
    CInstance* offset = physics.world.Spawn(0, 50.0f, 40.0f);
    std::vector<ScriptValue> ext = {Real(box), Real(offset->id), Real(30), Real(0)};
    EXPECT_EQ(CallBuiltinFor(offset, "physics_fixture_bind_ext", ext).real, 0);
    EXPECT_FLOAT_EQ(offset->physicsBody->body->GetPosition().x, 20.0f * s);
    EXPECT_FLOAT_EQ(offset->physicsBody->body->GetPosition().y, 40.0f * s);
    EXPECT_FLOAT_EQ(offset->physicsBody->body->GetFixtureList()->GetFriction(), 0.2f);

    // Bound to an object, the result is the index the last instance got: the one that had a
    // body already gets index 1, the new one index 0.
    physics.world.AddObject(1, "pair");
    CInstance* first = physics.world.Spawn(1, 300.0f, 0.0f);
    physics.world.Spawn(1, 400.0f, 0.0f);
    physics.BindBox(first, 4, 4, 1.0f);
    EXPECT_EQ(CallReal("physics_fixture_bind", {Real(box), Real(1)}), 0);

    // An impulse at a point 10 pixels below the centre turns the body by that lever in metres.
    CInstance* spun = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(spun, 4, 4, 1.0f);
    std::vector<ScriptValue> impulse = {Real(0), Real(10), Real(10), Real(0)};
    CallBuiltinFor(spun, "physics_apply_impulse", impulse);
    const b2Body* body = spun->physicsBody->body;
    EXPECT_NEAR(body->GetAngularVelocity(), -(10.0f * s) * 10.0f / body->GetInertia(), 1e-3);
    std::vector<ScriptValue> friction = {Real(0), Real(-1)};
    CallBuiltinFor(spun, "physics_set_friction", friction);
    EXPECT_EQ(body->GetFixtureList()->GetFriction(), 0.0f);
    std::vector<ScriptValue> restitution = {Real(0), Real(0.25)};
    CallBuiltinFor(spun, "physics_set_restitution", restitution);
    std::vector<ScriptValue> index = {Real(0)};
    EXPECT_EQ(CallBuiltinFor(spun, "physics_get_restitution", index).real, 0.25);

    // Local points and directions turn with the body: on a body turned a quarter, an impulse
    // along its own x axis at its own centre moves it along the world's y axis without a turn,
    // and a local force does the same over a step (without gravity).
    CallReal("physics_world_gravity", {Real(0), Real(0)});
    for (const char* name : {"physics_apply_local_impulse", "physics_apply_local_force"})
    {
        CInstance* turned = physics.world.Spawn(0, 600.0f, 300.0f);
        physics.BindBox(turned, 4, 4, 1.0f);
        turned->physicsBody->SetRotation(90.0f);
        std::vector<ScriptValue> push = {Real(0), Real(0), Real(10), Real(0)};
        CallBuiltinFor(turned, name, push);
        if (std::string(name).find("force") != std::string::npos) physics.Frame();
        const b2Body* t = turned->physicsBody->body;
        EXPECT_GT(t->GetLinearVelocity().y, 0.0f) << name;
        EXPECT_NEAR(t->GetLinearVelocity().x, 0.0f, 1e-4f * t->GetLinearVelocity().y) << name;
        EXPECT_NEAR(t->GetAngularVelocity(), 0.0f, 1e-4f) << name;
    }

    // A long thin box tested at 90 degrees reaches a box 30 pixels below; at 0 it does not.
    CInstance* bar = physics.world.Spawn(0, 1000.0f, 0.0f);
    CInstance* below = physics.world.Spawn(0, 0.0f, 30.0f);
    physics.BindBox(bar, 40, 2, 1.0f);
    physics.BindBox(below, 4, 4, 1.0f);
    for (double angle : {0.0, 90.0})
    {
        std::vector<ScriptValue> test = {Real(0), Real(0), Real(angle), Real(below->id)};
        EXPECT_EQ(CallBuiltinFor(bar, "physics_test_overlap", test).real, angle == 90.0 ? 1 : 0) << angle;
    }
}

TEST_F(PhysicsBuiltins, WorldCreateTwiceKeepsTheWorldAndItsBodies)
{
    physics.world.AddObject(0, "thing");
    CInstance* thing = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(thing, 4, 4, 1.0f);
    CPhysicsWorld* before = physics.World();
    CallReal("physics_world_create", {Real(0.5)});
    EXPECT_EQ(physics.World(), before);
    EXPECT_FLOAT_EQ(before->scale, 0.5f);
    EXPECT_EQ(before->world->GetBodyCount(), 1);
    RuntimeErrorTrap trap;
    CallReal("physics_world_create", {Real(0)});
    EXPECT_FLOAT_EQ(before->scale, 0.5f);
    EXPECT_TRUE(trap.Reported());
    trap.Next();
    CallReal("physics_world_update_iterations", {Real(0)}); // taken as given
    EXPECT_EQ(before->iterations, 0);
    EXPECT_FALSE(trap.Reported());
}

// physics_world_update_iterations given a script object converts it once: its valueOf, which
// counts its runs in global.n and gives one more than the count, runs once and the world takes
// the 2 of that run. Before, it was converted once to test it against 1 and again to use it,
// and the world took the 3 of the second run.
TEST_F(PhysicsBuiltins, TheIterationCountIsConvertedOnce)
{
    JS_RegisterCompilerBuiltins();
    TestBytecode bc(".code count\n.script count\n    push.v $n$ global\n    push.i 1\n    add.i.v\n"
                    "    pop.v.v $n$ global\n    push.v $n$ global\n    push.i 1\n    add.i.v\n    ret.v\n"
                    ".code main\n    push.d 0\n    conv.d.v\n    pop.v.v $n$ global\n" +
                    CallLinesWithObject("physics_world_update_iterations", {"OBJ"}) +
                    "    popz.v\n    push.v $n$ global\n    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The load leaves no room current: the test's room with its world is again.
    CurrentRoom = physics.room;
    CurrentRoomPhysicsWorld = physics.World();
    ScriptValue runs = bc.Run("main");
    EXPECT_EQ(runs.real, 1.0);
    ScriptValue_Release(&runs);
    EXPECT_EQ(physics.World()->iterations, 2);
}

// A room without a world gets one from physics_world_create: of the scale given, stepping at
// the room's speed, and current for the frame loop, which then moves bodies bound in it.
TEST(PhysicsWorldCreation, ARoomWithoutAWorldGetsOneAtItsSpeed)
{
    TestPhysicsRoom physics(0.0f, 40); // no world yet
    ASSERT_EQ(physics.World(), nullptr);
    CallReal("physics_world_create", {Real(0.25)});
    CPhysicsWorld* made = physics.World();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CurrentRoomPhysicsWorld, made);
    EXPECT_FLOAT_EQ(made->scale, 0.25f);
    EXPECT_EQ(made->updateSpeed, 40);
    physics.world.AddObject(0, "faller");
    CInstance* faller = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(faller, 4, 4, 1.0f);
    physics.Frame();
    EXPECT_GT(faller->y, 0.0f); // the default gravity pulls it down the screen
}

// Without a current room the world built-ins report that there is none to make a world for and
// change nothing; with a room but no world the others report the missing world.
TEST(PhysicsWorldCreation, WithoutARoomOrAWorldTheWorldBuiltInsReport)
{
    TestPhysicsRoom physics(0.0f);
    RuntimeErrorTrap trap;
    CurrentRoom = nullptr;
    const struct
    {
        const char* name;
        std::vector<double> args;
    } calls[] = {
        {"physics_world_create", {0.1}},
        {"physics_world_gravity", {0, 5}},
        {"physics_world_update_speed", {30}},
        {"physics_world_update_iterations", {4}},
    };
    for (const auto& c : calls)
    {
        trap.Next();
        std::vector<ScriptValue> args;
        for (double d : c.args)
            args.push_back(Real(d));
        CallReal(c.name, args);
        EXPECT_NE(trap.LastReport().find("No room is available to create a physics world for"),
                  std::string::npos)
            << c.name << ": " << trap.LastReport();
    }
    CurrentRoom = physics.room;
    EXPECT_EQ(physics.room->physicsWorld, nullptr);
    const struct
    {
        const char* name;
        const char* report;
    } worldless[] = {
        {"physics_pause_enable",
         "physics_pause_enable() The current room does not have a physics world representation"},
        {"physics_world_draw_debug", "The current room does not have a physics world representation"},
        {"physics_world_update_speed", "The current room does not have a physics world representation"},
    };
    for (const auto& c : worldless)
    {
        trap.Next();
        CallReal(c.name, {Real(1)});
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << c.name << ": " << trap.LastReport();
    }
    trap.Next();
}

// physics_pause_enable stops the world's steps and lets them go on again.
TEST_F(PhysicsBuiltins, PausingTheWorldHoldsItsBodiesUntilItIsResumed)
{
    physics.world.AddObject(0, "faller");
    CInstance* faller = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(faller, 4, 4, 1.0f);
    CallReal("physics_world_gravity", {Real(0), Real(10)});
    CallReal("physics_pause_enable", {Real(1)});
    EXPECT_TRUE(physics.World()->paused);
    physics.Frame();
    EXPECT_EQ(faller->physicsBody->body->GetPosition().y, 0.0f);
    CallReal("physics_pause_enable", {Real(0)});
    EXPECT_FALSE(physics.World()->paused);
    physics.Frame();
    EXPECT_GT(faller->physicsBody->body->GetPosition().y, 0.0f);
}

// The fixture's flag setters and its edge and chain shapes reach the bodies it binds: kinematic
// makes a body of no density kinematic, awake false binds a sleeping body, sensor a sensor
// fixture; the edge's ends and the chain's points are scaled, and a looped chain closes.
TEST_F(PhysicsBuiltins, FixtureFlagsAndEdgeAndChainShapesReachTheBoundBody)
{
    using testbuiltins::CallBuiltinFor;
    const float s = physics.World()->scale;
    physics.world.AddObject(0, "part");
    auto bindTo = [&](int32_t fixture)
    {
        CInstance* instance = physics.world.Spawn(0, 0.0f, 0.0f);
        std::vector<ScriptValue> args = {Real(fixture), Real(instance->id)};
        EXPECT_EQ(CallBuiltinFor(instance, "physics_fixture_bind", args).real, 0) << fixture;
        return instance;
    };

    const int32_t mover = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
    CallReal("physics_fixture_set_circle_shape", {Real(mover), Real(4)});
    CallReal("physics_fixture_set_density", {Real(mover), Real(0)});
    EXPECT_EQ(bindTo(mover)->physicsBody->body->GetType(), b2_staticBody);
    CallReal("physics_fixture_set_kinematic", {Real(mover)});
    EXPECT_EQ(bindTo(mover)->physicsBody->body->GetType(), b2_kinematicBody);

    const int32_t sleeper = BoxFixture(1);
    CallReal("physics_fixture_set_awake", {Real(sleeper), Real(0)});
    EXPECT_FALSE(bindTo(sleeper)->physicsBody->body->IsAwake());
    CallReal("physics_fixture_set_awake", {Real(sleeper), Real(1)});
    EXPECT_TRUE(bindTo(sleeper)->physicsBody->body->IsAwake());

    const int32_t sensor = BoxFixture(1);
    CallReal("physics_fixture_set_sensor", {Real(sensor), Real(1)});
    EXPECT_TRUE(bindTo(sensor)->physicsBody->body->GetFixtureList()->IsSensor());
    CallReal("physics_fixture_set_sensor", {Real(sensor), Real(0)});
    EXPECT_FALSE(bindTo(sensor)->physicsBody->body->GetFixtureList()->IsSensor());

    const int32_t edge = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
    CallReal("physics_fixture_set_edge_shape", {Real(edge), Real(10), Real(20), Real(100), Real(50)});
    const b2Shape* made = bindTo(edge)->physicsBody->body->GetFixtureList()->GetShape();
    ASSERT_EQ(made->GetType(), b2Shape::e_edge);
    const auto* e = static_cast<const b2EdgeShape*>(made);
    EXPECT_FLOAT_EQ(e->m_vertex1.x, 10.0f * s);
    EXPECT_FLOAT_EQ(e->m_vertex1.y, 20.0f * s);
    EXPECT_FLOAT_EQ(e->m_vertex2.x, 100.0f * s);
    EXPECT_FLOAT_EQ(e->m_vertex2.y, 50.0f * s);

    // Three points: two edges open, three when the chain loops back to its first point.
    for (bool loop : {false, true})
    {
        const int32_t chain = static_cast<int32_t>(CallReal("physics_fixture_create", {}));
        CallReal("physics_fixture_set_chain_shape", {Real(chain), Real(loop ? 1 : 0)});
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{100.0, 0.0}, std::pair{100.0, 100.0}})
            CallReal("physics_fixture_add_point", {Real(chain), Real(x), Real(y)});
        const b2Shape* bound = bindTo(chain)->physicsBody->body->GetFixtureList()->GetShape();
        ASSERT_EQ(bound->GetType(), b2Shape::e_chain) << loop;
        const auto* c = static_cast<const b2ChainShape*>(bound);
        EXPECT_EQ(c->GetChildCount(), loop ? 3 : 2) << loop;
        EXPECT_FLOAT_EQ(c->m_vertices[1].x, 100.0f * s) << loop;
    }

    // A fixture id that names none is reported by each.
    RuntimeErrorTrap trap;
    for (const char* name :
         {"physics_fixture_set_kinematic", "physics_fixture_set_awake", "physics_fixture_set_sensor",
          "physics_fixture_set_polygon_shape", "physics_fixture_set_chain_shape"})
    {
        trap.Next();
        CallReal(name, {Real(9999), Real(1)});
        EXPECT_NE(trap.LastReport().find("The physics fixture does not exist"), std::string::npos)
            << name << ": " << trap.LastReport();
    }
    trap.Next();
}

// An angular impulse changes the spin of a dynamic body by impulse / inertia at once; a static
// body keeps still.
TEST_F(PhysicsBuiltins, AnAngularImpulseSpinsADynamicBodyAtOnce)
{
    using testbuiltins::CallBuiltinFor;
    physics.world.AddObject(0, "wheel");
    CInstance* wheel = physics.world.Spawn(0, 0.0f, 0.0f);
    CInstance* post = physics.world.Spawn(0, 100.0f, 0.0f);
    physics.BindBox(wheel, 4, 4, 1.0f);
    physics.BindBox(post, 4, 4, 0.0f);
    const b2Body* body = wheel->physicsBody->body;
    wheel->physicsBody->body->SetAwake(false);
    std::vector<ScriptValue> impulse = {Real(0.5)};
    CallBuiltinFor(wheel, "physics_apply_angular_impulse", impulse);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 0.5f / body->GetInertia());
    CallBuiltinFor(post, "physics_apply_angular_impulse", impulse);
    EXPECT_EQ(post->physicsBody->body->GetAngularVelocity(), 0.0f);
}

// physics_mass_properties takes the mass, the centre in pixels (scaled into the body) and the
// inertia about the body's origin; a centre so far out that the inertia about it would not be
// positive is refused and the body keeps its mass.
TEST_F(PhysicsBuiltins, MassPropertiesTakeTheCentreInPixelsAndRefuseANegativeCentralInertia)
{
    using testbuiltins::CallBuiltinFor;
    const float s = physics.World()->scale;
    physics.world.AddObject(0, "weight");
    CInstance* weight = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(weight, 4, 4, 1.0f);
    const b2Body* body = weight->physicsBody->body;
    std::vector<ScriptValue> set = {Real(2), Real(10), Real(0), Real(5)};
    CallBuiltinFor(weight, "physics_mass_properties", set);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().x, 10.0f * s);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().y, 0.0f);
    EXPECT_FLOAT_EQ(body->GetInertia(), 5.0f);
    // 1 about the origin with 3 kilograms 10 pixels (1 metre) out leaves -2 about the centre.
    std::vector<ScriptValue> refused = {Real(3), Real(10), Real(0), Real(1)};
    CallBuiltinFor(weight, "physics_mass_properties", refused);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetInertia(), 5.0f);
}

// The friction of a bound fixture reads back through physics_get_friction as set (a negative
// one as 0); an index the body does not have reads 0.
TEST_F(PhysicsBuiltins, TheFrictionOfABoundFixtureReadsBack)
{
    using testbuiltins::CallBuiltinFor;
    physics.world.AddObject(0, "slider");
    CInstance* slider = physics.world.Spawn(0, 0.0f, 0.0f);
    const int32_t f = BoxFixture(1);
    CallReal("physics_fixture_set_friction", {Real(f), Real(0.7)});
    std::vector<ScriptValue> bind = {Real(f), Real(slider->id)};
    ASSERT_EQ(CallBuiltinFor(slider, "physics_fixture_bind", bind).real, 0);
    std::vector<ScriptValue> first = {Real(0)}, missing = {Real(5)};
    EXPECT_FLOAT_EQ(static_cast<float>(CallBuiltinFor(slider, "physics_get_friction", first).real), 0.7f);
    std::vector<ScriptValue> change = {Real(0), Real(0.3)};
    CallBuiltinFor(slider, "physics_set_friction", change);
    EXPECT_FLOAT_EQ(static_cast<float>(CallBuiltinFor(slider, "physics_get_friction", first).real), 0.3f);
    EXPECT_EQ(CallBuiltinFor(slider, "physics_get_friction", missing).real, 0.0);
}

// ---- Debug drawing -------------------------------------------------------------------------

TEST(PhysicsDebugDrawing, ColoursAndFlagsConvertAsTheScriptsExpect)
{
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(0.5f, 0.9f, 0.5f)), 128 + 230 * 256 + 128 * 65536);
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(1.0f, 0.0f, 0.0f)), 0); // 256 keeps its low 8 bits
    struct Case
    {
        uint32_t script;
        uint32_t library;
    } cases[] = {{1, b2Draw::e_shapeBit}, {2, b2Draw::e_jointBit},  {4, b2Draw::e_centerOfMassBit},
                 {8, b2Draw::e_aabbBit},  {16, 0},                  {32, 0},
                 {64, b2Draw::e_pairBit}, {1 | 4, b2Draw::e_shapeBit | b2Draw::e_centerOfMassBit}};
    for (const Case& c : cases)
        EXPECT_EQ(PhysicsDebug_LibraryFlags(c.script), c.library) << c.script;
}

// ---- Joints --------------------------------------------------------------------------------

namespace
{
struct PhysicsJoints : PhysicsBuiltins
{
    CInstance* a = nullptr;
    CInstance* b = nullptr;
    void SetUp() override
    {
        physics.world.AddObject(0, "link");
        a = physics.world.Spawn(0, 0.0f, 0.0f);
        b = physics.world.Spawn(0, 100.0f, 0.0f);
        physics.BindBox(a, 4, 4, 1.0f);
        physics.BindBox(b, 4, 4, 1.0f);
    }
    double Joint(const char* name, std::vector<double> rest)
    {
        std::vector<ScriptValue> args{Real(a->id), Real(b->id)};
        for (double d : rest)
            args.push_back(Real(d));
        return CallReal(name, args);
    }
    double Get(double id, int property) { return CallReal("physics_joint_get_value", {Real(id), Real(property)}); }
};
} // namespace

TEST_F(PhysicsJoints, IdsCountOnAndAreNeverReused)
{
    const double first = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    const double second = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    CallReal("physics_joint_delete", {Real(first)});
    EXPECT_EQ(Joint("physics_joint_distance_create", {0, 0, 100, 0, 0}), first + 2);
    RuntimeErrorTrap trap;
    Get(first, 15);
    EXPECT_NE(trap.LastReport().find("A joint does not exist"), std::string::npos);
}

// A joint maker's flags, read once the bodies are found, are read first to last: with every flag
// no number, the error names the first. Before, the flags were read as the arguments of one
// call, the last first in this build.
TEST_F(PhysicsJoints, FlagsAreReadFirstToLast)
{
    RuntimeErrorTrap trap;
    const struct
    {
        const char* name;
        int count;
        std::vector<int> flags;
    } makers[] = {
        {"physics_joint_revolute_create", 11, {6, 9, 10}},
        {"physics_joint_prismatic_create", 13, {8, 11, 12}},
        {"physics_joint_wheel_create", 12, {6, 11}},
    };
    for (const auto& m : makers)
    {
        std::vector<ScriptValue> args{Real(a->id), Real(b->id)};
        for (int i = 2; i < m.count; ++i)
            args.push_back(std::find(m.flags.begin(), m.flags.end(), i) != m.flags.end() ? testvalues::Str("north")
                                                                                           : Real(i == 2 ? 50 : 0));
        EXPECT_TRUE(testbuiltins::FirstErrorNamesArgument(trap, m.name, std::move(args), m.flags[0]));
    }
    trap.Next();
}

TEST_F(PhysicsJoints, AGearNeedsTwoRevoluteOrPrismaticJoints)
{
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
    const double distance = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const int32_t before = PhysicsJoint_LastId();
    EXPECT_EQ(Joint("physics_joint_gear_create", {revolute, distance, 1}), -1);
    EXPECT_EQ(PhysicsJoint_LastId(), before);
    const double gear = Joint("physics_joint_gear_create", {revolute, prismatic, 1});
    EXPECT_GT(gear, 0);
    // Deleting a coupled joint deletes the gear over it first.
    CallReal("physics_joint_delete", {Real(revolute)});
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(gear)), nullptr);
}

TEST_F(PhysicsJoints, ValuesReadBackInTheScriptsUnits)
{
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 30, 60, 1, 0, 0, 0, 0});
    EXPECT_NEAR(Get(revolute, 19), 30.0, 1e-4);
    EXPECT_NEAR(Get(revolute, 20), 60.0, 1e-4);
    EXPECT_EQ(Get(revolute, 21), 1.0);
    const double weld = Joint("physics_joint_weld_create", {50, 0, 90, 0, 0, 0});
    EXPECT_NEAR(Get(weld, 8), -1.5707964, 1e-6);
    const double distance = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    const double rope = Joint("physics_joint_rope_create", {0, 0, 100, 0, 150, 0});
    struct Case
    {
        double id;
        int property;
        double expected;
    } cases[] = {{distance, 15, 100.0}, {rope, 22, 150.0}};
    for (const Case& c : cases)
    {
        const double read = Get(c.id, c.property);
        EXPECT_NEAR(read, c.expected, 1e-3) << c.property;
        CallReal("physics_joint_set_value", {Real(c.id), Real(c.property), Real(read)});
        EXPECT_NEAR(Get(c.id, c.property), read, 1e-4) << c.property;
    }
    CallReal("physics_joint_set_value", {Real(distance), Real(18), Real(4)});
    EXPECT_EQ(Get(distance, 18), 4.0);
    CallReal("physics_joint_set_value", {Real(revolute), Real(8), Real(2)}); // read only
    EXPECT_NEAR(Get(revolute, 19), 30.0, 1e-4);
    EXPECT_EQ(Get(distance, 99), 0.0);

    // Anchors, translation and angle follow the bodies: b moved 20 pixels along the prismatic
    // axis, then turned by 0.5 radians.
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    b2Body* moved = b->physicsBody->body;
    moved->SetTransform(moved->GetPosition() + b2Vec2(20.0f * physics.World()->scale, 0.0f), 0.0f);
    const Case slid[] = {{prismatic, 0, 50.0}, {prismatic, 1, 10.0}, {prismatic, 11, 20.0}};
    for (const Case& c : slid)
        EXPECT_NEAR(Get(c.id, c.property), c.expected, 1e-3) << c.property;
    moved->SetTransform(moved->GetPosition(), 0.5f);
    EXPECT_NEAR(Get(revolute, 8), 0.5, 1e-6);
}

// Limits, motors and springs set through the built-ins reach the library joint.
TEST_F(PhysicsJoints, LimitsMotorsAndSpringsReachTheLibrary)
{
    const float s = physics.World()->scale;
    // Limits given either way round reach the library in order (it needs lower <= upper).
    for (const auto& limits : {std::pair{-10.0, 20.0}, std::pair{20.0, -10.0}})
    {
        auto* prismatic = static_cast<b2PrismaticJoint*>(
            PhysicsJoint_Find(static_cast<int32_t>(Joint("physics_joint_prismatic_create",
                                                         {50, 0, 1, 0, limits.first, limits.second, 1, 0, 0, 0, 0})))
                ->joint);
        EXPECT_FLOAT_EQ(prismatic->GetLowerLimit(), -10.0f * s) << limits.first;
        EXPECT_FLOAT_EQ(prismatic->GetUpperLimit(), 20.0f * s) << limits.first;
    }

    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 30, 60, 0, 0, 0, 0, 0});
    EXPECT_EQ(Get(revolute, 21), 0.0);
    CallReal("physics_joint_set_value", {Real(revolute), Real(21), Real(1)});
    EXPECT_EQ(Get(revolute, 21), 1.0);
    // A lower limit set above the upper one takes the upper one with it.
    CallReal("physics_joint_set_value", {Real(revolute), Real(19), Real(90)});
    EXPECT_NEAR(Get(revolute, 19), 90.0, 1e-4);
    EXPECT_NEAR(Get(revolute, 20), 90.0, 1e-4);

    // What the library cannot take makes no joint: a body joined to itself, a negative force.
    EXPECT_EQ(CallReal("physics_joint_distance_create",
                       {Real(a->id), Real(a->id), Real(0), Real(0), Real(10), Real(0), Real(0)}),
              -1);
    EXPECT_EQ(Joint("physics_joint_friction_create", {50, 0, -5, 5, 0}), -1);

    const double wheel = Joint("physics_joint_wheel_create", {50, 0, 0, 1, 0, 10, 1, 0, 0, 0});
    CallReal("physics_joint_enable_motor", {Real(wheel), Real(1)});
    EXPECT_TRUE(static_cast<b2WheelJoint*>(PhysicsJoint_Find(static_cast<int32_t>(wheel))->joint)->IsMotorEnabled());

    const double friction = Joint("physics_joint_friction_create", {50, 0, 5, 5, 0});
    CallReal("physics_joint_set_value", {Real(friction), Real(23), Real(0)});
    EXPECT_EQ(Get(friction, 23), 0.0);

    // A rope is slack below its length; a distance joint back at frequency 0 is a rigid rod.
    const double rope = Joint("physics_joint_rope_create", {0, 0, 100, 0, 150, 0});
    EXPECT_LE(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(static_cast<int32_t>(rope))->joint)->GetMinLength(),
              b2_linearSlop);
    const double distance = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    CallReal("physics_joint_set_value", {Real(distance), Real(18), Real(4)});
    CallReal("physics_joint_set_value", {Real(distance), Real(18), Real(0)});
    const auto* rod = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(static_cast<int32_t>(distance))->joint);
    EXPECT_FLOAT_EQ(rod->GetMinLength(), rod->GetLength());
    EXPECT_FLOAT_EQ(rod->GetMaxLength(), rod->GetLength());
}

TEST_F(PhysicsJoints, DestroyingAnInstanceRemovesItsJoints)
{
    const double distance = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    Joint("physics_joint_gear_create", {revolute, prismatic, 1});
    delete b;
    b = nullptr;
    RuntimeErrorTrap trap;
    Get(distance, 15);
    EXPECT_NE(trap.LastReport().find("A joint does not exist"), std::string::npos);
    EXPECT_EQ(physics.World()->world->GetJointCount(), 0);
}

TEST_F(PhysicsJoints, InstancesThatCannotBeFoundAreNamed)
{
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("physics_joint_distance_create", {Real(a->id), Real(123456), Real(0), Real(0), Real(0), Real(0), Real(0)}), -1);
    EXPECT_NE(trap.LastReport().find("Unable to find instance: 123456"), std::string::npos) << trap.LastReport();
    trap.Next();
    physics.world.AddObject(1, "nobody");
    EXPECT_EQ(CallReal("physics_joint_distance_create", {Real(1), Real(a->id), Real(0), Real(0), Real(0), Real(0), Real(0)}), -1);
    EXPECT_NE(trap.LastReport().find("Unable to find instance: 1"), std::string::npos) << trap.LastReport();
}

// A number that is not finite, in any argument a maker hands the library, makes no joint.
TEST_F(PhysicsJoints, NumbersThatAreNotFiniteMakeNoJoint)
{
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const int32_t joints = physics.World()->world->GetJointCount();
    const double inf = INFINITY;
    const struct
    {
        const char* maker;
        std::vector<double> args;
    } cases[] = {
        {"physics_joint_distance_create", {0, 0, inf, 0, 0}},
        {"physics_joint_rope_create", {0, 0, 100, 0, inf, 0}},
        {"physics_joint_revolute_create", {50, 0, 0, 0, 0, inf, 0, 0, 0}},
        {"physics_joint_prismatic_create", {50, 0, inf, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, NAN, 0, 0}},
        {"physics_joint_pulley_create", {0, -50, 100, -50, 0, 0, 0, 0, inf, 0}},
        {"physics_joint_wheel_create", {50, 0, 0, 1, 0, 0, 0, inf, 0, 0}},
        {"physics_joint_wheel_create", {50, 0, 0, inf, 0, 0, 0, 0, 0, 0}},
        {"physics_joint_weld_create", {50, 0, inf, 0, 0, 0}},
        {"physics_joint_friction_create", {50, 0, inf, 5, 0}},
        {"physics_joint_gear_create", {revolute, prismatic, inf}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Joint(c.maker, c.args), -1) << c.maker;
    EXPECT_EQ(physics.World()->world->GetJointCount(), joints);
}

// A gear over a joint id that names no joint is reported and makes nothing.
TEST_F(PhysicsJoints, AGearOverAMissingJointIsReported)
{
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
    const int32_t before = physics.World()->world->GetJointCount();
    RuntimeErrorTrap trap;
    for (const auto& pair : {std::pair{revolute, 9999.0}, std::pair{9999.0, revolute}})
    {
        trap.Next();
        EXPECT_EQ(Joint("physics_joint_gear_create", {pair.first, pair.second, 1}), -1);
        EXPECT_NE(trap.LastReport().find("A joint does not exist"), std::string::npos) << trap.LastReport();
    }
    trap.Next();
    EXPECT_EQ(physics.World()->world->GetJointCount(), before);
}

// A pulley's ground anchors are pixels; its local anchors are metres in each body's own frame,
// turned with the body. Its lengths read back in pixels; a ratio that is not positive makes
// no joint.
TEST_F(PhysicsJoints, APulleyHangsFromItsGroundAnchorsByLocalAnchorsInMetres)
{
    // a at (0, 0), b at (100, 0); the ground anchors 50 pixels above each; b's local anchor
    // 1 metre (10 pixels) along its own x axis.
    const double pulley = Joint("physics_joint_pulley_create", {0, -50, 100, -50, 0, 0, 1, 0, 1, 0});
    ASSERT_GT(pulley, 0);
    struct Case
    {
        int property;
        double expected;
    } read[] = {{0, 0.0}, {1, 0.0},   {2, 110.0},
                {3, 0.0}, {15, 50.0}, {16, std::sqrt(10.0 * 10.0 + 50.0 * 50.0)},
                {22, 0.0}};
    for (const Case& c : read)
        EXPECT_NEAR(Get(pulley, c.property), c.expected, 1e-3) << c.property;
    // b turned a quarter: its local anchor now lies 10 pixels below its centre.
    b->physicsBody->body->SetTransform(b->physicsBody->body->GetPosition(), b2_pi / 2.0f);
    const double turned = Joint("physics_joint_pulley_create", {0, -50, 100, -50, 0, 0, 1, 0, 1, 0});
    EXPECT_NEAR(Get(turned, 2), 100.0, 1e-3);
    EXPECT_NEAR(Get(turned, 3), 10.0, 1e-3);
    EXPECT_NEAR(Get(turned, 16), 60.0, 1e-3);

    const int32_t joints = physics.World()->world->GetJointCount();
    for (double ratio : {0.0, -1.0})
        EXPECT_EQ(Joint("physics_joint_pulley_create", {0, -50, 100, -50, 0, 0, 0, 0, ratio, 0}), -1)
            << ratio;
    EXPECT_EQ(physics.World()->world->GetJointCount(), joints);
}

// Motor speed (7), maximum motor torque (10) and maximum motor force (14) change only the kinds
// that have them and read back from those; a motor speed change wakes both bodies, and none
// is made on a joint without a motor. A friction joint's maximum force (24) takes no negative
// value.
TEST_F(PhysicsJoints, MotorValuesChangeOnlyTheKindsThatHaveThem)
{
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 0, 0, 0});
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double wheel = Joint("physics_joint_wheel_create", {50, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    const double distance = Joint("physics_joint_distance_create", {0, 0, 100, 0, 0});
    const double friction = Joint("physics_joint_friction_create", {50, 0, 5, 5, 0});
    auto set = [](double id, int property, double value) {
        CallReal("physics_joint_set_value", {Real(id), Real(property), Real(value)});
    };
    for (double id : {revolute, prismatic, wheel})
    {
        set(id, 7, 3);
        EXPECT_FLOAT_EQ(static_cast<float>(Get(id, 7)), 3.0f) << id;
        set(id, 10, 40);
        set(id, 14, 25);
    }
    struct Case
    {
        double id;
        int property;
        double expected;
    } cases[] = {
        {revolute, 10, 40},  {wheel, 10, 40},   {prismatic, 10, 0},
        {prismatic, 14, 25}, {revolute, 14, 0}, {wheel, 14, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(static_cast<float>(Get(c.id, c.property)), static_cast<float>(c.expected))
            << c.id << " " << c.property;
    const auto* slide =
        static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(static_cast<int32_t>(prismatic))->joint);
    EXPECT_EQ(slide->GetMaxMotorForce(), 25.0f);
    EXPECT_EQ(slide->GetMotorSpeed(), 3.0f);
    EXPECT_EQ(Get(distance, 7), 0.0);

    b2Body* bodyA = a->physicsBody->body;
    b2Body* bodyB = b->physicsBody->body;
    for (const auto& [id, wakes] : {std::pair{distance, false}, std::pair{revolute, true},
                                    std::pair{wheel, true}, std::pair{prismatic, true}})
    {
        bodyA->SetAwake(false);
        bodyB->SetAwake(false);
        set(id, 7, 1);
        EXPECT_EQ(bodyA->IsAwake(), wakes) << id;
        EXPECT_EQ(bodyB->IsAwake(), wakes) << id;
    }

    set(friction, 24, 7);
    EXPECT_EQ(Get(friction, 24), 7.0);
    set(friction, 24, -1);
    EXPECT_EQ(Get(friction, 24), 7.0);
    EXPECT_EQ(Get(friction, 23), 5.0);
}

// Speeds and translations read from the bodies' motion: a prismatic's joint speed (12) and a
// wheel's translation (11, pixels) and spin (12), as the library gives them.
TEST_F(PhysicsJoints, JointSpeedsAndTranslationsFollowTheBodies)
{
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double wheel = Joint("physics_joint_wheel_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    b2Body* moved = b->physicsBody->body;
    moved->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    moved->SetAngularVelocity(3.0f);
    moved->SetTransform(moved->GetPosition() + b2Vec2(20.0f * physics.World()->scale, 0.0f), 0.0f);
    struct Case
    {
        double id;
        int property;
        double expected;
    } cases[] = {
        {prismatic, 12, 2.0}, {wheel, 11, 20.0}, {wheel, 12, 3.0}, {wheel, 7, 0.0}, {wheel, 15, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Get(c.id, c.property), c.expected, 1e-4) << c.id << " " << c.property;
}

// A motor's torque (9, and 6 as the revolute's reaction torque) or force (13) is the library's
// impulse over the frame's step at the world's update speed: a motor on a body pinned at its
// centre to a static one, bringing it from rest to 3 in one step well within its maximum (10,
// 14), takes 3 x the body's inertia or mass per step.
TEST_F(PhysicsJoints, AMotorsTorqueOrForceIsWhatItTookOverTheStep)
{
    CallReal("physics_world_gravity", {Real(0), Real(0)});
    CInstance* pin = physics.world.Spawn(0, 300.0f, 0.0f);
    CInstance* rotor = physics.world.Spawn(0, 300.0f, 0.0f);
    physics.BindBox(pin, 4, 4, 0.0f);
    physics.BindBox(rotor, 4, 4, 1.0f);
    b2Body* body = rotor->physicsBody->body;
    const double perStep = physics.World()->updateSpeed;
    const double inertia = body->GetInertia(), mass = body->GetMass();
    // Anchors at the rotor's centre; maximum 1000, speed 3, motor on.
    const struct
    {
        const char* maker;
        std::vector<double> args;
        std::vector<std::pair<int, double>> values;
    } motors[] = {
        {"physics_joint_revolute_create",
         {300, 0, 0, 0, 0, 1000, 3, 1, 0},
         {{9, 3 * inertia * perStep}, {6, 3 * inertia * perStep}, {10, 1000}}},
        {"physics_joint_prismatic_create",
         {300, 0, 1, 0, 0, 0, 0, 1000, 3, 1, 0},
         {{13, 3 * mass * perStep}, {14, 1000}}},
        {"physics_joint_wheel_create",
         {300, 0, 0, 1, 1, 1000, 3, 0, 0, 0},
         {{9, 3 * inertia * perStep}, {10, 1000}}},
    };
    for (const auto& m : motors)
    {
        body->SetTransform(b2Vec2(300.0f * physics.World()->scale, 0.0f), 0.0f);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        std::vector<ScriptValue> args{Real(pin->id), Real(rotor->id)};
        for (double d : m.args)
            args.push_back(Real(d));
        const double id = CallReal(m.maker, args);
        ASSERT_GT(id, 0) << m.maker;
        physics.Frame();
        for (const auto& [property, expected] : m.values)
            EXPECT_NEAR(Get(id, property), expected, expected * 1e-3) << m.maker << " " << property;
        CallReal("physics_joint_delete", {Real(id)});
    }
}

// A rod holding a weight at 60 degrees below its fixed end pulls with the part of the weight
// along the rod on the first frame: the reaction force (4, 5) on the weight, in newtons.
TEST_F(PhysicsJoints, ARodsReactionForceIsThePartOfTheWeightAlongIt)
{
    CInstance* pin = physics.world.Spawn(0, 300.0f, 0.0f);
    CInstance* weight = physics.world.Spawn(0, 350.0f, 50.0f * std::sqrt(3.0f));
    physics.BindBox(pin, 4, 4, 0.0f);
    physics.BindBox(weight, 4, 4, 1.0f);
    CallReal("physics_world_gravity", {Real(0), Real(10)});
    const double rod =
        CallReal("physics_joint_distance_create", {Real(pin->id), Real(weight->id), Real(300), Real(0),
                                                   Real(weight->x), Real(weight->y), Real(0)});
    ASSERT_GT(rod, 0);
    const double mg = weight->physicsBody->body->GetMass() * 10.0;
    physics.Frame();
    // Along the rod (cos 60, sin 60), pulling the weight back up towards the pin.
    EXPECT_NEAR(Get(rod, 4), -mg * 0.5 * std::sqrt(3.0) / 2.0, mg * 1e-3);
    EXPECT_NEAR(Get(rod, 5), -mg * 0.75, mg * 1e-3);
}

// Springs of wheel and weld joints: a frequency above 0 gives the library joint the stiffness
// and damping of that frequency and damping ratio for the two bodies, and both read back;
// frequency 0 takes the spring away.
TEST_F(PhysicsJoints, WheelAndWeldSpringsReachTheLibraryAndReadBack)
{
    const b2Body* bodyA = a->physicsBody->body;
    const b2Body* bodyB = b->physicsBody->body;
    float linearK = 0.0f, linearC = 0.0f, angularK = 0.0f, angularC = 0.0f;
    b2LinearStiffness(linearK, linearC, 4.0f, 0.5f, bodyA, bodyB);
    b2AngularStiffness(angularK, angularC, 4.0f, 0.5f, bodyA, bodyB);
    ASSERT_GT(linearK, 0.0f);
    ASSERT_GT(angularK, 0.0f);

    const double wheel = Joint("physics_joint_wheel_create", {50, 0, 0, 1, 0, 0, 0, 4, 0.5, 0});
    const double weld = Joint("physics_joint_weld_create", {50, 0, 0, 4, 0.5, 0});
    const auto* w = static_cast<b2WheelJoint*>(PhysicsJoint_Find(static_cast<int32_t>(wheel))->joint);
    const auto* d = static_cast<b2WeldJoint*>(PhysicsJoint_Find(static_cast<int32_t>(weld))->joint);
    EXPECT_FLOAT_EQ(w->GetStiffness(), linearK);
    EXPECT_FLOAT_EQ(w->GetDamping(), linearC);
    EXPECT_FLOAT_EQ(d->GetStiffness(), angularK);
    EXPECT_FLOAT_EQ(d->GetDamping(), angularC);
    for (double id : {wheel, weld})
    {
        EXPECT_FLOAT_EQ(static_cast<float>(Get(id, 17)), 0.5f) << id;
        EXPECT_FLOAT_EQ(static_cast<float>(Get(id, 18)), 4.0f) << id;
        EXPECT_EQ(Get(id, 15), 0.0) << id;
        CallReal("physics_joint_set_value", {Real(id), Real(18), Real(0)});
    }
    EXPECT_EQ(w->GetStiffness(), 0.0f);
    EXPECT_EQ(d->GetStiffness(), 0.0f);
    EXPECT_EQ(d->GetDamping(), 0.0f);
}

// A property a kind does not have reads 0, also where the library joint underneath has such a
// value: a rope is a distance joint but has no length (15), a revolute no translation (11).
TEST_F(PhysicsJoints, PropertiesAKindDoesNotHaveReadZero)
{
    const double rope = Joint("physics_joint_rope_create", {0, 0, 100, 0, 150, 0});
    const double revolute = Joint("physics_joint_revolute_create", {50, 0, 0, 0, 0, 0, 2, 0, 0});
    const double prismatic = Joint("physics_joint_prismatic_create", {50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const double friction = Joint("physics_joint_friction_create", {50, 0, 5, 6, 0});
    const double gear = Joint("physics_joint_gear_create", {revolute, prismatic, 2});
    b2Body* moved = b->physicsBody->body;
    moved->SetTransform(moved->GetPosition() + b2Vec2(2.0f, 0.0f), 0.5f);
    struct Case
    {
        double id;
        int property;
    } cases[] = {{rope, 15},     {rope, 17}, {revolute, 11}, {revolute, 22}, {prismatic, 8},
                 {friction, 22}, {gear, 7},  {gear, 15},     {friction, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.id, c.property), 0.0) << c.id << " " << c.property;
    // What each does have is there.
    EXPECT_NEAR(Get(rope, 22), 150.0, 1e-3);
    EXPECT_NEAR(Get(revolute, 8), 0.5, 1e-6);
    EXPECT_EQ(Get(friction, 24), 5.0);
    EXPECT_EQ(Get(friction, 23), 6.0);
}

// Physics built-ins called in a with block over a script object, which is then self (the
// instance that ran the code, with a body, is other): a joint maker given -1 as inst1 or inst2
// reports "Unable to find instance: -1" and gives -1; physics_draw_debug draws nothing and
// reports nothing. Before, the object's memory was read as an instance's physics body.
TEST(PhysicsScriptObjectSelf, AScriptObjectAsSelfIsNoInstance)
{
    JS_RegisterCompilerBuiltins();
    Physics_RegisterBuiltins();
    const struct
    {
        const char* call;
        std::vector<std::string> args;
        const char* report; // "" when none
        double result;      // the call's result; NaN when it leaves none
    } cases[] = {
        {"physics_joint_distance_create",
         {"-1", "-2", "0", "0", "100", "0", "0"},
         "Unable to find instance: -1",
         -1.0},
        {"physics_joint_distance_create",
         {"-2", "-1", "0", "0", "100", "0", "0"},
         "Unable to find instance: -1",
         -1.0},
        {"physics_draw_debug", {}, "", std::nan("")},
    };
    std::string mains;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const std::string n = std::to_string(k);
        mains += ".code main" + n + "\n" + PushObjectWithMethod("valueOf") + "    pushenv done" + n +
                 " object\nbody" + n + ":" + CallLinesWithObject(cases[k].call, cases[k].args) +
                 "    pop.v.v $made$ global\ndone" + n + ": popenv body" + n +
                 "\n    push.v $made$ global\n    ret.v\n";
    }
    TestBytecode bc(".code convert\n.script convert\n    push.d 0\n    conv.d.v\n    ret.v\n" + mains);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The load takes the objects away: the room, its world and the instance come after it.
    TestPhysicsRoom physics;
    physics.world.AddObject(0, "link");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(a, 4, 4, 1.0f);
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& c = cases[k];
        SCOPED_TRACE(k);
        RuntimeErrorTrap trap;
        ScriptValue made = bc.Run("main" + std::to_string(k), a, nullptr);
        if (*c.report)
            EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        if (std::isnan(c.result))
            EXPECT_NE(made.Kind(), ValueKind::Real);
        else
            EXPECT_EQ(made.real, c.result);
        ScriptValue_Release(&made);
    }
    EXPECT_EQ(physics.World()->world->GetJointCount(), 0);
}

// A built-in's number argument is a script object whose valueOf deletes the fixture or joint
// the built-in names (physics_fixture_delete, physics_joint_delete) or, changing the acting
// instance into an object without physics, its body (instance_change): the built-in answers
// as for one that is not there. Before, the fixture setters wrote to the deleted fixture, the
// joint values read and wrote the deleted joint record, and the body built-ins and the joint
// makers acted on the deleted body.
TEST(PhysicsConversions, WhatAConvertedArgumentDeletesCountsAsMissing)
{
    const struct
    {
        const char* call;
        std::vector<const char*> args; // in order; OBJ is the object, F the fixture, J the joint
        const char* deletes;           // "fixture", "joint" or "body"
        const char* report;
    } cases[] = {
        {"physics_fixture_set_density", {"F", "OBJ"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_restitution", {"F", "OBJ"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_friction", {"F", "OBJ"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_collision_group",
         {"F", "OBJ"},
         "fixture",
         "The physics fixture does not exist"},
        {"physics_fixture_set_linear_damping", {"F", "OBJ"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_angular_damping",
         {"F", "OBJ"},
         "fixture",
         "The physics fixture does not exist"},
        {"physics_fixture_set_circle_shape", {"F", "OBJ"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_box_shape", {"F", "OBJ", "2"}, "fixture", "The physics fixture does not exist"},
        {"physics_fixture_set_edge_shape",
         {"F", "OBJ", "0", "4", "4"},
         "fixture",
         "The physics fixture does not exist"},
        {"physics_fixture_add_point", {"F", "OBJ", "0"}, "fixture", "The physics fixture does not exist"},
        {"physics_joint_get_value", {"J", "OBJ"}, "joint", "A joint does not exist"},
        {"physics_joint_set_value", {"J", "18", "OBJ"}, "joint", "A joint does not exist"},
        {"physics_apply_force", {"OBJ", "0", "1", "1"}, "body", "does not have an associated physics"},
        {"physics_apply_local_impulse",
         {"0", "0", "OBJ", "1"},
         "body",
         "does not have an associated physics"},
        {"physics_apply_torque", {"OBJ"}, "body", "does not have an associated physics"},
        {"physics_mass_properties", {"OBJ", "0", "0", "1"}, "body", "does not have an associated physics"},
        {"physics_get_density", {"OBJ"}, "body", "does not have an associated physics"},
        {"physics_set_friction", {"0", "OBJ"}, "body", "does not have an associated physics"},
        {"physics_joint_distance_create",
         {"-1", "-2", "OBJ", "0", "100", "0", "0"},
         "body",
         "physics_joint_distance_create: An instance does not have"},
        {"physics_joint_revolute_create",
         {"-1", "-2", "OBJ", "0", "0", "0", "0", "0", "0", "0", "0"},
         "body",
         "physics_joint_revolute_create: An instance does not have"},
        {"physics_joint_rope_create",
         {"-1", "-2", "OBJ", "0", "100", "0", "100", "0"},
         "body",
         "physics_rope_distance_create: An instance does not have"},
        {"physics_joint_prismatic_create",
         {"-1", "-2", "OBJ", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"},
         "body",
         "physics_joint_prismatic_create: An instance does not have"},
        {"physics_joint_pulley_create",
         {"-1", "-2", "OBJ", "0", "0", "0", "0", "0", "0", "0", "1", "0"},
         "body",
         "physics_joint_pulley_create: An instance does not have"},
        {"physics_joint_wheel_create",
         {"-1", "-2", "OBJ", "0", "0", "1", "0", "0", "0", "0", "0", "0"},
         "body",
         "physics_joint_wheel_create: An instance does not have"},
        {"physics_joint_gear_create",
         {"-1", "-2", "J", "J", "OBJ"},
         "body",
         "physics_joint_gear_create: An instance does not have"},
        {"physics_joint_weld_create",
         {"-1", "-2", "OBJ", "0", "0", "0", "0", "0"},
         "body",
         "physics_joint_weld_create: An instance does not have"},
        {"physics_joint_friction_create",
         {"-1", "-2", "OBJ", "0", "0", "0", "0"},
         "body",
         "physics_joint_friction_create: An instance does not have"},
    };
    // Case k: the code entry maink makes a fixture and a joint of the two instances (global.fix,
    // global.joint), the last of each, and calls the built-in, with the instance whose body is deleted as
    // self and the other as other; the script convk, which its object's valueOf runs, deletes what the case
    // names (the body with self's id kept in global.who) and gives 1.
    const size_t count = std::size(cases);
    std::string scripts, mains;
    for (size_t k = 0; k < count; ++k)
    {
        const std::string what = cases[k].deletes, n = std::to_string(k);
        scripts += ".code conv" + n + "\n.script conv" + n + "\n";
        if (what == "fixture")
            scripts += "    push.v $fix$ global\n    call.i physics_fixture_delete 1\n";
        else if (what == "joint")
            scripts += "    push.v $joint$ global\n    call.i physics_joint_delete 1\n";
        else
            scripts += "    push.v $who$ global\n    conv.v.i\n    pushenv done" + n + "\nbody" + n +
                       ": push.d 0\n    conv.d.v\n    push.d 1\n    conv.d.v\n    call.i instance_change 2\n"
                       "    popz.v\ndone" +
                       n + ": popenv body" + n + "\n    push.d 0\n    conv.d.v\n";
        scripts += "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n";
        mains += ".code main" + n + "\n    push.v $id$\n    pop.v.v $who$ global\n";
        mains += "    call.i physics_fixture_create 0\n    pop.v.v $fix$ global\n";
        for (const char* number : {"0", "0", "100", "0", "0", "-2", "-1"})
            mains += "    push.d " + std::string(number) + "\n    conv.d.v\n";
        mains += "    call.i physics_joint_distance_create 7\n    pop.v.v $joint$ global\n";
        for (auto arg = cases[k].args.rbegin(); arg != cases[k].args.rend(); ++arg)
        {
            const std::string text = *arg;
            if (text == "OBJ")
                mains += ReplaceAll(PushObjectWithMethod("valueOf"), "100000", std::to_string(100000 + k));
            else if (text == "F" || text == "J")
                mains += text == "F" ? "    push.v $fix$ global\n" : "    push.v $joint$ global\n";
            else
                mains += "    push.d " + text + "\n    conv.d.v\n";
        }
        mains += "    call.i " + std::string(cases[k].call) + " " + std::to_string(cases[k].args.size()) +
                 "\n    ret.v\n";
    }
    JS_RegisterCompilerBuiltins();
    Function_Game_Register();
    Physics_RegisterBuiltins();
    const bool ownsBuiltins = BuiltinVariableCount == 0;
    if (ownsBuiltins) Variable_BuiltIn_Init(); // as the runner registers them (self's id is one)
    TestBytecode bc(".builtin id\n" + scripts + mains);
    ASSERT_TRUE(bc.loaded) << bc.error;

    // The load takes the objects away: the room, its world and the instances come after it.
    TestPhysicsRoom physics;
    physics.world.AddObject(0, "link");
    physics.world.AddObject(1, "plain");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    CInstance* b = physics.world.Spawn(0, 100.0f, 0.0f);
    physics.BindBox(b, 4, 4, 1.0f);
    for (size_t k = 0; k < count; ++k)
    {
        const auto& c = cases[k];
        SCOPED_TRACE(c.call);
        const std::string what = c.deletes;
        if (a->object_index != 0)
        {
            std::vector<ScriptValue> back{Real(0), Real(0)};
            ScriptValue changed = testbuiltins::CallBuiltinFor(a, "instance_change", back);
            ScriptValue_Release(&changed);
        }
        if (!a->physicsBody) physics.BindBox(a, 4, 4, 1.0f);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main" + std::to_string(k), a, b);
        ScriptValue_Release(&r);
        // The fixture and the joint the code made: the last ones.
        CPhysicsFixture* next = PhysicsFixture_Create();
        const int32_t fixture = next->id - 1, joint = PhysicsJoint_LastId();
        PhysicsFixture_Delete(next->id);
        EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << trap.LastReport();
        if (what == "fixture")
            EXPECT_EQ(PhysicsFixture_Find(fixture), nullptr);
        else if (what == "joint")
            EXPECT_EQ(PhysicsJoint_Find(joint), nullptr);
        else
            EXPECT_EQ(a->physicsBody, nullptr);
        PhysicsFixture_Delete(fixture);
        CallReal("physics_joint_delete", {Real(joint)});
    }
    EXPECT_EQ(physics.World()->world->GetJointCount(), 0);
    if (ownsBuiltins) Variable_FreeBuiltInTable();
}
