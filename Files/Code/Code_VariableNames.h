// The count of changes to the variable name tables: the built-in variables' names and the
// instance variables' names (a name added, replaced or every name dropped). A caller that
// keeps a name's look-up may trust it while the count stands.
#pragma once

#include <cstdint>

extern uint64_t Variable_NameChanges;
