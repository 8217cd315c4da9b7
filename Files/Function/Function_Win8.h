// Function_Win8: built-ins of other platforms that this one lacks (live tiles, app bars,
// charms, sharing, phone tiles, local push notifications). They resolve by name, print a
// notice to the debug console where they do, and answer with a neutral value.
#pragma once

// The Windows 8 and UWP names, all bound to the two shared stubs.
void Win8_RegisterBuiltins();
// "InitPushFunctions..." on the start-up log, then the six push names.
void Push_RegisterBuiltins();
// The phone-tile names (registered with the platform built-ins).
void WinPhone_RegisterBuiltins();
// The asynchronous pass's push-notification hook: nothing on this platform.
void Push_AsyncHook();
