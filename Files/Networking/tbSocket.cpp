// tbSocket: the record, its handles and options, connecting with a time-out and the
// completion of an asynchronous connect, and the transfer primitives.
#include "Files/Networking/tbSocket.h"

#include <cstring>

#include <arpa/inet.h>

#include "Files/Base/Common.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Network.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

tbSocket::tbSocket(int32_t kind)
{
    Init(kind);
}

tbSocket::tbSocket(NetHandle accepted, int32_t kind, bool withReceiveBuffer)
{
    Init(kind);
    handle = accepted;
    if (withReceiveBuffer) AllocReceiveBuffer(4096);
}

tbSocket::~tbSocket()
{
    Destroy();
    // Freed only with the socket, never while an event's buffer may still wrap it: a socket
    // closed by an event lives on until the pass that fired it has ended.
    if (eventBlock) MemoryManager::Free(eventBlock);
    eventBlock = nullptr;
}

void tbSocket::Init(int32_t newKind)
{
    handle = NET_INVALID_HANDLE;
    broadcastHandle = NET_INVALID_HANDLE;
    ioFlags = 0;
    server = nullptr;
    peerAddressLength = 16;
    connectionState = CLIENT_NEW;
    isDebugger = debuggerPing = connecting = handshakeAfterConnect = wantHandshake = handshakeRunning =
        reliable = false;
    debugBuffer = nullptr;
    receiveBuffer.clear();
    sendBuffer.clear();
    webSocketMessage.clear();
    webSocketMessageLength = 0;
    connectStart = 0;
    receiveTimeout = sendTimeout = 120;
    std::memset(ip, 0, sizeof ip);
    Net_LastResult = 0;
    kind = newKind;
}

void tbSocket::AllocReceiveBuffer(int32_t size)
{
    receiveBuffer.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
}

void tbSocket::FreeBuffers()
{
    std::vector<uint8_t>().swap(receiveBuffer);
    std::vector<uint8_t>().swap(webSocketMessage);
    webSocketMessageLength = 0;
    if (payloadBlock) MemoryManager::Free(payloadBlock);
    payloadBlock = nullptr;
    payloadBlockSize = 0;
    largePackets = false;
}

void tbSocket::Destroy()
{
    FreeBuffers();
    for (NetHandle* h : {&handle, &broadcastHandle})
        if (*h != NET_INVALID_HANDLE)
        {
            HostNet_Shutdown(*h);
            HostNet_Close(*h);
            *h = NET_INVALID_HANDLE;
        }
    std::vector<uint8_t>().swap(streamHeld.data);
    streamHeld.used = 0;
    std::vector<uint8_t>().swap(webSocketHeld.data);
    webSocketHeld.used = 0;
    std::vector<uint8_t>().swap(sendBuffer);
    delete debugBuffer;
    debugBuffer = nullptr;
}

void tbSocket::Close()
{
    if (handle == NET_INVALID_HANDLE) return;
    HostNet_Shutdown(handle);
    HostNet_Close(handle);
    handle = NET_INVALID_HANDLE;
}

NetHandle tbSocket::CreateHandle()
{
    handle = HostNet_Socket(kind == SOCKET_UDP);
    return handle;
}

int tbSocket::Create()
{
    if (kind != SOCKET_TCP && kind != SOCKET_UDP && kind != SOCKET_WEBSOCKET) return -1;
    if (handle == NET_INVALID_HANDLE)
    {
        handle = HostNet_Socket(kind == SOCKET_UDP);
        if (handle == NET_INVALID_HANDLE)
        {
            ReleaseConsole->Printf("Error: Can't create socket\n");
            return -1;
        }
    }
    if (kind != SOCKET_UDP)
    {
        int r = HostNet_SetNoDelay(handle);
        if (r != 0)
        {
            ReleaseConsole->Printf("Error (0x%8x): Could not set socket option\n", HostNet_LastError());
            return r;
        }
        r = HostNet_SetLinger(handle, isDebugger, 0);
        if (r != 0)
        {
            ReleaseConsole->Printf("Error (0x%08x): Could not set socket option\n", HostNet_LastError());
            return r;
        }
    }
    if (HostNet_SetNonBlocking(handle, true) != 0) ReleaseConsole->Printf("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(receiveTimeout, sendTimeout);
}

int tbSocket::SetTimeouts(int receiveMs, int sendMs)
{
    receiveTimeout = receiveMs;
    sendTimeout = sendMs;
    int r = HostNet_SetReceiveTimeout(handle, receiveMs);
    if (r == 0) r = HostNet_SetSendTimeout(handle, sendMs);
    return r;
}

int tbSocket::SetHardClose()
{
    if (HostNet_SetLinger(handle, true, 0) != 0)
    {
        int error = HostNet_LastError();
        ReleaseConsole->Printf("Error (0x%08x): Could not set socket option\n", error);
        return error;
    }
    return 0;
}

int tbSocket::Bind(const sockaddr_in& address)
{
    int r = HostNet_Bind(handle, address);
    if (r != 0)
    {
        ReleaseConsole->Printf("Error (0x%8x): Can't bind port\n", HostNet_LastError());
        ReleaseConsole->Printf("Setting SO_REUSEADDR and retrying...");
        HostNet_SetReuseAddress(handle);
        r = HostNet_Bind(handle, address);
        if (r != 0) ReleaseConsole->Printf("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", HostNet_LastError());
    }
    return r;
}

int tbSocket::Listen(int backlog)
{
    int r = HostNet_Listen(handle, backlog);
    if (r != 0) ReleaseConsole->Printf("Error: Can't listen to socket\n");
    return r;
}

NetHandle tbSocket::Accept()
{
    peerAddressLength = 16;
    NetHandle accepted = HostNet_Accept(handle, &peerAddress);
    if (accepted == NET_INVALID_HANDLE)
    {
        Net_LogLastError();
        return NET_INVALID_HANDLE;
    }
    return accepted;
}

void tbSocket::ReadPeerAddress()
{
    sockaddr_in address{};
    if (HostNet_PeerAddress(handle, &address) != 0) return;
    Net_AddressText(address, ip, 16);
    otherPort = ntohs(address.sin_port);
}

int tbSocket::Connect(const char* host, int targetPort)
{
    sockaddr_in address{};
    if (!Net_ResolveAddress(host, &address)) return -1;
    address.sin_port = htons(static_cast<uint16_t>(targetPort));
    Net_AddressText(address, ip, sizeof ip);
    port = targetPort;
    std::snprintf(connectHost, sizeof connectHost, "%s", host ? host : "");
    // A connection that a peer's impossible length closed is over: the new one is read again.
    badStream = false;
    // So are the bytes of a packet, a frame or a message that the earlier connection left
    // incomplete: the new stream starts afresh, not behind them.
    streamHeld.used = 0;
    webSocketHeld.used = 0;
    webSocketMessageLength = 0;
    // A plain connect wants no handshake; ConnectHandshake asks for one after this returns.
    // The state an earlier handshake stopped in is not this connection's: a synchronous
    // handshake reads WebSocket frames only outside the upgrade state.
    handshakeAfterConnect = false;
    handshakeState = HANDSHAKE_START;
    // An asynchronous connect or handshake still running belongs to the connection this one
    // replaces: it is not polled on, nor does it report, over the new one.
    connecting = false;
    connectStart = 0;
    handshakeRunning = false;
    if (handle == NET_INVALID_HANDLE) handle = HostNet_Socket(false);
    if (handle == NET_INVALID_HANDLE)
    {
        ReleaseConsole->Printf("Error: Can't create socket\n");
        Net_LastResult = -1;
        return -1;
    }
    HostNet_SetNoDelay(handle);
    if (HostNet_SetNonBlocking(handle, true) != 0)
        ReleaseConsole->Printf("ioctlsocket failed with error: %ld\n", static_cast<long>(HostNet_LastError()));
    int r = HostNet_Connect(handle, address);
    Net_LastResult = r;
    if (r != 0)
    {
        int error = HostNet_LastError();
        if (!HostNet_ConnectPending(error))
        {
            ReleaseConsole->Printf("Error (0x%8x): Could not set socket option\n", error);
            Close();
            return r;
        }
        Net_LastResult = 0;
    }
    if (NetworkConfig.asyncConnect)
    {
        connecting = true;
        connectStart = static_cast<uint64_t>(Timing_Time());
        return 0;
    }
    bool failed = false;
    int ready = HostNet_WaitWritable(handle, NetworkConfig.ConnectWaitMs(), &failed);
    if (ready == 1)
    {
        // Unlike a write set that reports only successes, poll reports a refused connect at
        // once: a pending error fails the connect instead of counting as connected.
        int error = HostNet_PendingError(handle);
        if (error == 0 && !failed)
            HostNet_SetNonBlocking(handle, false);
        else
        {
            Net_LogError(error);
            Close();
            Net_LastResult = -1;
        }
    }
    else
    {
        ReleaseConsole->Printf("Socket timeout connecting\n");
        Close();
        Net_LastResult = -1;
    }
    return Net_LastResult;
}

void tbSocket::PollConnect()
{
    if (connecting)
    {
        // A refused connect is reported writable with an error at once; like a connect
        // that is not reported at all, it fails only when the connect time-out has passed.
        bool failed = false;
        sockaddr_in peer{};
        bool done = handle != NET_INVALID_HANDLE && HostNet_WaitWritable(handle, 0, &failed) == 1 && !failed &&
                    HostNet_PendingError(handle) == 0 && HostNet_PeerAddress(handle, &peer) == 0;
        if (done)
        {
            connectStart = 0;
            connecting = false;
            if (handshakeAfterConnect)
            {
                handshakeState = HANDSHAKE_START;
                handshakeRunning = true;
            }
            else
                Network_FireConnectResultEvent(id, true);
        }
        else if (static_cast<uint64_t>(Timing_Time()) - connectStart > NetworkConfig.ConnectLimitMicros())
        {
            connectStart = 0;
            connecting = false;
            Close();
            Network_FireConnectResultEvent(id, false);
        }
    }
    if (destroyed || !handshakeRunning) return;
    int r = PollHandshake();
    // The data events of an upgrade response may have destroyed the socket: it reports nothing.
    if (destroyed) return;
    if (r == 0)
    {
        connectStart = 0;
        connecting = false;
        Close();
        handshakeRunning = false;
        Network_FireConnectResultEvent(id, false);
    }
    else if (r == 2)
    {
        handshakeRunning = false;
        Network_FireConnectResultEvent(id, true);
    }
}

int tbSocket::Available()
{
    if (handle == NET_INVALID_HANDLE) return 0;
    return HostNet_Available(handle);
}

int tbSocket::Recv(void* buffer, int size, int flags)
{
    return HostNet_Recv(handle, buffer, size, flags | ioFlags);
}

int tbSocket::RecvFrom(void* buffer, int size, int flags, const char** ipText, int* fromPort)
{
    static char text[16];
    sockaddr_in from{};
    int r = HostNet_RecvFrom(handle, buffer, size, flags | ioFlags, &from);
    Net_AddressText(from, text, sizeof text);
    *ipText = text;
    *fromPort = ntohs(from.sin_port);
    return r;
}

int tbSocket::Send(const void* data, int length)
{
    if (handle == NET_INVALID_HANDLE) return -1;
    return HostNet_Send(handle, data, length, ioFlags);
}

int tbSocket::SendTo(const char* host, int toPort, const void* data, int length)
{
    sockaddr_in address{};
    if (!Net_ResolveAddress(host, &address)) return -1;
    address.sin_port = htons(static_cast<uint16_t>(toPort));
    int sent = HostNet_SendTo(handle, data, length, ioFlags, address);
    if (sent < 0) return -2;
    return sent < length ? -3 : 0;
}

int tbSocket::SendBroadcast(int toPort, const void* data, int length)
{
    if (broadcastHandle == NET_INVALID_HANDLE)
    {
        broadcastHandle = HostNet_Socket(true);
        if (broadcastHandle == NET_INVALID_HANDLE) return NET_INVALID_HANDLE;
        HostNet_SetBroadcast(broadcastHandle);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    address.sin_port = htons(static_cast<uint16_t>(toPort));
    int sent = HostNet_SendTo(broadcastHandle, data, length, ioFlags, address);
    if (sent < 0) return -2;
    return sent < length ? -3 : 0;
}
