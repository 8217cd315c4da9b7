// Code_Function: the table of built-in functions, called by index.
#include "Files/Code/Code_Function.h"

BuiltinFunctionEntry* CurrentBuiltin = nullptr;
