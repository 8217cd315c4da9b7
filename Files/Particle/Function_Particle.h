// Function_Particle: the part_* and effect_* built-ins, thin wrappers over the particle module.
#pragma once

// Adds the 64 built-ins to the built-in table in their fixed order; the three layer functions
// only when the game data has room layers.
void Particle_RegisterBuiltins();
