// Input devices: the state cleared after every error report.
#pragma once

// Clears all keyboard and mouse state.
void IO_Clear();
