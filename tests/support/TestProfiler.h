// Test helpers: look-ups in the frame profiler's tree of call paths (node 0 is the root).
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Debug/Profiler.h"

namespace testprofiler
{
// A node's key: the category in the top four bits, the sub (a region, code body or built-in row)
// below them.
inline uint32_t Key(int32_t category, int32_t sub)
{
    return static_cast<uint32_t>(category) << 28 | static_cast<uint32_t>(sub);
}

// The index of the child of node `parent` with `key`, or -1 when it has none.
inline int32_t Child(int32_t parent, uint32_t key)
{
    const std::vector<ProfileNode>& nodes = Profiler::Nodes();
    for (int32_t n = nodes[static_cast<size_t>(parent)].firstChild; n > 0;
         n = nodes[static_cast<size_t>(n)].nextSibling)
        if (nodes[static_cast<size_t>(n)].key == key) return n;
    return -1;
}

// The calls of the child of node `parent` with `key`; 0 when it has none.
inline uint64_t ChildCalls(int32_t parent, uint32_t key)
{
    const int32_t child = Child(parent, key);
    return child < 0 ? 0 : Profiler::Nodes()[static_cast<size_t>(child)].calls;
}

// The calls of every node with `key`, wherever in the tree it lies, added up.
inline uint64_t CallsAnywhere(uint32_t key)
{
    uint64_t count = 0;
    for (const ProfileNode& node : Profiler::Nodes())
        if (node.key == key) count += node.calls;
    return count;
}
} // namespace testprofiler
