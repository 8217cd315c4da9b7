// PhysicsObject_Class: an instance's physics object, the link between the instance and its
// library body, with its binding offset, previous position, category and fixture map.
#include "Files/Physics/PhysicsObject_Class.h"

#include <cmath>

#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Physics/PhysicsJoint_Class.h"
#include "Files/Physics/PhysicsWorld_Class.h"

namespace
{
constexpr float DEGREES_TO_RADIANS = 3.1415927f / 180.0f;

bool Finite2(float a, float b)
{
    return Physics_Finite(a) && Physics_Finite(b);
}

// The mass of a body's fixtures summed as the library sums it, in its float steps.
struct PhysicsMassSum
{
    // The centre fields hold sums weighted by mass, not a position, until Accepted divides them by
    // the total. The inertia is taken about the body's origin, as the library's ComputeMass gives
    // it.
    float mass = 0.0f, centreX = 0.0f, centreY = 0.0f, inertia = 0.0f;

    // A fixture's shape at a density (nothing for density 0, as the library skips those).
    void Add(const b2Shape* shape, float density);
    // Whether the library's reset of the mass takes the sum.
    bool Accepted(bool fixedRotation) const;
};

void PhysicsMassSum::Add(const b2Shape* shape, float density)
{
    if (!shape || density == 0.0f) return;
    b2MassData data;
    shape->ComputeMass(&data, density);
    mass += data.mass;
    centreX += data.mass * data.center.x;
    centreY += data.mass * data.center.y;
    inertia += data.I;
}

bool PhysicsMassSum::Accepted(bool fixedRotation) const
{
    // An overflow or NaN in one of the sums refuses the whole set before anything is divided.
    if (!Physics_Finite(mass) || !Physics_Finite(inertia) || !Finite2(centreX, centreY)) return false;
    float x = centreX, y = centreY;
    if (mass > 0.0f)
    {
        // A tiny positive mass can still have an infinite reciprocal: 1e-39 gives about 1e39,
        // which is beyond the float range.
        const float inverse = 1.0f / mass;
        if (!Physics_Finite(inverse)) return false;
        x *= inverse;
        y *= inverse;
    }
    // The parallel axis rule moves the inertia from the body's origin to the centre of mass, and
    // the result must stay positive. With mass 2, centre (3, 0) and inertia 20 it is 20 - 18 = 2,
    // which passes; an inertia of 18 leaves 0 and is refused. A body with fixed rotation has no
    // use for the value, so it skips the test.
    if (inertia > 0.0f && !fixedRotation) return inertia - mass * (x * x + y * y) > 0.0f;
    return true;
}

} // namespace

// Tries a density before the library sees it, by summing the shape by itself and then the whole
// body as it would become. With replaced set, that fixture counts at the new density in its own
// place in the list; with replaced null, the shape is a new fixture. Both sums have to pass.
bool Physics_DensityAccepted(const b2Body* body, const b2Fixture* replaced, const b2Shape* shape, float density)
{
    PhysicsMassSum alone, all;
    alone.Add(shape, density);
    // In the library's order: a new fixture goes to the front of the body's list.
    if (!replaced) all.Add(shape, density);
    // The list order matters because float addition rounds differently in another order, and a
    // borderline inertia could then pass here and fail in the library.
    if (body)
        for (const b2Fixture* g = body->GetFixtureList(); g; g = g->GetNext())
            all.Add(g->GetShape(), g == replaced ? density : g->GetDensity());
    return alone.Accepted(false) && all.Accepted(body && body->IsFixedRotation());
}

void Physics_WakeBody(b2Body* body)
{
    // A body that is already awake is left alone, so this call does not restart its sleep timer.
    if (body && !body->IsAwake()) body->SetAwake(true);
}

// The previous position starts at the body's present one, so it holds a sensible value before the
// world's first preparation pass writes it.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* owner, b2Body* b, int32_t slot, float ox, float oy)
    : world(owner), body(b), offsetX(ox), offsetY(oy), previousX(b ? b->GetPosition().x : 0.0f),
      previousY(b ? b->GetPosition().y : 0.0f), categorySlot(slot)
{
}

CPhysicsObject::~CPhysicsObject()
{
    // The world may have gone first. IsLive compares the address without reading through it, and
    // when it says no, the body went with its world and must not be touched.
    if (body && CPhysicsWorld::IsLive(world))
    {
        // Joints first, through their records (which deletes gear joints over them too).
        while (b2JointEdge* edge = body->GetJointList())
        {
            // The list head is read afresh on each turn, because deleting one record can take gear
            // joints off the same list and a saved next edge would dangle.
            CPhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(edge->joint);
            if (record)
                world->DeleteJoint(record->id);
            else
                world->world->DestroyJoint(edge->joint);
        }
        // The joints must be gone by now: the library destroys those still attached along with the
        // body, and their records would keep dead pointers.
        world->DestroyBody(this);
    }
    body = nullptr;
    fixtures.clear();
}

// Gives out the next index whatever the fixture is. A null fixture is stored as null under its
// index; a pointer that is not in this body's list gets an index but no entry, so later lookups
// find nothing. Indexes are not reused after a removal.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    const int32_t index = nextFixtureIndex++;
    bool ours = fixture == nullptr;
    for (b2Fixture* f = body ? body->GetFixtureList() : nullptr; f && !ours; f = f->GetNext())
        ours = f == fixture;
    if (ours) fixtures[index] = fixture;
    return index;
}

b2Fixture* CPhysicsObject::FindFixture(int32_t index) const
{
    auto it = fixtures.find(index);
    // Null means either an unknown index or an entry that holds null, so callers test the pointer
    // alone.
    return it == fixtures.end() ? nullptr : it->second;
}

bool CPhysicsObject::RemoveFixture(int32_t index)
{
    auto it = fixtures.find(index);
    if (it == fixtures.end()) return false;
    b2Fixture* fixture = it->second;
    fixtures.erase(it);
    if (fixture && body)
    {
        // Recorded contacts hold raw fixture pointers, so they are cleared while the fixture still
        // exists.
        if (CPhysicsWorld::IsLive(world)) world->ForgetFixture(fixture);
        body->DestroyFixture(fixture);
    }
    return true;
}

// ---- Forces --------------------------------------------------------------------------------

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy)
{
    // A non-finite value would spread through the solver to the bodies in contact, so the call is
    // dropped without a report.
    if (!body || body->GetType() != b2_dynamicBody || !Finite2(px, py) || !Finite2(fx, fy)) return;
    Physics_WakeBody(body);
    body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy)
{
    if (!body || body->GetType() != b2_dynamicBody || !Finite2(px, py) || !Finite2(ix, iy)) return;
    Physics_WakeBody(body);
    body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyLocalForce(float lx, float ly, float fx, float fy)
{
    if (!body || body->GetType() != b2_dynamicBody || !Finite2(lx, ly) || !Finite2(fx, fy)) return;
    Physics_WakeBody(body);
    // The force is only rotated, while the point is rotated and moved. For a body at (5, 0) turned
    // by 90 degrees, local point (1, 0) becomes (5, 1) and local force (1, 0) becomes (0, 1).
    body->ApplyForce(body->GetWorldVector(b2Vec2(fx, fy)), body->GetWorldPoint(b2Vec2(lx, ly)), true);
}

void CPhysicsObject::ApplyLocalImpulse(float lx, float ly, float ix, float iy)
{
    if (!body || body->GetType() != b2_dynamicBody || !Finite2(lx, ly) || !Finite2(ix, iy)) return;
    Physics_WakeBody(body);
    body->ApplyLinearImpulse(body->GetWorldVector(b2Vec2(ix, iy)), body->GetWorldPoint(b2Vec2(lx, ly)), true);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (!body || body->GetType() != b2_dynamicBody || !Physics_Finite(torque)) return;
    Physics_WakeBody(body);
    body->ApplyTorque(torque, true);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (!body || body->GetType() != b2_dynamicBody || !Physics_Finite(impulse)) return;
    Physics_WakeBody(body);
    body->ApplyAngularImpulse(impulse, true);
}

// ---- Setters -------------------------------------------------------------------------------

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    if (!body || !Finite2(vx, vy)) return;
    const float squared = vx * vx + vy * vy;
    // The library ignores a velocity on a static body, so a moving one becomes kinematic first.
    // The test uses the squared speed, so a velocity small enough to underflow to 0 when squared
    // leaves the body static.
    if (squared > 0.0f && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody)
    {
        if (squared > 0.0f) Physics_WakeBody(body);
        body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    Physics_WakeBody(body);
}

void CPhysicsObject::SetAngularVelocity(float degrees)
{
    if (!body || !Physics_Finite(degrees)) return;
    const float w = degrees * DEGREES_TO_RADIANS;
    // Unlike the linear setter, this one does not change the type: a static body keeps still.
    if (body->GetType() != b2_staticBody)
    {
        if (w * w > 0.0f) Physics_WakeBody(body);
        body->SetAngularVelocity(w);
    }
    Physics_WakeBody(body);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    if (!body || !Finite2(x, y)) return;
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    Physics_WakeBody(body);
}

void CPhysicsObject::SetRotation(float degrees)
{
    if (!body || !Physics_Finite(degrees)) return;
    body->SetTransform(body->GetPosition(), degrees * DEGREES_TO_RADIANS);
    Physics_WakeBody(body);
}

void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia)
{
    if (!body || !Finite2(mass, inertia) || !Finite2(cx, cy)) return;
    // The library needs a positive inertia about the centre once the centre is moved out.
    const float effectiveMass = mass > 0.0f ? mass : 1.0f;
    // Mass 0 with centre (1, 0) and inertia 1 counts as mass 1, leaving 1 - 1 = 0, so the call
    // changes nothing. Other body types skip the test because the library ignores mass data for
    // them.
    if (body->GetType() == b2_dynamicBody && inertia > 0.0f && !body->IsFixedRotation() &&
        !(inertia - effectiveMass * (cx * cx + cy * cy) > 0.0f))
        return;
    b2MassData data;
    data.mass = mass;
    data.center.Set(cx, cy);
    data.I = inertia;
    body->SetMassData(&data);
}

float CPhysicsObject::GetDensity(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFriction(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetRestitution(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f ? f->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetDensity(int32_t index, float value)
{
    b2Fixture* f = FindFixture(index);
    if (!f || !Physics_Finite(value) || value < 0.0f) return; // the library takes no negative density
    // Checked before the change, since the fixture's density and the body's mass must move
    // together or not at all.
    if (body->GetType() == b2_dynamicBody && !Physics_DensityAccepted(body, f, f->GetShape(), value)) return;
    f->SetDensity(value);
    // A new density has no effect on the mass until this reset, which also replaces values given
    // earlier through SetMassProperties.
    body->ResetMassData();
}

void CPhysicsObject::SetFriction(int32_t index, float value)
{
    if (b2Fixture* f = FindFixture(index); f && Physics_Finite(value)) f->SetFriction(value);
}

void CPhysicsObject::SetRestitution(int32_t index, float value)
{
    if (b2Fixture* f = FindFixture(index); f && Physics_Finite(value)) f->SetRestitution(value);
}

// ---- Debug drawing -------------------------------------------------------------------------

void CPhysicsObject::DrawDebug(float k)
{
    if (!body) return;
    const b2Vec2 p = body->GetPosition();
    const float a = body->GetAngle();
    const float c = std::cos(a), s = std::sin(a);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle)
        {
            const float r = shape->m_radius * k;
            GR_Draw_Ellipse(p.x * k - r, p.y * k - r, p.x * k + r, p.y * k + r, true);
        }
        else if (shape->GetType() == b2Shape::e_polygon)
        {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32_t n = polygon->m_count;
            for (int32_t i = 0; i < n; ++i)
            {
                // The remainder closes the outline: with 4 vertices, the last turn joins vertex 3
                // to vertex 0.
                const b2Vec2 u = polygon->m_vertices[i], v = polygon->m_vertices[(i + 1) % n];
                // Vertices are local to the body: they are rotated, moved to the body's position,
                // then scaled to pixels.
                GR_Draw_Line((u.x * c - u.y * s + p.x) * k, (u.x * s + u.y * c + p.y) * k,
                             (v.x * c - v.y * s + p.x) * k, (v.x * s + v.y * c + p.y) * k);
            }
        }
    }
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
    {
        b2Joint* joint = edge->joint;
        const CPhysicsJoint* record = PhysicsJoint_FindByLibraryJoint(joint);
        // The record's kind wins over the library's type. A rope is a distance joint to the
        // library but has kind 10 in its record, so it falls to the default and draws nothing.
        const int32_t kind = record ? static_cast<int32_t>(record->kind) : static_cast<int32_t>(joint->GetType());
        const b2Vec2 anchorA = joint->GetAnchorA(), anchorB = joint->GetAnchorB();
        switch (kind)
        {
        case JOINT_REVOLUTE:
        {
            const float ax = anchorA.x * k, ay = anchorA.y * k;
            GR_Draw_Line(ax - 2.0f, ay - 2.0f, ax + 2.0f, ay + 2.0f);
            GR_Draw_Line(ax - 2.0f, ay + 2.0f, ax + 2.0f, ay - 2.0f);
            break;
        }
        case JOINT_PRISMATIC:
            GR_Draw_Line(anchorA.x * k, anchorA.y * k, p.x * k, p.y * k);
            break;
        case JOINT_DISTANCE:
            GR_Draw_Line(anchorA.x * k, anchorA.y * k, anchorB.x * k, anchorB.y * k);
            break;
        case JOINT_PULLEY:
        {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 ga = pulley->GetGroundAnchorA(), gb = pulley->GetGroundAnchorB();
            // Draws the rope on this body's side alone; the other side appears when the other body
            // is drawn.
            if (joint->GetBodyA() == body)
                GR_Draw_Line(anchorA.x * k, anchorA.y * k, ga.x * k, ga.y * k);
            else
                GR_Draw_Line(anchorB.x * k, anchorB.y * k, gb.x * k, gb.y * k);
            GR_Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
            break;
        }
        default:
            break;
        }
    }
}
