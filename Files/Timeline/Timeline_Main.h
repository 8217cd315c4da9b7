// Timelines: names.
#pragma once

#include <cstdint>

// The timeline's name, or "<undefined>" when no timeline has that index.
const char* TimeLine_GetName(int32_t index);
