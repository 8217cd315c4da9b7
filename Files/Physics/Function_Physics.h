// Function_Physics: the physics_* built-ins, converting script units (pixels, degrees) to the
// physics world's units and leaving the work to the world, its bodies, fixtures and joints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;
struct BuiltinRow;

// Adds the 98 physics built-ins to the built-in table in their fixed order.
void Physics_RegisterBuiltins();

// The rows of the particle built-ins (Function_Physics_Particles.cpp).
const BuiltinRow* PhysicsParticles_Rows(size_t* count);

// The current room's world, or null after the message: "()" forms name the built-in first.
class CPhysicsWorld;
CPhysicsWorld* Physics_CurrentWorld();
// Non-fatal runtime error report.
void Physics_Report(const char* text);
