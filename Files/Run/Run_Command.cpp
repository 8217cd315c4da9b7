// Run_Command: the instance and room commands: creating instances, changing their object,
// destroying them, room switch requests, ending and restarting the game, and a few
// single-purpose commands (sprite change, snapping, wrapping, snapshot, unzipping), the
// instance queries and contact movement.
#include "Files/Run/Run_Command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "PondrelM.h"
#include "host/os/os_files.h"

#include <zip.h>

bool DebuggerRestartInProgress = false;

namespace
{
// Set while the game-end code list runs.
bool s_gameEndRunning = false;
// Set once the game-end code list has run; it never runs twice in one game turn.
bool s_gameEndListRun = false;

void ReportWithNumber(const char* text, int32_t number, bool fatal)
{
    std::string message = text;
    message += std::to_string(number);
    Error_ReportAction(message.c_str(), fatal);
}

// The running room makes a new instance (id, depth list, id table, object lists, physics
// body); null when no room is running.
CInstance* PlaceNewInstance(float x, float y, int32_t object, const float* depth)
{
    if (!CurrentRoom) return nullptr;
    return depth ? CurrentRoom->CreateInstanceAtDepth(x, y, *depth, object)
                 : CurrentRoom->CreateInstance(x, y, object);
}

// Pre-create then create on the new instance, with it as self and other; then the creation bit.
CInstance* RunCreateEvents(CInstance* instance)
{
    if (!instance) return nullptr;
    PerformEventInst(instance, instance, EVENT_PRECREATE, 0);
    PerformEventInst(instance, instance, EVENT_CREATE, 0);
    instance->instFlags |= INSTANCE_FLAG_CREATED;
    return instance;
}

bool ObjectMissing(int32_t object)
{
    if (Object_Exists(object)) return false;
    ReportWithNumber("Creating instance for non-existing object: ", object, false);
    return true;
}

void RunCode(CInstance* instance, CCode* code)
{
    if (!code) return;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Code_ExecuteReportError(instance, instance, code, &result, 0);
    ScriptValue_Release(&result);
}

// Visits every active live instance whose mask holds the point; the next one is taken
// before the action runs, which may destroy or change the instance.
template <typename Fn> void ForEachAtPoint(float x, float y, Fn action)
{
    CInstance* next = nullptr;
    for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
    {
        next = instance->listNext;
        if (!instance->IsLive()) continue;
        if (instance->CollisionPoint(x, y, true)) action(instance);
    }
}

// Nearest integer with ties to the even one, as a float multiple of the snap.
float SnapCoordinate(float value, float snap)
{
    if (!(snap > 0.0f)) return value;
    return std::nearbyint(value / snap) * snap;
}

void MarkDestroyed(CInstance* instance)
{
    instance->instFlags |= INSTANCE_FLAG_MARKED;
    ++DestroyedCount;
    if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED)
        InstanceCountChanged = true;
    else
        InstanceListChanged = true;
}
} // namespace

// ---- Creation -----------------------------------------------------------------------------------

CInstance* Instance_Create(float x, float y, int32_t object)
{
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(PlaceNewInstance(x, y, object, nullptr));
}

CInstance* Instance_CreateDepth(float x, float y, float depth, int32_t object)
{
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(PlaceNewInstance(x, y, object, &depth));
}

CInstance* Instance_CreateLayerId(float x, float y, int32_t layerId, int32_t object)
{
    CLayer* layer = Room_FindLayerById(CurrentRoom, layerId);
    if (!layer)
    {
        DebugConsole->Printf("Specified layer does not exist\n");
        return nullptr;
    }
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(CurrentRoom->CreateInstanceOnLayer(x, y, layer, object));
}

CInstance* Instance_CreateLayerName(float x, float y, const char* layerName, int32_t object)
{
    CLayer* layer = Room_FindLayerByName(CurrentRoom, layerName);
    if (!layer)
    {
        VM_RuntimeError("instance_create_layer :: specified layer \"%s\" does not exist",
                        layerName ? layerName : "");
        return nullptr;
    }
    if (ObjectMissing(object)) return nullptr;
    return RunCreateEvents(CurrentRoom->CreateInstanceOnLayer(x, y, layer, object));
}

void Instance_RunCreationSequence(CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_MARKED)) return;
    PerformEventObj(instance, instance, instance->object_index, EVENT_PRECREATE, 0);
    RunCode(instance, instance->preCreationCode);
    PerformEventObj(instance, instance, instance->object_index, EVENT_CREATE, 0);
    RunCode(instance, instance->creationCode);
    instance->instFlags |= INSTANCE_FLAG_CREATED;
}

// ---- Object change ------------------------------------------------------------------------------

void Instance_Change(CInstance* instance, int32_t object, bool performEvents)
{
    if (!instance) return;
    if (!Object_Exists(object))
    {
        ReportWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    if (object == instance->object_index) return;
    if (performEvents && !(instance->instFlags & INSTANCE_FLAG_DESTROY_DONE))
    {
        PerformEventInst(instance, instance, EVENT_DESTROY, 0);
        PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    }
    // The entry is made again for the new object when its box is next brought up to date.
    CollisionTree_Remove(instance);
    instance->ChangeObject(object);
    if (performEvents)
    {
        PerformEventInst(instance, instance, EVENT_PRECREATE, 0);
        PerformEventInst(instance, instance, EVENT_CREATE, 0);
    }
}

void Position_Change(float x, float y, int32_t object, bool performEvents)
{
    if (!Object_Exists(object))
    {
        ReportWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    ForEachAtPoint(x, y, [&](CInstance* instance) { Instance_Change(instance, object, performEvents); });
}

// ---- Destruction --------------------------------------------------------------------------------

void Instance_DestroyWithEvents(CInstance* instance)
{
    if (!instance || (instance->instFlags & INSTANCE_FLAG_DESTROY_DONE)) return;
    instance->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
    PerformEventInst(instance, instance, EVENT_DESTROY, 0);
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
}

void Instance_DestroyNoEvents(CInstance* instance)
{
    // Once a destruction has begun (its destroy or clean-up event is running) the instance is
    // not destroyed again: a clean-up event that destroys its own instance would run itself
    // without end, and one run inside a destroy event would run again after it.
    if (!instance || (instance->instFlags & INSTANCE_FLAG_DESTROY_DONE)) return;
    instance->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    MarkDestroyed(instance);
}

void Position_Destroy(float x, float y)
{
    ForEachAtPoint(x, y, [](CInstance* instance) { Instance_DestroyWithEvents(instance); });
}

// ---- Room switch requests -----------------------------------------------------------------------

void Room_Goto(int32_t index)
{
    RoomSwitchCode = index;
    BuiltinGlobals.transitionKind = 0;
    if (!Room_Exists(index))
    {
        ReportWithNumber("Unexisting room number: ", index, true);
        RoomSwitchCode = ROOM_SWITCH_QUIT;
    }
}

void Room_Restart()
{
    Room_Goto(CurrentRoomIndex);
}

namespace
{
// Goes to the room beside the current one in the room order (`step` finds it); from the room at
// that end of the order (`end`) the move is an error that ends the game instead.
void GotoBeside(int32_t end, int32_t (*step)(int32_t), const char* pastEndText)
{
    if (CurrentRoomIndex == end)
    {
        BuiltinGlobals.transitionKind = 0;
        Error_ReportAction(pastEndText, true);
        RoomSwitchCode = ROOM_SWITCH_QUIT;
        return;
    }
    Room_Goto(step(CurrentRoomIndex));
}
} // namespace

void Room_GotoNext()
{
    GotoBeside(Room_Last(), Room_Next, "Moving to next room after the last room.");
}

void Room_GotoPrevious()
{
    GotoBeside(Room_First(), Room_Previous, "Moving to previous room before the first room.");
}

// ---- Ending and restarting ----------------------------------------------------------------------

void Game_End()
{
    if (DebuggerRestartInProgress) return;
    s_gameEndRunning = true;
    if (!s_gameEndListRun)
    {
        // Marked first so that a game_end from inside the list cannot run it again.
        s_gameEndListRun = true;
        // The game-end code runs on a helper instance that belongs to no room or object.
        auto* helper = new CInstance(0.0f, 0.0f, 0, -1, false);
        for (int32_t i = 0; i < GameEndCount; ++i)
        {
            int32_t codeIndex;
            if (!GameData_ListEntry(GameEndList, GameEndCount, i, &codeIndex)) break;
            CCode code(codeIndex, 0);
            RunCode(helper, &code);
        }
        delete helper;
    }
    s_gameEndRunning = false;
    RoomSwitchCode = ROOM_SWITCH_END_GAME;
}

bool Game_EndCodeRunning()
{
    return s_gameEndRunning;
}

void Game_Restart()
{
    RoomSwitchCode = ROOM_SWITCH_RESTART;
    // A connected debugger is told, when the game's messages reach it.
    if (Debug_GameTakesOutput()) Debug_AddMessage(2, "Game restarted");
}

// ---- Single-purpose commands --------------------------------------------------------------------

bool Screen_SaveToFile(const char* fileName)
{
    if (!fileName || !*fileName)
    {
        Error_ReportAction("Trying to save screen to empty image file name.", false);
        return false;
    }
    int32_t width = 0, height = 0;
    std::unique_ptr<uint8_t[]> pixels(Runner_ReadScreenshot(&width, &height));
    const bool saved = pixels && write_png_file(fileName, pixels.get(), width, height);
    if (!saved) DebugConsole->Printf("Could not save the screen to %s\n", fileName);
    return saved;
}

void Instance_SetSprite(CInstance* instance, int32_t sprite)
{
    if (!instance) return;
    if (!Sprite_Exists(sprite))
    {
        ReportWithNumber("Setting instance to non-existing sprite: ", sprite, false);
        return;
    }
    instance->SetSpriteIndex(sprite);
}

void Instance_Snap(CInstance* instance, float hsnap, float vsnap)
{
    if (!Instance_IsInstance(instance)) return;
    instance->SetPosition(SnapCoordinate(instance->x, hsnap), SnapCoordinate(instance->y, vsnap));
}

void Instance_Wrap(CInstance* instance, bool horizontal, bool vertical)
{
    if (!instance || !CurrentRoom) return;
    float w = 0.0f, h = 0.0f;
    if (CSprite* sprite = Sprite_Get(instance->sprite_index))
    {
        w = static_cast<float>(sprite->width) * instance->image_xscale;
        h = static_cast<float>(sprite->height) * instance->image_yscale;
    }
    float roomWidth = static_cast<float>(CurrentRoom->width);
    float roomHeight = static_cast<float>(CurrentRoom->height);
    if (horizontal)
    {
        if (instance->hspeed < 0.0f && instance->x < 0.0f)
            instance->SetPosition(roomWidth + instance->x + w, instance->y);
        if (instance->hspeed > 0.0f && instance->x >= roomWidth)
            instance->SetPosition(instance->x - roomWidth - w, instance->y);
    }
    if (vertical)
    {
        if (instance->vspeed < 0.0f && instance->y < 0.0f)
            instance->SetPosition(instance->x, roomHeight + instance->y + h);
        if (instance->vspeed > 0.0f && instance->y >= roomHeight)
            instance->SetPosition(instance->x, instance->y - roomHeight - h);
    }
}

namespace
{
// Where an entry of an archive goes inside the folder, or "" for a name that would leave it
// (an absolute name, a drive, a ".." component).
std::string UnzipTarget(const std::string& folder, const char* entryName)
{
    std::string name(entryName ? entryName : "");
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return std::string();
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return std::string();
        start = end + 1;
    }
    std::string target = OS_FullPath((folder + "/" + name).c_str());
    return OS_PathWithin(target, folder) && target != folder ? target : std::string();
}

// Copies the entry to the target block by block, into a file beside it that replaces any
// earlier file once the entry is all there: a write that fails says so and leaves the earlier
// file as it was. A read that fails or stops short of the entry's size says so and ends the
// entry, keeping what came.
void UnzipEntry(zip_t* zip, zip_uint64_t index, const std::string& target)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool sized = zip_stat_index(zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    File_CreateParentDirectory(target.c_str());
    OS_FileReplacement* out = OS_BeginReplaceFile(target.c_str(), nullptr);
    bool written = out != nullptr;
    bool whole = false;
    if (zip_file_t* in = zip_fopen_index(zip, index, 0))
    {
        char block[16384];
        zip_uint64_t total = 0;
        zip_int64_t got;
        while ((got = zip_fread(in, block, sizeof block)) > 0)
        {
            total += static_cast<zip_uint64_t>(got);
            if (written) written = OS_WriteReplacement(out, block, static_cast<size_t>(got));
        }
        whole = got == 0 && (!sized || total >= stat.size);
        zip_fclose(in);
    }
    if (!whole) DebugConsole->Printf("read underflow detected");
    if (out && !OS_EndReplaceFile(out, written, nullptr)) written = false;
    if (!written) DebugConsole->Printf("UNZIP: Failed to write compressed file entry :o");
}
} // namespace

int32_t Zip_Unzip(const char* archivePath, const char* targetFolder)
{
    int error = 0;
    zip_t* zip = archivePath && *archivePath ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (!zip)
    {
        DebugConsole->Printf("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    // The answer is the archive's number of entries, whatever became of each one.
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    const int32_t count = entries > 0 ? static_cast<int32_t>(std::min<zip_int64_t>(entries, INT32_MAX)) : 0;
    if (targetFolder && *targetFolder)
    {
        std::string folder = OS_FullPath(targetFolder);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        for (zip_int64_t i = 0; i < entries; ++i)
        {
            auto index = static_cast<zip_uint64_t>(i);
            const char* name = zip_get_name(zip, index, 0);
            std::string target = UnzipTarget(folder, name);
            if (target.empty())
            {
                DebugConsole->Printf("Unzip: skipping %s, it would leave the folder\n", name ? name : "");
                continue;
            }
            size_t length = std::strlen(name);
            bool isFolder = length > 0 && (name[length - 1] == '/' || name[length - 1] == '\\');
            if (isFolder)
                CreateDirectoryTree(target.c_str());
            else
                UnzipEntry(zip, index, target);
        }
    }
    zip_discard(zip);
    return count;
}

void Run_Command_Reset()
{
    DebuggerRestartInProgress = false;
    s_gameEndRunning = false;
    s_gameEndListRun = false;
}

// ---- Instance queries ---------------------------------------------------------------------------

namespace
{
constexpr float DEGREES_TO_RADIANS = 3.1415927f / 180.0f;

// Calls visit on each instance the target names, in walk order, until it returns true. The
// next instance is read before the visit.
template <typename Fn> void WalkTarget(int32_t target, Fn&& visit)
{
    if (target == TARGET_ALL)
    {
        CInstance* next = nullptr;
        for (CInstance* instance = RoomInstanceList.first; instance; instance = next)
        {
            next = instance->listNext;
            if (visit(instance)) return;
        }
        return;
    }
    if (target >= INSTANCE_ID_FIRST)
    {
        if (CInstance* instance = Instance_FindByID(target)) visit(instance);
        return;
    }
    CObjectPN* object = Object_FindByIndex(target);
    if (!object) return;
    SLinkedList<CInstance>::Node* next = nullptr;
    for (SLinkedList<CInstance>::Node* node = object->instancesWithDescendants.first; node && node->item;
         node = next)
    {
        next = node->next;
        if (visit(node->item)) return;
    }
}

void AddInstanceToList(CDS_List* list, CInstance* instance)
{
    ScriptValue value;
    ScriptValue_SetKind(&value, ValueKind::Pointer);
    value.ptr = instance;
    list->Add(&value);
}

// The answer of a query: every match goes to the list when there is one; otherwise the
// first match ends the search.
struct QueryMatches
{
    CDS_List* list;
    CInstance* first = nullptr;

    // True when the search should stop.
    bool Take(CInstance* instance)
    {
        if (list)
        {
            AddInstanceToList(list, instance);
            return false;
        }
        first = instance;
        return true;
    }
};

// A list scan over the target with a shape test.
template <typename Test>
CInstance* ScanTarget(CInstance* self, int32_t target, bool notme, CDS_List* list, Test&& test)
{
    QueryMatches matches{list};
    WalkTarget(target,
               [&](CInstance* instance)
               {
                   if (!instance->IsLive() || (notme && instance == self)) return false;
                   return test(instance) && matches.Take(instance);
               });
    return matches.first;
}

// Puts self at a place for a test and back afterwards. The box is brought up to date first
// (with tree upkeep), so the box put back is the one the collision tree holds; the test box
// itself never reaches the tree.
class TemporaryPlace
{
  public:
    TemporaryPlace(CInstance* instance, float x, float y) : m_instance(instance)
    {
        instance->RefreshBoundingBox();
        m_x = instance->x;
        m_y = instance->y;
        m_box[0] = instance->bbox_left;
        m_box[1] = instance->bbox_top;
        m_box[2] = instance->bbox_right;
        m_box[3] = instance->bbox_bottom;
        m_flags = instance->instFlags;
        instance->x = x;
        instance->y = y;
        Compute_BoundingBox(instance, false);
    }
    ~TemporaryPlace()
    {
        m_instance->x = m_x;
        m_instance->y = m_y;
        m_instance->bbox_left = m_box[0];
        m_instance->bbox_top = m_box[1];
        m_instance->bbox_right = m_box[2];
        m_instance->bbox_bottom = m_box[3];
        constexpr uint32_t boxBits = INSTANCE_FLAG_PRECISE | INSTANCE_FLAG_BBOX_DIRTY;
        m_instance->instFlags = (m_instance->instFlags & ~boxBits) | (m_flags & boxBits);
    }
    TemporaryPlace(const TemporaryPlace&) = delete;
    TemporaryPlace& operator=(const TemporaryPlace&) = delete;

  private:
    CInstance* m_instance;
    float m_x = 0.0f, m_y = 0.0f;
    int32_t m_box[4] = {};
    uint32_t m_flags = 0;
};

// How a query over the target runs: 1 it searches the collision tree (dirty boxes flushed
// first), 2 it scans the instance lists, -1 nothing can match.
int32_t QueryMode(int32_t target)
{
    if (!CollisionTree_InUse) return 2;
    const int32_t mode = CollisionTree_Prepare(target, nullptr);
    if (mode != 1) return mode;
    CollisionTree_Flush();
    return CollisionTree_Get() ? 1 : 2;
}

// Runs one tree search with the query state set, and clears the state afterwards; the first
// hit, or null when the matches went to the list.
template <typename Search> CInstance* TreeQuery(int32_t target, CDS_List* list, Search&& search)
{
    CollisionQuery_Target = target;
    CollisionQuery_ResultList = list;
    CollisionQuery_FirstHit = nullptr;
    search();
    CInstance* hit = list ? nullptr : CollisionQuery_FirstHit;
    CollisionQuery_ResultList = nullptr;
    CollisionQuery_FirstHit = nullptr;
    return hit;
}

// The integer rectangle a shape's bounds touch. Boxes have integer edges, so flooring keeps
// exactly the boxes the shape tests would not reject (truncation would lose boxes left of or
// above a negative fractional coordinate).
int32_t FloorToInt(float v)
{
    return Real_SaturateToInt32(std::floor(static_cast<double>(v)));
}

RTreeRect BoundsRect(float x1, float y1, float x2, float y2)
{
    return RTreeRect{FloorToInt(std::min(x1, x2)), FloorToInt(std::min(y1, y2)), FloorToInt(std::max(x1, x2)),
                     FloorToInt(std::max(y1, y2))};
}

CollisionQueryArgs ShapeArgs(CInstance* self, float x1, float y1, float x2, float y2, bool precise,
                             bool notme)
{
    CollisionQueryArgs args;
    args.self = self;
    args.notMe = notme;
    args.precise = precise;
    args.x1 = x1;
    args.y1 = y1;
    args.x2 = x2;
    args.y2 = y2;
    return args;
}

bool TouchesSelf(CInstance* candidate, CInstance* self)
{
    return candidate != self && Collision_Instance(candidate, self, true);
}

float SquaredDistance(const CInstance* instance, float x, float y)
{
    const float dx = instance->x - x, dy = instance->y - y;
    return dx * dx + dy * dy;
}

bool FreeAt(CInstance* self, float x, float y, bool all)
{
    return all ? Place_Empty(self, x, y, TARGET_ALL) : Place_Free(self, x, y);
}

// The step count of the contact moves: the maximum to the nearest integer (ties to even)
// when above 0, else 1000. A maximum that is not a number, infinite or beyond the 32-bit
// range also means 1000, rather than a walk of billions of steps.
int32_t ContactSteps(float maxDistance)
{
    if (!(maxDistance > 0.0f)) return 1000;
    const double rounded = std::nearbyint(static_cast<double>(maxDistance));
    if (!(rounded <= static_cast<double>(INT32_MAX))) return 1000;
    return static_cast<int32_t>(rounded);
}

void StepOf(float direction, float* dx, float* dy)
{
    const double a = static_cast<double>(direction * DEGREES_TO_RADIANS);
    *dx = static_cast<float>(std::cos(a));
    *dy = static_cast<float>(-std::sin(a));
}

// A point query over every instance may search the tree (when the tree then holds every
// instance the room's list holds) where the point's whole-pixel cell and the point test's
// float comparisons with the box edges agree: finite and well inside the float's range of
// whole numbers. Beyond, and for NaN, the list is scanned as always.
bool PointSearchable(float x, float y)
{
    constexpr float LIMIT = 4194304.0f; // 2^22
    return std::fabs(x) < LIMIT && std::fabs(y) < LIMIT;
}

// collision_point over every instance through the tree, answering as the scan of the room's
// list does: the instances of the list whose box holds the point's pixel are tested, and the
// matches are taken in list order (the first one, or all of them into the list).
// The matches of one point search: the first ones in place, any more in a vector. Local to
// the search: a point test may run code (a skeleton's pose) that queries again.
class PointMatches
{
  public:
    void push_back(CInstance* hit)
    {
        if (m_more.empty() && m_count < INLINE)
        {
            m_inline[m_count++] = hit;
            return;
        }
        if (m_more.empty()) m_more.assign(m_inline, m_inline + m_count);
        m_more.push_back(hit);
    }
    bool empty() const { return size() == 0; }
    size_t size() const { return m_more.empty() ? static_cast<size_t>(m_count) : m_more.size(); }
    CInstance** begin() { return m_more.empty() ? m_inline : m_more.data(); }
    CInstance** end() { return begin() + size(); }
    CInstance* front() { return *begin(); }

  private:
    static constexpr int32_t INLINE = 32;
    CInstance* m_inline[INLINE];
    int32_t m_count = 0;
    std::vector<CInstance*> m_more;
};

CInstance* PointFromTree(CInstance* self, float x, float y, bool precise, bool notme, CDS_List* list)
{
    PointMatches matches;
    const int32_t px = static_cast<int32_t>(std::floor(x)), py = static_cast<int32_t>(std::floor(y));
    CollisionTree_Search(RTreeRect{px, py, px, py},
                         [&](CInstance* hit)
                         {
                             if (hit->inList != &RoomInstanceList || !hit->IsLive() || (notme && hit == self))
                                 return true;
                             if (hit->CollisionPoint(x, y, precise)) matches.push_back(hit);
                             return true;
                         });
    if (matches.empty()) return nullptr;
    if (matches.size() == 1 && !list) return matches.front();
    RoomInstanceList.RankInstances();
    const auto earlier = [](const CInstance* a, const CInstance* b) { return a->listRank < b->listRank; };
    if (!list) return *std::min_element(matches.begin(), matches.end(), earlier);
    std::sort(matches.begin(), matches.end(), earlier);
    for (CInstance* match : matches)
        AddInstanceToList(list, match);
    return nullptr;
}
} // namespace

CInstance* Collision_Point(CInstance* self, float x, float y, int32_t target, bool precise, bool notme,
                           CDS_List* list)
{
    if (target == TARGET_ALL && PointSearchable(x, y) && QueryMode(TARGET_ALL) == 1 &&
        CollisionTree_HoldsEveryInstance())
        return PointFromTree(self, x, y, precise, notme, list);
    return ScanTarget(self, target, notme, list,
                      [&](CInstance* instance) { return instance->CollisionPoint(x, y, precise); });
}

CInstance* Collision_Ellipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                             bool precise, bool notme, CDS_List* list)
{
    return ScanTarget(self, target, notme, list,
                      [&](CInstance* instance)
                      { return instance->CollisionEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Collision_Line(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                          bool precise, bool notme, CDS_List* list)
{
    const int32_t mode = QueryMode(target);
    if (mode == -1) return nullptr;
    if (mode == 1)
    {
        CollisionQueryArgs query = ShapeArgs(self, x1, y1, x2, y2, precise, notme);
        return TreeQuery(target, list,
                         [&] { CollisionTree_Search(BoundsRect(x1, y1, x2, y2), CollisionQuery_LineHit, &query); });
    }
    return ScanTarget(self, target, notme, list,
                      [&](CInstance* instance) { return instance->CollisionLine(x1, y1, x2, y2, precise); });
}

CInstance* Collision_Rectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                               bool precise, bool notme, CDS_List* list)
{
    const int32_t mode = QueryMode(target);
    if (mode == -1) return nullptr;
    if (mode == 1)
    {
        CollisionQueryArgs query = ShapeArgs(self, x1, y1, x2, y2, precise, notme);
        return TreeQuery(
            target, list,
            [&] { CollisionTree_Search(BoundsRect(x1, y1, x2, y2), CollisionQuery_RectangleHit, &query); });
    }
    return ScanTarget(self, target, notme, list,
                      [&](CInstance* instance)
                      { return instance->CollisionRectangle(x1, y1, x2, y2, precise); });
}

CInstance* Instance_Place(CInstance* self, float x, float y, int32_t target, CDS_List* list)
{
    if (!Instance_IsInstance(self)) return nullptr;
    const int32_t mode = QueryMode(target);
    if (mode == -1) return nullptr;
    TemporaryPlace place(self, x, y);
    if (mode == 1)
    {
        CollisionQueryArgs query;
        query.self = self;
        return TreeQuery(target, list,
                         [&] { CollisionTree_Search(CollisionTree_BoxOf(self), CollisionQuery_PlaceHit, &query); });
    }
    return ScanTarget(self, target, false, list,
                      [&](CInstance* instance) { return TouchesSelf(instance, self); });
}

bool Place_Meeting(CInstance* self, float x, float y, int32_t target)
{
    return Instance_Place(self, x, y, target, nullptr) != nullptr;
}

bool Place_Empty(CInstance* self, float x, float y, int32_t target)
{
    if (!Instance_IsInstance(self)) return true;
    const int32_t mode = QueryMode(target);
    if (mode == -1) return true;
    TemporaryPlace place(self, x, y);
    if (mode == 1)
    {
        CollisionQueryArgs query;
        query.self = self;
        TreeQuery(target, nullptr,
                  [&] { CollisionTree_Search(CollisionTree_BoxOf(self), CollisionQuery_PlaceEmptyHit, &query); });
        return query.free;
    }
    return ScanTarget(self, target, false, nullptr,
                      [&](CInstance* instance) { return TouchesSelf(instance, self); }) == nullptr;
}

bool Place_Free(CInstance* self, float x, float y)
{
    if (!Instance_IsInstance(self)) return true;
    // Solid instances are always held by the tree while it is in use.
    if (CollisionTree_InUse) CollisionTree_Flush();
    TemporaryPlace place(self, x, y);
    if (CollisionTree_InUse && CollisionTree_Get())
    {
        CollisionQueryArgs query;
        query.self = self;
        TreeQuery(TARGET_ALL, nullptr,
                  [&] { CollisionTree_Search(CollisionTree_BoxOf(self), CollisionQuery_PlaceFreeHit, &query); });
        return query.free;
    }
    return ScanTarget(self, TARGET_ALL, false, nullptr,
                      [&](CInstance* instance) {
                          return (instance->instFlags & INSTANCE_FLAG_SOLID) && TouchesSelf(instance, self);
                      }) == nullptr;
}

CInstance* Instance_Position(float x, float y, int32_t target, CDS_List* list)
{
    return ScanTarget(nullptr, target, false, list,
                      [&](CInstance* instance) { return instance->CollisionPoint(x, y, true); });
}

bool Position_Meeting(float x, float y, int32_t target)
{
    return Instance_Position(x, y, target, nullptr) != nullptr;
}

CInstance* Instance_Nearest(float x, float y, int32_t target)
{
    if (target >= INSTANCE_ID_FIRST) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = 3.4028235e38f;
    WalkTarget(target,
               [&](CInstance* instance)
               {
                   if (!instance->IsLive()) return false;
                   const float d = SquaredDistance(instance, x, y);
                   if (d < bestDistance)
                   {
                       bestDistance = d;
                       best = instance;
                   }
                   return false;
               });
    return best;
}

CInstance* Instance_Furthest(float x, float y, int32_t target)
{
    if (target >= INSTANCE_ID_FIRST) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = -1.0f;
    WalkTarget(target,
               [&](CInstance* instance)
               {
                   if (!instance->IsLive()) return false;
                   const float d = SquaredDistance(instance, x, y);
                   if (d > bestDistance)
                   {
                       bestDistance = d;
                       best = instance;
                   }
                   return false;
               });
    return best;
}

int32_t Instance_Number(int32_t target)
{
    int32_t count = 0;
    WalkTarget(target,
               [&](CInstance* instance)
               {
                   if (instance->IsLive()) ++count;
                   return false;
               });
    if (target == TARGET_ALL || target >= INSTANCE_ID_FIRST || !Object_FindByIndex(target)) return count;
    // Instances that joined the object during this pass are not in its lists yet: those that
    // changed object, and those activated again while they still sit in the deactivated list
    // (one activated while in the active list is in the object's lists already). Each counts
    // once, however many entries it has.
    std::unordered_set<const CInstance*> counted;
    for (int32_t i = 0; i < PendingObjectChange.count; ++i)
    {
        const CInstance* instance = PendingObjectChange.elements[i];
        if (instance && instance->IsLive() && instance->object_index == target && counted.insert(instance).second)
            ++count;
    }
    const InstanceArray& activated = PendingActivationArrays.activations;
    for (int32_t i = 0; i < activated.count; ++i)
    {
        const CInstance* instance = activated.elements[i];
        if (instance && instance->IsLive() && instance->object_index == target &&
            RoomDeactivatedList.Contains(instance) && counted.insert(instance).second)
            ++count;
    }
    return count;
}

// ---- Contact movement ---------------------------------------------------------------------------

void Move_Contact(CInstance* self, float direction, float maxDistance, bool all)
{
    if (!Instance_IsInstance(self)) return;
    const int32_t steps = ContactSteps(maxDistance);
    float dx, dy;
    StepOf(direction, &dx, &dy);
    if (!FreeAt(self, self->x, self->y, all)) return;
    for (int32_t i = 1; i <= steps; ++i)
    {
        const float nx = self->x + dx, ny = self->y + dy;
        if (!FreeAt(self, nx, ny, all)) return;
        self->SetPosition(nx, ny);
    }
}

void Move_Outside(CInstance* self, float direction, float maxDistance, bool all)
{
    if (!Instance_IsInstance(self)) return;
    const int32_t steps = ContactSteps(maxDistance);
    float dx, dy;
    StepOf(direction, &dx, &dy);
    for (int32_t made = 0; made < steps && !FreeAt(self, self->x, self->y, all); ++made)
        self->SetPosition(self->x + dx, self->y + dy);
}

void Move_TowardsPoint(CInstance* self, float x, float y, float speed)
{
    if (!Instance_IsInstance(self)) return;
    self->SetHSpeed(x - self->x);
    self->SetVSpeed(y - self->y);
    self->SetSpeed(speed);
}

void Move_Bounce(CInstance* self, bool precise, bool all)
{
    if (!Instance_IsInstance(self)) return;
    bool bounced = false;
    if (!FreeAt(self, self->x, self->y, all))
    {
        self->SetPosition(self->xprevious, self->yprevious);
        bounced = true;
    }
    const float x = self->x, y = self->y;
    if (precise)
    {
        const float speed = self->speed;
        auto freeAlong = [&](float angle)
        {
            const double a = static_cast<double>(angle * DEGREES_TO_RADIANS);
            return FreeAt(self, x + static_cast<float>(std::cos(a)) * speed,
                          y - static_cast<float>(std::sin(a)) * speed, all);
        };
        const float h = std::nearbyint(self->direction / 10.0f) * 10.0f;
        float e = h;
        for (int i = 0; i < 35; ++i)
        {
            e -= 10.0f;
            if (freeAlong(e)) break;
            bounced = true;
        }
        float l = h;
        for (int i = 0; i < 35; ++i)
        {
            l += 10.0f;
            if (freeAlong(l)) break;
            bounced = true;
        }
        if (bounced) self->SetDirection(l + e + 180.0f - h);
        return;
    }
    const float hspeed = self->hspeed, vspeed = self->vspeed;
    const bool horizontal = FreeAt(self, x + hspeed, y, all);
    const bool vertical = FreeAt(self, x, y + vspeed, all);
    const bool diagonal = FreeAt(self, x + hspeed, y + vspeed, all);
    if (horizontal && vertical && diagonal) return;
    if (horizontal && vertical)
    {
        self->SetHSpeed(-hspeed);
        self->SetVSpeed(-vspeed);
    }
    else if (horizontal)
        self->SetVSpeed(-vspeed);
    else if (vertical)
        self->SetHSpeed(-hspeed);
    else
    {
        self->SetHSpeed(-hspeed);
        self->SetVSpeed(-vspeed);
    }
}
