// Store client layer, run-time loader: opens the client library from the executable's folder
// and finds its entry points by their public names.
//
// The library's plain entry points (start-up, callbacks pump, shutdown, the user and pipe
// handles) are called as they are. Its client object and callback objects have the library's
// own layout, not ours, so the loader answers those names with its own small stand-ins while the
// library has them: the client hands out no interfaces and callback registrations are kept out
// of the library. The store's features then answer neutrally while the connection itself runs.
#include "host/steam/steam_client.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace steam
{
namespace
{
class NoInterfacesClient : public Client
{
  public:
    void SetWarningMessageHook(WarningHook) override {}
    void* GetInterface(int32_t, int32_t, const char*) override { return nullptr; }
};

Client* StandInClient()
{
    static NoInterfacesClient client;
    return &client;
}
void StandInRegisterCallback(CallbackBase*, int32_t) {}
void StandInUnregisterCallback(CallbackBase*) {}
void StandInCallResult(CallbackBase*, ApiCall) {}

class DynamicLibrary : public Library
{
  public:
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    ~DynamicLibrary() override { dlclose(m_handle); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    void* Find(const char* name) override
    {
        void* address = dlsym(m_handle, name);
        if (!address) return nullptr;
        static const struct
        {
            const char* name;
            void* standIn;
        } kStandIns[] = {
            {"SteamClient", reinterpret_cast<void*>(&StandInClient)},
            {"SteamAPI_RegisterCallback", reinterpret_cast<void*>(&StandInRegisterCallback)},
            {"SteamAPI_UnregisterCallback", reinterpret_cast<void*>(&StandInUnregisterCallback)},
            {"SteamAPI_RegisterCallResult", reinterpret_cast<void*>(&StandInCallResult)},
            {"SteamAPI_UnregisterCallResult", reinterpret_cast<void*>(&StandInCallResult)},
        };
        for (const auto& s : kStandIns)
            if (std::strcmp(s.name, name) == 0) return s.standIn;
        return address;
    }

  private:
    void* m_handle;
};

std::unique_ptr<Library> OpenFromFolder(const std::string& folder, int* error)
{
    std::string path = folder.empty() ? std::string(LIBRARY_NAME) : folder + "/" + LIBRARY_NAME;
    // Only the file in that folder is wanted, never one found along the search path.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        if (error) *error = errno;
        return nullptr;
    }
    if (path.find('/') == std::string::npos) path = "./" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        if (error) *error = ENOEXEC;
        return nullptr;
    }
    return std::make_unique<DynamicLibrary>(handle);
}

LibraryOpener s_opener = nullptr;
} // namespace

std::unique_ptr<Library> OpenLibrary(const std::string& folder, int* error)
{
    if (error) *error = 0;
    return s_opener ? s_opener(folder, error) : OpenFromFolder(folder, error);
}

void SetLibraryOpener(LibraryOpener opener)
{
    s_opener = opener;
}
} // namespace steam
