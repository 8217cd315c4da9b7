// Room_RTree: a two-dimensional R-tree (quadratic split) over pooled nodes, with rectangle and
// segment searches. The instance collision tree is one instance of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle whose both ends are inclusive: a one-pixel box has min == max.
template <typename ELEM> struct RTreeRectT
{
    ELEM minX, minY, maxX, maxY;
};
using RTreeRect = RTreeRectT<int32_t>;

// DATA: the leaf payload (not owned); ELEM: coordinates; AREA: the type areas are computed in;
// MAXNODES and MINNODES: the most and the fewest entries of a node.
template <typename DATA, typename ELEM, typename AREA, int MAXNODES, int MINNODES> class RTree
{
    static_assert(MAXNODES > MINNODES && MINNODES > 0, "a node holds between MINNODES and MAXNODES entries");

  public:
    using Rect = RTreeRectT<ELEM>;
    struct Node;
    // One entry: inner entries name a child, leaf entries hold the data.
    struct Branch
    {
        Rect rect;
        Node* child;
        DATA data;
    };
    // level 0 is a leaf; a node fresh from the pool has count 0 and level -1.
    struct Node
    {
        int32_t count;
        int32_t level;
        Branch branch[MAXNODES];

        bool IsLeaf() const { return level == 0; }
    };
    // true: go on searching.
    using Callback = bool (*)(DATA data, void* user);

    explicit RTree(int32_t nodesPerBlock = 1024) : m_perBlock(nodesPerBlock > 0 ? nodesPerBlock : 1)
    {
        NewBlock();
        m_root = AllocNode();
        m_root->level = 0;
    }
    virtual ~RTree()
    {
        for (Node* block : m_blocks)
            delete[] block;
    }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    Node* Root() const { return m_root; }
    // The root's level: 0 while the root is a leaf.
    int32_t Height() const { return m_root->level; }
    // True while a search runs (the tree must not change then).
    bool Searching() const { return m_searching > 0; }

    void Insert(const Rect& rect, DATA data)
    {
        Branch branch{rect, nullptr, data};
        InsertAtLevel(branch, 0);
    }

    // Takes out the leaf entry holding data below the entries that overlap rect. False when
    // it was found and removed, true when it was not found.
    bool Remove(const Rect& rect, DATA data)
    {
        m_reinsert.clear();
        if (RemoveRec(rect, data, m_root)) return true;
        // Entries of eliminated nodes go back in at their own level, newest node first.
        for (std::size_t k = m_reinsert.size(); k-- > 0;)
        {
            Node* node = m_reinsert[k];
            for (int32_t i = 0; i < node->count; ++i)
                InsertAtLevel(node->branch[i], node->level);
            FreeNode(node);
        }
        m_reinsert.clear();
        if (m_root->count == 1 && !m_root->IsLeaf())
        {
            Node* old = m_root;
            m_root = old->branch[0].child;
            FreeNode(old);
        }
        return false;
    }

    // Every leaf entry below node whose rectangle overlaps query (ends inclusive), in slot
    // order: counted, then given to the callback when there is one. False when a callback
    // returned false, which ends the search.
    bool Search(Node* node, const Rect& query, int& count, Callback callback, void* user)
    {
        return SearchWith(node, query, count,
                          [callback, user](DATA data) { return callback ? callback(data, user) : true; });
    }
    template <typename V> bool SearchWith(Node* node, const Rect& query, int& count, V&& visit)
    {
        if (!node) return true;
        ++m_searching;
        bool all = SearchRec(node, query, count, visit);
        --m_searching;
        return all;
    }

    // The leaf entries whose rectangles meet the segment; returns how many were visited.
    int SearchSegment(ELEM x1, ELEM y1, ELEM x2, ELEM y2, Callback callback, void* user)
    {
        return SearchSegmentWith(
            x1, y1, x2, y2, [callback, user](DATA data) { return callback ? callback(data, user) : true; });
    }
    template <typename V> int SearchSegmentWith(ELEM x1, ELEM y1, ELEM x2, ELEM y2, V&& visit)
    {
        const Segment s = MakeSegment(x1, y1, x2, y2);
        int count = 0;
        ++m_searching;
        SegmentRec(m_root, s, count, visit);
        --m_searching;
        return count;
    }

  private:
    struct Segment
    {
        float sx, sy, dx, dy, ex, ey;
    };

    static Segment MakeSegment(ELEM x1, ELEM y1, ELEM x2, ELEM y2)
    {
        Segment s;
        // The segment runs towards increasing x.
        if (x1 < x2)
        {
            s.sx = static_cast<float>(x1);
            s.sy = static_cast<float>(y1);
            s.dx = static_cast<float>(static_cast<int64_t>(x2) - static_cast<int64_t>(x1));
            s.dy = static_cast<float>(static_cast<int64_t>(y2) - static_cast<int64_t>(y1));
        }
        else
        {
            s.sx = static_cast<float>(x2);
            s.sy = static_cast<float>(y2);
            s.dx = static_cast<float>(static_cast<int64_t>(x1) - static_cast<int64_t>(x2));
            s.dy = static_cast<float>(static_cast<int64_t>(y1) - static_cast<int64_t>(y2));
        }
        s.ex = s.sx + s.dx;
        s.ey = s.sy + s.dy;
        return s;
    }

  public:
    // The segment test SearchSegment applies to every entry (both ends of the segment given).
    static bool SegmentMeetsRect(ELEM x1, ELEM y1, ELEM x2, ELEM y2, const Rect& r)
    {
        return SegmentMeets(MakeSegment(x1, y1, x2, y2), r);
    }

    // The rectangle covering every entry of the node (the first entry's widened by the others).
    static Rect Cover(const Node* node)
    {
        if (!node || node->count <= 0) return Rect{0, 0, 0, 0};
        Rect r = node->branch[0].rect;
        for (int32_t i = 1; i < node->count; ++i)
            r = Combine(r, node->branch[i].rect);
        return r;
    }

    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
    }
    static Rect Combine(const Rect& a, const Rect& b)
    {
        return Rect{a.minX < b.minX ? a.minX : b.minX, a.minY < b.minY ? a.minY : b.minY,
                    a.maxX > b.maxX ? a.maxX : b.maxX, a.maxY > b.maxY ? a.maxY : b.maxY};
    }
    // (max x - min x) x (max y - min y), each coordinate converted first; no +1.
    static AREA Area(const Rect& r)
    {
        return (static_cast<AREA>(r.maxX) - static_cast<AREA>(r.minX)) *
               (static_cast<AREA>(r.maxY) - static_cast<AREA>(r.minY));
    }

  private:
    static constexpr int32_t TOTAL = MAXNODES + 1;

    // The workspace of one split.
    struct SplitState
    {
        int32_t group[TOTAL];
        int32_t total;
        int32_t minFill;
        int32_t count[2];
        Rect cover[2];
        AREA area[2];
        Branch branches[TOTAL];
        int32_t branchCount;
        Rect coverAll;
        AREA coverAllArea;
    };

    // ---- The node pool -------------------------------------------------------------------
    void NewBlock()
    {
        m_blocks.push_back(new Node[static_cast<std::size_t>(m_perBlock)]);
        m_usedInLast = 0;
    }
    Node* AllocNode()
    {
        Node* node;
        if (m_free)
        {
            node = m_free;
            m_free = node->branch[0].child; // the free list runs through the first slot
        }
        else
        {
            if (m_usedInLast >= m_perBlock) NewBlock();
            node = &m_blocks.back()[m_usedInLast++];
        }
        node->count = 0;
        node->level = -1;
        return node;
    }
    void FreeNode(Node* node)
    {
        node->count = 0;
        node->level = -1;
        node->branch[0].child = m_free;
        m_free = node;
    }

    // ---- Insertion ------------------------------------------------------------------------
    void InsertAtLevel(const Branch& branch, int32_t level)
    {
        Node* sibling = nullptr;
        if (!InsertRec(branch, m_root, &sibling, level)) return;
        Node* root = AllocNode();
        root->level = m_root->level + 1;
        root->branch[0] = Branch{Cover(m_root), m_root, DATA{}};
        root->branch[1] = Branch{Cover(sibling), sibling, DATA{}};
        root->count = 2;
        m_root = root;
    }

    // True when node was split (the new sibling in *sibling).
    bool InsertRec(const Branch& branch, Node* node, Node** sibling, int32_t level)
    {
        if (node->level > level)
        {
            const int32_t i = PickBranch(branch.rect, node);
            Node* other = nullptr;
            if (!InsertRec(branch, node->branch[i].child, &other, level))
            {
                node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
                return false;
            }
            node->branch[i].rect = Cover(node->branch[i].child);
            Branch added{Cover(other), other, DATA{}};
            return AddBranch(added, node, sibling);
        }
        return AddBranch(branch, node, sibling);
    }

    // The entry needing the least enlargement; then the smaller area; then the first.
    static int32_t PickBranch(const Rect& rect, const Node* node)
    {
        int32_t best = 0;
        AREA bestIncrease = 0, bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i)
        {
            const Rect& r = node->branch[i].rect;
            const AREA area = Area(r);
            const AREA increase = Area(Combine(rect, r)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea))
            {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }

    bool AddBranch(const Branch& branch, Node* node, Node** sibling)
    {
        if (node->count < MAXNODES)
        {
            node->branch[node->count++] = branch;
            return false;
        }
        SplitNode(node, branch, sibling);
        return true;
    }

    // ---- The quadratic split ---------------------------------------------------------------
    void SplitNode(Node* node, const Branch& branch, Node** sibling)
    {
        SplitState& s = m_split;
        for (int32_t i = 0; i < MAXNODES; ++i)
            s.branches[i] = node->branch[i];
        s.branches[MAXNODES] = branch;
        s.branchCount = TOTAL;
        s.coverAll = s.branches[0].rect;
        for (int32_t i = 1; i < TOTAL; ++i)
            s.coverAll = Combine(s.coverAll, s.branches[i].rect);
        s.coverAllArea = Area(s.coverAll);
        const int32_t level = node->level;
        node->count = 0;
        Node* other = AllocNode();
        other->level = level;

        s.total = TOTAL;
        s.minFill = MINNODES;
        s.count[0] = s.count[1] = 0;
        s.area[0] = s.area[1] = 0;
        s.cover[0] = s.cover[1] = Rect{0, 0, 0, 0};
        for (int32_t i = 0; i < TOTAL; ++i)
            s.group[i] = -1;
        ChooseGroups(s);
        for (int32_t i = 0; i < TOTAL; ++i)
        {
            Node* to = s.group[i] == 0 ? node : other;
            to->branch[to->count++] = s.branches[i];
        }
        *sibling = other;
    }

    void Classify(SplitState& s, int32_t index, int32_t group)
    {
        s.group[index] = group;
        if (s.count[group] == 0)
            s.cover[group] = s.branches[index].rect;
        else
            s.cover[group] = Combine(s.branches[index].rect, s.cover[group]);
        s.area[group] = Area(s.cover[group]);
        ++s.count[group];
    }

    void ChooseGroups(SplitState& s)
    {
        // Seeds: the pair wasting the most area together.
        AREA area[TOTAL];
        for (int32_t i = 0; i < TOTAL; ++i)
            area[i] = Area(s.branches[i].rect);
        AREA worst = -s.coverAllArea - 1;
        int32_t seed0 = 0, seed1 = 1;
        bool chosen = false;
        for (int32_t a = 0; a < TOTAL - 1; ++a)
        {
            for (int32_t b = a + 1; b < TOTAL; ++b)
            {
                const AREA waste = Area(Combine(s.branches[a].rect, s.branches[b].rect)) - area[a] - area[b];
                if (waste > worst || (waste == worst && !chosen))
                {
                    worst = waste;
                    seed0 = a;
                    seed1 = b;
                    chosen = true;
                }
            }
        }
        Classify(s, seed0, 0);
        Classify(s, seed1, 1);

        const int32_t cap = s.total - s.minFill;
        while (s.count[0] + s.count[1] < s.total && s.count[0] < cap && s.count[1] < cap)
        {
            AREA biggest = -1;
            int32_t pick = -1, pickGroup = 0;
            for (int32_t i = 0; i < s.total; ++i)
            {
                if (s.group[i] != -1) continue;
                const Rect& r = s.branches[i].rect;
                const AREA growth0 = Area(Combine(r, s.cover[0])) - s.area[0];
                const AREA growth1 = Area(Combine(r, s.cover[1])) - s.area[1];
                AREA diff = growth1 - growth0;
                int32_t group = 0;
                if (!(diff >= 0))
                {
                    group = 1;
                    diff = -diff;
                }
                if (diff > biggest)
                {
                    biggest = diff;
                    pick = i;
                    pickGroup = group;
                }
                else if (diff == biggest && pick >= 0 && s.count[group] < s.count[pickGroup])
                {
                    pick = i;
                    pickGroup = group;
                }
            }
            if (pick < 0) break; // only a NaN area could leave every diff unranked
            Classify(s, pick, pickGroup);
        }
        if (s.count[0] + s.count[1] < s.total)
        {
            const int32_t group = s.count[0] >= cap ? 1 : 0;
            for (int32_t i = 0; i < s.total; ++i)
                if (s.group[i] == -1) Classify(s, i, group);
        }
    }

    // ---- Removal -----------------------------------------------------------------------------
    // True when not found.
    bool RemoveRec(const Rect& rect, DATA data, Node* node)
    {
        if (node->IsLeaf())
        {
            for (int32_t i = 0; i < node->count; ++i)
            {
                if (node->branch[i].data == data)
                {
                    Disconnect(node, i);
                    return false;
                }
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i)
        {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            Node* child = node->branch[i].child;
            if (RemoveRec(rect, data, child)) continue;
            if (child->count >= MINNODES)
            {
                node->branch[i].rect = Cover(child);
            }
            else
            {
                m_reinsert.push_back(child);
                Disconnect(node, i);
            }
            return false;
        }
        return true;
    }

    static void Disconnect(Node* node, int32_t i)
    {
        node->branch[i] = node->branch[node->count - 1];
        --node->count;
    }

    // ---- Searches --------------------------------------------------------------------------
    template <typename V> static bool SearchRec(Node* node, const Rect& query, int& count, V& visit)
    {
        if (node->level > 0)
        {
            for (int32_t i = 0; i < node->count; ++i)
                if (Overlap(query, node->branch[i].rect) &&
                    !SearchRec(node->branch[i].child, query, count, visit))
                    return false;
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i)
        {
            if (!Overlap(query, node->branch[i].rect)) continue;
            ++count;
            if (!visit(node->branch[i].data)) return false;
        }
        return true;
    }

    static float ToF(ELEM v) { return static_cast<float>(v); }
    static float FPlusOne(ELEM v) { return static_cast<float>(static_cast<int64_t>(v) + 1); }

    // Does the segment meet the rectangle? (The clipped values stay local.)
    static bool SegmentMeets(const Segment& s, const Rect& r)
    {
        float sx = s.sx, sy = s.sy, ex = s.ex, ey = s.ey;
        const float lowY = sy < ey ? sy : ey, highY = sy < ey ? ey : sy;
        if (sx >= FPlusOne(r.maxX) || ToF(r.minX) > ex || lowY >= FPlusOne(r.maxY) || ToF(r.minY) > highY)
            return false;
        if (ToF(r.minX) > sx)
        {
            sy += (ey - sy + 1.0f) / (ex - sx + 1.0f) * (ToF(r.minX) - sx);
            sx = ToF(r.minX);
        }
        if (ex > ToF(r.maxX)) ey += (ey - sy + 1.0f) / (ex - sx + 1.0f) * (ToF(r.maxX) - ex);
        if (ToF(r.minY) > sy && ToF(r.minY) > ey) return false;
        if (sy >= FPlusOne(r.maxY) && ey >= FPlusOne(r.maxY)) return false;
        return true;
    }

    // The first test of SegmentMeets alone: the segment's extent against the rectangle. It never
    // rejects a rectangle holding one that SegmentMeets accepts, which the clipped test can
    // (its slope is taken from the clipped start, so a wider rectangle clips differently).
    static bool SegmentReaches(const Segment& s, const Rect& r)
    {
        const float lowY = s.sy < s.ey ? s.sy : s.ey, highY = s.sy < s.ey ? s.ey : s.sy;
        return !(s.sx >= FPlusOne(r.maxX) || ToF(r.minX) > s.ex || lowY >= FPlusOne(r.maxY) ||
                 ToF(r.minY) > highY);
    }

    template <typename V> static bool SegmentRec(Node* node, const Segment& s, int& count, V& visit)
    {
        if (node->level > 0)
        {
            for (int32_t i = 0; i < node->count; ++i)
                if (SegmentReaches(s, node->branch[i].rect) &&
                    !SegmentRec(node->branch[i].child, s, count, visit))
                    return false;
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i)
        {
            if (!SegmentMeets(s, node->branch[i].rect)) continue;
            ++count;
            if (!visit(node->branch[i].data)) return false;
        }
        return true;
    }

    int32_t m_perBlock;
    std::vector<Node*> m_blocks;
    int32_t m_usedInLast = 0;
    Node* m_free = nullptr;
    Node* m_root = nullptr;
    int32_t m_searching = 0;
    std::vector<Node*> m_reinsert; // reused by every removal
    SplitState m_split;
};
