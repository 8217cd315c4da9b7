// Physics contacts: the contact stack filled during the step and turned into collision events
// on both instances, with the points and normals of the contact being dispatched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestValues.h"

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

// Fixtures that share a negative collision group never meet, whatever their categories allow:
// the box falls through the ground and neither gets an event.
TEST_F(PhysicsContacts, FixturesOfOneNegativeGroupPassThroughEachOther)
{
    const struct
    {
        CInstance* instance;
        float halfWidth, halfHeight, density;
    } parts[] = {{ground, 5.0f, 1.0f, 0.0f}, {box, 1.0f, 1.0f, 1.0f}};
    for (const auto& part : parts)
    {
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetBoxShape(part.halfWidth, part.halfHeight);
        f->definition.density = part.density;
        testbuiltins::CallBuiltin("physics_fixture_set_collision_group",
                                  {testvalues::Real(f->id), testvalues::Real(-1)});
        ASSERT_EQ(physics.World()->BindFixture(f, part.instance, 0.0f, 0.0f), 0);
        PhysicsFixture_Delete(f->id);
    }
    for (int frame = 0; frame < 40; ++frame)
        physics.Frame();
    EXPECT_TRUE(code.Functions().empty());
    EXPECT_GT(box->y, 100.0f);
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
        float x0;
        float y0;
        float ny;
    };
    std::vector<Seen> seen;
    code.SetAction(1, [&](CInstance* self, CInstance*)
                   {
                       float x = 0.0f, y = 0.0f, nx = 0.0f;
                       Seen s{};
                       s.count = physics.World()->GetCollisionPointCount(self);
                       physics.World()->GetCollisionPoint(self, 0, &s.x0, &s.y0);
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
    EXPECT_NEAR(seen[0].x0, 110.0f, 0.5f); // the box's right edge
    EXPECT_NEAR(std::fabs(seen[0].ny), 1.0f, 1e-4);
}

namespace
{
// A physics row of the instance as the game's code reads it (a kind other than a real: NaN).
double ContactRow(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    ScriptValue out;
    ScriptValue_SetKind(&out, ValueKind::Unset);
    EXPECT_TRUE(Variable_GetValue(self, Variable_BuiltIn_Find(name), index, &out)) << name;
    return out.Is(ValueKind::Real) ? out.real : std::nan("");
}
} // namespace

// The collision rows read the contact being dispatched: the point count and, for each point
// given as the array index, the point and the normal in pixels, as the world gives them.
TEST_F(PhysicsContacts, CollisionRowsReadTheContactOfTheRunningEvent)
{
    Variable_BuiltIn_Init();
    BindBoth();
    physics.World()->updateSpeed = 120; // two manifolds: four points
    struct Point
    {
        float x, y, nx, ny;
        double rowX, rowY, rowNx, rowNy;
    };
    std::vector<Point> seen;
    double count = -1;
    code.SetAction(1, [&](CInstance* self, CInstance*)
                   {
                       count = ContactRow(self, "phy_collision_points");
                       for (int32_t i = 0; i < 4; ++i)
                       {
                           Point p{};
                           EXPECT_TRUE(physics.World()->GetCollisionPoint(self, i, &p.x, &p.y));
                           EXPECT_TRUE(physics.World()->GetCollisionNormal(self, i, &p.nx, &p.ny));
                           p.rowX = ContactRow(self, "phy_collision_x", i);
                           p.rowY = ContactRow(self, "phy_collision_y", i);
                           p.rowNx = ContactRow(self, "phy_col_normal_x", i);
                           p.rowNy = ContactRow(self, "phy_col_normal_y", i);
                           seen.push_back(p);
                       }
                   });
    physics.Frame();
    EXPECT_EQ(count, 4);
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].rowX, seen[i].x) << i;
        EXPECT_EQ(seen[i].rowY, seen[i].y) << i;
        EXPECT_EQ(seen[i].rowNx, seen[i].nx) << i;
        EXPECT_EQ(seen[i].rowNy, seen[i].ny) << i;
    }
    EXPECT_NEAR(seen[0].rowY, 100.0, 0.5) << "the touching edges, in pixels";
    EXPECT_NEAR(std::fabs(seen[0].rowNy), 1.0, 1e-4);
    EXPECT_NE(seen[0].rowX, seen[1].rowX) << "each index reads its own point";

    // Outside an event there is no contact: the count is 0 and the point rows leave the
    // result as it was.
    EXPECT_EQ(ContactRow(box, "phy_collision_points"), 0);
    ScriptValue out;
    ScriptValue_SetKind(&out, ValueKind::Unset);
    ScriptValue_SetReal(&out, 77);
    EXPECT_TRUE(BuiltinVariables[Variable_BuiltIn_Find("phy_collision_x")].getter(box, 0, &out));
    EXPECT_EQ(out.real, 77);
    // Without a body the rows are undefined.
    CInstance* bodiless = physics.world.Spawn(1, 0.0f, 0.0f);
    ScriptValue_SetKind(&out, ValueKind::Unset);
    EXPECT_TRUE(Variable_GetValue(bodiless, Variable_BuiltIn_Find("phy_col_normal_y"), 0, &out));
    EXPECT_TRUE(out.Is(ValueKind::Undefined));
    Variable_FreeBuiltInTable();
}

namespace
{
bool SetContactRow(CInstance* self, const char* name, double value)
{
    ScriptValue v;
    ScriptValue_SetKind(&v, ValueKind::Unset);
    ScriptValue_SetReal(&v, value);
    return Variable_SetValue(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &v);
}
} // namespace

// The body rows in pixels (the world's scale is 0.1 metres a pixel) and pixels per step (the
// room runs 60 steps a second); flags and damping are the body's own.
TEST_F(PhysicsContacts, BodyRowsReadAndWriteTheBodyInPixels)
{
    Variable_BuiltIn_Init();
    BindBoth();
    b2Body* body = box->physicsBody->body;

    EXPECT_TRUE(SetContactRow(box, "phy_position_y", 50));
    EXPECT_NEAR(body->GetPosition().y, 5.0f, 1e-6);
    EXPECT_NEAR(body->GetPosition().x, 10.0f, 1e-6) << "x kept";
    EXPECT_NEAR(ContactRow(box, "phy_position_y"), 50, 1e-4);

    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_x", 30));
    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_y", -40));
    EXPECT_NEAR(body->GetLinearVelocity().x, 3.0f, 1e-6);
    EXPECT_NEAR(body->GetLinearVelocity().y, -4.0f, 1e-6);
    EXPECT_NEAR(ContactRow(box, "phy_linear_velocity_x"), 30, 1e-4);
    EXPECT_NEAR(ContactRow(box, "phy_linear_velocity_y"), -40, 1e-4);
    // 3 m/s is 30 pixels a second, half a pixel a step.
    EXPECT_NEAR(ContactRow(box, "phy_speed_y"), -40.0 / 60.0, 1e-5);
    EXPECT_NEAR(ContactRow(box, "phy_speed"), 50.0 / 60.0, 1e-5);
    EXPECT_TRUE(SetContactRow(box, "phy_speed_y", 1));
    EXPECT_NEAR(body->GetLinearVelocity().y, 6.0f, 1e-5);
    EXPECT_NEAR(body->GetLinearVelocity().x, 3.0f, 1e-6) << "x kept";

    struct Flag
    {
        const char* name;
        bool (b2Body::*read)() const;
    };
    const Flag flags[] = {{"phy_active", &b2Body::IsEnabled}, {"phy_fixed_rotation", &b2Body::IsFixedRotation}};
    for (const Flag& f : flags)
    {
        EXPECT_TRUE(SetContactRow(box, f.name, 0.4)) << f.name;
        EXPECT_FALSE((body->*f.read)()) << f.name;
        EXPECT_EQ(ContactRow(box, f.name), 0) << f.name;
        EXPECT_TRUE(SetContactRow(box, f.name, 0.6)) << f.name;
        EXPECT_TRUE((body->*f.read)()) << f.name;
        EXPECT_EQ(ContactRow(box, f.name), 1) << f.name;
    }

    // Damping: the body's value; a value that is not finite leaves it alone.
    EXPECT_TRUE(SetContactRow(box, "phy_angular_damping", 0.25));
    EXPECT_TRUE(SetContactRow(box, "phy_linear_damping", 0.75));
    EXPECT_EQ(body->GetAngularDamping(), 0.25f);
    EXPECT_EQ(body->GetLinearDamping(), 0.75f);
    EXPECT_EQ(ContactRow(box, "phy_angular_damping"), 0.25);
    EXPECT_EQ(ContactRow(box, "phy_linear_damping"), 0.75);
    for (double bad : {std::nan(""), HUGE_VAL, 1e300})
    {
        EXPECT_TRUE(SetContactRow(box, "phy_angular_damping", bad));
        EXPECT_TRUE(SetContactRow(box, "phy_linear_damping", bad));
        EXPECT_EQ(body->GetAngularDamping(), 0.25f) << bad;
        EXPECT_EQ(body->GetLinearDamping(), 0.75f) << bad;
    }

    // The previous position is where the body was before the last step.
    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_x", 60));
    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_y", 0));
    const b2Vec2 before = body->GetPosition();
    physics.Frame();
    EXPECT_NEAR(ContactRow(box, "phy_position_xprevious"), before.x / 0.1, 1e-3);
    EXPECT_NEAR(ContactRow(box, "phy_position_yprevious"), before.y / 0.1, 1e-3);
    EXPECT_NE(body->GetPosition().x, before.x) << "the body moved";
    Variable_FreeBuiltInTable();
}

// The flags need more than one half; turns read in degrees; the kind and sleep rows follow the
// body; the speeds per step take the game speed of camera-mode data, and 30 steps a second
// without a room; the rows that need the world read undefined without one.
TEST_F(PhysicsContacts, BodyStateRowsAndTheStepRate)
{
    Variable_BuiltIn_Init();
    BindBoth();
    b2Body* body = box->physicsBody->body;
    for (const char* name : {"phy_active", "phy_fixed_rotation"})
    {
        EXPECT_TRUE(SetContactRow(box, name, 1)) << name;
        EXPECT_TRUE(SetContactRow(box, name, 0.5)) << name;
        EXPECT_EQ(ContactRow(box, name), 0) << name << " = 0.5";
    }
    EXPECT_TRUE(SetContactRow(box, "phy_active", 1));
    EXPECT_TRUE(SetContactRow(box, "phy_angular_velocity", 90));
    EXPECT_NEAR(ContactRow(box, "phy_angular_velocity"), 90, 1e-3);

    EXPECT_EQ(ContactRow(box, "phy_dynamic"), 1);
    EXPECT_EQ(ContactRow(box, "phy_kinematic"), 0);
    EXPECT_EQ(ContactRow(ground, "phy_dynamic"), 0) << "the ground is static";
    EXPECT_EQ(ContactRow(ground, "phy_kinematic"), 0);
    body->SetType(b2_kinematicBody);
    EXPECT_EQ(ContactRow(box, "phy_dynamic"), 0);
    EXPECT_EQ(ContactRow(box, "phy_kinematic"), 1);
    body->SetType(b2_dynamicBody);
    body->SetAwake(true);
    EXPECT_EQ(ContactRow(box, "phy_sleeping"), 0);
    body->SetAwake(false);
    EXPECT_EQ(ContactRow(box, "phy_sleeping"), 1);
    EXPECT_NEAR(ContactRow(box, "phy_com_x"), 100, 1e-3);
    EXPECT_NEAR(ContactRow(box, "phy_com_y"), 90, 1e-3);

    // 3 metres a second is 30 pixels a second.
    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_x", 30));
    EXPECT_TRUE(SetContactRow(box, "phy_linear_velocity_y", 0));
    EXPECT_NEAR(ContactRow(box, "phy_speed_x"), 0.5, 1e-5) << "the room's 60 steps";
    const double fps = Timing_GetFPS();
    Runner.version2Data = true;
    Timing_SetFPS(15);
    EXPECT_NEAR(ContactRow(box, "phy_speed_x"), 2.0, 1e-5) << "the game speed";
    Runner.version2Data = false;
    Timing_SetFPS(fps);
    CRoom* room = CurrentRoom;
    CurrentRoom = nullptr;
    EXPECT_NEAR(ContactRow(box, "phy_speed_x"), 1.0, 1e-5) << "30 steps without a room";
    CurrentRoom = room;

    CPhysicsWorld* world = CurrentRoomPhysicsWorld;
    CurrentRoomPhysicsWorld = nullptr;
    for (const char* name : {"phy_position_x", "phy_speed", "phy_com_y", "phy_collision_points"})
    {
        ScriptValue out;
        ScriptValue_SetReal(&out, 1);
        EXPECT_TRUE(Variable_GetValue(box, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out)) << name;
        EXPECT_TRUE(out.Is(ValueKind::Undefined)) << name;
    }
    EXPECT_GT(ContactRow(box, "phy_mass"), 0) << "the body's own rows need no world";
    CurrentRoomPhysicsWorld = world;
    Variable_FreeBuiltInTable();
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

// A collision event that removes a fixture of its contact (here the ground's event, the box's
// fixture) leaves the contact being dispatched without points from then on, for the rest of
// that event and for the partner's event of the same contact; an instance that is not in the
// contact has none throughout.
TEST_F(PhysicsContacts, AFixtureRemovedDuringItsContactsEventsLeavesTheContactNoPoints)
{
    BindBoth();
    CInstance* bystander = physics.world.Spawn(0, 400.0f, 110.0f);
    ASSERT_EQ(physics.BindBox(bystander, 10, 10, 0.0f), 0);
    struct Seen
    {
        CInstance* self;
        int32_t points;
        int32_t bystanderPoints;
    };
    std::vector<Seen> seen;
    auto look = [&](CInstance* self)
    {
        seen.push_back({self, physics.World()->GetCollisionPointCount(self),
                        physics.World()->GetCollisionPointCount(bystander)});
    };
    code.SetAction(0,
                   [&](CInstance* self, CInstance*)
                   {
                       look(self);
                       std::vector<ScriptValue> args = {testvalues::Real(box->id), testvalues::Real(0)};
                       EXPECT_EQ(testbuiltins::CallBuiltinFor(self, "physics_remove_fixture", args).real, 1);
                       look(self);
                   });
    code.SetAction(1, [&](CInstance* self, CInstance*) { look(self); });
    physics.Frame();
    // The ground's event comes first, then the box's.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].self, ground);
    EXPECT_GT(seen[0].points, 0);
    EXPECT_EQ(seen[1].points, 0);
    EXPECT_EQ(seen[2].self, box);
    EXPECT_EQ(seen[2].points, 0);
    for (const Seen& s : seen)
        EXPECT_EQ(s.bystanderPoints, 0);
    EXPECT_EQ(box->physicsBody->body->GetFixtureList(), nullptr);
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

namespace
{
// Records of made-up fixture pairs, spaced as the library's allocator spaces fixtures: the index
// reads the pairs from the records and never follows the addresses.
struct IndexedRecords
{
    std::vector<PhysicsContact> records;
    PhysicsContactStack::PairIndex index;

    explicit IndexedRecords(int32_t n, uintptr_t stride) : records(static_cast<size_t>(n))
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // Each fixture pairs with the next; every other record holds its pair the other way round.
            const uintptr_t a = 0x10000 + static_cast<uintptr_t>(i) * stride;
            const uintptr_t b = a + stride;
            records[i].fixtureA = reinterpret_cast<b2Fixture*>(i % 2 ? b : a);
            records[i].fixtureB = reinterpret_cast<b2Fixture*>(i % 2 ? a : b);
            index.Insert(Key(i), i);
        }
    }
    PhysicsContactStack::Pair Key(int32_t i) const
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(records[i].fixtureA);
        uintptr_t b = reinterpret_cast<uintptr_t>(records[i].fixtureB);
        return a < b ? PhysicsContactStack::Pair{a, b} : PhysicsContactStack::Pair{b, a};
    }
};
} // namespace

TEST(PhysicsContactIndex, FindsEveryHeldPairAndNoneLetGo)
{
    // Sizes across the table's growth, strides of real fixtures and of a crowded allocator, and
    // orders of letting go: the stack's (last first), the first first, and every third.
    struct Case
    {
        int32_t count;
        uintptr_t stride;
        int32_t order; // 0: last first, 1: first first, 2: every third, then the rest
    };
    const Case cases[] = {{1, 64, 0},    {33, 64, 0},   {200, 64, 1},  {200, 72, 2},
                          {1500, 64, 0}, {1500, 16, 1}, {1500, 4096, 2}, {1044, 80, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " stride " << c.stride << " order " << c.order);
        IndexedRecords r(c.count, c.stride);
        ASSERT_EQ(r.index.Size(), static_cast<size_t>(c.count));
        std::vector<int32_t> order;
        if (c.order == 0)
            for (int32_t i = c.count - 1; i >= 0; --i)
                order.push_back(i);
        else if (c.order == 1)
            for (int32_t i = 0; i < c.count; ++i)
                order.push_back(i);
        else
        {
            for (int32_t i = 0; i < c.count; i += 3)
                order.push_back(i);
            for (int32_t i = 0; i < c.count; ++i)
                if (i % 3) order.push_back(i);
        }
        std::vector<bool> held(static_cast<size_t>(c.count), true);
        for (size_t step = 0; step < order.size(); ++step)
        {
            const int32_t gone = order[step];
            // A record other than the pair's own lets nothing go.
            if (c.count > 1) r.index.Erase(r.Key(gone), (gone + 1) % c.count);
            r.index.Erase(r.Key(gone), gone);
            held[static_cast<size_t>(gone)] = false;
            // Checked in full at a few points on the way, so that the larger cases stay quick.
            if (step % 97 != 0 && step + 1 != order.size()) continue;
            for (int32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(r.index.Find(r.Key(i), r.records.data()), held[static_cast<size_t>(i)] ? i : -1)
                    << "record " << i << " after letting go of " << step + 1;
            ASSERT_EQ(r.index.Size(), order.size() - step - 1);
        }
        // The emptied table takes the pairs again.
        for (int32_t i = 0; i < c.count; ++i)
            r.index.Insert(r.Key(i), i);
        for (int32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(r.index.Find(r.Key(i), r.records.data()), i);
    }
}

TEST(PhysicsContactIndex, APairWithANullFixtureIsNeverHeld)
{
    IndexedRecords r(4, 64);
    const PhysicsContactStack::Pair forgotten{0, reinterpret_cast<uintptr_t>(r.records[2].fixtureB)};
    r.index.Insert(forgotten, 2);
    EXPECT_EQ(r.index.Size(), 4u);
    EXPECT_EQ(r.index.Find(forgotten, r.records.data()), -1);
    r.index.Erase(forgotten, 2);
    EXPECT_EQ(r.index.Find(r.Key(2), r.records.data()), 2);
}

namespace
{
// A pile of boxes (object 1) in rows on a ground (object 0): boxes collide with the ground and
// with one another, and every event records who met whom.
struct PhysicsContactPile : ::testing::Test
{
    static constexpr int32_t kColumns = 20, kRows = 3;
    TestCode code;
    TestPhysicsRoom physics;
    std::vector<std::pair<CInstance*, CInstance*>> met;

    void SetUp() override
    {
        CObjectPN* groundObject = physics.world.AddObject(0, "ground");
        CObjectPN* boxObject = physics.world.AddObject(1, "box");
        groundObject->physicsEnabled = true;
        groundObject->AddEvent(EVENT_COLLISION, 1, TestCode::NewEvent(0, 0));
        boxObject->AddEvent(EVENT_COLLISION, 0, TestCode::NewEvent(1, 1));
        boxObject->AddEvent(EVENT_COLLISION, 1, TestCode::NewEvent(2, 1));
        physics.world.Link();
        ObjectLists_Rebuild();
        for (int32_t entry = 0; entry < 3; ++entry)
            code.SetAction(entry, [this](CInstance* self, CInstance* other) { met.emplace_back(self, other); });
        physics.World()->SetGravity(0.0f, 10.0f);
        CInstance* ground = physics.world.Spawn(0, 300.0f, 310.0f);
        ASSERT_EQ(physics.BindBox(ground, 300, 10, 0.0f), 0);
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t column = 0; column < kColumns; ++column)
            {
                CInstance* box = physics.world.Spawn(1, 100.0f + 20.0f * column, 290.0f - 20.0f * row);
                ASSERT_EQ(physics.BindBox(box, 10, 10, 1.0f), 0);
            }
    }
};
} // namespace

TEST_F(PhysicsContactPile, EveryTouchingPairGivesOnePairOfEventsAFrameAcrossSubSteps)
{
    // Two sub-steps a frame: a pair touching in both is found again in the second and stays one
    // record, so it meets once each way.
    physics.World()->updateSpeed = 120;
    size_t mostPairs = 0;
    for (int32_t frame = 0; frame < 20; ++frame)
    {
        met.clear();
        physics.Frame();
        std::vector<std::pair<CInstance*, CInstance*>> sorted = met;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            << "a pair met twice in frame " << frame;
        for (const auto& m : met)
            ASSERT_TRUE(std::binary_search(sorted.begin(), sorted.end(), std::make_pair(m.second, m.first)))
                << "a one-sided meeting in frame " << frame;
        mostPairs = std::max(mostPairs, met.size() / 2);
        EXPECT_EQ(physics.World()->contacts.count, 0);
    }
    // More pairs than the index's first table holds, so that it grew on the way.
    EXPECT_GT(mostPairs, 40u);
}
