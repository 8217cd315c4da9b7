// Function_Action: the drag-and-drop action built-ins and their "relative" flag.
#pragma once

#include <cstdint>

// The relative flag of the running action (argument_relative); events clear it while they run.
extern int32_t ArgumentRelative;
