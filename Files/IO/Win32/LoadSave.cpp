// LoadSave: the runner's message box (file access and the save area come with it).
#include "Files/IO/Win32/LoadSave.h"

namespace
{
MessageBoxHook s_hook = nullptr;
}

int ShowMessageBox(const char* text)
{
    return s_hook ? s_hook(text ? text : "") : 0;
}

void ShowMessageBox_SetHook(MessageBoxHook hook)
{
    s_hook = hook;
}
