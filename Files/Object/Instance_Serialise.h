// Instance_Serialise: the instance record of saved games (CInstance::Save and CInstance::Load).
#pragma once

// The message printed when a record's variable count differs from the game's.
extern const char* const INSTANCE_LOAD_MISMATCH_WARNING;
