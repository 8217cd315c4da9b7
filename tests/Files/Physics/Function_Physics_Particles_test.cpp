// The physics_particle_* built-ins: groups and their table, region deletion, data records in
// byte buffers and drawing as sprite quads; and the particle layer's stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Physics/Function_Physics.h"
#include "host/particles/particles.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestValues.h"

#if defined(__SANITIZE_ADDRESS__)
// The address checker's call that hands the memory it holds back from reuse to its heap.
extern "C" void __sanitizer_purge_allocator(void);
#endif

using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
struct PhysicsParticles : ::testing::Test
{
    TestPhysicsRoom physics;
    particles::ParticleSystem* System() { return physics.World()->Particles(); }
    double Create(double x, double y, double colour = 0, double alpha = 1, double category = 0, double flags = 0)
    {
        return CallReal("physics_particle_create", {Real(flags), Real(x), Real(y), Real(0), Real(0), Real(colour), Real(alpha), Real(category)});
    }
    void Begin(double x = 100)
    {
        CallReal("physics_particle_group_begin",
                 {Real(0), Real(0), Real(x), Real(100), Real(0), Real(0), Real(0), Real(0), Real(0xffffff),
                  Real(1), Real(1), Real(0)});
    }
};
} // namespace

TEST_F(PhysicsParticles, GroupIdsTakeTheFirstEmptySlot)
{
    Begin();
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    EXPECT_EQ(CallReal("physics_particle_group_end", {}), 0);
    EXPECT_EQ(CallReal("physics_particle_group_end", {}), 1);
    EXPECT_EQ(CallReal("physics_particle_group_end", {}), 2);
    EXPECT_EQ(physics.World()->particleGroups.size(), 3u);
    EXPECT_EQ(CallReal("physics_particle_group_count", {Real(0)}), CallReal("physics_particle_group_count", {Real(1)}));
    EXPECT_GT(CallReal("physics_particle_group_count", {Real(0)}), 0);
    CallReal("physics_particle_group_delete", {Real(0)});
    EXPECT_EQ(CallReal("physics_particle_group_end", {}), 0);
    EXPECT_EQ(CallReal("physics_particle_group_get_x", {Real(7)}), 0);   // outside the table
    EXPECT_EQ(CallReal("physics_particle_group_get_x", {Real(1)}), 100); // its position, in pixels
    CallReal("physics_particle_group_join", {Real(1), Real(1)});           // the same id: nothing
    EXPECT_NE(physics.World()->particleGroups[1], nullptr);
}

TEST_F(PhysicsParticles, TheIdOfAGroupTheLayerRemovedStaysGoneWhileLaterGroupsAreMade)
{
    Begin();
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 0);
    // Every particle of group 0 goes; the layer then removes the emptied group at the step.
    CallReal("physics_particle_delete_region_circle", {Real(100), Real(100), Real(1000)});
    physics.Frame();
    ASSERT_EQ(CallReal("physics_particle_count", {}), 0);
#if defined(__SANITIZE_ADDRESS__)
    // Lets the memory freed so far be handed out again at once, as a plain heap would.
    __sanitizer_purge_allocator();
#endif
    // Later groups, at 300 pixels, may be made where group 0 was; its id still names no group.
    Begin(300);
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    for (int i = 1; i <= 64; ++i)
        ASSERT_EQ(CallReal("physics_particle_group_end", {}), i);
    EXPECT_EQ(CallReal("physics_particle_group_get_x", {Real(0)}), 0);
    EXPECT_EQ(CallReal("physics_particle_group_count", {Real(0)}), 0);
    EXPECT_EQ(CallReal("physics_particle_group_get_x", {Real(64)}), 300);
}

TEST_F(PhysicsParticles, GroupShapesFollowTheirBuiltIns)
{
    Begin();
    CallReal("physics_particle_group_box", {Real(0), Real(0), Real(0)});
    const b2Shape* shape = physics.World()->particleGroupDef->shape;
    ASSERT_EQ(shape->GetType(), b2Shape::e_polygon);
    const auto* box = static_cast<const b2PolygonShape*>(shape);
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 0.1f); // half extents of 1 pixel x the scale
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 0.1f);
    CallReal("physics_particle_group_add_point", {Real(0), Real(2), Real(0)}); // a fifth corner
    EXPECT_EQ(box->m_count, 5);
    CallReal("physics_particle_group_polygon", {Real(0)});
    for (int i = 0; i < 9; ++i)
        CallReal("physics_particle_group_add_point", {Real(i), Real(i * i), Real(0)});
    EXPECT_EQ(static_cast<const b2PolygonShape*>(physics.World()->particleGroupDef->shape)->m_count, 8);
    CallReal("physics_particle_group_circle", {Real(-10), Real(0)});
    EXPECT_FLOAT_EQ(physics.World()->particleGroupDef->shape->m_radius, 1.0f);
    CallReal("physics_particle_group_add_point", {Real(0), Real(0), Real(0)}); // nothing on a circle
    EXPECT_EQ(physics.World()->particleGroupDef->shape->GetType(), b2Shape::e_circle);
}

TEST_F(PhysicsParticles, PolygonGroupsTheLibraryCannotWrapFillNothing)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> points; // pixels
        bool fills;
    } cases[] = {
        {"triangle", {{0, 0}, {200, 0}, {0, 200}}, true},
        {"collinear", {{0, 0}, {100, 0}, {200, 0}}, false},
        // Finite points so far apart that the hull's cross products overflow.
        {"far apart", {{-2.1e38, 8320}, {420, 6.4e-39}, {0, 0}}, false},
    };
    for (const Case& c : cases)
    {
        Begin();
        CallReal("physics_particle_group_polygon", {});
        for (const auto& [x, y] : c.points)
            CallReal("physics_particle_group_add_point", {Real(x), Real(y)});
        const double group = CallReal("physics_particle_group_end", {});
        ASSERT_GE(group, 0) << c.name;
        EXPECT_EQ(CallReal("physics_particle_group_count", {Real(group)}) > 0, c.fills) << c.name;
    }
}

TEST_F(PhysicsParticles, AGroupFarFromTheOriginFillsWhatItsGridCanReach)
{
    // 1e9 pixels is 1e8 metres, where one grid stride (1.5 metres) is below a float's step:
    // the fill stops at the first line that does not advance instead of repeating it.
    CallReal("physics_particle_group_begin", {Real(0), Real(0), Real(1e9), Real(1e9), Real(0), Real(0),
                                              Real(0), Real(0), Real(0), Real(1), Real(1), Real(0)});
    CallReal("physics_particle_group_circle", {Real(100), Real(0)});
    const double group = CallReal("physics_particle_group_end", {});
    ASSERT_EQ(group, 0);
    EXPECT_LE(CallReal("physics_particle_group_count", {Real(group)}), 1);
    // Near the origin the same circle fills its whole grid.
    Begin();
    const double near = CallReal("physics_particle_group_end", {});
    EXPECT_GT(CallReal("physics_particle_group_count", {Real(near)}), 100);
}

TEST_F(PhysicsParticles, DataRecordsGoIntoTheBufferAndTheBufferSeeksBack)
{
    const int32_t buffer = Buffer_Create(64, 1, 1);
    EXPECT_EQ(CallReal("physics_particle_get_data", {Real(buffer), Real(2)}), -1);
    EXPECT_EQ(Buffer_Get(buffer)->position, 0); // nothing to write: untouched
    Create(10, 20, 0x0000ff, 0.502);
    Create(30, 40);
    Create(50, 60);
    IBuffer* b = Buffer_Get(buffer);
    b->Seek(buffer_seek_start, 4);
    EXPECT_EQ(CallReal("physics_particle_get_data", {Real(buffer), Real(2)}), -1);
    EXPECT_EQ(b->position, 4);
    float xy[6];
    std::memcpy(xy, b->data + 4, sizeof xy);
    EXPECT_FLOAT_EQ(xy[0], 10.0f);
    EXPECT_FLOAT_EQ(xy[5], 60.0f);
    EXPECT_EQ(b->usedSize, 28);

    b->Seek(buffer_seek_start, 0);
    CallReal("physics_particle_get_data_particle", {Real(0), Real(buffer), Real(8)});
    uint32_t colour = 0;
    std::memcpy(&colour, b->data, 4);
    EXPECT_EQ(colour >> 24, 128u);          // alpha on top
    EXPECT_EQ((colour >> 16) & 0xff, 255u); // then red
    EXPECT_EQ(colour & 0xffff, 0u);

    RuntimeErrorTrap trap;
    CallReal("physics_particle_get_data", {Real(999), Real(2)});
    EXPECT_NE(trap.LastReport().find("Illegal Buffer Index"), std::string::npos);
    // Missing arguments read as 0: index 0, buffer 0.
    trap.Next();
    CallReal("physics_particle_get_data_particle", {Real(0), Real(buffer)});
    Buffer_Delete(buffer);
}

TEST_F(PhysicsParticles, OneParticlesDataOutsideTheParticlesTouchesNothing)
{
    const int32_t buffer = Buffer_Create(16, 1, 1);
    Create(10, 20);
    IBuffer* b = Buffer_Get(buffer);
    for (double index : {-1.0, 1.0, 2147483647.0, -2147483648.0})
    {
        EXPECT_EQ(CallReal("physics_particle_get_data_particle", {Real(index), Real(buffer), Real(2)}), -1)
            << index;
        EXPECT_EQ(b->usedSize, 0) << index;
        EXPECT_EQ(b->position, 0) << index;
    }
    CallReal("physics_particle_get_data_particle", {Real(0), Real(buffer), Real(2)});
    EXPECT_EQ(b->usedSize, 8);
    Buffer_Delete(buffer);
    // Flags set past the last particle go nowhere.
    CallReal("physics_particle_set_flags", {Real(1), Real(4)});
    EXPECT_EQ(System()->GetFlagsBuffer()[0], 0u);
    EXPECT_EQ(CallReal("physics_particle_count", {}), 1);
}

TEST_F(PhysicsParticles, AlphaKeepsItsLowByteWhenStoredAndIsClampedWhenDrawn)
{
    Create(0, 0, 0, 1.5);
    EXPECT_EQ(System()->GetColourBuffer()[3], 126);
}

TEST_F(PhysicsParticles, RegionsAndFlagsReachTheParticles)
{
    Create(0, 0, 0, 1, 5);
    Create(100, 0, 0, 1, 6);
    Create(200, 0);
    CallReal("physics_particle_delete_region_circle", {Real(100), Real(0), Real(10)});
    EXPECT_EQ(System()->GetFlagsBuffer()[1] & particles::PARTICLE_ZOMBIE, particles::PARTICLE_ZOMBIE);
    CallReal("physics_particle_set_category_flags", {Real(5), Real(4)});
    EXPECT_EQ(System()->GetFlagsBuffer()[0], 4u);
    EXPECT_EQ(System()->GetFlagsBuffer()[2], 0u);
    physics.Frame();
    EXPECT_EQ(CallReal("physics_particle_count", {}), 2); // the zombie went at the step
    CallReal("physics_particle_delete_region_box", {Real(200), Real(0), Real(5), Real(5)});
    physics.Frame();
    EXPECT_EQ(CallReal("physics_particle_count", {}), 1);
    // A wide, low box takes its own half height: it stops short of a particle 20 below it.
    Create(300, 0);
    CallReal("physics_particle_delete_region_box", {Real(300), Real(20), Real(50), Real(5)});
    physics.Frame();
    EXPECT_EQ(CallReal("physics_particle_count", {}), 2);
    // Category 0 names every particle.
    CallReal("physics_particle_set_category_flags", {Real(0), Real(8)});
    EXPECT_EQ(System()->GetFlagsBuffer()[0], 8u);
    EXPECT_EQ(System()->GetFlagsBuffer()[1], 8u);
}

// The radius goes in and comes back in pixels; the layer holds it in metres.
TEST_F(PhysicsParticles, TheRadiusIsGivenAndReadInPixels)
{
    CallReal("physics_particle_set_radius", {Real(20)});
    EXPECT_FLOAT_EQ(System()->GetRadius(), 20.0f * physics.World()->scale);
    EXPECT_FLOAT_EQ(static_cast<float>(CallReal("physics_particle_get_radius", {})), 20.0f);
}

// Arguments are read first to last: of those that are not numbers, the earliest is reported
// (the first report silences the later), and one alone is reported however the others read.
// Before, a pair passed straight into a call (x and y of a position, or every argument of a
// drawing built-in) could be read last first, the box and circle regions read their size
// before their place, and physics_particle_set_flags left the flags of a missing particle
// unread.
TEST_F(PhysicsParticles, ArgumentsAreReadFirstToLast)
{
    auto ones = [](size_t count) { return std::vector<testbuiltins::ConvertibleValue>(count, {nullptr, 1}); };
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"physics_particle_create", ones(8), 0},
        {"physics_particle_delete_region_box", ones(4), 0},
        {"physics_particle_delete_region_circle", ones(3), 0},
        {"physics_particle_group_begin", ones(12), 0},
        {"physics_particle_draw", ones(4), 0},
        {"physics_particle_draw_ext", ones(9), 0},
        {"physics_particle_set_flags", testbuiltins::Numbers({99, 1}), 1}, // index 99: no such particle
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
}

TEST_F(PhysicsParticles, WithoutAWorldEachReportsItsOwnName)
{
    CPhysicsWorld* world = physics.room->physicsWorld;
    physics.room->physicsWorld = nullptr;
    RuntimeErrorTrap trap;
    EXPECT_EQ(CallReal("physics_particle_group_get_x", {Real(0)}), -1);
    EXPECT_NE(trap.LastReport().find("physics_particle_group_get_x() The current room does not have a physics world "
                                     "representation"),
              std::string::npos);
    trap.Next();
    CallReal("physics_particle_get_damping", {});
    EXPECT_NE(trap.LastReport().find("physics_particle_damping()"), std::string::npos);
    // A group getter reports the missing world before it reads its id (which it then does not).
    trap.Next();
    EXPECT_EQ(CallReal("physics_particle_group_get_mass", {testvalues::Str("a")}), -1);
    EXPECT_NE(trap.LastReport().find("physics_particle_group_get_mass() The current room"), std::string::npos)
        << trap.LastReport();
    physics.room->physicsWorld = world;
}

TEST(ParticleLayer, ParticlesFallAndRestOnFixtures)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(10.0f, 1.0f, b2Vec2(0.0f, 5.0f), 0.0f);
    ground->CreateFixture(&box, 0.0f);
    particles::ParticleSystem system(&world);
    system.SetRadius(0.1f);
    particles::ParticleDef p;
    p.position.Set(0.0f, 0.0f);
    ASSERT_EQ(system.CreateParticle(p), 0);
    for (int i = 0; i < 120; ++i)
        system.Step(1.0f / 60.0f);
    // Resting on the top of the box (y = 4), one radius above it.
    EXPECT_NEAR(system.GetPositionBuffer()[0].y, 3.9f, 0.02f);
    system.SetMaxCount(1);
    EXPECT_EQ(system.CreateParticle(p), -1);
}

// A particle dropped onto a circle, an edge or one edge of a chain comes to rest one radius
// above the surface under it, the surface's own skin counted: the chain's particle lies over its
// second edge, away from the first.
TEST(ParticleLayer, ParticlesRestOnCirclesEdgesAndChains)
{
    struct Row
    {
        const char* what;
        void (*make)(b2Body* ground);
        float restY;
    };
    const Row rows[] = {
        {"circle",
         [](b2Body* ground)
         {
             b2CircleShape circle;
             circle.m_p.Set(0.0f, 5.0f);
             circle.m_radius = 1.0f; // its top at y = 4
             ground->CreateFixture(&circle, 0.0f);
         },
         3.9f},
        {"edge",
         [](b2Body* ground)
         {
             b2EdgeShape edge;
             edge.SetTwoSided(b2Vec2(-10.0f, 4.0f), b2Vec2(10.0f, 4.0f));
             ground->CreateFixture(&edge, 0.0f);
         },
         3.9f - b2_polygonRadius},
        {"chain",
         [](b2Body* ground)
         {
             const b2Vec2 points[] = {b2Vec2(-10.0f, 4.0f), b2Vec2(-5.0f, 4.0f), b2Vec2(10.0f, 4.0f)};
             b2ChainShape chain;
             chain.CreateChain(points, 3, b2Vec2(-11.0f, 4.0f), b2Vec2(11.0f, 4.0f));
             ground->CreateFixture(&chain, 0.0f);
         },
         3.9f - b2_polygonRadius},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        b2World world(b2Vec2(0.0f, 10.0f));
        b2BodyDef def;
        row.make(world.CreateBody(&def));
        particles::ParticleSystem system(&world);
        system.SetRadius(0.1f);
        particles::ParticleDef p;
        p.position.Set(0.0f, 0.0f);
        ASSERT_EQ(system.CreateParticle(p), 0);
        for (int i = 0; i < 120; ++i)
            system.Step(1.0f / 60.0f);
        EXPECT_NEAR(system.GetPositionBuffer()[0].y, row.restY, 1e-4f);
        EXPECT_NEAR(system.GetPositionBuffer()[0].x, 0.0f, 1e-5f);
        EXPECT_NEAR(system.GetVelocityBuffer()[0].y, 0.0f, 1e-4f);
    }
}

// One step of two particles half a diameter apart (radius 0.5, no gravity) closing at 2 units
// a second: each is pushed a quarter of the overlap away from the other, their approach loses
// half of itself (damping 0.5, shared by the two), the push joins their velocities as a
// velocity over the step, and they move by that.
TEST(ParticleLayer, OverlappingParticlesArePushedApartAndLoseTheirApproach)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    particles::ParticleSystem system(&world);
    system.SetRadius(0.5f);
    system.SetDamping(0.5f);
    particles::ParticleDef p;
    p.velocity.Set(1.0f, 0.0f);
    ASSERT_EQ(system.CreateParticle(p), 0);
    p.position.Set(0.5f, 0.0f);
    p.velocity.Set(-1.0f, 0.0f);
    ASSERT_EQ(system.CreateParticle(p), 1);
    const float dt = 1.0f / 60.0f;
    system.Step(dt);
    // Velocities: +-1 less half the approach of 2, then the push of 0.125 over the step.
    const float speed = 0.125f / dt - 0.5f;
    EXPECT_NEAR(system.GetVelocityBuffer()[0].x, -speed, 1e-3f);
    EXPECT_NEAR(system.GetVelocityBuffer()[1].x, speed, 1e-3f);
    EXPECT_NEAR(system.GetPositionBuffer()[0].x, -0.125f - speed * dt, 1e-5f);
    EXPECT_NEAR(system.GetPositionBuffer()[1].x, 0.625f + speed * dt, 1e-5f);
    EXPECT_EQ(system.GetPositionBuffer()[0].y, 0.0f);
}

// The world's gravity reaches a step scaled by the gravity scale; a wall particle keeps its
// place whatever its velocity; a particle that moves into a fixture is put back outside it and
// keeps only the part of its velocity along the surface.
TEST(ParticleLayer, GravityScaleWallsAndFixturesShapeAStep)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(10.0f, 1.0f, b2Vec2(0.0f, 5.0f), 0.0f); // its top at y = 4
    ground->CreateFixture(&box, 0.0f);
    particles::ParticleSystem system(&world);
    system.SetRadius(0.1f);
    system.SetGravityScale(0.5f);
    particles::ParticleDef p;
    p.position.Set(-20.0f, 0.0f); // far from the box
    ASSERT_EQ(system.CreateParticle(p), 0);
    p.flags = particles::PARTICLE_WALL;
    p.position.Set(-25.0f, 0.0f);
    p.velocity.Set(1.0f, 1.0f);
    ASSERT_EQ(system.CreateParticle(p), 1);
    p.flags = 0;
    p.position.Set(0.0f, 3.9f); // touching the top, moving into it and along it
    p.velocity.Set(1.0f, 2.0f);
    ASSERT_EQ(system.CreateParticle(p), 2);
    const float dt = 1.0f / 60.0f;
    system.Step(dt);
    EXPECT_NEAR(system.GetVelocityBuffer()[0].y, 5.0f * dt, 1e-6f);
    EXPECT_NEAR(system.GetPositionBuffer()[0].y, 5.0f * dt * dt, 1e-6f);
    EXPECT_EQ(system.GetPositionBuffer()[1].x, -25.0f);
    EXPECT_EQ(system.GetPositionBuffer()[1].y, 0.0f);
    EXPECT_NEAR(system.GetVelocityBuffer()[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(system.GetVelocityBuffer()[2].y, 0.0f, 1e-5f);
    EXPECT_LE(system.GetPositionBuffer()[2].y, 3.9f + 1e-5f);
}

// A group made with an angular velocity turns at it: each particle's velocity is the group's
// turn about its position, read back in degrees a second. Its mass is its count times the
// particle mass, density x (0.75 diameter) squared.
TEST_F(PhysicsParticles, AGroupTurnsAtItsAngularVelocityAndWeighsItsParticles)
{
    System()->SetRadius(0.1f);
    System()->SetDensity(2.0f);
    // At (100, 100), turning at 90 degrees a second.
    CallReal("physics_particle_group_begin", {Real(0), Real(0), Real(100), Real(100), Real(0), Real(0),
                                              Real(0), Real(90), Real(0xffffff), Real(1), Real(1), Real(0)});
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 0);
    const double count = CallReal("physics_particle_group_count", {Real(0)});
    ASSERT_GT(count, 1);
    EXPECT_NEAR(CallReal("physics_particle_group_get_ang_vel", {Real(0)}), 90, 1e-3);
    const double stride = 1.5 * System()->GetRadius();
    EXPECT_NEAR(CallReal("physics_particle_group_get_mass", {Real(0)}), count * 2.0 * stride * stride, 1e-4);
}

// A later argument is a script object whose valueOf deletes what the built-in is about to use:
// the buffer the data records go into (buffer_delete), the polygon a point is added to (the
// group's shape made a circle), the group whose flags are set (joined into another) or, as the
// first item of the list of points, the list itself (ds_list_destroy). The built-ins answer as for a missing
// buffer, a shape that is not a polygon and a missing list: a list gone before all its points were read
// deletes nothing. Before, the records were written into the deleted buffer, the point into the deleted
// polygon, the flags into the ended group and the points read from the destroyed list.
TEST_F(PhysicsParticles, WhatAConvertedArgumentDeletesIsNotUsed)
{
    const struct
    {
        const char* setup; // code before the call
        const char* call;
        std::vector<const char*> args; // in order; OBJ is the object, B the buffer, L the list
        const char* deleter;           // the valueOf's code
        const char* report;            // "" when none
    } cases[] = {
        {"",
         "physics_particle_get_data",
         {"B", "OBJ"},
         "    push.v $buf$ global\n    call.i buffer_delete 1\n",
         "Illegal Buffer Index"},
        {"",
         "physics_particle_get_data_particle",
         {"0", "B", "OBJ"},
         "    push.v $buf$ global\n    call.i buffer_delete 1\n",
         "Illegal Buffer Index"},
        {"",
         "physics_particle_group_get_data",
         {"0", "B", "OBJ"},
         "    push.v $buf$ global\n    call.i buffer_delete 1\n",
         "Illegal Buffer Index"},
        {"    push.d 0\n    conv.d.v\n    call.i physics_particle_group_polygon 1\n    popz.v\n",
         "physics_particle_group_add_point",
         {"OBJ", "0"},
         "    push.d 0\n    conv.d.v\n    push.d 5\n    conv.d.v\n    call.i physics_particle_group_circle "
         "2\n",
         ""},
        {"",
         "physics_particle_delete_region_poly",
         {"L"},
         "    push.v $list$ global\n    call.i ds_list_destroy 1\n",
         "Data structure with index does not exist."},
        {"",
         "physics_particle_set_group_flags",
         {"1", "OBJ"},
         "    push.d 1\n    conv.d.v\n    push.d 0\n    conv.d.v\n    call.i physics_particle_group_join 2\n",
         ""},
    };
    // Case k: the script convk that its object's valueOf runs (the deleter, then 1) and the code
    // entry maink, which makes a buffer (global.buf) and a list whose first item is the object
    // followed by the corners of a box (global.list), then calls the built-in.
    std::string scripts, mains;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& c = cases[k];
        const std::string n = std::to_string(k);
        const std::string object =
            ReplaceAll(PushObjectWithMethod("valueOf"), "100000", std::to_string(100000 + k));
        scripts += ".code conv" + n + "\n.script conv" + n + "\n" + c.deleter +
                   "    popz.v\n    push.d 1\n    conv.d.v\n    ret.v\n";
        mains += ".code main" + n + "\n" + c.setup;
        mains += "    push.d 1\n    conv.d.v\n    push.d 1\n    conv.d.v\n    push.d 64\n    conv.d.v\n"
                 "    call.i buffer_create 3\n    pop.v.v $buf$ global\n";
        mains += "    call.i ds_list_create 0\n    pop.v.v $list$ global\n";
        for (const char* v : {"900", "0", "900", "900", "0", "900", "0"})
            mains += "    push.d " + std::string(v) + "\n    conv.d.v\n";
        mains += object + "    push.v $list$ global\n    call.i ds_list_add 9\n    popz.v\n";
        for (auto arg = c.args.rbegin(); arg != c.args.rend(); ++arg)
        {
            const std::string text = *arg;
            if (text == "OBJ")
                mains += object;
            else if (text == "B" || text == "L")
                mains += text == "B" ? "    push.v $buf$ global\n" : "    push.v $list$ global\n";
            else
                mains += "    push.d " + text + "\n    conv.d.v\n";
        }
        mains += "    call.i " + std::string(c.call) + " " + std::to_string(c.args.size()) + "\n    ret.v\n";
    }
    JS_RegisterCompilerBuiltins();
    Buffer_RegisterBuiltins();
    Function_Data_Structures_Register();
    TestBytecode bc(scripts + mains);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The load leaves no room current: the test's room with its world is again.
    CurrentRoom = physics.room;
    CurrentRoomPhysicsWorld = physics.World();
    Create(10, 10);
    Begin();
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 0);
    Begin(300);
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 1);
    const double count = CallReal("physics_particle_count", {});
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const auto& c = cases[k];
        SCOPED_TRACE(c.call);
        RuntimeErrorTrap trap;
        ScriptValue r = bc.Run("main" + std::to_string(k));
        ScriptValue_Release(&r);
        if (*c.report)
            EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << trap.LastReport();
        else
            EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        physics.Frame();
        EXPECT_EQ(CallReal("physics_particle_count", {}), count) << "no particle deleted";
        Buffer_FreeAll();
        DS_FreeAll();
    }
    const b2Shape* shape = physics.World()->particleGroupDef->shape;
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetType(), b2Shape::e_circle);
}

// A parameter setter or physics_particle_group_box given script objects converts each of them
// once: their valueOf (which counts its runs in global.n and gives 2) runs once per argument.
// Before, each was converted twice, once to test it and once to use it.
TEST_F(PhysicsParticles, EachArgumentIsConvertedOnce)
{
    const struct
    {
        const char* call;
        std::vector<const char*> args; // OBJ is the object
        double runs;
    } cases[] = {
        {"physics_particle_set_max_count", {"OBJ"}, 1},
        {"physics_particle_set_radius", {"OBJ"}, 1},
        {"physics_particle_set_density", {"OBJ"}, 1},
        {"physics_particle_set_damping", {"OBJ"}, 1},
        {"physics_particle_set_gravity_scale", {"OBJ"}, 1},
        {"physics_particle_group_box", {"OBJ", "OBJ", "0"}, 2},
    };
    std::string mains;
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        std::vector<std::string> args(cases[k].args.begin(), cases[k].args.end());
        mains += ".code main" + std::to_string(k) + "\n    push.d 0\n    conv.d.v\n    pop.v.v $n$ global\n" +
                 CallLinesWithObject(cases[k].call, args) + "    popz.v\n    push.v $n$ global\n    ret.v\n";
    }
    JS_RegisterCompilerBuiltins();
    TestBytecode bc(".code count\n.script count\n    push.v $n$ global\n    push.i 1\n    add.i.v\n"
                    "    pop.v.v $n$ global\n    push.d 2\n    conv.d.v\n    ret.v\n" +
                    mains);
    ASSERT_TRUE(bc.loaded) << bc.error;
    // The load leaves no room current: the test's room with its world is again.
    CurrentRoom = physics.room;
    CurrentRoomPhysicsWorld = physics.World();
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        SCOPED_TRACE(cases[k].call);
        ScriptValue runs = bc.Run("main" + std::to_string(k));
        EXPECT_EQ(runs.real, cases[k].runs);
        ScriptValue_Release(&runs);
    }
}

// physics_particle_delete marks one particle and a list of points deletes the particles inside
// its polygon; both go at the next step and the others stay where they were.
TEST_F(PhysicsParticles, OneParticleOrThoseInAListsPolygonGoAtTheNextStep)
{
    Function_Data_Structures_Register();
    Create(0, 0, 0, 1, 1);
    Create(100, 0, 0, 1, 2);
    Create(200, 0, 0, 1, 3);
    CallReal("physics_particle_delete", {Real(1)});
    EXPECT_EQ(System()->GetFlagsBuffer()[1] & particles::PARTICLE_ZOMBIE, particles::PARTICLE_ZOMBIE);
    EXPECT_EQ(System()->GetFlagsBuffer()[0] & particles::PARTICLE_ZOMBIE, 0u);
    CallReal("physics_particle_set_gravity_scale", {Real(0)});
    physics.Frame();
    ASSERT_EQ(CallReal("physics_particle_count", {}), 2);
    EXPECT_EQ(System()->GetUserDataBuffer()[0], 1);
    EXPECT_EQ(System()->GetUserDataBuffer()[1], 3);

    // A square 20 pixels wide around the particle at (200, 0), its corners as x, y items.
    const double list = CallReal("ds_list_create", {});
    for (double v : {190.0, -10.0, 210.0, -10.0, 210.0, 10.0, 190.0, 10.0})
        CallReal("ds_list_add", {Real(list), Real(v)});
    CallReal("physics_particle_delete_region_poly", {Real(list)});
    physics.Frame();
    ASSERT_EQ(CallReal("physics_particle_count", {}), 1);
    EXPECT_EQ(System()->GetUserDataBuffer()[0], 1);
    EXPECT_NEAR(System()->GetPositionBuffer()[0].x, 0.0f, 1e-4f);
    DS_FreeAll();
}

// Each data flag writes its own fields of a particle, in pixels where they are lengths, and all
// of them together come in the order flags, position, velocity, colour, category.
TEST_F(PhysicsParticles, EachDataFlagWritesItsOwnFields)
{
    CallReal("physics_particle_create",
             {Real(8), Real(10), Real(20), Real(30), Real(-40), Real(0x0000ff), Real(1), Real(-7)});
    // A field as the bits of its 4 bytes: the floats and integers it should hold.
    auto f32 = [](float v)
    {
        uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        return u;
    };
    const uint32_t colour = 0xffu << 24 | 0xffu << 16; // alpha on top, then red
    const struct
    {
        uint32_t flags;
        std::vector<uint32_t> words;
    } cases[] = {
        {1, {8u}},
        {2, {f32(10), f32(20)}},
        {4, {f32(30), f32(-40)}},
        {8, {colour}},
        {16, {static_cast<uint32_t>(-7)}},
        {31, {8u, f32(10), f32(20), f32(30), f32(-40), colour, static_cast<uint32_t>(-7)}},
        {32, {}},
    };
    for (const auto& c : cases)
    {
        const int32_t buffer = Buffer_Create(64, 1, 1);
        IBuffer* b = Buffer_Get(buffer);
        CallReal("physics_particle_get_data_particle", {Real(0), Real(buffer), Real(c.flags)});
        EXPECT_EQ(b->usedSize, static_cast<int32_t>(4 * c.words.size())) << c.flags;
        std::vector<uint32_t> words(c.words.size());
        std::memcpy(words.data(), b->data, 4 * words.size());
        EXPECT_EQ(words, c.words) << c.flags;
        Buffer_Delete(buffer);
    }
}

// A group's data holds only its own particles; an empty slot writes nothing and a missing
// buffer is reported.
TEST_F(PhysicsParticles, AGroupsDataHoldsOnlyItsOwnParticles)
{
    Create(10, 10);
    Begin(100);
    CallReal("physics_particle_group_circle", {Real(10), Real(0)});
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 0);
    Begin(300);
    ASSERT_EQ(CallReal("physics_particle_group_end", {}), 1);
    const double count = CallReal("physics_particle_group_count", {Real(1)});
    ASSERT_GT(count, 0);
    ASSERT_LT(count, CallReal("physics_particle_count", {}));
    const int32_t buffer = Buffer_Create(8, 1, 1); // growing
    EXPECT_EQ(CallReal("physics_particle_group_get_data", {Real(1), Real(buffer), Real(2)}), -1);
    IBuffer* b = Buffer_Get(buffer);
    ASSERT_EQ(b->usedSize, static_cast<int32_t>(count) * 8);
    std::vector<float> xy(static_cast<size_t>(count) * 2);
    std::memcpy(xy.data(), b->data, xy.size() * 4);
    for (size_t i = 0; i < xy.size(); i += 2)
    {
        EXPECT_NEAR(xy[i], 300.0f, 10.5f) << i;
        EXPECT_NEAR(xy[i + 1], 100.0f, 10.5f) << i;
    }
    EXPECT_EQ(b->position, 0);
    CallReal("physics_particle_group_get_data", {Real(5), Real(buffer), Real(2)});
    EXPECT_EQ(b->usedSize, static_cast<int32_t>(count) * 8);
    RuntimeErrorTrap trap;
    CallReal("physics_particle_group_get_data", {Real(1), Real(999), Real(2)});
    EXPECT_NE(trap.LastReport().find("Illegal Buffer Index"), std::string::npos) << trap.LastReport();
    trap.Next();
    Buffer_Delete(buffer);
}

// A group's values in room units: its centre and place in pixels, its velocity in pixels a
// second, its angle as begun but without the sign change, its flags as set; its mass and
// inertia those of its particles about their centre.
TEST_F(PhysicsParticles, AGroupsValuesReadBackInRoomUnits)
{
    CallReal("physics_particle_group_begin", {Real(0), Real(4), Real(100), Real(200), Real(30), Real(30),
                                              Real(-40), Real(0), Real(0), Real(1), Real(1), Real(0)});
    CallReal("physics_particle_group_circle", {Real(50), Real(0)});
    const double g = CallReal("physics_particle_group_end", {});
    ASSERT_EQ(g, 0);
    const double count = CallReal("physics_particle_group_count", {Real(g)});
    ASSERT_GT(count, 1);
    // The particles' own centre and spread, from their positions in metres.
    const float s = physics.World()->scale;
    const b2Vec2* p = System()->GetPositionBuffer();
    double cx = 0, cy = 0;
    for (int i = 0; i < count; ++i)
    {
        cx += p[i].x;
        cy += p[i].y;
    }
    cx /= count;
    cy /= count;
    double spread = 0;
    for (int i = 0; i < count; ++i)
        spread += (p[i].x - cx) * (p[i].x - cx) + (p[i].y - cy) * (p[i].y - cy);
    const double mass = CallReal("physics_particle_group_get_mass", {Real(g)});
    EXPECT_GT(mass, 0);
    auto get = [&](const char* name) { return CallReal(name, {Real(g)}); };
    const struct
    {
        const char* name;
        double expected;
        double within;
    } cases[] = {
        {"physics_particle_group_get_centre_x", cx / s, 1e-3},
        {"physics_particle_group_get_centre_y", cy / s, 1e-3},
        {"physics_particle_group_get_x", 100, 1e-4},
        {"physics_particle_group_get_y", 200, 1e-4},
        {"physics_particle_group_get_vel_x", 30, 1e-3},
        {"physics_particle_group_get_vel_y", -40, 1e-3},
        {"physics_particle_group_get_angle", -30, 1e-4},
        {"physics_particle_get_group_flags", 4, 0},
        {"physics_particle_group_get_inertia", spread * mass / count, spread * mass / count * 1e-4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(get(c.name), c.expected, c.within) << c.name;
    CallReal("physics_particle_set_group_flags", {Real(g), Real(1)});
    EXPECT_EQ(get("physics_particle_get_group_flags"), 1);
    // An empty slot reads 0 for each.
    for (const auto& c : cases)
        EXPECT_EQ(CallReal(c.name, {Real(3)}), 0) << c.name;
}

// Each particle parameter reads back what its own setter gave it.
TEST_F(PhysicsParticles, EachParameterReadsBackItsOwnSetting)
{
    const struct
    {
        const char* setter;
        const char* getter;
        double value;
    } cases[] = {
        {"physics_particle_set_max_count", "physics_particle_get_max_count", 50},
        {"physics_particle_set_density", "physics_particle_get_density", 2.5},
        {"physics_particle_set_damping", "physics_particle_get_damping", 0.75},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", 0.25},
        {"physics_particle_set_radius", "physics_particle_get_radius", 6},
    };
    for (const auto& c : cases)
        CallReal(c.setter, {Real(c.value)});
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(static_cast<float>(CallReal(c.getter, {})), static_cast<float>(c.value)) << c.getter;
}

// Joining a filled group into a group that holds nothing and lies before every particle moves
// every particle of the second into the first, in their order and with their positions; the
// second group's id then names nothing.
TEST_F(PhysicsParticles, JoiningIntoAnEmptyFirstGroupKeepsEveryParticle)
{
    Begin(100);
    CallReal("physics_particle_group_polygon", {});
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {200, 0}})
        CallReal("physics_particle_group_add_point", {Real(x), Real(y)});
    const double empty = CallReal("physics_particle_group_end", {});
    ASSERT_GE(empty, 0);
    ASSERT_EQ(CallReal("physics_particle_group_count", {Real(empty)}), 0);
    Begin(500);
    CallReal("physics_particle_group_circle", {Real(20), Real(0)});
    const double filled = CallReal("physics_particle_group_end", {});
    const double count = CallReal("physics_particle_group_count", {Real(filled)});
    ASSERT_GT(count, 1);
    ASSERT_EQ(CallReal("physics_particle_count", {}), count);
    const b2Vec2* p = System()->GetPositionBuffer();
    const std::vector<b2Vec2> before(p, p + static_cast<int>(count));
    const double centre = CallReal("physics_particle_group_get_centre_x", {Real(filled)});

    CallReal("physics_particle_group_join", {Real(empty), Real(filled)});
    EXPECT_EQ(CallReal("physics_particle_group_count", {Real(empty)}), count);
    EXPECT_EQ(CallReal("physics_particle_group_count", {Real(filled)}), 0);
    ASSERT_EQ(CallReal("physics_particle_count", {}), count);
    EXPECT_NEAR(CallReal("physics_particle_group_get_centre_x", {Real(empty)}), centre, 1e-3);
    p = System()->GetPositionBuffer();
    for (int i = 0; i < static_cast<int>(count); ++i)
    {
        EXPECT_EQ(p[i].x, before[static_cast<size_t>(i)].x) << i;
        EXPECT_EQ(p[i].y, before[static_cast<size_t>(i)].y) << i;
    }
}

// Particles deleted before a group and inside it go at the next step; the group keeps its
// survivors, its run moved down to where they now lie.
TEST_F(PhysicsParticles, AGroupKeepsItsSurvivorsWhenParticlesBeforeAndInsideItGo)
{
    CallReal("physics_particle_set_gravity_scale", {Real(0)});
    Create(0, 0);
    Create(10, 0);
    Begin(300);
    CallReal("physics_particle_group_circle", {Real(20), Real(0)});
    const double g = CallReal("physics_particle_group_end", {});
    const double count = CallReal("physics_particle_group_count", {Real(g)});
    ASSERT_GT(count, 3);
    CallReal("physics_particle_delete", {Real(0)});
    CallReal("physics_particle_delete", {Real(3)}); // the group's second particle
    physics.Frame();
    ASSERT_EQ(CallReal("physics_particle_count", {}), count + 2 - 2);
    EXPECT_EQ(CallReal("physics_particle_group_count", {Real(g)}), count - 1);
    // The single particle left is first; the group's particles are every one after it.
    const b2Vec2* p = System()->GetPositionBuffer();
    const float s = physics.World()->scale;
    EXPECT_NEAR(p[0].x / s, 10, 1e-3);
    double cx = 0;
    for (int i = 1; i < static_cast<int>(count); ++i)
        cx += p[i].x;
    cx /= count - 1;
    EXPECT_NEAR(CallReal("physics_particle_group_get_centre_x", {Real(g)}), cx / s, 1e-3);
}
