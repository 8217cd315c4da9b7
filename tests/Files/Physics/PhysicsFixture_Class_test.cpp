// Physics fixtures and bodies: shapes and their checks, binding, collision categories, and
// the body operations behind the built-ins and variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestPhysics.h"
#include "tests/support/TestValues.h"

namespace
{
// Fixtures are described apart from the world, bound to instances in a test room, and judged by
// the Box2D bodies that result. The first successful bind gives an instance its body and later
// ones add fixtures to it; BindFixture returns the fixture's index on that body, or -1 when
// nothing was made. Tests that rely on collision categories add objects and events first, then
// link them and rebuild the object lists, and only then bind, because the category bits come from
// those lists. RuntimeErrorTrap catches the reports, and its Next separates one step's report from
// the next. Fixture shapes set directly are in metres, while instance positions are in pixels at
// 0.1 metres each.
struct PhysicsFixtures : ::testing::Test
{
    TestCode code;
    TestPhysicsRoom physics;
};

// Both orders use the same three corners and swap only the last two: clockwise gives (0,1), (1,0),
// (2,1) and the other gives (0,1), (2,1), (1,0). Density is 1 so that a body made from the fixture
// is dynamic.
CPhysicsFixture* Triangle(bool clockwise)
{
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetPolygonShape();
    f->definition.density = 1.0f;
    // Clockwise on screen (y down): left, top, right.
    f->AddPoint(0.0f, 1.0f);
    f->AddPoint(clockwise ? 1.0f : 2.0f, clockwise ? 0.0f : 1.0f);
    f->AddPoint(clockwise ? 2.0f : 1.0f, clockwise ? 1.0f : 0.0f);
    return f;
}
} // namespace

TEST_F(PhysicsFixtures, AnAntiClockwiseTriangleIsRefusedAndAClockwiseOneBinds)
{
    physics.world.AddObject(0, "shape");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    {
        // The trap has to exist before the triangle is built, because the winding is reported
        // while the points are being added and not at the bind.
        RuntimeErrorTrap trap;
        CPhysicsFixture* anti = Triangle(false);
        EXPECT_NE(trap.LastReport().find("ERROR: The polygon shape for fixture " + std::to_string(anti->id) +
                                         " is concave or ordered anti-clockwise"),
                  std::string::npos)
            << trap.LastReport();
        // Without this the report of the refused triangle would still be there and Reported below
        // would be true for the wrong fixture.
        trap.Next();
        CPhysicsFixture* clockwise = Triangle(true);
        EXPECT_FALSE(trap.Reported());
        EXPECT_EQ(physics.World()->BindFixture(clockwise, a, 0.0f, 0.0f), 0);
        ASSERT_NE(a->physicsBody, nullptr);
        EXPECT_EQ(a->physicsBody->body->GetType(), b2_dynamicBody);
    }
}

TEST_F(PhysicsFixtures, ShapesTheLibraryCannotTakeMakeNoFixture)
{
    physics.world.AddObject(0, "shape");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    RuntimeErrorTrap trap;
    enum Kind
    {
        POLYGON,
        EDGE,
        LOOP
    };
    // The message is only a part of the expected report, and a row without a kind is a polygon. In
    // the repeated row the corners lie about 0.001 apart, closer than the distance at which Box2D
    // welds polygon corners, so three points given are fewer than three corners left.
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        const char* message;
        Kind kind = POLYGON;
    } cases[] = {
        {"edge of no length", {{1, 1}, {1, 1}}, "cannot be used", EDGE},
        {"loop of two points", {{0, 0}, {1, 0}}, "cannot be used", LOOP},
        {"loop ending on its start", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "cannot be used", LOOP},
        {"two points", {{0, 0}, {1, 0}}, "Too few vertices in polygon shape fixture for shape"},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, "cannot be used"},
        {"repeated", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, "cannot be used"},
        {"not finite", {{0, 0}, {NAN, 0}, {0, 1}}, "cannot be used"},
        // Finite points so far apart that the hull's cross products overflow: the library
        // wraps them into no hull at all.
        {"far apart", {{-2.1e37f, 832}, {42, 6.4e-40f}, {0, 0}}, "cannot be used"},
    };
    for (const Case& c : cases)
    {
        // Drops the report of the previous case before this one's shape is set up.
        trap.Next();
        CPhysicsFixture* f = PhysicsFixture_Create();
        if (c.kind == EDGE)
            f->SetEdgeShape(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y);
        else
        {
            if (c.kind == LOOP)
                f->SetChainShape(true);
            else
                f->SetPolygonShape();
            for (const b2Vec2& p : c.points)
                f->AddPoint(p.x, p.y);
        }
        // Adding the points may already have raised a report, as an anti-clockwise polygon does.
        // Starting afresh here makes sure that the message checked below comes from the bind
        // itself.
        trap.Next();
        EXPECT_EQ(physics.World()->BindFixture(f, a, 0.0f, 0.0f), -1) << c.name;
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.name << ": " << trap.LastReport();
        // All cases share this one instance, so it must stay without a body: a body left by one
        // case would turn the next bind into an addition to an existing body and test something
        // else.
        EXPECT_EQ(a->physicsBody, nullptr) << c.name;
    }
}

// A fixture bound before it has a shape ends the game with a report naming the instance's
// object; numbers the library cannot take (material values, damping, the instance's place)
// make no body and no library fixture, on a new body or beside an existing one.
TEST_F(PhysicsFixtures, BindingWithoutAShapeEndsTheGameAndUnusableNumbersMakeNothing)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    physics.world.AddObject(0, "shapeless");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    RuntimeErrorTrap trap;
    const double bare = CallReal("physics_fixture_create", {});
    // A missing shape both returns -1 and raises ErrorAborting. The unusable numbers further down
    // also return -1, but without any report.
    EXPECT_EQ(CallReal("physics_fixture_bind", {Real(bare), Real(a->id)}), -1);
    EXPECT_NE(trap.LastReport().find("No fixture shape data present for shapeless"), std::string::npos)
        << trap.LastReport();
    EXPECT_TRUE(ErrorAborting);
    EXPECT_EQ(a->physicsBody, nullptr);
    trap.Next();

    const struct
    {
        const char* setter; // "" for the instance's x
        double value;
    } cases[] = {
        {"physics_fixture_set_density", INFINITY},          {"physics_fixture_set_friction", INFINITY},
        {"physics_fixture_set_restitution", NAN},           {"physics_fixture_set_linear_damping", INFINITY},
        {"physics_fixture_set_angular_damping", -INFINITY}, {"", INFINITY},
    };
    // The holder supplies the body that already exists for the second bind of each case. It is
    // also the one body and the one fixture that the counts at the end allow for.
    CInstance* holder = physics.world.Spawn(0, 50.0f, 0.0f);
    ASSERT_EQ(physics.BindBox(holder, 4, 4, 1.0f), 0);
    for (const auto& c : cases)
    {
        const double f = CallReal("physics_fixture_create", {});
        CallReal("physics_fixture_set_box_shape", {Real(f), Real(4), Real(4)});
        // A usable density goes in first and the case's setter runs after it, so each case has
        // exactly one unusable number. In the density case the infinity replaces this 1.
        CallReal("physics_fixture_set_density", {Real(f), Real(1)});
        // A new instance for each case keeps the bind a first bind, which is the only kind that
        // takes the damping and the instance's place.
        CInstance* fresh = physics.world.Spawn(0, 100.0f, 0.0f);
        if (*c.setter)
            CallReal(c.setter, {Real(f), Real(c.value)});
        else
            fresh->x = static_cast<float>(c.value);
        EXPECT_EQ(CallReal("physics_fixture_bind", {Real(f), Real(fresh->id)}), -1)
            << c.setter << " " << c.value;
        EXPECT_EQ(fresh->physicsBody, nullptr) << c.setter;
        if (*c.setter && std::string(c.setter).find("damping") == std::string::npos)
        {
            // Onto a body that is already there (damping and place are taken only by a new body).
            EXPECT_EQ(CallReal("physics_fixture_bind", {Real(f), Real(holder->id)}), -1) << c.setter;
        }
        EXPECT_FALSE(trap.Reported()) << c.setter << ": " << trap.LastReport();
        CallReal("physics_fixture_delete", {Real(f)});
    }
    // A null physicsBody alone would not show a library body that was created and then abandoned.
    // The world's own count does: only the holder's body may be there after every case.
    EXPECT_EQ(physics.World()->world->GetBodyCount(), 1);
    EXPECT_EQ(holder->physicsBody->body->GetFixtureList()->GetNext(), nullptr);
}

// Each object with collision events takes one of the 32 categories; a 33rd is reported, naming
// its object, and its fixtures get no category and no mask, so that they meet nothing.
TEST_F(PhysicsFixtures, AThirtyThirdCategoryIsReportedAndLeftWithoutBits)
{
    CObjectPN* hub = physics.world.AddObject(0, "hub");
    hub->physicsEnabled = true; // the pair list is built for games with physics
    // The list is completed before any c_str pointer is handed out below. Growing the vector later
    // could move the strings and leave earlier pointers dangling.
    std::vector<std::string> names;
    for (int32_t i = 1; i <= 33; ++i)
        names.push_back("spoke" + std::to_string(i));
    for (int32_t i = 1; i <= 33; ++i)
    {
        physics.world.AddObject(i, names[static_cast<size_t>(i - 1)].c_str());
        // Only the hub has events, yet each spoke needs a category too, since being named by
        // another object's event is enough to make it a partner.
        hub->AddEvent(EVENT_COLLISION, i, TestCode::NewEvent(0, 0));
    }
    physics.world.Link();
    ObjectLists_Rebuild();
    RuntimeErrorTrap trap;
    std::vector<CInstance*> instances;
    // Binding in object order makes the category equal the index: the hub takes bit 0 and spokes 1
    // to 31 take bits 1 to 31. That uses up all 32, so spokes 32 and 33 are the ones left over.
    for (int32_t i = 0; i <= 33; ++i)
    {
        instances.push_back(physics.world.Spawn(i, 20.0f * static_cast<float>(i), 0.0f));
        trap.Next();
        // The bind succeeds with index 0 even for the objects that get no category; running out of
        // categories costs the fixture its collisions, not its existence.
        EXPECT_EQ(physics.BindBox(instances.back(), 4, 4, 1.0f), 0) << i;
        if (i < 32)
        {
            EXPECT_FALSE(trap.Reported()) << i << ": " << trap.LastReport();
            EXPECT_EQ(PhysicsFixture_CategoryBits(instances.back()->physicsBody->body->GetFixtureList()),
                      1u << i)
                << i;
        }
        else
        {
            // The trap was started afresh for this object, so spokes 32 and 33 must each raise a
            // report of their own with their own name.
            EXPECT_NE(trap.LastReport().find(
                          "Unable to assign a collision category for object " +
                          names[static_cast<size_t>(i - 1)] +
                          ".\nConsider using parenting to reduce collision overheads where possible."),
                      std::string::npos)
                << i << ": " << trap.LastReport();
            const b2Fixture* f = instances.back()->physicsBody->body->GetFixtureList();
            EXPECT_EQ(PhysicsFixture_CategoryBits(f), 0u) << i;
            EXPECT_EQ(PhysicsFixture_MaskBits(f), 0u) << i;
        }
    }
    trap.Next();
    // The hub meets the 31 spokes that have a category, and only those.
    EXPECT_EQ(PhysicsFixture_MaskBits(instances[0]->physicsBody->body->GetFixtureList()), 0xFFFFFFFEu);
}

TEST_F(PhysicsFixtures, OneFixtureBindsTwoBodiesThatOutliveIt)
{
    physics.world.AddObject(0, "thing");
    CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
    CInstance* b = physics.world.Spawn(0, 50.0f, 0.0f);
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetCircleShape(1.0f);
    EXPECT_EQ(physics.World()->BindFixture(f, a, 0.0f, 0.0f), 0);
    EXPECT_EQ(physics.World()->BindFixture(f, b, 0.0f, 0.0f), 0);
    // Deleting the fixture must leave both bodies whole: the library fixtures hold their own copy
    // of the shape, as the radius read below shows.
    EXPECT_TRUE(PhysicsFixture_Delete(f->id));
    ASSERT_NE(a->physicsBody, nullptr);
    ASSERT_NE(b->physicsBody, nullptr);
    EXPECT_NE(a->physicsBody->body, b->physicsBody->body);
    EXPECT_EQ(a->physicsBody->body->GetFixtureList()->GetShape()->m_radius, 1.0f);
    EXPECT_EQ(physics.World()->world->GetBodyCount(), 2);
    // A second bind with density keeps the static body static.
    CPhysicsFixture* dense = PhysicsFixture_Create();
    dense->SetCircleShape(0.5f);
    dense->definition.density = 2.0f;
    // The result is 1 because this is the second fixture on the body. The body type was settled by
    // the first bind, which had no density, so a density of 2 adds a fixture without making the
    // body dynamic.
    EXPECT_EQ(physics.World()->BindFixture(dense, a, 0.0f, 0.0f), 1);
    EXPECT_EQ(a->physicsBody->body->GetType(), b2_staticBody);
}

TEST_F(PhysicsFixtures, TheFirstBindTakesTheFixturesBodyTypeAndAwakeSetting)
{
    physics.world.AddObject(0, "thing");
    // Density decides first: anything above zero here gives a dynamic body even with the kinematic
    // flag set, as in the third row. Only at zero density does the flag choose between kinematic
    // and static.
    const struct
    {
        float density;
        bool kinematic, awake;
        b2BodyType type;
    } cases[] = {
        {0.0f, false, true, b2_staticBody},
        {0.0f, true, true, b2_kinematicBody},
        {1.0f, true, true, b2_dynamicBody},
        {1.0f, false, false, b2_dynamicBody},
    };
    for (const auto& c : cases)
    {
        CInstance* a = physics.world.Spawn(0, 0.0f, 0.0f);
        CPhysicsFixture* f = PhysicsFixture_Create();
        f->SetCircleShape(1.0f);
        f->definition.density = c.density;
        f->kinematic = c.kinematic;
        f->awake = c.awake;
        ASSERT_EQ(physics.World()->BindFixture(f, a, 0.0f, 0.0f), 0);
        PhysicsFixture_Delete(f->id);
        EXPECT_EQ(a->physicsBody->body->GetType(), c.type) << c.density << " " << c.kinematic;
        if (c.type != b2_staticBody) // the library never keeps a static body awake
        {
            EXPECT_EQ(a->physicsBody->body->IsAwake(), c.awake) << c.density << " " << c.kinematic;
        }
    }
}

TEST_F(PhysicsFixtures, CategoriesFollowTheCollisionEvents)
{
    CObjectPN* loner = physics.world.AddObject(0, "loner");
    CObjectPN* left = physics.world.AddObject(1, "left");
    physics.world.AddObject(2, "right");
    loner->physicsEnabled = true;
    left->AddEvent(EVENT_COLLISION, 2, TestCode::NewEvent(0, 1));
    physics.world.Link();
    ObjectLists_Rebuild();
    CInstance* l = physics.world.Spawn(0, 0.0f, 0.0f);
    CInstance* a = physics.world.Spawn(1, 0.0f, 0.0f);
    CInstance* b = physics.world.Spawn(2, 0.0f, 0.0f);
    CInstance* a2 = physics.world.Spawn(1, 0.0f, 0.0f);
    // The loner is bound first but uses up no category: the left object still gets bit 1 and the
    // right one bit 2 in the checks below.
    physics.BindBox(l, 4, 4, 1.0f);
    physics.BindBox(a, 4, 4, 1.0f);
    physics.BindBox(b, 4, 4, 1.0f);
    physics.BindBox(a2, 4, 4, 1.0f);
    // Another instance of an object takes the category its object already has.
    EXPECT_EQ(a2->physicsBody->categorySlot, a->physicsBody->categorySlot);
    const b2Fixture* fl = l->physicsBody->body->GetFixtureList();
    EXPECT_EQ(PhysicsFixture_CategoryBits(fl), 0u);
    EXPECT_EQ(PhysicsFixture_MaskBits(fl), 0u);
    const b2Fixture* fa = a->physicsBody->body->GetFixtureList();
    const b2Fixture* fb = b->physicsBody->body->GetFixtureList();
    // The earlier body got the later one's bit when the later one was bound.
    EXPECT_EQ(PhysicsFixture_CategoryBits(fa), 1u);
    EXPECT_EQ(PhysicsFixture_CategoryBits(fb), 2u);
    // Each mask holds the other's category, 2 for the left and 1 for the right, although only the
    // left object has an event. One event is enough to open the pair in both directions.
    EXPECT_EQ(PhysicsFixture_MaskBits(fa), 2u);
    EXPECT_EQ(PhysicsFixture_MaskBits(fb), 1u);
    // The filter has to agree with the bits: left and right name each other, while the loner's
    // zero category and mask match nothing. The casts are there because Box2D's ShouldCollide
    // takes fixtures that are not const.
    CRunnerContactFilter filter;
    EXPECT_TRUE(filter.ShouldCollide(const_cast<b2Fixture*>(fa), const_cast<b2Fixture*>(fb)));
    EXPECT_FALSE(filter.ShouldCollide(const_cast<b2Fixture*>(fa), const_cast<b2Fixture*>(fl)));
}

// A child whose collision partners are as many as its parent's (the parent's events and the
// events naming the parent reach the child too) shares the parent's category.
TEST_F(PhysicsFixtures, ChildrenWithAsManyPartnersShareTheirParentsCategory)
{
    CObjectPN* base = physics.world.AddObject(0, "base");
    // The last argument is the parent's index. The child has no events of its own, so its one
    // partner, the target, reaches it through the parent; the counts are equal at one and the
    // category can be shared.
    physics.world.AddObject(1, "child", 0);
    CObjectPN* target = physics.world.AddObject(2, "target");
    // The pair list is built for games with physics.
    physics.world.AddObject(3, "unused")->physicsEnabled = true;
    base->AddEvent(EVENT_COLLISION, 2, TestCode::NewEvent(0, 0));
    target->AddEvent(EVENT_COLLISION, 0, TestCode::NewEvent(1, 1));
    physics.world.Link();
    ObjectLists_Rebuild();
    CInstance* instances[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        instances[i] = physics.world.Spawn(i, 0.0f, 0.0f);
        ASSERT_EQ(physics.BindBox(instances[i], 4, 4, 1.0f), 0);
    }
    auto slot = [&](int32_t i) { return instances[i]->physicsBody->categorySlot; };
    EXPECT_EQ(slot(1), slot(0));
    // The target is no relative of the other two, so it needs a category of its own even though it
    // too has few partners.
    EXPECT_NE(slot(2), slot(0));
}

TEST_F(PhysicsFixtures, ChainsGrowTheirPointListByHalves)
{
    CPhysicsFixture* f = PhysicsFixture_Create();
    f->SetChainShape(false);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_TRUE(f->AddPoint(static_cast<float>(i), 0.0f));
        // A capacity is noted only when it differs from the last one, which leaves the sequence of
        // growths: 8, then 8 + 4 = 12, 12 + 6 = 18 and 18 + 9 = 27, enough for the 20 points.
        if (capacities.empty() || capacities.back() != f->pointCapacity) capacities.push_back(f->pointCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 12, 18, 27}));
    // Choosing a shape again discards the points gathered so far, so one fixture can be reused
    // without old points leaking into the new shape.
    f->SetPolygonShape();
    EXPECT_EQ(f->pointCount, 0);
    physics.world.AddObject(0, "rail");
    CInstance* rail = physics.world.Spawn(0, 0.0f, 0.0f);
    f->SetChainShape(false);
    // The y alternates between 0 and 1, giving a zigzag of distinct neighbours. An open chain of
    // 20 points has 19 edges, which Box2D counts as the shape's children; a closed loop would have
    // 20.
    for (int i = 0; i < 20; ++i)
        f->AddPoint(static_cast<float>(i), static_cast<float>(i % 2));
    EXPECT_EQ(physics.World()->BindFixture(f, rail, 0.0f, 0.0f), 0);
    EXPECT_EQ(rail->physicsBody->body->GetFixtureList()->GetShape()->GetChildCount(), 19);
}

TEST_F(PhysicsFixtures, VelocitiesForcesAndMassActOnTheLibraryBody)
{
    physics.world.AddObject(0, "body");
    CInstance* still = physics.world.Spawn(0, 0.0f, 0.0f);
    physics.BindBox(still, 4, 4, 0.0f);
    CPhysicsObject* s = still->physicsBody;
    // A zero velocity leaves a static body static. Box2D ignores a velocity set on a static body,
    // so the first velocity that is not zero has to change the type to kinematic before it can
    // take effect.
    s->SetLinearVelocity(0.0f, 0.0f);
    EXPECT_EQ(s->body->GetType(), b2_staticBody);
    s->SetLinearVelocity(1.0f, 0.0f);
    EXPECT_EQ(s->body->GetType(), b2_kinematicBody);
    EXPECT_EQ(s->body->GetLinearVelocity().x, 1.0f);
    // Box2D applies forces to dynamic bodies only, so the kinematic body keeps its velocity.
    s->ApplyForce(0.0f, 0.0f, 100.0f, 0.0f);
    EXPECT_EQ(s->body->GetLinearVelocity().x, 1.0f);

    CInstance* dynamic = physics.world.Spawn(0, 100.0f, 0.0f);
    physics.BindBox(dynamic, 4, 4, 1.0f);
    CPhysicsObject* d = dynamic->physicsBody;
    // Put to sleep on purpose: a force on a sleeping body does nothing in Box2D unless the call
    // also wakes it, which is what the next check looks for.
    d->body->SetAwake(false);
    d->ApplyForce(10.0f, 0.0f, 100.0f, 0.0f);
    EXPECT_TRUE(d->body->IsAwake());
    // This overrides the mass of the body without touching its fixtures. The box is 0.8 metres
    // square with density 1, so the mass was 0.64 and becomes 2, while the fixture's density still
    // reads 1.
    d->SetMassProperties(2.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(d->body->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(d->GetDensity(0), 1.0f);
    EXPECT_TRUE(d->RemoveFixture(0));
    // With the only fixture gone, index 0 no longer exists: the density reads as 0 and a second
    // removal returns false.
    EXPECT_EQ(d->GetDensity(0), 0.0f);
    EXPECT_FALSE(d->RemoveFixture(0));
    // Numbers that are not finite never reach the library.
    d->SetPosition(NAN, 0.0f);
    d->ApplyImpulse(0.0f, 0.0f, INFINITY, 0.0f);
    EXPECT_TRUE(std::isfinite(d->body->GetPosition().x));
    EXPECT_TRUE(std::isfinite(d->body->GetLinearVelocity().x));
}

TEST_F(PhysicsFixtures, AnInstanceOfAPhysicsObjectGetsItsBodyWhenTheRoomMakesIt)
{
    CObjectPN* crate = physics.world.AddObject(0, "crate");
    crate->physicsEnabled = true;
    crate->physicsShape = 1;
    crate->physicsDensity = 0.5f;
    // The corners are x and y pairs in pixels, so these eight floats are four vertices, and the
    // vertex count below counts pairs.
    const float corners[] = {0, 0, 16, 0, 16, 16, 0, 16};
    crate->physicsVertices = static_cast<float*>(MemoryManager::Alloc(sizeof corners, __FILE__, __LINE__, false));
    std::memcpy(crate->physicsVertices, corners, sizeof corners);
    crate->physicsVertexCount = 4;
    crate->physicsAwake = 1;
    crate->sprite = Sprite_CreateEmpty();
    physics.world.Link();
    // The shape and material fields must be filled in by now, since this call makes the body from
    // them with no bind in the test. The density of 0.5 makes it dynamic, and x = 32 pixels
    // becomes 3.2 metres.
    CInstance* made = physics.room->CreateInstance(32.0f, 48.0f, 0);
    ASSERT_NE(made->physicsBody, nullptr);
    const b2Body* body = made->physicsBody->body;
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.2f);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape())->m_count, 4);
    delete made;
}

// A circle object's shape is its centre point and a second point whose x is the radius: the
// body sits at the instance moved by the scaled centre and the radius follows the scale. A
// scale that differs across the axes is reported and the circle keeps its unscaled size; a
// circle without its two points is reported and the instance gets no body.
TEST_F(PhysicsFixtures, CircleObjectsTakeTheirCentreAndRadiusFromTheShapePoints)
{
    CObjectPN* ball = physics.world.AddObject(0, "ball");
    ball->physicsEnabled = true;
    ball->physicsShape = 0;
    ball->physicsDensity = 1.0f;
    ball->physicsFriction = 0.4f;
    ball->physicsAwake = 1;
    // Centre (8, 6) and radius 5, in pixels; the last number belongs to the second point's y and
    // plays no part in the radius.
    const float points[] = {8, 6, 5, 0};
    ball->physicsVertices = static_cast<float*>(MemoryManager::Alloc(sizeof points, __FILE__, __LINE__, false));
    std::memcpy(ball->physicsVertices, points, sizeof points);
    ball->physicsVertexCount = 2;
    ball->sprite = Sprite_CreateEmpty();
    physics.world.Link();

    struct Case
    {
        float xscale, yscale;
        float x, y, radius; // the body's position and the circle's radius, in metres
        bool reported;
    };
    // At scale 1 the body is at (32 + 8, 48 + 6) pixels, or (4.0, 5.4) metres, with radius 0.5. At
    // scale 2 the centre doubles to (16, 12), giving (4.8, 6.0) and radius 1.0. The uneven scale
    // gives the same numbers as scale 1.
    const Case cases[] = {
        {1.0f, 1.0f, 4.0f, 5.4f, 0.5f, false},
        {2.0f, 2.0f, 4.8f, 6.0f, 1.0f, false},
        {2.0f, 1.0f, 4.0f, 5.4f, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.xscale) + " x " + std::to_string(c.yscale));
        RuntimeErrorTrap trap;
        CInstance* made = physics.room->CreateInstance(32.0f, 48.0f, 0);
        made->SetImageXScale(c.xscale);
        made->SetImageYScale(c.yscale);
        // The body was made with the instance, before the scales were set, so it has to be built
        // again to take them.
        made->RecreatePhysicsBody(physics.World());
        ASSERT_NE(made->physicsBody, nullptr);
        const b2Body* body = made->physicsBody->body;
        EXPECT_FLOAT_EQ(body->GetPosition().x, c.x);
        EXPECT_FLOAT_EQ(body->GetPosition().y, c.y);
        const b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetShape()->GetType(), b2Shape::e_circle);
        EXPECT_FLOAT_EQ(fixture->GetShape()->m_radius, c.radius);
        EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.4f);
        EXPECT_EQ(trap.Reported(), c.reported);
        if (c.reported)
        {
            EXPECT_EQ(trap.LastReport(),
                      "Image scale for physics object using circle collision should not vary across axes: ball\n");
        }
        delete made;
    }

    // Only the count changes and the array keeps all four floats, so it is the count that marks
    // the shape as unusable.
    ball->physicsVertexCount = 1;
    RuntimeErrorTrap trap;
    CInstance* made = physics.room->CreateInstance(32.0f, 48.0f, 0);
    // The instance itself is still created; it merely goes without a body, so code that uses
    // physicsBody has to allow for null even on a physics object.
    EXPECT_EQ(made->physicsBody, nullptr);
    EXPECT_EQ(trap.LastReport(), "Corrupt shape data for ball\n");
    delete made;
}
