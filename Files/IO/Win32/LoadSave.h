// LoadSave: the runner's message box (file access and the save area come with it).
#pragma once

// Shows the text in a topmost message box titled with the window caption; returns the
// button pressed. The window layer installs the box; until then, or with no window,
// nothing is shown and 0 is returned. Tests install their own hook to see the text.
int ShowMessageBox(const char* text);
using MessageBoxHook = int (*)(const char* text);
void ShowMessageBox_SetHook(MessageBoxHook hook);
