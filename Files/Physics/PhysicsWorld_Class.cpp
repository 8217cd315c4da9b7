// PhysicsWorld_Class: the room's physics world and the physics objects of instances.
#include "Files/Physics/PhysicsWorld_Class.h"

CPhysicsObject* CPhysicsWorld::CreateBody(PhysicsFixture*, CInstance*, float, float)
{
    return nullptr;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    delete object;
}
