// net: IPv4 sockets over POSIX for the engine's socket object: handles, options, polling,
// transfers and name resolution. Every call returns the system's result; a failure leaves
// its code for HostNet_LastError. Writes never raise SIGPIPE.
#pragma once

#include <cstddef>
#include <cstdint>

#include <netinet/in.h>

using NetHandle = int;
constexpr NetHandle NET_INVALID_HANDLE = -1;

// The error code of the last failed call on this thread (an errno value).
int HostNet_LastError();

// A TCP (stream) or UDP (datagram) handle, close-on-exec; NET_INVALID_HANDLE on failure.
NetHandle HostNet_Socket(bool datagram);
int HostNet_Close(NetHandle handle);
// Both directions shut; the result of shutdown.
int HostNet_Shutdown(NetHandle handle);

int HostNet_SetNonBlocking(NetHandle handle, bool on);
int HostNet_SetNoDelay(NetHandle handle);
int HostNet_SetLinger(NetHandle handle, bool on, int seconds);
int HostNet_SetReceiveTimeout(NetHandle handle, int milliseconds);
int HostNet_SetSendTimeout(NetHandle handle, int milliseconds);
int HostNet_SetReuseAddress(NetHandle handle);
int HostNet_SetBroadcast(NetHandle handle);
// The pending error of the handle (SO_ERROR), or the error of the query itself.
int HostNet_PendingError(NetHandle handle);

int HostNet_Bind(NetHandle handle, const sockaddr_in& address);
int HostNet_Listen(NetHandle handle, int backlog);
// A connection waiting on a listening handle, non-blocking and close-on-exec; its peer into
// address. NET_INVALID_HANDLE when none.
NetHandle HostNet_Accept(NetHandle handle, sockaddr_in* address);
int HostNet_Connect(NetHandle handle, const sockaddr_in& address);
// Whether the error of a non-blocking connect means it goes on in the background.
bool HostNet_ConnectPending(int error);
int HostNet_PeerAddress(NetHandle handle, sockaddr_in* address);
int HostNet_LocalAddress(NetHandle handle, sockaddr_in* address);

// Bytes waiting to be read (FIONREAD); 0 when the query fails.
int HostNet_Available(NetHandle handle);
int HostNet_Recv(NetHandle handle, void* buffer, int size, int flags);
int HostNet_RecvFrom(NetHandle handle, void* buffer, int size, int flags, sockaddr_in* from);
// HostNet_Recv into two blocks: the first firstSize bytes read go to first, the rest to second.
int HostNet_RecvSplit(NetHandle handle, void* first, int firstSize, void* second, int secondSize, int flags);
// The next datagram waiting, taken without waiting (its sender into from): its length (0 for
// an empty one), NET_NOTHING_WAITING when none is waiting (that is not recorded as an error),
// or -1 on a failure.
constexpr int NET_NOTHING_WAITING = -2;
int HostNet_RecvDatagram(NetHandle handle, void* buffer, int size, int flags, sockaddr_in* from);
int HostNet_Send(NetHandle handle, const void* data, int length, int flags);
// Two blocks written with one call, as one run of bytes.
int HostNet_SendGather(NetHandle handle, const void* first, int firstLength, const void* second, int secondLength,
                       int flags);
int HostNet_SendTo(NetHandle handle, const void* data, int length, int flags, const sockaddr_in& to);

// Readiness of one handle within timeoutMs (0: at once). 1 ready, 0 not, -1 failure; for
// writability, *failed tells whether the handle also reports an error or a hang-up.
int HostNet_WaitWritable(NetHandle handle, int timeoutMs, bool* failed);
// Marks which of count handles are readable (zero time-out); the number that are, or -1.
int HostNet_PollReadable(const NetHandle* handles, int count, bool* readable);

// A set of handles watched for reading, asked without waiting: the system keeps the list of
// the ready ones, so asking costs little however many are watched. NET_INVALID_HANDLE when
// none can be made; closed with HostNet_Close.
NetHandle HostNet_ReadySetCreate();
// Watches the handle (0 also when it is watched already), or stops watching it; the result
// of the system's call otherwise.
int HostNet_ReadySetAdd(NetHandle set, NetHandle handle);
int HostNet_ReadySetRemove(NetHandle set, NetHandle handle);
// Up to most of the watched handles that are readable now (or report an error or a hang-up,
// as HostNet_PollReadable counts them) into ready; their number, or -1.
int HostNet_ReadySetPoll(NetHandle set, NetHandle* ready, int most);

// The first IPv4 address of a name, or the resolver's code (non-zero) on failure.
int HostNet_ResolveIPv4(const char* host, in_addr* out);
// Fresh random bytes from the system's source.
void HostNet_RandomBytes(void* out, size_t length);
