// The main window: what other modules ask of it before the window exists.
#pragma once

// Posts WM_QUIT to the main window: the message pump ends the main loop when it sees it.
void Window_PostQuit();
bool Window_QuitPosted();
void Window_ResetQuit();
