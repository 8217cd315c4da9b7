// The save area of the file targets: a fresh temporary folder holds the save area, the game-data
// path and the working folder, and is removed when the program ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "PondrelM.h"

// Makes the folder from a template for mkdtemp ("/tmp/name_XXXXXX"), points the save area of the
// project name at it and gives its path.
inline std::string FuzzSaveArea_Make(const char* folderTemplate, const char* project)
{
    static std::vector<std::string> folders;
    std::string folder = folderTemplate;
    if (!mkdtemp(folder.data())) std::abort();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    GameData_SetFilePath((folder + "/data.win").c_str());
    Variable_SetWorkingDirectory();
    SaveArea_SetProjectName(project);
    if (folders.empty())
        std::atexit(
            []
            {
                std::error_code ignored;
                for (const std::string& made : folders)
                    std::filesystem::remove_all(made, ignored);
            });
    folders.push_back(folder);
    return folder;
}
