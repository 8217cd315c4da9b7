// Variable_BuiltIn: the working folder that `working_directory` reports.
#pragma once

#include <string>

// Keeps the game file's folder (up to and including its last '/', else its last '\') as the
// working folder, once: nothing happens when it is already set.
void Variable_SetWorkingDirectory();
// The working folder; "" until the game file is known.
std::string Variable_GetWorkingDirectory();
void Variable_ResetWorkingDirectory();
