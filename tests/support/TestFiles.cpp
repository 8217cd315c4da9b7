// Test fixtures for file access.
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

TempFolder::TempFolder()
{
    std::string pattern = ::testing::TempDir();
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += "pondrel-files-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
    // The mappings compare against the real current folder: resolve links in the root.
    root = std::filesystem::canonical(buffer.data()).string();
    std::filesystem::create_directories(Game());
    std::filesystem::create_directories(Data());
    // This is read before the move into the game folder, so that the destructor can go back.
    oldCwd = std::filesystem::current_path().string();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
    {
        // The flag tells an unset variable from an empty one. The value is copied because the
        // setenv below may invalidate the pointer from getenv.
        hadXdg = true;
        oldXdg = xdg;
    }
    setenv("XDG_DATA_HOME", Data().c_str(), 1);
    std::filesystem::current_path(Game());
}

TempFolder::~TempFolder()
{
    // The error-code overloads keep a failed clean-up step from throwing out of the destructor.
    std::error_code ec;
    // The process leaves the folder before the tree is removed.
    std::filesystem::current_path(oldCwd, ec);
    if (hadXdg)
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Read-only entries made by tests must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
}

void TempFolder::Write(const std::string& path, const std::string& bytes)
{
    // Missing parent folders are made first, because opening a stream does not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string TempFolder::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The marker keeps a missing file apart from an empty one, which reads as "".
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> TempFolder::ReadBytes(const std::string& path)
{
    // Opening at the end makes tellg give the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, so failure and an empty file both end here; unlike Read, this does
    // not tell a missing file from an empty one.
    if (size <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // If fewer bytes arrive than the size promised, the zero-filled rest is cut off.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool TempFolder::Exists(const std::string& path)
{
    struct stat st;
    // Folders count as existing too, and a link whose target is gone does not, since stat follows
    // links.
    return ::stat(path.c_str(), &st) == 0;
}

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Option/Option_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "PondrelM.h"

GameFolder::GameFolder(const char* projectName)
{
    // The path is only named here; no file is written to it.
    Runner.gameFilePath = folder.Game() + "/data.win";
    Variable_SetWorkingDirectory();
    SaveArea_SetProjectName(projectName);
    // Data() is also what XDG_DATA_HOME holds, so the project name "demo" gives the prefix Data()
    // + "/demo/".
    prefix = folder.Data() + "/" + projectName + "/";
}

GameFolder::~GameFolder()
{
    // The constructor sets neither the whitelists, the launcher folder nor unrestricted access. A
    // test may have changed them, so they are reset along with the rest.
    LoadSave_ClearWhitelists();
    LoadSave_SetLauncherFolder(nullptr);
    GameOptions.unrestrictedFileAccess = false;
    Variable_ResetWorkingDirectory();
    SaveArea_Reset();
    Runner.gameFilePath.clear();
}

#include <algorithm>

#include "host/os/os_files.h"

FullDisk::FullDisk(long long room)
{
    OS_SetDiskRoomForTests(room);
}

FullDisk::~FullDisk()
{
    OS_SetDiskRoomForTests(-1);
}

std::vector<std::string> TestFiles_List(const std::string& folder)
{
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting lets tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}
