// Turning the leak checker off around calls into the window system: its drivers keep
// allocations of their own for the process's life, in libraries the checker cannot name.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define PONDREL_LSAN_DISABLE() __lsan_disable()
#define PONDREL_LSAN_ENABLE() __lsan_enable()
#else
#define PONDREL_LSAN_DISABLE()
#define PONDREL_LSAN_ENABLE()
#endif
