// Feeds arbitrary bytes to the sockets' receive pipeline through real socket pairs: a raw
// stream (frame and debugger headers, the splitter), a WebSocket client (frames, fragments,
// ping, close), a WebSocket and a framed server's client (upgrade requests, handshake
// answers), and datagrams on a reliable socket. The first byte picks the path; then each
// chunk is one length byte and that many bytes, written and read one at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Platform/MemoryManager.h"

namespace
{
std::vector<std::vector<uint8_t>> Chunks(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at < size)
    {
        size_t n = data[at++];
        if (n > size - at) n = size - at;
        out.emplace_back(data + at, data + at + n);
        at += n;
    }
    return out;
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
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 5;
    std::vector<std::vector<uint8_t>> chunks = Chunks(data + 1, size - 1);
    const bool datagrams = mode == 4;
    int pair[2];
    if (socketpair(AF_UNIX, (datagrams ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0, pair) != 0) return 0;

    NetworkBusy busy; // a client dropped by the server is deleted at the end of the pass
    tbServer server(mode == 3);
    server.kind = mode == 2 ? SOCKET_WEBSOCKET : SOCKET_TCP;
    auto* socket = new tbSocket(pair[0], datagrams ? SOCKET_UDP : mode == 1 || mode == 2 ? SOCKET_WEBSOCKET : SOCKET_TCP,
                                false);
    HostNet_SetNonBlocking(pair[0], true);
    socket->AllocReceiveBuffer(64);
    socket->reliable = datagrams;
    tbServer* owner = nullptr;
    if (mode == 2 || mode == 3)
    {
        owner = &server;
        socket->server = &server;
        socket->acceptedByServer = true;
        socket->connectionState = mode == 2 ? CLIENT_AWAITING_UPGRADE : CLIENT_AWAITING_ANSWER;
    }
    for (const std::vector<uint8_t>& chunk : chunks)
    {
        if (socket->destroyed || socket->handle == NET_INVALID_HANDLE) break;
        if (chunk.empty()) continue;
        if (send(pair[1], chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
        if (datagrams)
            socket->ReadDatagrams();
        else
            socket->ReadStream(owner);
    }
    if (!socket->destroyed) delete socket;
    close(pair[1]);
    Rely_Reset();
    return 0;
}
