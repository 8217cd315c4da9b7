// System information over POSIX: the locale environment, uname and the machine-id file.
#include "host/os/os_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Answers questions about the system from the environment, uname, small text files and the
// interface list, with "", -1 or false when there is no answer. The one state kept is this path,
// which OS_SetMachineIdPath sets and OS_GetMachineId reads.
std::string s_machineIdPath; // "" : the system's files

constexpr size_t MACHINE_ID_MAX = 2047;

// The first line of the file without the blanks around it; "" when it does not open.
std::string ReadFirstLine(const char* path)
{
    FILE* f = std::fopen(path, "rbe");
    if (!f) return "";
    char line[MACHINE_ID_MAX + 2] = {};
    // Reads one byte more than the limit; a longer line is cut to 2047 at the end, after the
    // blanks are gone.
    const size_t n = std::fread(line, 1, MACHINE_ID_MAX + 1, f);
    std::fclose(f);
    std::string text(line, n);
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    const size_t first = text.find_first_not_of(" \t");
    // A first line of blanks counts as empty, which makes OS_GetMachineId go on to its second
    // file.
    if (first == std::string::npos) return "";
    text.erase(0, first);
    text.erase(text.find_last_not_of(" \t") + 1);
    if (text.size() > MACHINE_ID_MAX) text.resize(MACHINE_ID_MAX);
    return text;
}
} // namespace

std::string OS_LocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

double OS_GetVersionNumber()
{
    struct utsname info;
    if (uname(&info) != 0) return -1.0;
    unsigned major = 0, minor = 0;
    // Reading stops after the second number, so "6.8.0-generic" gives 6 and 8, and 6 * 65536 + 8 =
    // 393224.
    if (std::sscanf(info.release, "%u.%u", &major, &minor) != 2) return -1.0;
    return static_cast<double>(major) * 65536.0 + static_cast<double>(minor);
}

std::string OS_GetMachineId()
{
    // A path set by the caller replaces both system files; they are not tried when it gives
    // nothing.
    if (!s_machineIdPath.empty()) return ReadFirstLine(s_machineIdPath.c_str());
    std::string id = ReadFirstLine("/etc/machine-id");
    if (id.empty()) id = ReadFirstLine("/var/lib/dbus/machine-id");
    return id;
}

void OS_SetMachineIdPath(const char* path)
{
    s_machineIdPath = path ? path : "";
}

bool OS_IsNetworkConnected()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const struct ifaddrs* a = list; a && !connected; a = a->ifa_next)
    {
        // The list can hold interfaces without an address, whose ifa_addr is null and must not be
        // read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = a->ifa_addr->sa_family;
        // Other address families, such as the link-level entries, do not count. This shows a
        // working interface, not that the internet can be reached.
        connected = (family == AF_INET || family == AF_INET6) && (a->ifa_flags & IFF_UP) &&
                    (a->ifa_flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return connected;
}
