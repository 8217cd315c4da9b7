// PhysicsJoint_Class: the process-wide table of joints by id, and reading and changing joint
// values by property id.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// Joint kinds by the library's joint type number. A rope is made as a distance joint of
// minimum length 0 and keeps its own kind here.
enum PhysicsJointKind : int32_t
{
    JOINT_REVOLUTE = 1,
    JOINT_PRISMATIC = 2,
    JOINT_DISTANCE = 3,
    JOINT_PULLEY = 4,
    JOINT_GEAR = 6,
    JOINT_WHEEL = 7,
    JOINT_WELD = 8,
    JOINT_FRICTION = 9,
    JOINT_ROPE = 10,
};

class CPhysicsJoint
{
  public:
    float GetValue(int32_t property) const;
    void SetValue(int32_t property, float value);
    void EnableMotor(bool enable);

    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = JOINT_DISTANCE;
    // Springs as the scripts give them (the library takes stiffness and damping).
    float frequency = 0.0f;
    float dampingRatio = 0.0f;

    // Turns the stored frequency and damping ratio into the library's stiffness and damping.
    void ApplySpring();
};

CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef* definition, PhysicsJointKind kind);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByLibraryJoint(const b2Joint* joint);
// Deletes the gear joints over a revolute or prismatic joint first.
bool PhysicsJoint_Delete(int32_t id);
// Frees every record (the end of the run) without touching the library joints.
void PhysicsJoint_FreeAll();
// The id the last joint got (ids are never reused in a run).
int32_t PhysicsJoint_LastId();
