// Store client layer, run-time loader: opens the client library from the executable's folder
// and binds its flat C entry points by their public names.
//
// The library's plain entry points (start-up, shutdown, the user and pipe handles) are called as
// they are. The client object, the callbacks pump and the callback registrations are our own:
// the client hands out adapters over the library's flat interfaces (steam_flat_interfaces.cpp),
// and callbacks and call results are taken from the library through its manual-dispatch entry
// points inside our RunCallbacks, converted into our structures and run on the objects registered
// here. The library never sees our callback objects.
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "host/steam/steam_client.h"
#include "host/steam/steam_flat.h"

namespace steam
{
namespace
{
// The library's entry points for the pump, by their public names.
using PipeFunction = void (*)(int32_t pipe);
using NextCallbackFunction = bool (*)(int32_t pipe, void* message);
using CallResultFetchFunction = bool (*)(int32_t pipe, ApiCall call, void* data, int32_t size, int32_t expected,
                                         bool* failed);

// Its call-completed notice: the call 0, the result's number 8, the result's size 12.
constexpr int32_t CALL_COMPLETED = 703;
// A callback message (its own 4-byte packing): user 0, number 4, data pointer 8, size 16.
constexpr size_t MESSAGE_BUFFER = 32;
// Results larger than this are not fetched (no structure we read comes near it).
constexpr uint32_t LARGEST_RESULT = 1u << 20;

class Binding
{
  public:
    explicit Binding(void* handle) : m_symbols(handle)
    {
        m_init = Find<InitFunction>("SteamAPI_Init");
        m_initSafe = Find<InitFunction>("SteamAPI_InitSafe");
        m_shutdown = Find<VoidFunction>("SteamAPI_Shutdown");
        m_runCallbacks = Find<VoidFunction>("SteamAPI_RunCallbacks");
        m_pipe = Find<HandleFunction>("SteamAPI_GetHSteamPipe");
        m_dispatchInit = Find<VoidFunction>("SteamAPI_ManualDispatch_Init");
        m_runFrame = Find<PipeFunction>("SteamAPI_ManualDispatch_RunFrame");
        m_nextCallback = Find<NextCallbackFunction>("SteamAPI_ManualDispatch_GetNextCallback");
        m_freeLast = Find<PipeFunction>("SteamAPI_ManualDispatch_FreeLastCallback");
        m_fetchResult = Find<CallResultFetchFunction>("SteamAPI_ManualDispatch_GetAPICallResult");
    }

    const flat::Symbols& Symbols() const { return m_symbols; }

    bool Init(InitFunction start)
    {
        if (!start || !start()) return false;
        m_dispatching = m_dispatchInit && m_runFrame && m_nextCallback && m_freeLast && m_fetchResult && m_pipe;
        if (m_dispatching)
            m_dispatchInit();
        else
            flat::Report("Store library: no manual dispatch, callbacks and call results will not arrive\n");
        return true;
    }
    bool InitPlain() { return Init(m_init); }
    bool InitSafe() { return Init(m_initSafe); }

    void Shutdown()
    {
        m_callbacks.clear();
        m_results.clear();
        m_dispatching = false;
        if (m_shutdown) m_shutdown();
    }

    Client* GetClient()
    {
        if (!m_client) m_client = flat::MakeClient(m_symbols);
        return m_client.get();
    }

    void RegisterCallback(CallbackBase* callback, int32_t number) { m_callbacks.emplace_back(callback, number); }
    void UnregisterCallback(CallbackBase* callback)
    {
        std::erase_if(m_callbacks, [&](const auto& entry) { return entry.first == callback; });
    }
    void RegisterCallResult(CallbackBase* callback, ApiCall call)
    {
        if (call != API_CALL_NONE) m_results[call] = callback;
    }
    void UnregisterCallResult(CallbackBase* callback, ApiCall call)
    {
        auto it = m_results.find(call);
        if (it != m_results.end() && it->second == callback) m_results.erase(it);
    }

    // The pump: the library's frame, then every waiting callback message, each copied and freed
    // before our objects run (they may call the library and register or unregister).
    void RunCallbacks()
    {
        if (!m_dispatching)
        {
            if (m_runCallbacks) m_runCallbacks();
            return;
        }
        int32_t pipe = m_pipe();
        m_runFrame(pipe);
        uint8_t message[MESSAGE_BUFFER];
        for (;;)
        {
            std::memset(message, 0, sizeof message);
            if (!m_nextCallback(pipe, message)) break;
            int32_t number, size;
            const uint8_t* data;
            std::memcpy(&number, message + 4, sizeof number);
            std::memcpy(&data, message + 8, sizeof data);
            std::memcpy(&size, message + 16, sizeof size);
            if (number == CALL_COMPLETED)
            {
                Completed completed = FetchResult(pipe, data, size);
                m_freeLast(pipe);
                if (completed.target) RunResult(completed);
                continue;
            }
            std::vector<uint8_t> copy;
            if (data && size > 0) copy.assign(data, data + size);
            m_freeLast(pipe);
            RunCallback(number, copy);
        }
    }

  private:
    template <typename F> F Find(const char* name) { return reinterpret_cast<F>(m_symbols.Find(name)); }

    struct Completed
    {
        CallbackBase* target = nullptr;
        ApiCall call = API_CALL_NONE;
        int32_t number = 0;
        bool failed = false;
        std::vector<uint8_t> data;
    };

    // A completed call: the result fetched for the object waiting on it (none waiting: nothing
    // fetched). A result that cannot be fetched reaches its object as an I/O failure.
    Completed FetchResult(int32_t pipe, const uint8_t* notice, int32_t noticeSize)
    {
        Completed c;
        if (!notice || noticeSize < 16) return c;
        uint32_t size;
        std::memcpy(&c.call, notice, sizeof c.call);
        std::memcpy(&c.number, notice + 8, sizeof c.number);
        std::memcpy(&size, notice + 12, sizeof size);
        auto it = m_results.find(c.call);
        if (it == m_results.end()) return c;
        c.target = it->second;
        m_results.erase(it); // the result unbinds its object before it runs
        bool fetched = false;
        if (size > 0 && size <= LARGEST_RESULT)
        {
            c.data.assign(size, 0);
            fetched = m_fetchResult(pipe, c.call, c.data.data(), static_cast<int32_t>(size), c.number, &c.failed);
        }
        if (!fetched) c.failed = true;
        return c;
    }

    void RunResult(Completed& c)
    {
        auto run = [&](const void* result) { c.target->RunResult(result, c.failed, c.call); };
        if (!c.failed && flat::ConvertCallback(c.number, c.data.data(), c.data.size(), run)) return;
        // A failure (or data we cannot read) still reaches the object, with a zeroed result.
        std::vector<uint8_t> zero(flat::LARGEST_CALLBACK);
        c.failed = true;
        if (!flat::ConvertCallback(c.number, zero.data(), zero.size(), run))
            flat::Report("Store library: result %d of call %llu is not one we asked for\n", c.number,
                         static_cast<unsigned long long>(c.call));
    }

    // Runs a callback on each object registered for its number when it starts, skipping those
    // unregistered meanwhile; numbers we do not know are skipped.
    void RunCallback(int32_t number, const std::vector<uint8_t>& data)
    {
        std::vector<CallbackBase*> targets;
        for (const auto& entry : m_callbacks)
            if (entry.second == number) targets.push_back(entry.first);
        if (targets.empty()) return;
        flat::ConvertCallback(number, data.data(), data.size(),
                              [&](const void* converted)
                              {
                                  for (CallbackBase* target : targets)
                                  {
                                      bool registered = false;
                                      for (const auto& entry : m_callbacks)
                                          registered |= entry.first == target && entry.second == number;
                                      if (registered) target->Run(number, converted);
                                  }
                              });
    }

    flat::Symbols m_symbols;
    InitFunction m_init = nullptr, m_initSafe = nullptr;
    VoidFunction m_shutdown = nullptr, m_runCallbacks = nullptr, m_dispatchInit = nullptr;
    HandleFunction m_pipe = nullptr;
    PipeFunction m_runFrame = nullptr, m_freeLast = nullptr;
    NextCallbackFunction m_nextCallback = nullptr;
    CallResultFetchFunction m_fetchResult = nullptr;
    bool m_dispatching = false;
    std::unique_ptr<Client> m_client;
    std::vector<std::pair<CallbackBase*, int32_t>> m_callbacks;
    std::map<ApiCall, CallbackBase*> m_results;
};

// The opened library's binding: our entry points below are plain functions.
Binding* s_binding = nullptr;

bool OurInit()
{
    return s_binding && s_binding->InitPlain();
}
bool OurInitSafe()
{
    return s_binding && s_binding->InitSafe();
}
void OurShutdown()
{
    if (s_binding) s_binding->Shutdown();
}
Client* OurClient()
{
    return s_binding ? s_binding->GetClient() : nullptr;
}
void OurRunCallbacks()
{
    if (s_binding) s_binding->RunCallbacks();
}
void OurRegisterCallback(CallbackBase* callback, int32_t number)
{
    if (s_binding) s_binding->RegisterCallback(callback, number);
}
void OurUnregisterCallback(CallbackBase* callback)
{
    if (s_binding) s_binding->UnregisterCallback(callback);
}
void OurRegisterCallResult(CallbackBase* callback, ApiCall call)
{
    if (s_binding) s_binding->RegisterCallResult(callback, call);
}
void OurUnregisterCallResult(CallbackBase* callback, ApiCall call)
{
    if (s_binding) s_binding->UnregisterCallResult(callback, call);
}

class DynamicLibrary : public Library
{
  public:
    explicit DynamicLibrary(void* handle) : m_handle(handle), m_binding(handle) { s_binding = &m_binding; }
    ~DynamicLibrary() override
    {
        if (s_binding == &m_binding) s_binding = nullptr;
        dlclose(m_handle);
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The library's own entry point, or ours in its place for the names we take over (only
    // where the library has the name, so that a library lacking it is still refused).
    void* Find(const char* name) override
    {
        void* address = dlsym(m_handle, name);
        if (!address) return nullptr;
        static const struct
        {
            const char* name;
            void* ours;
        } kOurs[] = {
            {"SteamAPI_Init", reinterpret_cast<void*>(&OurInit)},
            {"SteamAPI_InitSafe", reinterpret_cast<void*>(&OurInitSafe)},
            {"SteamAPI_Shutdown", reinterpret_cast<void*>(&OurShutdown)},
            {"SteamClient", reinterpret_cast<void*>(&OurClient)},
            {"SteamAPI_RunCallbacks", reinterpret_cast<void*>(&OurRunCallbacks)},
            {"SteamAPI_RegisterCallback", reinterpret_cast<void*>(&OurRegisterCallback)},
            {"SteamAPI_UnregisterCallback", reinterpret_cast<void*>(&OurUnregisterCallback)},
            {"SteamAPI_RegisterCallResult", reinterpret_cast<void*>(&OurRegisterCallResult)},
            {"SteamAPI_UnregisterCallResult", reinterpret_cast<void*>(&OurUnregisterCallResult)},
        };
        for (const auto& s : kOurs)
            if (std::strcmp(s.name, name) == 0) return s.ours;
        return address;
    }

  private:
    void* m_handle;
    Binding m_binding;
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
