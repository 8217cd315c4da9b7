// Feeds arbitrary requests to the remote debugger's dispatcher, answered through a debugger
// client over a socket pair. The first byte picks the form: 0 sends the rest as it is (short
// and malformed headers); otherwise the rest follows a well-formed request header, its first
// four bytes the command id. Watch expressions (command 10, and batches, which may hold it)
// are left out: they run the debugger's own bytecode, which is trusted to end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Networking/tbSocket.h"
#include "Platform/MemoryManager.h"

namespace
{
void PutLE32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        ErrorCaptureFlag = true;
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 65536) return 0;
    std::vector<uint8_t> packet;
    if (data[0] == 0)
        packet.assign(data + 1, data + size);
    else
    {
        PutLE32(&packet, DEBUG_MAGIC);
        PutLE32(&packet, DEBUG_HEADER_MARKER);
        PutLE32(&packet, static_cast<uint32_t>(size - 1 + 12));
        packet.insert(packet.end(), data + 1, data + size);
    }
    if (packet.size() >= 16)
    {
        uint32_t command;
        std::memcpy(&command, packet.data() + 12, 4);
        if (command == 10 || command == 19) return 0;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    // The peer's end takes whatever the replies hold without blocking the sender.
    int big = 1 << 22;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    auto* client = new tbSocket(pair[0], SOCKET_TCP, false);
    client->isDebugger = true;
    client->debugBuffer = new Buffer_Standard(1024, buffer_grow, 1);
    ProcessDebugPacket(client, client->debugBuffer, packet.data(), static_cast<int32_t>(packet.size()));
    delete client;
    close(pair[1]);
    Debug_Shutdown();
    return 0;
}
