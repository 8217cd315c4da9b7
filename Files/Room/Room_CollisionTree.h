// Room_CollisionTree: the R-tree of instance bounding boxes that collision queries and the
// collision pass search, its upkeep (dirty and moved lists), and the query callbacks.
#pragma once

#include <cstdint>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_RTree.h"

class CDS_List;
class CObjectPN;

using CollisionRTree = RTree<CInstance*, int, float, 6, 2>;
using RTreeNode = CollisionRTree::Node;
using RTreeBranch = CollisionRTree::Branch;
constexpr int32_t COLLISION_TREE_NODES_PER_BLOCK = 1024;

// Whether the tree is used at all, decided when the game data is loaded (option bit 26, or
// game data of the camera-and-layer format). Without it queries scan instance lists and the
// collision pass walks the object pairs.
extern bool CollisionTree_InUse;
// The tree holds every tracked instance whatever its object (set by the first query over all
// instances, cleared when the room's instances are deleted).
extern bool CollisionTree_KeepAll;

// Object flags that make the tree hold an object's instances: collision events, held in tree.
constexpr uint32_t COLLISION_TREE_TRACKING_BITS = 0x28;

struct CollisionBox
{
    int32_t left, top, right, bottom;
};

// ---- The tree --------------------------------------------------------------------------------

// The tree, null until something needed it.
CollisionRTree* CollisionTree_Get();
// The tree, made (empty) when missing.
CollisionRTree* CollisionTree_Create();
// The instance's box with min <= max on each axis.
RTreeRect CollisionTree_BoxOf(const CInstance* instance);

// The tree holds every instance under its box enlarged by this many pixels on each side, and
// leaves the entry where it is while the exact box stays inside it: an instance moving a few
// pixels a step is re-entered every few steps instead of every step. Sprites typically move
// 1 to 4 pixels a step (walkers, scrolling, most shots); 4 pixels keeps a walker's entry for a
// few steps, while a wider margin makes every search meet more boxes that are not there (the
// typical box is 16 to 32 pixels wide, so each margin pixel adds several percent of area).
constexpr int32_t COLLISION_TREE_MARGIN = 4;
// The box enlarged by the margin (clamped to the 32-bit range).
RTreeRect CollisionTree_Enlarged(const RTreeRect& box);
// Whether inner lies wholly inside outer (ends inclusive).
inline bool CollisionTree_Inside(const RTreeRect& inner, const RTreeRect& outer)
{
    return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX &&
           inner.maxY <= outer.maxY;
}

// Searches the tree for the instances whose exact box overlaps rect (ends inclusive), in tree
// order; the entries are enlarged, so each one met is tested against its exact box first.
// Every search of the instance tree goes through here. False when visit said stop.
template <typename V> bool CollisionTree_Search(const RTreeRect& rect, V&& visit)
{
    CollisionRTree* tree = CollisionTree_Get();
    if (!tree) return true;
    int count = 0;
    return tree->SearchWith(tree->Root(), rect, count,
                            [&](CInstance* hit)
                            { return !CollisionRTree::Overlap(CollisionTree_BoxOf(hit), rect) || visit(hit); });
}
bool CollisionTree_Search(const RTreeRect& rect, CollisionRTree::Callback callback, void* user);

// Readies the tree for a query over target (-3 every instance, an instance id of 100000 or
// more, or an object index): 1 search the tree (it exists then), 2 scan instance lists, -1
// nothing can match. For an object index the object record (or null) goes to *objectOut.
int32_t CollisionTree_Prepare(int32_t target, CObjectPN** objectOut);

// Whether the tree holds, under an up-to-date box, every live instance of the room that a
// list scan could find: it holds all instances, and every object has the collision flag and
// is tracked, so that each change of a box reaches the dirty list. Queries that must answer
// exactly as a list scan does use the tree only then. Checked again after a change of the
// object table or of the objects' flags (CollisionTree_ObjectsChanged).
bool CollisionTree_HoldsEveryInstance();
// An object's flags changed in a way that may take its instances out of the tree's upkeep.
void CollisionTree_ObjectsChanged();

// ---- Queries -----------------------------------------------------------------------------------
// Before a tree query the caller calls CollisionTree_Flush, sets the target and the result
// list and clears the first hit; the callbacks read them. With a result list every match is
// added to it (as a pointer value) and the search goes on; without one the first match is
// stored and the search stops.
extern int32_t CollisionQuery_Target;
extern CDS_List* CollisionQuery_ResultList;
extern CInstance* CollisionQuery_FirstHit;

// What one query passes to its callback as the user pointer.
struct CollisionQueryArgs
{
    CInstance* self = nullptr; // the calling instance (place queries: the instance tested)
    bool notMe = false;        // line and rectangle queries: skip the calling instance
    bool precise = false;      // line and rectangle queries
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f; // line end points, rectangle corners
    bool free = true;                                 // place_empty / place_free: cleared by a hit
};

// Callbacks for CollisionTree_Search, user = CollisionQueryArgs*.
// true: go on searching.
bool CollisionQuery_LineHit(CInstance* hit, void* user);
bool CollisionQuery_RectangleHit(CInstance* hit, void* user);
bool CollisionQuery_PlaceHit(CInstance* hit, void* user);
bool CollisionQuery_PlaceEmptyHit(CInstance* hit, void* user);
bool CollisionQuery_PlaceFreeHit(CInstance* hit, void* user);

// ---- Upkeep ------------------------------------------------------------------------------------
// All of these do nothing while the tree is not in use, except Rebuild and Remove's unlinking.

// Something that shapes the instance's box changed: its tree entry is refreshed before the
// next query, and it looks for collisions in the next pass.
void CollisionTree_MarkMoved(CInstance* instance);
// The instance looks for collisions in the next pass (when its object has collision events).
void CollisionTree_QueueForCollision(CInstance* instance);
// Brings the instance's entry up to its current box (Compute_BoundingBox): the entry stays while
// the box is inside the enlarged one it is held under, else it is entered again, enlarged.
void CollisionTree_UpdateInstance(CInstance* instance, const CollisionBox* previous);
void CollisionTree_Update(CInstance* instance, const CollisionBox* previous); // the same
// A new instance of the room: its box is computed into the tree and it is queued.
void CollisionTree_AddInstance(CInstance* instance);
// Takes the instance out of the tree, the dirty list and the moved list; clears its in-tree flag.
void CollisionTree_Remove(CInstance* instance);
// Refreshes the box and the tree entry of every instance of the dirty list; empties it.
void CollisionTree_Flush();
// A new empty tree, then every instance of the running room is given to it again; with
// resetMarks the objects' held-in-tree flag is cleared first.
void CollisionTree_Rebuild(bool resetMarks);
// Room end and game restart: a new empty tree; the dirty and moved lists emptied.
void CollisionTree_Reset();
// Deletes the tree (it is made again when needed).
void CollisionTree_Delete();
// The room's instances were deleted: keep-all cleared, then a new tree rebuilt with the marks reset.
void CollisionTree_RoomDeleted();

// An intrusive list of instances through one of their InstanceLink members (a circular list
// around the head; an unlinked link points to itself).
class InstanceLinkList
{
  public:
    constexpr explicit InstanceLinkList(InstanceLink CInstance::*member) : m_member(member) {}
    InstanceLinkList(const InstanceLinkList&) = delete;
    InstanceLinkList& operator=(const InstanceLinkList&) = delete;

    // Links the instance at the front, taking it out of whatever list its link is in.
    void PushFront(CInstance* instance);
    // Takes the instance out when this list holds it.
    void Unlink(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    CInstance* First() const;
    CInstance* Next(const CInstance* instance) const; // null after the last
    int32_t Count() const { return m_count; }
    // Unlinks every instance.
    void Clear();

  private:
    InstanceLink* LinkOf(const CInstance* instance) const;
    InstanceLink m_head{&m_head, &m_head, nullptr, nullptr};
    InstanceLink CInstance::*m_member;
    int32_t m_count = 0;
};

// The instances whose tree entry must be refreshed, and those that look for collisions in
// the next pass.
InstanceLinkList& CollisionTree_DirtyList();
InstanceLinkList& CollisionTree_MovedList();
bool CollisionTree_IsDirty(const CInstance* instance);
int32_t CollisionTree_DirtyCount();

// Back to the state at start: no tree, lists empty, not in use, keep-all off.
void CollisionTree_Shutdown();
