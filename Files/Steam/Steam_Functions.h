// Steam_Functions: the steam_* built-ins and their registration (which starts the store
// connection first).
#pragma once

void Steam_RegisterBuiltins();
