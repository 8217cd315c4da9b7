// The bytecode assembler: instruction text into "CODE" entries of a game-data description,
// with variables resolved through "VARI", functions through "FUNC" and strings through "STRG".
// The syntax is in tools/asm/README.md.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/GameData_Writer.h"

// Assembles source into the description: appends its code entries (format version 15 and
// later), their function and variable uses, their local names, the texts they push and the
// scripts and global-initialisation codes the source declares. Several sources may go into one
// description: variables, functions and texts already there are shared. False, with the
// description unchanged and "line N: message" in *error, when the source is wrong.
bool Asm_Assemble(const std::string& source, GameDataDescription* description, std::string* error);

// The index of the code entry with that name, or -1.
int32_t Asm_CodeIndex(const GameDataDescription& description, const std::string& name);
