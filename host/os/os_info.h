// System information of the platform: the user's locale, the kernel version, the machine
// identifier and the screen's dots per inch, each with a neutral answer when the system
// cannot give it.
#pragma once

#include <string>

// The user's locale name from the environment: LC_ALL, else LC_MESSAGES, else LANG (the first
// that is set and not empty); "" when none is.
std::string OS_LocaleName();
// The kernel's version as major * 65536 + minor; -1 when it cannot be read.
double OS_GetVersionNumber();
// The machine identifier ("/etc/machine-id", else the message bus's copy), without blanks
// around it; "" when neither can be read. At most 2047 characters.
std::string OS_GetMachineId();
// Tests point the identifier at their own file (null: the system's files again).
void OS_SetMachineIdPath(const char* path);
// Whether an interface other than the loopback is up and running with an address.
bool OS_IsNetworkConnected();
