// PhysicsJoint_Class: the process-wide table of joints by id, the world's joint makers, and
// reading and changing joint values by property id.
#include "Files/Physics/PhysicsJoint_Class.h"

#include <cmath>
#include <map>
#include <vector>

#include "Files/Physics/PhysicsWorld_Class.h"

namespace
{
// Keeps a record with an id for each library joint, and creates, reads, changes and destroys
// joints through those records. The world's makers check their input, wake both bodies, fill a
// library definition and register the result in one table shared by all worlds, answering -1 on
// failure. Makers take positions in metres, while the numbered properties give and take lengths in
// pixels. Spring frequency and damping ratio live in the record, and ApplySpring must run after
// either changes to turn them into library values.
std::map<int32_t, CPhysicsJoint*>& Table()
{
    static std::map<int32_t, CPhysicsJoint*> table;
    return table;
}
// Raised before use, so ids start at 1 and cannot clash with the -1 that means failure. Freeing
// the joints does not reset it.
int32_t s_counter = 0;

constexpr float PI_F = 3.1415927f;

bool AllFinite(std::initializer_list<float> values)
{
    // An infinity or NaN handed to the library would spread into the bodies' positions, so makers
    // test their numbers together up front.
    for (float v : values)
        if (!Physics_Finite(v)) return false;
    return true;
}

void WakeBoth(const CPhysicsObject* a, const CPhysicsObject* b)
{
    // Neither object nor body is checked here; makers call this after Usable has passed.
    Physics_WakeBody(a->body);
    Physics_WakeBody(b->body);
}

int32_t Made(CPhysicsJoint* record)
{
    return record ? record->id : -1;
}

// Both bodies in this world, and two of them: the library cannot join a body to itself.
bool Usable(const CPhysicsWorld* world, const CPhysicsObject* a, const CPhysicsObject* b)
{
    // The null tests come first because the later ones read through the pointers. Comparing bodies
    // also refuses one object given twice.
    return a && b && a->body && b->body && a->body != b->body && a->world == world && b->world == world;
}
} // namespace

// ---- Table ---------------------------------------------------------------------------------

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* definition, PhysicsJointKind kind)
{
    // The library copies what it needs from the definition, so makers can keep it on the stack. It
    // returns null while the world is in the middle of a step; then no record is made and no id is
    // used up.
    b2Joint* joint = world->world->CreateJoint(definition);
    if (!joint) return nullptr;
    auto* record = new CPhysicsJoint();
    record->world = world;
    record->joint = joint;
    record->id = ++s_counter;
    record->kind = kind;
    Table()[record->id] = record;
    return record;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    auto it = Table().find(id);
    return it == Table().end() ? nullptr : it->second;
}

CPhysicsJoint* PhysicsJoint_FindByLibraryJoint(const b2Joint* joint)
{
    // A linear search, as the table is ordered by id; its cost grows with the joints of all worlds
    // together.
    for (auto& entry : Table())
        if (entry.second->joint == joint) return entry.second;
    return nullptr;
}

bool PhysicsJoint_Delete(int32_t id)
{
    auto it = Table().find(id);
    if (it == Table().end()) return false;
    CPhysicsJoint* record = it->second;
    // Only these two kinds can be coupled by a gear, as CreateGearJoint enforces, so the recursion
    // below goes one level deep.
    if (record->kind == JOINT_REVOLUTE || record->kind == JOINT_PRISMATIC)
    {
        // A gear keeps pointers to the joints it couples: it goes first.
        std::vector<int32_t> gears;
        // Ids are collected first because each nested delete erases from the table, which would
        // break this loop's iterator.
        for (auto& entry : Table())
        {
            const CPhysicsJoint* g = entry.second;
            if (g->kind != JOINT_GEAR || !g->joint) continue;
            auto* gear = static_cast<b2GearJoint*>(g->joint);
            if (gear->GetJoint1() == record->joint || gear->GetJoint2() == record->joint) gears.push_back(g->id);
        }
        for (int32_t gear : gears)
            PhysicsJoint_Delete(gear);
    }
    Table().erase(id);
    // A library world frees its joints along with itself, so once the world is gone only the
    // record is left to delete. The live check has to come before record->world is followed.
    if (record->joint && CPhysicsWorld::IsLive(record->world)) record->world->world->DestroyJoint(record->joint);
    delete record;
    return true;
}

void PhysicsJoint_FreeAll()
{
    // Frees the records alone and makes no library call, so the library joints are left to their
    // worlds.
    for (auto& entry : Table())
        delete entry.second;
    Table().clear();
}

int32_t PhysicsJoint_LastId()
{
    // 0 before the first joint is made; the joint with this id may already have been deleted.
    return s_counter;
}

// ---- World makers --------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float ax1, float ay1, float ax2,
                                           float ay2, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax1, ay1, ax2, ay2})) return -1;
    WakeBoth(a, b);
    b2DistanceJointDef def;
    // The anchors are world points. Initialize converts them to each body's local space and takes
    // their present distance as the joint's length.
    def.Initialize(a->body, b->body, b2Vec2(ax1, ay1), b2Vec2(ax2, ay2));
    // With no stiffness and equal length limits the joint acts as a rigid rod, until a frequency
    // is set through SetValue.
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_DISTANCE));
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay,
                                           float maxForce, float maxTorque, bool collide)
{
    // The library asserts that both maxima are not negative; 0 is allowed.
    if (!Usable(this, a, b) || !AllFinite({ax, ay, maxForce, maxTorque}) || maxForce < 0.0f || maxTorque < 0.0f)
        return -1;
    WakeBoth(a, b);
    b2FrictionJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(ax, ay));
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_FRICTION));
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* jointA,
                                       CPhysicsJoint* jointB, float ratio)
{
    if (!Usable(this, a, b) || !jointA || !jointB || !Physics_Finite(ratio)) return -1;
    // The library can gear together only revolute and prismatic joints.
    auto coupled = [](const CPhysicsJoint* j) { return j->kind == JOINT_REVOLUTE || j->kind == JOINT_PRISMATIC; };
    if (!coupled(jointA) || !coupled(jointB)) return -1;
    // All three joints must belong to one library world, which solves them together.
    if (jointA->world != this || jointB->world != this || !jointA->joint || !jointB->joint) return -1;
    WakeBoth(a, b);
    b2GearJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // The gear keeps these raw pointers, which is why PhysicsJoint_Delete removes gears before the
    // joints they couple.
    def.joint1 = jointA->joint;
    def.joint2 = jointB->joint;
    def.ratio = ratio;
    def.collideConnected = false;
    return Made(PhysicsJoint_Create(this, &def, JOINT_GEAR));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX,
                                            float axisY, float lower, float upper, bool enableLimit,
                                            float maxMotorForce, float motorSpeed, bool enableMotor, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax, ay, axisX, axisY, lower, upper, maxMotorForce, motorSpeed}))
        return -1;
    WakeBoth(a, b);
    b2PrismaticJointDef def;
    // Also records the bodies' present angle to each other as the one the joint will hold.
    def.Initialize(a->body, b->body, b2Vec2(ax, ay), b2Vec2(axisX, axisY));
    def.enableLimit = enableLimit;
    // The library keeps the limits ordered.
    def.lowerTranslation = lower <= upper ? lower : upper;
    // Limits given the wrong way round are swapped: lower 5 and upper -2 become -2 to 5.
    def.upperTranslation = lower <= upper ? upper : lower;
    def.enableMotor = enableMotor;
    def.maxMotorForce = maxMotorForce;
    def.motorSpeed = motorSpeed;
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_PRISMATIC));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gax1, float gay1, float gax2,
                                         float gay2, float lax1, float lay1, float lax2, float lay2, float ratio,
                                         bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({gax1, gay1, gax2, gay2, lax1, lay1, lax2, lay2, ratio})) return -1;
    if (!(ratio > b2_epsilon)) return -1; // the library needs a positive ratio
    WakeBoth(a, b);
    auto toWorld = [](const b2Body* body, float x, float y)
    {
        // Rotates a local anchor by the body's angle and adds its position: for a body at (2, 3)
        // turned by 90 degrees, (1, 0) becomes (2, 4).
        const b2Vec2 p = body->GetPosition();
        const float c = std::cos(body->GetAngle()), s = std::sin(body->GetAngle());
        return b2Vec2(p.x + c * x - s * y, p.y + s * x + c * y);
    };
    b2PulleyJointDef def;
    // Initialize wants all four anchors in world space and measures both rope lengths from them.
    // The first two are already world points; the last two come in relative to their bodies.
    def.Initialize(a->body, b->body, b2Vec2(gax1, gay1), b2Vec2(gax2, gay2), toWorld(a->body, lax1, lay1),
                   toWorld(b->body, lax2, lay2), ratio);
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_PULLEY));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay,
                                           float lowerRad, float upperRad, bool enableLimit, float maxMotorTorque,
                                           float motorSpeed, bool enableMotor, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax, ay, lowerRad, upperRad, maxMotorTorque, motorSpeed})) return -1;
    WakeBoth(a, b);
    b2RevoluteJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(ax, ay));
    def.enableLimit = enableLimit;
    // Limits are in radians here and swapped if reversed, since the library asserts that lower is
    // not above upper. Properties 19 and 20 use degrees for the same limits.
    def.lowerAngle = lowerRad <= upperRad ? lowerRad : upperRad;
    def.upperAngle = lowerRad <= upperRad ? upperRad : lowerRad;
    def.enableMotor = enableMotor;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_REVOLUTE));
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float ax1, float ay1, float ax2,
                                       float ay2, float maxLength, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax1, ay1, ax2, ay2, maxLength})) return -1;
    WakeBoth(a, b);
    // A rope: a distance joint free between length 0 and the rope's length.
    b2DistanceJointDef def;
    // Filled in by hand, because Initialize would take the anchors' present distance as the length
    // instead of the rope's.
    def.bodyA = a->body;
    def.bodyB = b->body;
    def.localAnchorA = a->body->GetLocalPoint(b2Vec2(ax1, ay1));
    def.localAnchorB = b->body->GetLocalPoint(b2Vec2(ax2, ay2));
    // With stiffness 0 nothing pulls towards this length; the rope resists only when stretched
    // past its maximum.
    def.length = maxLength;
    def.minLength = 0.0f;
    def.maxLength = maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    return Made(PhysicsJoint_Create(this, &def, JOINT_ROPE));
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float refAngle,
                                       float frequency, float damping, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax, ay, refAngle, frequency, damping})) return -1;
    WakeBoth(a, b);
    b2WeldJointDef def;
    def.Initialize(a->body, b->body, b2Vec2(ax, ay));
    // Degrees to radians with the sign turned: 90 becomes about -1.5708. It must follow
    // Initialize, which stores the bodies' present angle in the same field.
    def.referenceAngle = -refAngle * PI_F / 180.0f;
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, &def, JOINT_WELD);
    if (!record) return -1;
    // The spring needs the finished joint: ApplySpring reads its bodies and sets values on it, so
    // the record is filled in after creation.
    record->frequency = frequency;
    record->dampingRatio = damping;
    record->ApplySpring();
    return record->id;
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float ax, float ay, float axisX,
                                        float axisY, bool enableMotor, float maxMotorTorque, float motorSpeed,
                                        float frequency, float damping, bool collide)
{
    if (!Usable(this, a, b) || !AllFinite({ax, ay, axisX, axisY, maxMotorTorque, motorSpeed, frequency, damping}))
        return -1;
    WakeBoth(a, b);
    b2WheelJointDef def;
    // The axis is the direction in which the wheel can move against its suspension.
    def.Initialize(a->body, b->body, b2Vec2(ax, ay), b2Vec2(axisX, axisY));
    def.enableMotor = enableMotor;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.collideConnected = collide;
    CPhysicsJoint* record = PhysicsJoint_Create(this, &def, JOINT_WHEEL);
    if (!record) return -1;
    // As for the weld, the pair goes into the record first and reaches the library through
    // ApplySpring.
    record->frequency = frequency;
    record->dampingRatio = damping;
    record->ApplySpring();
    return record->id;
}

void CPhysicsWorld::DeleteJoint(int32_t id)
{
    // The result is dropped, so an unknown id does nothing. Ids are unique across worlds.
    PhysicsJoint_Delete(id);
}

// ---- Values --------------------------------------------------------------------------------

void CPhysicsJoint::ApplySpring()
{
    if (!joint) return;
    // Both stay 0 for a frequency of 0 or less, which switches the spring off.
    float stiffness = 0.0f, damping = 0.0f;
    switch (kind)
    {
    case JOINT_DISTANCE:
    {
        auto* j = static_cast<b2DistanceJoint*>(joint);
        if (frequency > 0.0f)
        {
            // A spring towards the length; a rigid rod keeps both limits at the length.
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
            // The limits are opened wide so that the spring alone governs the distance.
            j->SetMinLength(0.0f);
            j->SetMaxLength(b2_maxFloat);
        }
        else
        {
            // The maximum is opened first because the library clamps a new minimum to the current
            // maximum: with a maximum of 2, a minimum of 5 would end up as 2.
            j->SetMaxLength(b2_maxFloat);
            j->SetMinLength(j->GetLength());
            j->SetMaxLength(j->GetLength());
        }
        // The stiffness was worked out from the bodies' masses at this moment: two bodies of mass
        // 2 at frequency 1 give about 39.5. A later change of mass has no effect on it until the
        // spring is applied again.
        j->SetStiffness(stiffness);
        j->SetDamping(damping);
        break;
    }
    case JOINT_WELD:
        // A weld bends by angle, so its stiffness comes from rotational inertia rather than mass.
        // At 0 the library holds the angle rigidly.
        if (frequency > 0.0f)
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    case JOINT_WHEEL:
        // The spring acts along the wheel's axis; stiffness 0 means no suspension force.
        if (frequency > 0.0f)
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    default:
        break;
    }
}

float CPhysicsJoint::GetValue(int32_t property) const
{
    // A record can outlive its world, so the live check comes before the scale is read.
    if (!joint || !CPhysicsWorld::IsLive(world)) return 0.0f;
    // Metres per pixel, so dividing turns metres into pixels: 2 metres at 0.1 is 20.
    const float s = world->scale;
    // The library stores impulses per step and needs the steps per second to turn them into
    // forces: an impulse of 0.5 at 60 steps is a force of 30.
    const float r = static_cast<float>(world->updateSpeed);
    // Properties 0 to 6 exist for all joints and are answered here. The higher numbers depend on
    // the kind, and one that a kind lacks reads as 0.
    switch (property)
    {
    case 0: return joint->GetAnchorA().x / s;
    case 1: return joint->GetAnchorA().y / s;
    case 2: return joint->GetAnchorB().x / s;
    case 3: return joint->GetAnchorB().y / s;
    case 4: return joint->GetReactionForce(r).x;
    case 5: return joint->GetReactionForce(r).y;
    case 6: return joint->GetReactionTorque(r);
    default: break;
    }
    switch (kind)
    {
    case JOINT_REVOLUTE:
    {
        const auto* j = static_cast<const b2RevoluteJoint*>(joint);
        switch (property)
        {
        case 7: return j->GetMotorSpeed();
        // In radians, unlike the limits below, which are converted to degrees.
        case 8: return j->GetJointAngle();
        case 9: return j->GetMotorTorque(r);
        case 10: return j->GetMaxMotorTorque();
        case 19: return j->GetLowerLimit() * 180.0f / PI_F;
        case 20: return j->GetUpperLimit() * 180.0f / PI_F;
        case 21: return j->IsLimitEnabled() ? 1.0f : 0.0f;
        default: return 0.0f;
        }
    }
    case JOINT_PRISMATIC:
    {
        const auto* j = static_cast<const b2PrismaticJoint*>(joint);
        switch (property)
        {
        case 7: return j->GetMotorSpeed();
        // The translation is in pixels, but the speed on the next line stays in metres per second.
        case 11: return j->GetJointTranslation() / s;
        case 12: return j->GetJointSpeed();
        case 13: return j->GetMotorForce(r);
        case 14: return j->GetMaxMotorForce();
        default: return 0.0f;
        }
    }
    case JOINT_WHEEL:
    {
        const auto* j = static_cast<const b2WheelJoint*>(joint);
        switch (property)
        {
        case 7: return j->GetMotorSpeed();
        case 9: return j->GetMotorTorque(r);
        case 10: return j->GetMaxMotorTorque();
        case 11: return j->GetJointTranslation() / s;
        // For a wheel this number is a turning speed, where for a prismatic joint it is a speed
        // along the axis.
        case 12: return j->GetJointAngularSpeed();
        // Read from the record, since the library holds just the stiffness and damping worked out
        // from the pair.
        case 17: return dampingRatio;
        case 18: return frequency;
        default: return 0.0f;
        }
    }
    case JOINT_DISTANCE:
        if (property == 15) return static_cast<const b2DistanceJoint*>(joint)->GetLength() / s;
        if (property == 17) return dampingRatio;
        if (property == 18) return frequency;
        return 0.0f;
    case JOINT_WELD:
        // In radians and with the sign turned from the angle given at creation: 90 degrees reads
        // as about -1.5708.
        if (property == 8) return static_cast<const b2WeldJoint*>(joint)->GetReferenceAngle();
        if (property == 17) return dampingRatio;
        if (property == 18) return frequency;
        return 0.0f;
    case JOINT_PULLEY:
        if (property == 15) return static_cast<const b2PulleyJoint*>(joint)->GetLengthA() / s;
        if (property == 16) return static_cast<const b2PulleyJoint*>(joint)->GetLengthB() / s;
        return 0.0f;
    case JOINT_ROPE:
        // A rope is a library distance joint, as CreateRopeJoint builds it, so this cast is the
        // right one.
        if (property == 22) return static_cast<const b2DistanceJoint*>(joint)->GetMaxLength() / s;
        return 0.0f;
    case JOINT_FRICTION:
        if (property == 23) return static_cast<const b2FrictionJoint*>(joint)->GetMaxTorque();
        if (property == 24) return static_cast<const b2FrictionJoint*>(joint)->GetMaxForce();
        return 0.0f;
    default:
        return 0.0f;
    }
}

void CPhysicsJoint::SetValue(int32_t property, float value)
{
    // A non-finite value is dropped here, ahead of all the cases, so none of them has to test for
    // it.
    if (!joint || !CPhysicsWorld::IsLive(world) || !Physics_Finite(value)) return;
    const float s = world->scale;
    const bool motorised = kind == JOINT_REVOLUTE || kind == JOINT_PRISMATIC || kind == JOINT_WHEEL;
    switch (property)
    {
    case 7:
        if (!motorised) return;
        // Sleeping bodies are not simulated, so without waking them the new speed might not show.
        Physics_WakeBody(joint->GetBodyA());
        Physics_WakeBody(joint->GetBodyB());
        if (kind == JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(value);
        if (kind == JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        if (kind == JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        return;
    case 10:
        if (kind == JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(value);
        if (kind == JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        return;
    case 14:
        if (kind == JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        return;
    case 15:
        if (kind == JOINT_DISTANCE)
        {
            auto* j = static_cast<b2DistanceJoint*>(joint);
            // Pixels to metres, the reverse of GetValue: 20 at a scale of 0.1 is 2.
            j->SetLength(value * s);
            ApplySpring(); // a rigid rod's limits follow its length
        }
        return;
    case 17:
    case 18:
        // Only these three kinds have a case in ApplySpring.
        if (kind != JOINT_DISTANCE && kind != JOINT_WHEEL && kind != JOINT_WELD) return;
        (property == 17 ? dampingRatio : frequency) = value;
        // Stiffness and damping each depend on the frequency, so both are worked out again
        // whichever of the two properties changed.
        ApplySpring();
        return;
    case 19:
    case 20:
        if (kind == JOINT_REVOLUTE)
        {
            auto* j = static_cast<b2RevoluteJoint*>(joint);
            // SetLimits takes both limits at once, so the one not being changed is read back
            // first. If the new value crosses it, it is moved along: with limits of 0 to 45
            // degrees, a lower limit of 60 makes both 60.
            float lower = j->GetLowerLimit(), upper = j->GetUpperLimit();
            (property == 19 ? lower : upper) = value * PI_F / 180.0f;
            // The library keeps the lower limit at or below the upper one.
            if (lower > upper) (property == 19 ? upper : lower) = value * PI_F / 180.0f;
            j->SetLimits(lower, upper);
        }
        return;
    case 21:
        // Numbers stand in for a switch: above 0.5 is on.
        if (kind == JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->EnableLimit(value > 0.5f);
        return;
    case 22:
        if (kind == JOINT_ROPE)
        {
            auto* j = static_cast<b2DistanceJoint*>(joint);
            j->SetMaxLength(value * s);
            // Read back rather than reusing the value, because the library raises a maximum that
            // is below the minimum length.
            j->SetLength(j->GetMaxLength());
        }
        return;
    case 23:
        // Negative values are ignored, as the library asserts on them; 0 turns the friction torque
        // off.
        if (kind == JOINT_FRICTION && value >= 0.0f) static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        return;
    case 24:
        if (kind == JOINT_FRICTION && value >= 0.0f) static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        return;
    default:
        return;
    }
}

void CPhysicsJoint::EnableMotor(bool enable)
{
    if (!joint) return;
    // Other kinds have no motor and return before their bodies are woken.
    if (kind != JOINT_REVOLUTE && kind != JOINT_PRISMATIC && kind != JOINT_WHEEL) return;
    Physics_WakeBody(joint->GetBodyA());
    Physics_WakeBody(joint->GetBodyB());
    // The record's kind decides the cast, so it must match the type of the library joint made for
    // it.
    if (kind == JOINT_REVOLUTE) static_cast<b2RevoluteJoint*>(joint)->EnableMotor(enable);
    if (kind == JOINT_PRISMATIC) static_cast<b2PrismaticJoint*>(joint)->EnableMotor(enable);
    if (kind == JOINT_WHEEL) static_cast<b2WheelJoint*>(joint)->EnableMotor(enable);
}
