// tbSocketM: name resolution, the network start, the error lines of failed socket calls and
// the traffic hex dump.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>

#include "Files/Networking/tbSocket.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"

int32_t Net_LastResult = 0;

bool Net_DebugDumps()
{
    return CommandLine.networkDebug;
}

uint32_t Net_ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void Net_WriteU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

void Net_AddressText(const sockaddr_in& address, char* out, size_t size)
{
    // Written by hand: this runs for every datagram received.
    if (size == 0) return;
    uint32_t a = ntohl(address.sin_addr.s_addr);
    char text[16];
    size_t at = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        unsigned part = (a >> shift) & 255u;
        if (part >= 100) text[at++] = static_cast<char>('0' + part / 100);
        if (part >= 10) text[at++] = static_cast<char>('0' + part / 10 % 10);
        text[at++] = static_cast<char>('0' + part % 10);
        if (shift > 0) text[at++] = '.';
    }
    size_t n = at < size - 1 ? at : size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

bool Net_ResolveAddress(const char* host, sockaddr_in* out)
{
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    if (!host) host = "";
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    // The last dotted text read on this thread is kept with its address: the sends of a game
    // name the same host again and again.
    thread_local char lastText[16] = {};
    thread_local in_addr lastAddress{};
    if (lastText[0] != '\0' && std::strcmp(host, lastText) == 0)
    {
        out->sin_addr = lastAddress;
        return true;
    }
    if (inet_pton(AF_INET, host, &out->sin_addr) == 1)
    {
        size_t length = std::strlen(host);
        if (length < sizeof lastText)
        {
            std::memcpy(lastText, host, length + 1);
            lastAddress = out->sin_addr;
        }
        return true;
    }
    int code = HostNet_ResolveIPv4(host, &out->sin_addr);
    if (code != 0)
    {
        Net_LastResult = code;
        return false;
    }
    return true;
}

bool Net_ResolveText(const char* host, char out[16])
{
    sockaddr_in address{};
    out[0] = '\0';
    if (!Net_ResolveAddress(host, &address)) return false;
    Net_AddressText(address, out, 16);
    return true;
}

void Net_StartWinsock()
{
    // POSIX sockets need no start; the callers remember that it ran.
}

void Net_LogError(int error)
{
    struct Line
    {
        int code;
        const char* text;
    };
    static const Line LINES[] = {
        {EINTR, "Error (WSAEINTR): interrupted system call\n"},
        {EBADF, "Error (WSAEBADF): bad file number\n"},
        {EACCES, "Error (WSAEACCES): permission denied\n"},
        {EFAULT, "Error (WSAEFAULT): bad address\n"},
        {EINVAL, "Error (WSAEINVAL): invalid argument\n"},
        {EMFILE, "Error (WSAEMFILE): too many open files\n"},
        {EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
        {EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
        {ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
        {EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
        {EMSGSIZE, "Error (WSAEMSGSIZE): message too long\n"},
        {EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
        {ENOPROTOOPT, "Error (WSAENOPROTOOPT): bad protocol option\n"},
        {EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
        {ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
    };
    for (const Line& line : LINES)
        if (line.code == error)
        {
            ReleaseConsole->Printf("%s", line.text);
            return;
        }
}

void Net_LogLastError()
{
    Net_LogError(HostNet_LastError());
}

void Net_HexDump(const uint8_t* data, int32_t length)
{
    for (int32_t offset = 0; offset < length; offset += 16)
    {
        int32_t n = length - offset < 16 ? length - offset : 16;
        char line[16 * 6 + 32];
        int at = std::snprintf(line, sizeof line, "%08x :: ", static_cast<unsigned>(offset));
        for (int32_t i = 0; i < n; ++i)
            at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), " %02x", data[offset + i]);
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "\t");
        for (int32_t i = 0; i < n; ++i)
        {
            uint8_t c = data[offset + i];
            at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), " %c",
                                std::isalnum(c) ? static_cast<char>(c) : '.');
        }
        ReleaseConsole->Printf("%s\n", line);
    }
}
