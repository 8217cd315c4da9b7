// Function_Sound: the sound family of built-ins: the legacy sound_* built-ins over the legacy
// layer, the cd_* built-ins, MCI_command, the audio_* built-ins of the sound system, and the
// registration of the whole family in its fixed order.
#pragma once

// Adds the family's rows to the built-in table, in order.
void Audio_RegisterBuiltins();
