// The main window: the posted quit request.
#include "Files/Graphics/Graphics_Window.h"

#include <atomic>

namespace
{
std::atomic<bool> s_quitPosted{false};
}

void Window_PostQuit() { s_quitPosted = true; }
bool Window_QuitPosted() { return s_quitPosted; }
void Window_ResetQuit() { s_quitPosted = false; }
