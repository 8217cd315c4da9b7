// steam_remotestorage: the player's store files and workshop publishing.
#include "Files/Steam/steam_remotestorage.h"

#include <cstring>
#include <string>

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_files.h"

namespace
{
// The publish in progress: its shares, then the publish call.
struct PublishState
{
    // Set by SteamWorkshop_Publish and held through the shares and the publish call. While it is
    // set, a new publish is refused, which keeps the texts below unchanged for the handlers.
    bool inProgress = false;
    bool shareFailed = false;
    // Share results still to come: 2 with a preview, 1 without. The result that brings it to 0
    // decides whether the publish call is sent.
    int32_t outstandingShares = 0;
    // Own copies, because the publish call is made from a later callback, when the caller's
    // pointers may be gone.
    std::string file, preview, title, description;
};
PublishState* s_publish = nullptr;

// A missing user interface counts as not logged on.
bool LoggedOn()
{
    steam::User* user = Steam_User();
    return user && user->BLoggedOn();
}

// Result of a plain SteamStorage_Share. The outcome goes to the console only; no event is queued
// for the game.
class CFileShareResultHandler : public SteamCallResult
{
  public:
    void RunResult(const void* data, bool ioFailure, steam::ApiCall) override
    {
        const auto* result = static_cast<const steam::FileShareResult*>(data);
        // The I/O flag is tested before the result's fields are read, since they hold nothing
        // usable after such a failure.
        if (ioFailure)
            DebugConsole->Printf("File share failed : IO Failure\n");
        else if (result->result != steam::RESULT_OK)
            DebugConsole->Printf("File share failed with error: %d\n", result->result);
        else
            DebugConsole->Printf("File share success\n");
        // Finish deletes this object, so nothing may touch it afterwards.
        Finish();
    }
};

// Last stage of a publish. It clears inProgress on success and on failure alike, because otherwise
// every later SteamWorkshop_Publish would be refused.
class RemoteStorageCallbacks : public SteamCallResult
{
  public:
    void RunResult(const void* data, bool ioFailure, steam::ApiCall) override
    {
        const auto* result = static_cast<const steam::PublishFileResult*>(data);
        if (ioFailure || result->result != steam::RESULT_OK)
            DebugConsole->Printf("Error publishing to workshop - error code %d\n", ioFailure ? 0 : result->result);
        else
            DebugConsole->Printf("workshop publish success\n");
        if (s_publish) s_publish->inProgress = false;
        Finish();
    }
};

// One object waits for each share of a publish. Failures are only noted at first; the last result
// to arrive, whichever file it belongs to, either sends the publish call or ends the publish.
class PublishShareHandler : public SteamCallResult
{
  public:
    void RunResult(const void* data, bool ioFailure, steam::ApiCall) override
    {
        const auto* result = static_cast<const steam::FileShareResult*>(data);
        if (ioFailure)
        {
            DebugConsole->Printf("File share failed: IO Failure\n");
            if (s_publish) s_publish->shareFailed = true;
        }
        else if (result->result != steam::RESULT_OK)
        {
            DebugConsole->Printf("File share failed with error: %d\n", result->result);
            if (s_publish) s_publish->shareFailed = true;
        }
        else
        {
            DebugConsole->Printf("File share success\n");
        }
        // A failed share counts down too, so the end is reached in every mix of outcomes. With a
        // preview the count goes 2 to 1 on the first result and nothing more happens; the second
        // takes it to 0 and enters the block. The null check covers a state already deleted by
        // Steam_RemoteStorage_Shutdown.
        if (s_publish && --s_publish->outstandingShares <= 0)
        {
            s_publish->outstandingShares = 0;
            steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
            // One failed share is enough to cancel, since the publish call names both files.
            if (s_publish->shareFailed || !storage)
            {
                s_publish->inProgress = false;
            }
            else
            {
                auto* publish = new RemoteStorageCallbacks();
                // inProgress stays set here: the new handler clears it when the publish result
                // arrives.
                publish->Bind(storage->PublishWorkshopFile(s_publish->file.c_str(), s_publish->preview.c_str(),
                                                           Steam_AppId(), s_publish->title.c_str(),
                                                           s_publish->description.c_str(), 0, 0));
            }
        }
        Finish();
    }
};
} // namespace

std::string Steam_LocalFilePath(const char* name, bool directory)
{
    char path[LOADSAVE_PATH_SIZE];
    // A name that was refused leaves an empty path, which must not reach the file checks.
    auto present = [&](const char* p) { return *p && (directory ? OS_IsDirectory(p) : OS_IsFile(p)); };
    // The save area is asked first, so a file the game wrote there hides one of the same name in
    // the game folder.
    LoadSave_MapToSave(path, sizeof path, name);
    if (present(path)) return path;
    LoadSave_MapToBundle(path, sizeof path, name);
    if (present(path)) return path;
    return "";
}

void Steam_RemoteStorage_Init()
{
    s_publish = new PublishState();
}

// Handlers may outlive this state, which is why the pointer is set to null and why they test it
// before use.
void Steam_RemoteStorage_Shutdown()
{
    delete s_publish;
    s_publish = nullptr;
}

int32_t SteamStorage_Write(const char* name, const void* data, int32_t size)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    if (!storage) return 0;
    // The outcome of the forget is ignored, as the name may not exist yet; the write that follows
    // decides the result.
    storage->FileForget(name);
    if (!storage->FileWrite(name, data, size)) return 0;
    // Every bit is set, so the file is synchronised to all platforms. It comes after the write
    // because the setting belongs to an existing store file.
    storage->SetSyncPlatforms(name, 0xFFFFFFFFu);
    return 1;
}

int32_t SteamStorage_WriteFile(const char* storeName, const char* localFile)
{
    std::string path = Steam_LocalFilePath(localFile, false);
    if (path.empty())
    {
        DebugConsole->Printf("Failed to find local file %s\n", localFile);
        return 0;
    }
    int size = 0;
    char* bytes = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (!bytes)
    {
        DebugConsole->Printf("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return 0;
    }
    int32_t ok = SteamStorage_Write(storeName, bytes, size);
    // This buffer comes from LoadSave_ReadWholeFile and goes back through MemoryManager, unlike
    // the one SteamStorage_Read returns. It is freed whether or not the write worked.
    MemoryManager::Free(bytes);
    return ok;
}

// The size pointer is written before any check and must not be null. It stays 0 on every path that
// returns null.
char* SteamStorage_Read(const char* name, int32_t* size)
{
    *size = 0;
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    if (!storage) return nullptr;
    if (!storage->FileExists(name))
    {
        DebugConsole->Printf("File read failed: file does not exist\n");
        return nullptr;
    }
    int32_t length = storage->GetFileSize(name);
    // An empty store file gives null just as a missing one does, though without the console
    // message.
    if (length <= 0) return nullptr;
    // One byte more than the file for the closing zero: a file of 5 bytes gets 6, with the zero at
    // index 5. The reported size stays 5.
    char* bytes = new char[static_cast<size_t>(length) + 1];
    // A short read is dropped whole, so the caller does not get a partly filled buffer.
    if (storage->FileRead(name, bytes, length) < length)
    {
        delete[] bytes;
        return nullptr;
    }
    bytes[length] = 0;
    *size = length;
    return bytes;
}

int32_t SteamStorage_Delete(const char* name)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    return storage && storage->FileDelete(name) ? 1 : 0;
}

int32_t SteamStorage_Exists(const char* name)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    return storage && storage->FileExists(name) ? 1 : 0;
}

int32_t SteamStorage_Persisted(const char* name)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    return storage && storage->FilePersisted(name) ? 1 : 0;
}

int32_t SteamStorage_Size(const char* name)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    // 0 stands for an empty file and for a missing interface alike; SteamStorage_Exists can tell
    // more.
    return storage ? storage->GetFileSize(name) : 0;
}

double SteamStorage_QuotaTotal()
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    uint64_t total = 0, available = 0;
    // Both values start at 0, so without the interface the answer is 0. The conversion to double
    // is exact up to 2^53 bytes.
    if (storage) storage->GetQuota(&total, &available);
    return static_cast<double>(total);
}

double SteamStorage_QuotaFree()
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    uint64_t total = 0, available = 0;
    if (storage) storage->GetQuota(&total, &available);
    return static_cast<double>(available);
}

int32_t SteamStorage_CloudEnabledForAccount()
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    return storage && storage->IsCloudEnabledForAccount() ? 1 : 0;
}

int32_t SteamStorage_CloudEnabledForApp()
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    return storage && storage->IsCloudEnabledForApp() ? 1 : 0;
}

// Starts the upload and returns at once: 1 means the request was sent, and the outcome is reported
// later by CFileShareResultHandler.
int32_t SteamStorage_Share(const char* name)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    if (!LoggedOn())
    {
        DebugConsole->Printf("File share failed: must be logged on\n");
        return 0;
    }
    if (!storage || !storage->FileExists(name))
    {
        DebugConsole->Printf("File share failed: \"%s\" does not exist, must write first\n", name);
        return 0;
    }
    DebugConsole->Printf("Uploading %s to cloud...\n", name);
    (new CFileShareResultHandler())->Bind(storage->FileShare(name));
    return 1;
}

// Checks everything before it changes the state, so a refusal leaves s_publish as it was. Then it
// shares the file and the optional preview, and PublishShareHandler goes on from there. A 1 says
// the uploads were started, not that the item was published.
int32_t SteamWorkshop_Publish(const char* file, const char* preview, const char* title, const char* description)
{
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    if (!s_publish || !storage) return 0;
    if (s_publish->inProgress)
    {
        DebugConsole->Printf("Workshop publish already in progress...\n");
        return 0;
    }
    const bool withPreview = preview && *preview;
    // A missing or empty preview becomes null in the list and is skipped by the check.
    for (const char* name : {file, withPreview ? preview : nullptr})
    {
        if (name && !storage->FileExists(name))
        {
            DebugConsole->Printf("Write file \"%s\" to remote storage first\n", name);
            return 0;
        }
    }
    if (!LoggedOn())
    {
        DebugConsole->Printf("Workshop publish error - user must be logged on\n");
        return 0;
    }
    DebugConsole->Printf("workshop publish - uploading to cloud...\n");
    // The whole state is filled before the first share is sent, because the handlers read the
    // count and the texts from it. The failure flag is cleared so that an earlier failed publish
    // does not cancel this one.
    s_publish->inProgress = true;
    s_publish->shareFailed = false;
    s_publish->outstandingShares = withPreview ? 2 : 1;
    s_publish->file = file;
    s_publish->preview = withPreview ? preview : "";
    s_publish->title = title ? title : "";
    s_publish->description = description ? description : "";
    (new PublishShareHandler())->Bind(storage->FileShare(file));
    if (withPreview) (new PublishShareHandler())->Bind(storage->FileShare(preview));
    return 1;
}

bool SteamWorkshop_InProgress()
{
    return s_publish && s_publish->inProgress;
}
