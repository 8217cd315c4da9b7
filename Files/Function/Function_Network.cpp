// Function_Network: the socket table, the network_* built-ins, the per-step network pass and
// the networking events with their async_load map.
#include "Files/Function/Function_Network.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"

NetworkSlot NetworkSlots[NETWORK_SLOT_COUNT];
NetworkSettings NetworkConfig;

namespace
{
int s_busyDepth = 0;
// One past the highest entry handed out since the table was cleared: the entries above it are
// all unused, so the passes stop there instead of walking the whole table.
int32_t s_slotSpan = 0;
std::vector<tbSocket*> s_deadSockets;
std::vector<tbServer*> s_deadServers;

void Bury(tbSocket* socket)
{
    socket->destroyed = true;
    if (s_busyDepth > 0)
        s_deadSockets.push_back(socket);
    else
        delete socket;
}

void Bury(tbServer* server)
{
    server->destroyed = true;
    if (s_busyDepth > 0)
        s_deadServers.push_back(server);
    else
        delete server;
}

void StartOnce()
{
    if (NetworkConfig.started) return;
    Net_StartWinsock();
    NetworkConfig.started = true;
}

// The socket of a used entry (a server's main socket for a server's entry), or null.
tbSocket* SendingSocket(int32_t id)
{
    if (id < 0 || id >= NETWORK_SLOT_COUNT || !NetworkSlots[id].used) return nullptr;
    const NetworkSlot& slot = NetworkSlots[id];
    if (slot.server) return slot.server->mainSocket;
    return slot.socket;
}

// The socket of a used entry that holds a socket, or null.
tbSocket* EntrySocket(int32_t id)
{
    if (id < 0 || id >= NETWORK_SLOT_COUNT || !NetworkSlots[id].used) return nullptr;
    return NetworkSlots[id].socket;
}

// The buffer's data for a send of size bytes, or null when the buffer does not exist or
// the size is negative or larger than the buffer.
const uint8_t* SendBytes(int32_t buffer, int32_t size)
{
    IBuffer* b = Buffer_Get(buffer);
    if (!b || size < 0 || size > b->size) return nullptr;
    return b->data;
}

// The event map's keys, made once: an event adds its entries under them instead of making
// the key texts again for every event.
enum EventKey
{
    KEY_TYPE,
    KEY_ID,
    KEY_SOCKET,
    KEY_BUFFER,
    KEY_SIZE,
    KEY_PORT,
    KEY_OTHER_PORT,
    KEY_SUCCEEDED,
    KEY_IP,
    KEY_COUNT
};

struct EventKeySet
{
    ScriptValue values[KEY_COUNT];
    uint32_t hashes[KEY_COUNT];
};

const EventKeySet& EventKeys()
{
    static const char* const NAMES[KEY_COUNT] = {"type", "id",         "socket",    "buffer", "size",
                                                 "port", "other_port", "succeeded", "ip"};
    static EventKeySet keys = []
    {
        EventKeySet made;
        for (int i = 0; i < KEY_COUNT; ++i)
        {
            ScriptValue_MakeString(&made.values[i], NAMES[i]);
            made.hashes[i] = DsMap_KeyHash(&made.values[i]);
        }
        return made;
    }();
    return keys;
}

// The value of an event's text entry. The last text stays made: the events of one sender
// share it instead of making the same text again for each event.
const ScriptValue* EventText(const char* text)
{
    static ScriptValue last = []
    {
        ScriptValue v;
        ScriptValue_MakeString(&v, "");
        return v;
    }();
    if (!text) text = "";
    if (std::strcmp(ScriptValue_TextOrEmpty(&last), text) != 0)
    {
        ScriptValue_Release(&last);
        ScriptValue_MakeString(&last, text);
    }
    return &last;
}

// The entries of one event, in the order they are added to the map.
struct EventEntries
{
    static constexpr int MOST = 6;
    EventKey keys[MOST];
    ScriptValue values[MOST];
    int count = 0;
    int textAt = -1; // the entry whose value is the text, made when the map is filled
    const char* text = nullptr;

    void Number(EventKey key, double value)
    {
        keys[count] = key;
        ScriptValue_SetReal(&values[count], value);
        ++count;
    }
    void Text(EventKey key, const char* given)
    {
        keys[count] = key;
        ScriptValue_SetUndefined(&values[count]);
        textAt = count;
        text = given;
        ++count;
    }
};

// Where the event's entries stand in a map of the bucket mask that holds just them: with no
// two of the keys in one bucket, the map lists them by bucket whatever order they were added
// in. The layouts of the last few sets of keys are kept: events of a few kinds repeat.
struct EventLayout
{
    uint32_t set = 0; // the keys, one bit each; 0 for a layout not yet made
    uint32_t mask = 0;
    bool apart = false;                    // no two keys share a bucket
    int8_t order[EventEntries::MOST] = {}; // the entry listed k-th is entries[order[k]]
};

const EventLayout& LayoutOf(const EventEntries& entries, uint32_t mask)
{
    uint32_t set = 0;
    for (int i = 0; i < entries.count; ++i)
        set |= 1u << entries.keys[i];
    static EventLayout layouts[4];
    static int next = 0;
    for (const EventLayout& known : layouts)
        if (known.set == set && known.mask == mask) return known;
    EventLayout& made = layouts[next];
    next = (next + 1) % 4;
    const EventKeySet& keys = EventKeys();
    made.set = set;
    made.mask = mask;
    made.apart = true;
    uint32_t buckets[EventEntries::MOST];
    for (int i = 0; i < entries.count; ++i)
    {
        buckets[i] = keys.hashes[entries.keys[i]] & mask;
        made.order[i] = static_cast<int8_t>(i);
    }
    for (int i = 0; i < entries.count; ++i)
        for (int j = i + 1; j < entries.count; ++j)
            if (buckets[i] == buckets[j]) made.apart = false;
    std::sort(made.order, made.order + entries.count, [&](int8_t a, int8_t b) { return buckets[a] < buckets[b]; });
    return made;
}

// When the map holds exactly the event's keys, each put there by an earlier event under the
// made key (the same text, not a script's copy of it), their values are overwritten where
// they are. The map then holds what clearing it and adding the entries would leave, in the
// same order: the keys fall in different buckets, so their order does not depend on the order
// they were added in. A value that holds a nested list or map is left to the clearing, which
// destroys it. False when the map is not in that state (nothing changed).
bool RefillEventMap(CDS_Map* map, const EventEntries& entries)
{
    const int count = entries.count;
    if (map->Size() != count) return false;
    const EventLayout& layout = LayoutOf(entries, static_cast<uint32_t>(map->BucketCount() - 1));
    if (!layout.apart) return false;
    const EventKeySet& keys = EventKeys();
    CDS_MapEntry* found[EventEntries::MOST] = {};
    int k = 0;
    bool fits = true;
    map->ForEach(
        [&](CDS_MapEntry* entry)
        {
            if (!fits || k >= count)
            {
                fits = false;
                return;
            }
            const int i = layout.order[k++];
            const ScriptValue& key = keys.values[entries.keys[i]];
            if (entry->key.kind != key.kind || entry->key.str != key.str ||
                (entry->value.kind & (DS_MARK_LIST | DS_MARK_MAP)))
            {
                fits = false;
                return;
            }
            found[i] = entry;
        });
    if (!fits || k != count) return false;
    for (int i = 0; i < count; ++i)
    {
        // A number over a value that holds nothing is simply stored, as the entry's copy does.
        ScriptValue& slot = found[i]->value;
        const ScriptValue& value = entries.values[i];
        if (!slot.IsOwningKind() && value.IsPlainNumber())
            slot = value;
        // The shared text over itself (the events of one sender) is already there.
        else if (value.Is(ValueKind::String) && slot.kind == value.kind && slot.flags == value.flags &&
                 slot.str == value.str)
            continue;
        else
            found[i]->SetValue(&value);
    }
    return true;
}

// The serial of the map made as the event map: a map at its index of another serial was made by
// the game after it destroyed the event map, and is the game's.
uint64_t s_eventMapSerial = 0;

// Fills the event map (made when there is none) with the event's entries: the map holds them
// and nothing else, as clearing it and adding them one after the other would leave it.
void FillEventMap(EventEntries& entries)
{
    if (NetworkEventMapId < 0 || DsMap_SerialAt(NetworkEventMapId) != s_eventMapSerial)
    {
        NetworkEventMapId = DsMap_Create();
        s_eventMapSerial = DsMap_SerialAt(NetworkEventMapId);
    }
    DsMutexGuard guard;
    // The text's value is shared (see EventText): it is not released with the entries.
    if (entries.textAt >= 0) entries.values[entries.textAt] = *EventText(entries.text);
    CDS_Map* map = DsMap_Get(NetworkEventMapId);
    if (!map) return;
    if (RefillEventMap(map, entries)) return;
    map->Clear();
    // Clearing destroys nested structures, whose own clearing may reach this map.
    map = DsMap_Get(NetworkEventMapId);
    if (!map) return;
    const EventKeySet& keys = EventKeys();
    for (int i = 0; i < entries.count; ++i)
        map->Add(&keys.values[entries.keys[i]], &entries.values[i]);
}

void FireEvent()
{
    AsyncEventMaps.asyncLoad = NetworkEventMapId;
    AsyncEvent_Fire(NETWORK_EVENT_SUBTYPE);
    AsyncEventMaps.asyncLoad = -1;
}

// The ip and port an event of the entry reports.
void EntryAddress(int32_t id, const char** ip, int32_t* port)
{
    static const char none[1] = "";
    *ip = none;
    *port = 0;
    tbSocket* socket = SendingSocket(id);
    if (!socket) return;
    *ip = socket->ip;
    *port = socket->port;
}

void SetResult(ScriptValue* result, double value)
{
    ScriptValue_SetReal(result, value);
}

#define NETWORK_BUILTIN(name) \
    void F_##name(ScriptValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
                  [[maybe_unused]] int argc, ScriptValue* args)

int32_t CreateSocket(int32_t kind, bool withPort, int32_t port)
{
    if (kind == SOCKET_BLUETOOTH)
    {
        Error_ReportAction("Error: Bluetooth not yet implemented", false);
        return -1;
    }
    StartOnce();
    int32_t index = Network_AllocSlot();
    if (index < 0)
    {
        Error_ReportAction("Cannot allocate any more sockets", false);
        return -1;
    }
    tbSocket* socket = new tbSocket(kind);
    NetworkSlots[index].socket = socket;
    socket->id = index;
    socket->AllocReceiveBuffer(65536);
    if (!withPort)
    {
        if (Socket_IsDatagramKind(kind)) socket->CreateHandle();
        return index;
    }
    socket->Create();
    if (socket->handle == NET_INVALID_HANDLE) socket->CreateHandle();
    if (kind != 3)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (socket->Bind(address) != 0)
        {
            Network_DestroySlot(index);
            return -1;
        }
    }
    return index;
}

int32_t CreateServer(const ScriptValue* args, bool raw)
{
    int32_t kind = Arg_GetInt32(args, 0);
    int32_t port = Arg_GetInt32(args, 1);
    int32_t maxClients = Arg_GetInt32(args, 2);
    if (maxClients > NETWORK_MAX_CLIENTS)
    {
        Error_ReportAction("Maximum number of clients for server cannot be more than 1014", false);
        return -1;
    }
    if (maxClients < 1)
    {
        Error_ReportAction("Maximum number of clients for server cannot be less than 1", false);
        return -1;
    }
    if (kind == SOCKET_BLUETOOTH) Error_ReportAction("Error: Bluetooth not yet implemented", false);
    StartOnce();
    int32_t index = Network_AllocSlot();
    if (index < 0)
    {
        Error_ReportAction("Cannot allocate anymore sockets", false);
        return -1;
    }
    tbServer* server = new tbServer(raw);
    NetworkSlots[index].server = server;
    if (server->Start(kind, port, maxClients, false) < 0)
    {
        NetworkSlots[index] = NetworkSlot{};
        delete server;
        return -1;
    }
    server->SetId(index);
    return index;
}

int32_t SendStream(const ScriptValue* args, bool framed)
{
    // The socket and the buffer are looked up once every argument is converted: a script
    // object's valueOf, run by the conversion, may destroy the socket or delete the buffer.
    const int32_t id = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    const int32_t size = Arg_GetInt32(args, 2);
    tbSocket* socket = SendingSocket(id);
    const uint8_t* bytes = SendBytes(buffer, size);
    if (!socket || !bytes) return -1;
    if (socket->kind == SOCKET_WEBSOCKET) return socket->SendWebSocketFrame(bytes, size, framed);
    return framed ? socket->SendPacket(bytes, size) : socket->Send(bytes, size);
}

int32_t SendUdp(int32_t id, const char* host, int32_t port, int32_t buffer, int32_t size, bool framed)
{
    tbSocket* socket = SendingSocket(id);
    IBuffer* b = Buffer_Get(buffer);
    if (!socket || !b) return -1;
    if (size == -1) size = b->usedSize;
    if (size < 0 || size > b->size) return -1;
    if (framed && NetworkSlots[id].socket && NetworkSlots[id].socket->reliable)
        return Rely_Send(id, host, port, buffer, size);
    return socket->SendToPacket(host, port, b->data, size, framed);
}

int32_t Connect(const ScriptValue* args, bool handshake)
{
    const int32_t id = Arg_GetInt32(args, 0);
    tbSocket* socket = EntrySocket(id);
    if (!socket)
    {
        Error_ReportAction("Illegal socket index", false);
        return -1;
    }
    StartOnce();
    NetworkBusy busy;
    const char* host = Arg_GetString(args, 1);
    int32_t port = Arg_GetInt32(args, 2);
    // A script object's toString or valueOf, run by the conversions, may have destroyed the
    // socket: it is looked up again.
    if (!(socket = EntrySocket(id)))
    {
        Error_ReportAction("Illegal socket index", false);
        return -1;
    }
    if (handshake) return socket->ConnectHandshake(host, port, true);
    if (socket->kind == SOCKET_WEBSOCKET) return socket->ConnectHandshake(host, port, false);
    return socket->Connect(host, port);
}

NETWORK_BUILTIN(network_create_socket)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetResult(result, CreateSocket(Arg_GetInt32(args, 0), false, 0));
}

NETWORK_BUILTIN(network_create_socket_ext)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Read first to last, so that of two unreadable arguments the first is the one reported.
    const int32_t kind = Arg_GetInt32(args, 0);
    const int32_t port = Arg_GetInt32(args, 1);
    SetResult(result, CreateSocket(kind, true, port));
}

NETWORK_BUILTIN(network_create_server)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, CreateServer(args, false));
}

NETWORK_BUILTIN(network_create_server_raw)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, CreateServer(args, true));
}

NETWORK_BUILTIN(network_connect)
{
    if (argc != 3)
    {
        Error_ReportAction("Illegal argument count", false);
        SetResult(result, -1);
        return;
    }
    SetResult(result, Connect(args, true));
}

// Values past the three it reads are left alone, as by the other fixed-count built-ins.
NETWORK_BUILTIN(network_connect_raw)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, Connect(args, false));
}

NETWORK_BUILTIN(network_send_packet)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, SendStream(args, true));
}

NETWORK_BUILTIN(network_send_raw)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, SendStream(args, false));
}

NETWORK_BUILTIN(network_send_broadcast)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    SetResult(result, -1);
    const int32_t id = Arg_GetInt32(args, 0);
    if (!SendingSocket(id)) return;
    const int32_t port = Arg_GetInt32(args, 1);
    const int32_t buffer = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    // The conversions may run a script object's valueOf, which may destroy the socket.
    tbSocket* socket = SendingSocket(id);
    if (!socket) return;
    if (!Buffer_Get(buffer))
    {
        Error_ReportAction("Illegal Buffer ID", false);
        return;
    }
    const uint8_t* bytes = SendBytes(buffer, size);
    if (!bytes) return;
    int r = socket->SendBroadcast(port, bytes, size);
    SetResult(result, r >= 0 ? size : r);
}

// The arguments of network_send_udp and network_send_udp_raw, read first to last, so that of
// several unreadable ones the first is the one reported.
int32_t SendUdpArgs(const ScriptValue* args, bool framed)
{
    const int32_t id = Arg_GetInt32(args, 0);
    const char* host = Arg_GetString(args, 1);
    const int32_t port = Arg_GetInt32(args, 2);
    const int32_t buffer = Arg_GetInt32(args, 3);
    const int32_t size = Arg_GetInt32(args, 4);
    return SendUdp(id, host, port, buffer, size, framed);
}

NETWORK_BUILTIN(network_send_udp)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    SetResult(result, SendUdpArgs(args, true));
}

NETWORK_BUILTIN(network_send_udp_raw)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    SetResult(result, SendUdpArgs(args, false));
}

NETWORK_BUILTIN(network_resolve)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    char text[16];
    Net_ResolveText(Arg_GetString(args, 0), text);
    ScriptValue_MakeString(result, text);
}

NETWORK_BUILTIN(network_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    (void)result;
    Network_DestroySlot(Arg_GetInt32(args, 0));
}

NETWORK_BUILTIN(network_set_timeout)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    SetResult(result, 0);
    const int32_t id = Arg_GetInt32(args, 0);
    if (!SendingSocket(id)) return;
    const int32_t receiveMs = Arg_GetInt32(args, 1);
    const int32_t sendMs = Arg_GetInt32(args, 2);
    // The conversions may run a script object's valueOf, which may destroy the socket.
    tbSocket* socket = SendingSocket(id);
    if (!socket) return;
    // A socket that has no handle yet keeps the times, and the failed option call says so.
    SetResult(result, socket->SetTimeouts(receiveMs, sendMs));
}

NETWORK_BUILTIN(network_set_config)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    SetResult(result, 0);
    int32_t option = Arg_GetInt32(args, 0);
    switch (option)
    {
    case 0: NetworkConfig.connectTimeout = Arg_GetInt32(args, 1); return;
    case 1: NetworkConfig.asyncConnect = Arg_GetBool(args, 1); return;
    case 2:
    case 3:
    case 4:
    {
        tbSocket* socket = EntrySocket(Arg_GetInt32(args, 1));
        if (!socket) return;
        if (option == 4)
            SetResult(result, socket->SetHardClose());
        else
            socket->reliable = option == 2;
        return;
    }
    default:
        Error_ReportAction("network_set_config : unknown parameter", false);
        SetResult(result, -1);
    }
}
} // namespace

NetworkBusy::NetworkBusy()
{
    ++s_busyDepth;
}

NetworkBusy::~NetworkBusy()
{
    if (--s_busyDepth > 0) return;
    std::vector<tbSocket*> sockets;
    sockets.swap(s_deadSockets);
    std::vector<tbServer*> servers;
    servers.swap(s_deadServers);
    for (tbSocket* socket : sockets)
        delete socket;
    for (tbServer* server : servers)
        delete server;
}

void Function_Network_Register()
{
    Network_ClearSlots();
    static const BuiltinRow ROWS[] = {
        BUILTIN_ROW(network_create_socket, 1),
        BUILTIN_ROW(network_create_socket_ext, 2),
        BUILTIN_ROW(network_create_server, 3),
        BUILTIN_ROW(network_create_server_raw, 3),
        BUILTIN_ROW(network_connect, 3),
        BUILTIN_ROW(network_connect_raw, 3),
        BUILTIN_ROW(network_send_packet, 3),
        BUILTIN_ROW(network_send_raw, 3),
        BUILTIN_ROW(network_send_broadcast, 4),
        BUILTIN_ROW(network_send_udp, 5),
        BUILTIN_ROW(network_send_udp_raw, 5),
        BUILTIN_ROW(network_resolve, 1),
        BUILTIN_ROW(network_destroy, 1),
        BUILTIN_ROW(network_set_timeout, 3),
        BUILTIN_ROW(network_set_config, 2),
    };
    Function_AddRows(ROWS);
}

void Network_ClearSlots()
{
    for (NetworkSlot& slot : NetworkSlots)
        slot = NetworkSlot{};
    s_slotSpan = 0;
}

int32_t Network_AllocSlot()
{
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
        if (!NetworkSlots[i].used)
        {
            NetworkSlots[i] = NetworkSlot{};
            NetworkSlots[i].used = true;
            if (i >= s_slotSpan) s_slotSpan = i + 1;
            return i;
        }
    return -1;
}

void Network_DestroySlot(int32_t index)
{
    if (index < 0 || index >= NETWORK_SLOT_COUNT || !NetworkSlots[index].used) return;
    NetworkSlot& slot = NetworkSlots[index];
    slot.used = false;
    slot.clientOfServer = false;
    if (tbServer* server = slot.server)
    {
        // Its clients stay in the table as sockets of their own.
        for (NetworkSlot& other : NetworkSlots)
        {
            if (other.used && other.clientOfServer && other.socket && server->RemoveClient(other.socket))
                other.clientOfServer = false;
            if (other.used && other.socket && other.socket->server == server) other.socket->server = nullptr;
        }
        Bury(server);
    }
    else if (tbSocket* socket = slot.socket)
    {
        for (NetworkSlot& other : NetworkSlots)
            if (other.used && other.server) other.server->RemoveClient(socket);
        socket->Close();
        socket->connectionState = CLIENT_CLOSED;
        Bury(socket);
    }
    slot.socket = nullptr;
    slot.server = nullptr;
    Rely_ForgetSocket(index);
}

int32_t Network_FreeSocket(tbSocket* socket)
{
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
        if (NetworkSlots[i].used && NetworkSlots[i].socket == socket)
        {
            Network_DestroySlot(i);
            return i;
        }
    socket->Close();
    Bury(socket);
    return -1;
}

void Network_DestroyAll()
{
    NetworkBusy busy;
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
        Network_DestroySlot(i);
}

void Network_ServeServers()
{
    NetworkBusy busy;
    // Events may open entries meanwhile: the span is read again for each one.
    for (int32_t i = 0; i < s_slotSpan; ++i)
    {
        NetworkSlot& slot = NetworkSlots[i];
        if (slot.used && slot.server) slot.server->Process();
    }
}

void Network_Reset()
{
    Network_DestroyAll();
    Rely_Reset();
    NetworkConfig = NetworkSettings{};
}

void Network_Process()
{
    NetworkBusy busy;
    // Events may open entries meanwhile: the span is read again for each one.
    for (int32_t i = 0; i < s_slotSpan; ++i)
    {
        NetworkSlot& slot = NetworkSlots[i];
        if (!slot.used) continue;
        // A socket that is neither connecting nor in its handshake has nothing to poll.
        if (tbSocket* socket = slot.socket; socket && (socket->connecting || socket->handshakeRunning))
        {
            socket->PollConnect();
            if (!slot.used || slot.socket != socket) continue;
        }
        if (slot.server)
        {
            slot.server->Process();
            continue;
        }
        tbSocket* socket = slot.socket;
        if (!socket || socket->destroyed || !socket->HasReceiveBuffer() || slot.clientOfServer || socket->connecting ||
            socket->handshakeRunning || socket->handle == NET_INVALID_HANDLE)
            continue;
        if (Socket_IsStreamKind(socket->kind))
            socket->ReadStream(nullptr);
        else if (Socket_IsDatagramKind(socket->kind))
            socket->ReadDatagrams();
    }
    Rely_Pass();
}

void Network_FireConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected)
{
    EventEntries add;
    add.Number(KEY_TYPE, connected ? 1 : 2);
    add.Number(KEY_ID, serverId);
    add.Number(KEY_SOCKET, socketId);
    add.Number(KEY_PORT, port);
    add.Number(KEY_OTHER_PORT, otherPort);
    add.Text(KEY_IP, ip);
    FillEventMap(add);
    FireEvent();
}

void Network_FireDataEvent(int32_t socketId, int32_t buffer, int32_t size)
{
    const char* ip;
    int32_t port;
    EntryAddress(socketId, &ip, &port);
    EventEntries add;
    add.Number(KEY_TYPE, 3);
    add.Number(KEY_ID, socketId);
    add.Number(KEY_BUFFER, buffer);
    add.Number(KEY_SIZE, size);
    add.Text(KEY_IP, ip);
    add.Number(KEY_PORT, port);
    FillEventMap(add);
    FireEvent();
}

void Network_FireConnectResultEvent(int32_t socketId, bool succeeded)
{
    const char* ip;
    int32_t port;
    EntryAddress(socketId, &ip, &port);
    EventEntries add;
    add.Number(KEY_TYPE, 4);
    add.Number(KEY_SOCKET, socketId);
    add.Number(KEY_ID, socketId);
    add.Number(KEY_SUCCEEDED, succeeded ? 1 : 0);
    add.Text(KEY_IP, ip);
    add.Number(KEY_PORT, port);
    FillEventMap(add);
    FireEvent();
}
