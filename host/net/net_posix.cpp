// net_posix: the engine's IPv4 sockets on POSIX: poll instead of select (no limit on the
// descriptor's number), MSG_NOSIGNAL on every write, accept4 with the flags set at once.
#include "host/net/net.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
// Wraps the socket, poll and epoll calls so that callers see plain ints, NET_INVALID_HANDLE and a
// saved error instead of errno. Most calls pass their result through Result, which copies errno
// into a per-thread slot on failure, and HostNet_LastError reads that slot on the same thread. The
// receive calls add MSG_DONTWAIT, so waiting is left to HostNet_WaitWritable or to repeated
// polling. A success leaves the slot as it was, so it means something just after a failure.
thread_local int t_lastError = 0;

// Must wrap the system call directly: any call made in between could change errno before it is
// copied.
int Result(int value)
{
    if (value < 0) t_lastError = errno;
    return value;
}

int SetInt(NetHandle handle, int level, int name, int value)
{
    return Result(setsockopt(handle, level, name, &value, sizeof value));
}

// A zero time means no timeout to the kernel, so 0 and negative values both make the socket wait
// without limit.
int SetTimeout(NetHandle handle, int name, int milliseconds)
{
    if (milliseconds < 0) milliseconds = 0;
    timeval tv{};
    // 2500 ms becomes 2 s and 500000 µs; the microseconds must stay below a million or the kernel
    // refuses the value.
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return Result(setsockopt(handle, SOL_SOCKET, name, &tv, sizeof tv));
}
} // namespace

int HostNet_LastError()
{
    return t_lastError;
}

// The new socket is in blocking mode, unlike one from HostNet_Accept; HostNet_SetNonBlocking
// changes that.
NetHandle HostNet_Socket(bool datagram)
{
    int handle = datagram ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                          : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return Result(handle) < 0 ? NET_INVALID_HANDLE : handle;
}

int HostNet_Close(NetHandle handle)
{
    // Not repeated after EINTR: Linux has released the descriptor by then, and a second close
    // could hit one newly opened by another thread.
    return Result(close(handle));
}

int HostNet_Shutdown(NetHandle handle)
{
    return Result(shutdown(handle, SHUT_RDWR));
}

int HostNet_SetNonBlocking(NetHandle handle, bool on)
{
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and just
    // O_NONBLOCK is changed.
    int flags = fcntl(handle, F_GETFL, 0);
    if (Result(flags) < 0) return -1;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return Result(fcntl(handle, F_SETFL, flags));
}

int HostNet_SetNoDelay(NetHandle handle)
{
    return SetInt(handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

// With on set and seconds 0, closing a TCP connection drops unsent data and resets it; with more
// seconds, close may wait for the data to go out.
int HostNet_SetLinger(NetHandle handle, bool on, int seconds)
{
    linger value{};
    value.l_onoff = on ? 1 : 0;
    value.l_linger = seconds;
    return Result(setsockopt(handle, SOL_SOCKET, SO_LINGER, &value, sizeof value));
}

int HostNet_SetReceiveTimeout(NetHandle handle, int milliseconds)
{
    return SetTimeout(handle, SO_RCVTIMEO, milliseconds);
}

int HostNet_SetSendTimeout(NetHandle handle, int milliseconds)
{
    return SetTimeout(handle, SO_SNDTIMEO, milliseconds);
}

int HostNet_SetReuseAddress(NetHandle handle)
{
    return SetInt(handle, SOL_SOCKET, SO_REUSEADDR, 1);
}

int HostNet_SetBroadcast(NetHandle handle)
{
    return SetInt(handle, SOL_SOCKET, SO_BROADCAST, 1);
}

// Reading SO_ERROR also clears it, so a second call gives 0 unless a new error came up. When the
// query itself fails, that failure's code is returned instead.
int HostNet_PendingError(NetHandle handle)
{
    int value = 0;
    socklen_t length = sizeof value;
    if (Result(getsockopt(handle, SOL_SOCKET, SO_ERROR, &value, &length)) < 0) return t_lastError;
    return value;
}

int HostNet_Bind(NetHandle handle, const sockaddr_in& address)
{
    return Result(bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

int HostNet_Listen(NetHandle handle, int backlog)
{
    return Result(listen(handle, backlog));
}

// Accepted sockets start non-blocking and close-on-exec in one step, so no program spawned by
// another thread can inherit them in between.
NetHandle HostNet_Accept(NetHandle handle, sockaddr_in* address)
{
    socklen_t length = sizeof *address;
    int accepted = accept4(handle, reinterpret_cast<sockaddr*>(address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return Result(accepted) < 0 ? NET_INVALID_HANDLE : accepted;
}

int HostNet_Connect(NetHandle handle, const sockaddr_in& address)
{
    return Result(connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

// Takes the error saved by a failed HostNet_Connect. When it is true the connection is still being
// made: wait with HostNet_WaitWritable, then ask HostNet_PendingError for the outcome.
bool HostNet_ConnectPending(int error)
{
    return error == EINPROGRESS || error == EWOULDBLOCK || error == EAGAIN;
}

int HostNet_PeerAddress(NetHandle handle, sockaddr_in* address)
{
    socklen_t length = sizeof *address;
    return Result(getpeername(handle, reinterpret_cast<sockaddr*>(address), &length));
}

int HostNet_LocalAddress(NetHandle handle, sockaddr_in* address)
{
    socklen_t length = sizeof *address;
    return Result(getsockname(handle, reinterpret_cast<sockaddr*>(address), &length));
}

// A failed query counts as 0 bytes, with the error kept for HostNet_LastError.
int HostNet_Available(NetHandle handle)
{
    int count = 0;
    if (Result(ioctl(handle, FIONREAD, &count)) < 0) return 0;
    return count;
}

int HostNet_Recv(NetHandle handle, void* buffer, int size, int flags)
{
    // MSG_DONTWAIT makes an empty socket fail with EAGAIN even when it is in blocking mode. On a
    // stream, 0 for a non-zero size means the peer has finished sending.
    return Result(static_cast<int>(recv(handle, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT)));
}

int HostNet_RecvFrom(NetHandle handle, void* buffer, int size, int flags, sockaddr_in* from)
{
    socklen_t length = sizeof *from;
    return Result(static_cast<int>(recvfrom(handle, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(from), &length)));
}

// Fills the first block before touching the second, in one system call: with sizes 10 and 90, 25
// waiting bytes put 10 in first and 15 in second. This suits a buffer whose free room wraps round
// its end.
int HostNet_RecvSplit(NetHandle handle, void* first, int firstSize, void* second, int secondSize, int flags)
{
    iovec blocks[2] = {{first, static_cast<size_t>(firstSize)}, {second, static_cast<size_t>(secondSize)}};
    msghdr message{};
    message.msg_iov = blocks;
    message.msg_iovlen = 2;
    return Result(static_cast<int>(recvmsg(handle, &message, flags | MSG_DONTWAIT)));
}

// Differs from HostNet_RecvFrom in giving an empty queue its own result, without touching the
// saved error. A result of 0 is a datagram with no bytes, not the end of anything.
int HostNet_RecvDatagram(NetHandle handle, void* buffer, int size, int flags, sockaddr_in* from)
{
    socklen_t length = sizeof *from;
    int n = static_cast<int>(recvfrom(handle, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(from), &length));
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return NET_NOTHING_WAITING;
    return Result(n);
}

int HostNet_Send(NetHandle handle, const void* data, int length, int flags)
{
    // Without MSG_NOSIGNAL, writing to a stream the peer has closed would raise SIGPIPE, which
    // ends the process by default; with it the call fails with EPIPE. The result can be less than
    // length, and the caller sends the rest.
    return Result(static_cast<int>(send(handle, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL)));
}

int HostNet_SendGather(NetHandle handle, const void* first, int firstLength, const void* second, int secondLength,
                       int flags)
{
    // An iovec has no const form, so the const is cast away; sendmsg just reads the blocks.
    iovec blocks[2] = {{const_cast<void*>(first), static_cast<size_t>(firstLength)},
                       {const_cast<void*>(second), static_cast<size_t>(secondLength)}};
    msghdr message{};
    message.msg_iov = blocks;
    // An empty second block is left out of the message, so second may then be null.
    message.msg_iovlen = secondLength > 0 ? 2 : 1;
    return Result(static_cast<int>(sendmsg(handle, &message, flags | MSG_NOSIGNAL)));
}

int HostNet_SendTo(NetHandle handle, const void* data, int length, int flags, const sockaddr_in& to)
{
    return Result(static_cast<int>(sendto(handle, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL,
                                          reinterpret_cast<const sockaddr*>(&to), sizeof to)));
}

// Gives 1 when poll reports something, 0 on timeout and -1 on error. A refused connection also
// gives 1, with failed set, so look at failed before writing. On -1 failed is not written.
int HostNet_WaitWritable(NetHandle handle, int timeoutMs, bool* failed)
{
    pollfd entry{handle, POLLOUT, 0};
    int n;
    do
        n = poll(&entry, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    if (Result(n) < 0) return -1;
    *failed = (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    return n > 0 ? 1 : 0;
}

// Looks without waiting and fills readable for each handle. Errors and hang-ups count as readable,
// so that the following receive reports them.
int HostNet_PollReadable(const NetHandle* handles, int count, bool* readable)
{
    // A few handles are polled from the stack; more from storage kept for the thread.
    constexpr int FEW = 16;
    pollfd few[FEW];
    thread_local std::vector<pollfd> many;
    pollfd* entries = few;
    if (count > FEW)
    {
        // The storage is kept between calls on a thread, so repeated large polls do not allocate
        // again. With 16 handles or fewer it is not touched.
        many.resize(static_cast<size_t>(count));
        entries = many.data();
    }
    for (int i = 0; i < count; ++i)
        entries[i] = pollfd{handles[i], POLLIN, 0};
    int n = Result(poll(entries, static_cast<nfds_t>(count < 0 ? 0 : count), 0));
    // When poll fails, n is negative and all the entries become false, so revents left unset are
    // not taken for answers.
    for (int i = 0; i < count; ++i)
        readable[i] = n > 0 && (entries[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    return n;
}

// The set is itself a descriptor, and HostNet_Close releases it.
NetHandle HostNet_ReadySetCreate()
{
    int set = epoll_create1(EPOLL_CLOEXEC);
    return Result(set) < 0 ? NET_INVALID_HANDLE : set;
}

int HostNet_ReadySetAdd(NetHandle set, NetHandle handle)
{
    epoll_event entry{};
    // Without EPOLLET the set is level-triggered: a handle with unread bytes is reported again at
    // the next poll, so the reader need not drain it at once.
    entry.events = EPOLLIN;
    entry.data.fd = handle;
    if (epoll_ctl(set, EPOLL_CTL_ADD, handle, &entry) == 0) return 0;
    // A handle already in the set counts as added, so adding twice does no harm and leaves the
    // saved error alone.
    if (errno == EEXIST) return 0;
    t_lastError = errno;
    return -1;
}

int HostNet_ReadySetRemove(NetHandle set, NetHandle handle)
{
    epoll_event entry{};
    return Result(epoll_ctl(set, EPOLL_CTL_DEL, handle, &entry));
}

int HostNet_ReadySetPoll(NetHandle set, NetHandle* ready, int most)
{
    constexpr int FEW = 16;
    epoll_event few[FEW];
    thread_local std::vector<epoll_event> many;
    // epoll_wait refuses a maximum of zero or less, so such a call is answered here as nothing
    // ready.
    if (most <= 0) return 0;
    epoll_event* events = few;
    if (most > FEW)
    {
        many.resize(static_cast<size_t>(most));
        events = many.data();
    }
    int n = Result(epoll_wait(set, events, most, 0));
    if (n < 0) return -1;
    for (int i = 0; i < n; ++i)
        ready[i] = events[i].data.fd;
    return n;
}

// Returns 0 or a getaddrinfo code, which is not an errno value and is not put in the saved error.
// out is written on success alone, with the first address found.
int HostNet_ResolveIPv4(const char* host, in_addr* out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    int code = getaddrinfo(host, nullptr, &hints, &found);
    if (code != 0 || !found) return code != 0 ? code : EAI_NONAME;
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

void HostNet_RandomBytes(void* out, size_t length)
{
    auto* bytes = static_cast<uint8_t*>(out);
    while (length > 0)
    {
        // A large request can be cut short by a signal and give fewer bytes than asked, so the
        // loop moves on by what came and asks for the rest.
        ssize_t n = getrandom(bytes, length, 0);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}
