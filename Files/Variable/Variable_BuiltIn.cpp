// Variable_BuiltIn: the working folder that `working_directory` reports.
#include "Files/Variable/Variable_BuiltIn.h"

#include <mutex>

#include "Files/Support/Support_Console.h"
#include "Pondrel.h"

namespace
{
// Read by the file mappings, which the asynchronous save and load threads also run.
std::mutex s_lock;
std::string s_workingDirectory;
} // namespace

void Variable_SetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_workingDirectory.empty()) return;
    const std::string& path = Runner.gameFilePath;
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    if (cut == std::string::npos) return;
    s_workingDirectory = path.substr(0, cut + 1);
    std::string rule(73, '#');
    StartupConsole->Printf("%s\n", rule.c_str());
    StartupConsole->Printf("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory.c_str());
    StartupConsole->Printf("%s\n", rule.c_str());
}

std::string Variable_GetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_workingDirectory;
}

void Variable_ResetWorkingDirectory()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_workingDirectory.clear();
}
