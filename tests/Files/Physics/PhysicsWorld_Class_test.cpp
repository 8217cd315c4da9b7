// Physics world: sub-steps of the frame's motion pass, pausing, synchronisation of instances
// with their bodies, gravity and the world a room gets from its settings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Debug/Profiler.h"
#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Physics/PhysicsJoint_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestProfiler.h"
#include "tests/support/TestValues.h"

namespace
{
struct PhysicsWorld : ::testing::Test
{
    TestCode code;
    TestPhysicsRoom physics;
    void TearDown() override { Path_Release(); }
};
} // namespace

// Semi-implicit steps of a body falling from rest under g: one 1/60 s step; two of 1/120 s;
// one of 1/90 s and a half one.
TEST_F(PhysicsWorld, SubStepsFollowTheUpdateSpeedAgainstTheRoomSpeed)
{
    physics.world.AddObject(0, "faller");
    struct Case
    {
        int32_t updateSpeed;
        float expectedY; // metres after one frame at 60 frames per second
    } cases[] = {
        {60, 10.0f / 3600.0f},
        {120, 10.0f * 3.0f / 14400.0f},
        {90, 10.0f * 1.75f / 8100.0f},
    };
    for (const Case& c : cases)
    {
        CInstance* faller = physics.world.Spawn(0, 0.0f, 0.0f);
        ASSERT_EQ(physics.BindBox(faller, 4, 4, 1.0f), 0);
        physics.World()->SetGravity(0.0f, 10.0f);
        physics.World()->updateSpeed = c.updateSpeed;
        physics.Frame();
        EXPECT_NEAR(faller->physicsBody->body->GetPosition().y, c.expectedY, 1e-7) << c.updateSpeed;
        EXPECT_NEAR(faller->y, c.expectedY / 0.1f, 1e-5) << c.updateSpeed; // synchronised, in pixels
        delete faller;
    }
}

// Newer game data steps the world at the game speed: the set one, else the one measured from
// the last frame's time, else 30; a game running with no set speed still steps its world.
TEST_F(PhysicsWorld, NewerGameDataStepsAtTheGameSpeedAlsoWhenNoneIsSet)
{
    physics.world.AddObject(0, "faller");
    // The game speed and the newer-data mode come back however the test ends.
    struct Restore
    {
        GameSpeedRecord speed = GameSpeed;
        bool cameraMode = g_CameraMode;
        ~Restore()
        {
            g_CameraMode = cameraMode;
            GameSpeed = speed;
        }
    } restore;
    g_CameraMode = true;
    struct Case
    {
        double framesPerSecond; // the set speed, 0 for none
        int64_t frameTime;      // the last frame's microseconds, 0 for none measured
        int32_t updateSpeed;    // as many sub-steps a second as frames: one full step a frame
    } cases[] = {
        {60.0, 0, 60},
        {0.0, 0, 30},
        {0.0, 8333, 120},
    };
    {
        TestClock clock;
        clock.SetStep(0);
        for (const Case& c : cases)
        {
            CInstance* faller = physics.world.Spawn(0, 0.0f, 0.0f);
            ASSERT_EQ(physics.BindBox(faller, 4, 4, 1.0f), 0);
            physics.World()->SetGravity(0.0f, 10.0f);
            physics.World()->updateSpeed = c.updateSpeed;
            // The speed as game_set_speed sets it; a measured frame through the frame clock.
            Timing_SetFPS(c.framesPerSecond);
            if (c.frameTime > 0)
            {
                clock.Set(c.frameTime);
                Timing_Tick();
            }
            physics.Frame();
            const float step = 1.0f / static_cast<float>(c.updateSpeed);
            EXPECT_NEAR(faller->physicsBody->body->GetPosition().y, 10.0f * step * step, 1e-7) << c.updateSpeed;
            delete faller;
        }
    }
}

// An update speed past 2^24 sub-steps a frame still ends the frame, after that many steps:
// a world with nothing in it, so that the steps cost little.
TEST(PhysicsWorldSpeeds, AFrameOfMoreThanTwoToThe24SubStepsEnds)
{
    TestCode code;
    TestPhysicsRoom physics(0.1f, 1); // one frame a second
    physics.world.AddObject(0, "drifter");
    CInstance* drifter = physics.world.Spawn(0, 10.0f, 10.0f); // no body: it stays put
    testbuiltins::CallBuiltin("physics_world_update_speed", {testvalues::Real(16777220)});
    ASSERT_EQ(physics.World()->updateSpeed, 16777220);
    physics.Frame();
    EXPECT_FLOAT_EQ(drifter->x, 10.0f);
    EXPECT_FLOAT_EQ(drifter->y, 10.0f);
}

TEST_F(PhysicsWorld, APausedWorldMovesPathInstancesButDoesNotStep)
{
    physics.world.AddObject(0, "walker");
    physics.world.AddObject(1, "faller");
    int32_t path = Path_Add();
    CPath* p = Path_Get(path);
    p->SetKind(PATH_KIND_STRAIGHT);
    p->AddPoint(0, 0, 100);
    p->AddPoint(100, 0, 100);
    CInstance* walker = physics.world.Spawn(0, 0.0f, 0.0f);
    ASSERT_EQ(physics.BindBox(walker, 4, 4, 0.0f), 0); // static
    walker->StartPath(path, 2.0f, 1.0f, 0.0f, false, 0);
    // A kinematic body is carried along its path as a static one is.
    CInstance* glider = physics.world.Spawn(0, 0.0f, 10.0f);
    CPhysicsFixture* kinematic = PhysicsFixture_Create();
    kinematic->SetBoxShape(0.4f, 0.4f);
    kinematic->kinematic = true;
    ASSERT_EQ(physics.World()->BindFixture(kinematic, glider, 0.0f, 0.0f), 0);
    PhysicsFixture_Delete(kinematic->id);
    ASSERT_EQ(glider->physicsBody->body->GetType(), b2_kinematicBody);
    glider->StartPath(path, 2.0f, 1.0f, 0.0f, false, 0);
    CInstance* faller = physics.world.Spawn(1, 50.0f, 50.0f);
    ASSERT_EQ(physics.BindBox(faller, 4, 4, 1.0f), 0);
    physics.World()->SetGravity(0.0f, 10.0f);
    physics.World()->paused = true;
    faller->x = 7.0f; // not put back at its body while paused

    physics.Frame(true);
    EXPECT_FLOAT_EQ(walker->x, 2.0f);
    EXPECT_NEAR(walker->physicsBody->body->GetPosition().x, 0.2f, 1e-6); // carried along
    EXPECT_NEAR(glider->physicsBody->body->GetPosition().x, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(faller->physicsBody->body->GetPosition().y, 5.0f); // no step
    EXPECT_FLOAT_EQ(faller->x, 7.0f);

    physics.World()->paused = false;
    physics.Frame(true);
    EXPECT_GT(faller->physicsBody->body->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(faller->x, 50.0f);
}

// The path pass runs the end-of-path event of an instance with a body that is not dynamic,
// once, when its path ends.
TEST_F(PhysicsWorld, AStaticBodysPathEndRunsItsEndOfPathEvent)
{
    CObjectPN* object = physics.world.AddObject(0, "walker");
    object->AddEvent(EVENT_OTHER, 8, TestCode::NewEvent(0, 0)); // other event 8: end of path
    physics.world.Link();
    int32_t path = Path_Add();
    CPath* p = Path_Get(path);
    p->SetKind(PATH_KIND_STRAIGHT);
    p->AddPoint(0, 0, 100);
    p->AddPoint(4, 0, 100);
    CInstance* walker = physics.world.Spawn(0, 0.0f, 0.0f);
    ASSERT_EQ(physics.BindBox(walker, 4, 4, 0.0f), 0); // static
    walker->StartPath(path, 4.0f, 1.0f, 0.0f, false, 0);
    for (int frame = 0; frame < 3; ++frame)
        physics.Frame(true);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{0}));
}

TEST_F(PhysicsWorld, InstancesWithoutBodiesStayPutAndNothingHappensAtZeroFramesPerSecond)
{
    physics.world.AddObject(0, "drifter");
    CInstance* drifter = physics.world.Spawn(0, 10.0f, 10.0f);
    drifter->SetHSpeed(5.0f);
    drifter->gravity = 1.0f;
    physics.Frame();
    EXPECT_FLOAT_EQ(drifter->x, 10.0f);
    EXPECT_FLOAT_EQ(drifter->y, 10.0f);

    CInstance* faller = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(faller, 4, 4, 1.0f);
    physics.World()->SetGravity(0.0f, 10.0f);
    physics.World()->PhysicsWorldUpdate(0, false);
    EXPECT_FLOAT_EQ(faller->physicsBody->body->GetPosition().y, 0.0f);
}

TEST_F(PhysicsWorld, AnOffsetTurnsWithTheBodyAndTheImageAngleIsTheNegatedBodyAngle)
{
    physics.world.AddObject(0, "arm");
    CInstance* arm = physics.world.Spawn(0, 100.0f, 100.0f);
    ASSERT_EQ(physics.BindBox(arm, 4, 4, 0.0f, 16.0f, 0.0f), 0);
    // Bound at angle 0: the body origin is 16 pixels left of the instance.
    EXPECT_NEAR(arm->physicsBody->body->GetPosition().x, 8.4f, 1e-5);
    arm->physicsBody->body->SetTransform(b2Vec2(10.0f, 10.0f), b2_pi / 2.0f);
    physics.Frame();
    EXPECT_NEAR(arm->x, 100.0f, 1e-3);
    EXPECT_NEAR(arm->y, 116.0f, 1e-3);
    EXPECT_NEAR(arm->image_angle, -90.0f, 1e-3);
    // Turned half round the offset points the other way: 16 pixels left of the body.
    arm->physicsBody->body->SetTransform(b2Vec2(10.0f, 10.0f), b2_pi);
    physics.Frame();
    EXPECT_NEAR(arm->x, 84.0f, 1e-3);
    EXPECT_NEAR(arm->y, 100.0f, 1e-3);
}

// physics_world_update_iterations hands the world the count as given, 0 and negative counts
// too, and each step of the frame's motion pass takes it: with no iterations no contact is
// solved, so a box dropped onto a static floor falls through it. Before, counts below 1 became
// 1 and the floor held the box.
TEST_F(PhysicsWorld, IterationCountsBelowOneReachTheLibrarysSteps)
{
    CObjectPN* floorObject = physics.world.AddObject(0, "floor");
    CObjectPN* boxObject = physics.world.AddObject(1, "crate");
    floorObject->physicsEnabled = true;
    floorObject->AddEvent(EVENT_COLLISION, 1, TestCode::NewEvent(0, 0));
    boxObject->AddEvent(EVENT_COLLISION, 0, TestCode::NewEvent(1, 1));
    physics.world.Link();
    ObjectLists_Rebuild();
    physics.World()->SetGravity(0.0f, 10.0f);
    struct Case
    {
        double iterations;
        bool fallsThrough;
    } cases[] = {{0, true}, {-2, true}, {1, false}, {10, false}};
    for (const Case& c : cases)
    {
        CInstance* floor = physics.world.Spawn(0, 0.0f, 100.0f);
        CInstance* box = physics.world.Spawn(1, 0.0f, 80.0f);
        ASSERT_EQ(physics.BindBox(floor, 100, 4, 0.0f), 0);
        ASSERT_EQ(physics.BindBox(box, 4, 4, 1.0f), 0);
        testbuiltins::CallBuiltin("physics_world_update_iterations", {testvalues::Real(c.iterations)});
        EXPECT_EQ(physics.World()->iterations, static_cast<int32_t>(c.iterations));
        for (int frame = 0; frame < 120; ++frame)
            physics.Frame();
        EXPECT_EQ(box->y > floor->y, c.fallsThrough) << c.iterations << ": the box is at " << box->y;
        delete box;
        delete floor;
    }
}

TEST_F(PhysicsWorld, OnlyANonZeroGravityWakesSleepers)
{
    physics.world.AddObject(0, "sleeper");
    CInstance* sleeper = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(sleeper, 4, 4, 1.0f);
    b2Body* body = sleeper->physicsBody->body;
    body->SetAwake(false);
    physics.World()->SetGravity(0.0f, 0.0f);
    EXPECT_FALSE(body->IsAwake());
    physics.World()->SetGravity(0.0f, 0.001f);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(PhysicsWorld, ARoomsWorldTakesItsWholeGravityAndACopyTakesTheCurrentOne)
{
    CRoom stored;
    stored.physics = true;
    stored.pixelsToMetres = 0.05f;
    stored.speed = 30;
    stored.gravityX = 0;
    stored.gravityY = 9; // the game data's 9.8, truncated when the room is read
    stored.CreatePhysicsWorld();
    ASSERT_NE(stored.physicsWorld, nullptr);
    EXPECT_EQ(stored.physicsWorld->world->GetGravity().y, 9.0f);
    EXPECT_EQ(stored.physicsWorld->updateSpeed, 30);
    EXPECT_FLOAT_EQ(stored.physicsWorld->scale, 0.05f);

    stored.physicsWorld->SetGravity(1.0f, 2.0f);
    CRoom live;
    live.CopyFrom(&stored, false);
    ASSERT_NE(live.physicsWorld, nullptr);
    EXPECT_NE(live.physicsWorld, stored.physicsWorld);
    EXPECT_EQ(live.physicsWorld->world->GetGravity().x, 1.0f);
    EXPECT_EQ(live.physicsWorld->world->GetGravity().y, 2.0f);

    // A scale of 0 or less makes no world.
    CRoom flat;
    flat.physics = true;
    flat.pixelsToMetres = 0.0f;
    flat.CreatePhysicsWorld();
    EXPECT_EQ(flat.physicsWorld, nullptr);
}

TEST_F(PhysicsWorld, DestroyingAWorldReleasesTheBodiesOfItsInstances)
{
    physics.world.AddObject(0, "thing");
    CRoom other;
    other.physics = true;
    other.pixelsToMetres = 0.1f;
    other.CreatePhysicsWorld();
    CInstance* thing = physics.world.Spawn(0, 0.0f, 0.0f);
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetCircleShape(1.0f);
    ASSERT_EQ(other.physicsWorld->BindFixture(f, thing, 0.0f, 0.0f), 0);
    delete other.physicsWorld;
    other.physicsWorld = nullptr;
    EXPECT_EQ(thing->physicsBody, nullptr);
}

// An instance destroyed by a step event before the motion pass loses its body, and the joints
// on it, when the world's pass comes; the bodies of the others step on. Its own removal comes
// later in the frame.
TEST_F(PhysicsWorld, AnInstanceDestroyedBeforeTheStepLosesItsBodyAndItsJoints)
{
    Function_Game_Register();
    physics.world.AddObject(0, "crate");
    CInstance* doomed = physics.world.Spawn(0, 0.0f, 0.0f);
    CInstance* kept = physics.world.Spawn(0, 100.0f, 0.0f);
    physics.BindBox(doomed, 4, 4, 1.0f);
    physics.BindBox(kept, 4, 4, 1.0f);
    physics.World()->SetGravity(0.0f, 10.0f);
    const double rod = testbuiltins::CallReal(
        "physics_joint_distance_create",
        {testvalues::Real(doomed->id), testvalues::Real(kept->id), testvalues::Real(0), testvalues::Real(0),
         testvalues::Real(100), testvalues::Real(0), testvalues::Real(0)});
    ASSERT_GT(rod, 0);
    std::vector<ScriptValue> none;
    ScriptValue r = testbuiltins::CallBuiltinFor(doomed, "instance_destroy", none);
    ScriptValue_Release(&r);
    ASSERT_NE(doomed->physicsBody, nullptr); // until the world's pass
    physics.Frame();
    EXPECT_EQ(doomed->physicsBody, nullptr);
    EXPECT_EQ(physics.World()->world->GetBodyCount(), 1);
    EXPECT_EQ(physics.World()->world->GetJointCount(), 0);
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(rod)), nullptr);
    EXPECT_GT(kept->physicsBody->body->GetPosition().y, 0.0f);
    physics.room->RemoveDestroyedInstances();
    EXPECT_EQ(RoomInstanceList.first, kept);
    EXPECT_EQ(kept->listNext, nullptr);
}

// With profiling on, every update is one call of its own region, the paused world's early way
// out included.
TEST_F(PhysicsWorld, EachUpdateIsOneCallOfItsProfilerRegion)
{
    TempFolder folder;
    const std::string report = folder.Root() + "/profile.txt";
    struct ProfilerOn
    {
        explicit ProfilerOn(const char* path) { Profiler::Init(path, 0); }
        ~ProfilerOn() { Profiler::Destroy(); }
    } profiling(report.c_str());
    for (bool paused : {false, true})
    {
        physics.World()->paused = paused;
        Profiler::BeginFrame();
        Profiler::BeginStep();
        physics.Frame();
        Profiler::EndStep();
        Profiler::EndFrame();
    }
    EXPECT_EQ(testprofiler::CallsAnywhere(testprofiler::Key(PROFILE_REGION, PROFILE_PHYSICS_WORLD_UPDATE)),
              2u);
}
