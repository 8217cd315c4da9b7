// Input polling: key states and the cursor read directly from the platform, for the input
// layer's once-per-step poll of keys that the window messages do not tell apart.
#pragma once

namespace hostinput
{

// Whether the key with that virtual-key code is held now. Left and right Shift (0xA0, 0xA1),
// Control (0xA2, 0xA3) and Alt (0xA4, 0xA5) are known; any other code reads not held.
bool KeyHeld(int virtualKey);
// The cursor in screen coordinates; false (0, 0) without a video subsystem.
bool CursorPosition(int* x, int* y);
// Whether the key with that virtual-key code (1..255) is down at this moment; false without
// a video subsystem or for a code no key gives.
bool KeyDownNow(int virtualKey);
// Whether Num Lock is toggled on.
bool NumLockOn();
// A synthetic press or release of the key, delivered through the window messages like a real
// one (Num Lock's press also toggles its state).
void SendKey(int virtualKey, bool up);

} // namespace hostinput
