// Physics contacts: the contact stack filled during the step and turned into collision events
// on both instances, with the points and normals of the contact being dispatched.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestPhysics.h"

namespace
{
// Object 0 (ground) and object 1 (box) have collision events with each other: entries 0 and 1.
struct PhysicsContacts : ::testing::Test
{
    TestCode code;
    TestPhysicsRoom physics;
    CInstance* ground = nullptr;
    CInstance* box = nullptr;
    std::vector<int32_t> points; // the point count each event saw

    void SetUp() override
    {
        CObjectPN* groundObject = physics.world.AddObject(0, "ground");
        CObjectPN* boxObject = physics.world.AddObject(1, "box");
        groundObject->physicsEnabled = true; // the pair list is built for games with physics
        groundObject->AddEvent(EVENT_COLLISION, 1, TestCode::NewEvent(0, 0));
        boxObject->AddEvent(EVENT_COLLISION, 0, TestCode::NewEvent(1, 1));
        physics.world.Link();
        ObjectLists_Rebuild();
        for (int32_t entry = 0; entry < 2; ++entry)
            code.SetAction(entry, [this](CInstance* self, CInstance*)
                           { points.push_back(physics.World()->GetCollisionPointCount(self)); });
        physics.World()->SetGravity(0.0f, 10.0f);
        ground = physics.world.Spawn(0, 100.0f, 110.0f);
        box = physics.world.Spawn(1, 100.0f, 90.0f);
    }
    // Ground: a static box 100 x 20 pixels; box: 20 x 20 resting on it.
    void BindBoth(bool sensor = false)
    {
        ASSERT_EQ(physics.BindBox(ground, 50, 10, 0.0f), 0);
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetBoxShape(1.0f, 1.0f);
        f->definition.density = 1.0f;
        f->definition.isSensor = sensor;
        ASSERT_EQ(physics.World()->BindFixture(f, box, 0.0f, 0.0f), 0);
        PhysicsFixture_Delete(f->id);
    }
};
} // namespace

TEST_F(PhysicsContacts, RestingBoxesGiveOnePairOfEventsEveryFrame)
{
    BindBoth();
    for (int frame = 0; frame < 3; ++frame)
    {
        code.ClearCalls();
        points.clear();
        physics.Frame();
        std::vector<int32_t> f = code.Functions();
        ASSERT_EQ(f.size(), 2u) << "frame " << frame;
        EXPECT_NE(f[0], f[1]);
        EXPECT_EQ(points, (std::vector<int32_t>{2, 2}));
        EXPECT_EQ(code.Calls()[0].eventType, EVENT_COLLISION);
    }
}

TEST_F(PhysicsContacts, TwoSubStepsMakeOneRecordOfTwoManifolds)
{
    BindBoth();
    physics.World()->updateSpeed = 120;
    physics.Frame();
    EXPECT_EQ(code.Functions().size(), 2u);
    EXPECT_EQ(points, (std::vector<int32_t>{4, 4}));
}

TEST_F(PhysicsContacts, ASensorReportsOnlyTheFrameItsOverlapBegins)
{
    BindBoth(true);
    physics.World()->SetGravity(0.0f, 0.0f);
    physics.Frame();
    EXPECT_EQ(code.Functions().size(), 2u);
    EXPECT_EQ(points, (std::vector<int32_t>{0, 0}));
    code.ClearCalls();
    physics.Frame();
    physics.Frame();
    EXPECT_TRUE(code.Functions().empty());
}

TEST_F(PhysicsContacts, TwoFixturePairsGiveTwoPairsOfEvents)
{
    BindBoth();
    // A second box on the ground instance under the box, beside the first fixture.
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetBoxShape(0.5f, 0.5f);
    ASSERT_EQ(physics.World()->BindFixture(f, ground, 0.0f, 0.0f), 1);
    PhysicsFixture_Delete(f->id);
    // Move the second fixture's shape under the box: rebuild it offset upwards.
    b2Body* body = ground->physicsBody->body;
    body->DestroyFixture(ground->physicsBody->fixtures[1]);
    b2PolygonShape raised;
    raised.SetAsBox(0.5f, 0.5f, b2Vec2(0.0f, -1.5f), 0.0f);
    b2Fixture* made = body->CreateFixture(&raised, 0.0f);
    PhysicsFixture_SetBits(made, 1u, 0xffffffffu);
    ground->physicsBody->fixtures[1] = made;
    physics.World()->ApplyCategories();
    physics.Frame();
    EXPECT_EQ(code.Functions().size(), 4u);
}

TEST_F(PhysicsContacts, LookupsOutsideAnEventFindNothing)
{
    BindBoth();
    physics.Frame();
    float x = 0.0f, y = 0.0f;
    EXPECT_EQ(physics.World()->GetCollisionPointCount(box), 0);
    EXPECT_FALSE(physics.World()->GetCollisionPoint(box, 0, &x, &y));
    EXPECT_FALSE(physics.World()->GetCollisionNormal(box, 0, &x, &y));
}

TEST_F(PhysicsContacts, PointsAndNormalsComeInPixelsAcrossManifolds)
{
    BindBoth();
    physics.World()->updateSpeed = 120;
    struct Seen
    {
        int32_t count;
        bool point3;
        bool point4;
        float y0;
        float ny;
    };
    std::vector<Seen> seen;
    code.SetAction(1, [&](CInstance* self, CInstance*)
                   {
                       float x = 0.0f, y = 0.0f, nx = 0.0f;
                       Seen s{};
                       s.count = physics.World()->GetCollisionPointCount(self);
                       physics.World()->GetCollisionPoint(self, 0, &x, &s.y0);
                       s.point3 = physics.World()->GetCollisionPoint(self, 3, &x, &y);
                       s.point4 = physics.World()->GetCollisionPoint(self, 4, &x, &y);
                       physics.World()->GetCollisionNormal(self, 0, &nx, &s.ny);
                       seen.push_back(s);
                   });
    physics.Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].count, 4);
    EXPECT_TRUE(seen[0].point3);
    EXPECT_FALSE(seen[0].point4);
    EXPECT_NEAR(seen[0].y0, 100.0f, 0.5f); // the touching edges, in pixels
    EXPECT_NEAR(std::fabs(seen[0].ny), 1.0f, 1e-4);
}

TEST_F(PhysicsContacts, AnInstanceMarkedBeforeTheDispatchGetsNoEventsNorDoesItsPartner)
{
    BindBoth();
    // The library steps and records; the box is marked before the records are dispatched.
    physics.World()->world->Step(1.0f / 60.0f, 10, 10);
    ASSERT_GT(physics.World()->contacts.count, 0);
    box->instFlags |= INSTANCE_FLAG_MARKED;
    physics.World()->DispatchContacts();
    EXPECT_TRUE(code.Functions().empty());
    EXPECT_EQ(physics.World()->contacts.count, 0);
    box->instFlags &= ~INSTANCE_FLAG_MARKED;
}

TEST_F(PhysicsContacts, ARecordWhoseFixtureWasDestroyedIsSkipped)
{
    BindBoth();
    physics.World()->world->Step(1.0f / 60.0f, 10, 10);
    ASSERT_GT(physics.World()->contacts.count, 0);
    EXPECT_TRUE(box->physicsBody->RemoveFixture(0));
    physics.World()->DispatchContacts();
    EXPECT_TRUE(code.Functions().empty());
}

TEST_F(PhysicsContacts, NinthManifoldOfAPairIsDroppedWithAWarning)
{
    PhysicsContact record{};
    record.manifoldCount = 0;
    b2Manifold m{};
    m.pointCount = 1;
    for (int i = 0; i < 9; ++i)
        record.AddManifold(m, PhysicsContact::WorldManifold{});
    EXPECT_EQ(record.manifoldCount, 8);
}
