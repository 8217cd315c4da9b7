// Test fixtures for file access: a temporary folder tree with a save area and a game folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the test temporary folder, removed with everything in it when the
// object goes. While it lives, XDG_DATA_HOME points at <root>/data and the current folder
// is <root>/game (both created); the previous current folder and variable come back at the end.
class TempFolder
{
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return root; }
    std::string Game() const { return root + "/game"; }
    std::string Data() const { return root + "/data"; }

    // Writes (creating folders) and reads files by full path; Read gives "<missing>" when
    // the file does not open.
    static void Write(const std::string& path, const std::string& bytes);
    static std::string Read(const std::string& path);
    // The file's bytes in one read (empty when it does not open).
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static bool Exists(const std::string& path);

  private:
    std::string root;
    std::string oldCwd;
    std::string oldXdg;
    bool hadXdg = false;
};

// A game in <root>/game (its data file "data.win" there, the current folder) with a
// project name, so that its save area is <root>/data/<name>/. Everything comes back at the end.
class GameFolder
{
  public:
    explicit GameFolder(const char* projectName);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::string& Root() const { return folder.Root(); }

    TempFolder folder;
    std::string prefix; // the save area, ending in '/'
};

// While alive the disk takes only `room` more bytes of file data and then is full, as a
// nearly full disk does; the real disk comes back at the end.
class FullDisk
{
  public:
    explicit FullDisk(long long room);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

// The names in a folder, sorted ("." and ".." left out).
std::vector<std::string> TestFiles_List(const std::string& folder);

