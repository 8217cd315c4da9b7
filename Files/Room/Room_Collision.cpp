// Room_Collision: the collision event pass in its tree mode and its object-pair list mode.
#include "Files/Room/Room_Collision.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Collision.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"

namespace
{
int32_t s_passCount = 0;
// The pairs one tree-mode pass found, in the order found; reused (it never shrinks).
std::vector<std::pair<CInstance*, CInstance*>> s_pairs;

bool IsSolid(const CInstance* instance)
{
    return (instance->instFlags & INSTANCE_FLAG_SOLID) != 0;
}

void MoveBack(CInstance* instance)
{
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (instance->pathState) instance->pathState->path_position = instance->pathState->path_positionprevious;
}

// Solid handling and the two events of a pair known to collide.
void Collide(CInstance* a, CInstance* b)
{
    if (IsSolid(a) || IsSolid(b))
    {
        MoveBack(a);
        MoveBack(b);
    }
    PerformEventInst(a, b, EVENT_COLLISION, b->object_index);
    PerformEventInst(b, a, EVENT_COLLISION, a->object_index);
    // The events may have changed the solid flags and the speeds.
    if (!IsSolid(a) && !IsSolid(b)) return;
    a->UpdatePath();
    b->UpdatePath();
    a->SetPosition(a->x + a->hspeed, a->y + a->vspeed);
    b->SetPosition(b->x + b->hspeed, b->y + b->vspeed);
    if (Collision_Instance(a, b, true))
    {
        MoveBack(a);
        MoveBack(b);
    }
}

// An instance whose mask changes with its frame looks for collisions every step.
bool KeepsSearching(const CInstance* instance)
{
    if (!(instance->instFlags & INSTANCE_FLAG_PRECISE)) return false;
    const CSprite* sprite = Instance_CollisionSprite(instance);
    return sprite && sprite->numb > 1;
}

void TreePass()
{
    s_pairs.clear();
    InstanceLinkList& moved = CollisionTree_MovedList();
    InstanceLinkList keep(&CInstance::treeMovedLink);
    if (CollisionTree_Get())
    {
        CollisionTree_Flush();
        while (CInstance* instance = moved.First())
        {
            if (!instance->IsLive())
            {
                moved.Unlink(instance);
                continue;
            }
            CollisionTree_Search(CollisionTree_BoxOf(instance),
                                 [instance](CInstance* hit) { return CollisionPairCallback(hit, instance); });
            moved.Unlink(instance);
            if (KeepsSearching(instance)) keep.PushFront(instance);
            instance->collisionMark = s_passCount;
        }
    }
    ++s_passCount;
    moved.Clear();
    while (CInstance* instance = keep.First())
        moved.PushFront(instance);
    for (size_t i = 0; i < s_pairs.size(); ++i)
        Collision_HandlePair(s_pairs[i].first, s_pairs[i].second);
}

// The two objects of a pair as one key, the lower index first.
uint64_t PairKey(const CollisionPair& pair)
{
    const int32_t low = pair.first < pair.second ? pair.first : pair.second;
    const int32_t high = pair.first < pair.second ? pair.second : pair.first;
    return (static_cast<uint64_t>(static_cast<uint32_t>(low)) << 32) | static_cast<uint32_t>(high);
}

// The position of the first pair after {first, second}: the pairs are stored in the order of their
// first object, then of their second.
int32_t PairAfter(int32_t first, int32_t second)
{
    int32_t p = 0;
    for (; p < CollisionPairs.count; ++p)
    {
        const CollisionPair& pair = CollisionPairs.pairs[p];
        if (pair.first > first || (pair.first == first && pair.second > second)) break;
    }
    return p;
}

// The pairs the list-mode pass has handled (reused).
std::vector<uint64_t> s_handledPairs;

// The instances of the pair's two objects (their own lists, not their descendants') that collide,
// each instance of the lower object against each of the higher one.
void HandleListPair(const CollisionPair& pair, uint64_t* stamp)
{
    if (!pair.active) return;
    // The records by index: a pair never leads to a record that is gone. The lower object's
    // instances are walked outermost, whichever object's event stored the pair.
    CObjectPN* first = Object_FindByIndex(std::min(pair.first, pair.second));
    CObjectPN* second = Object_FindByIndex(std::max(pair.first, pair.second));
    if (first && first->instances.first && first->instances.first->item) *stamp = PassCounter++;
    if (!first || !second) return;
    for (auto* na = first->instances.first; na; na = na->next)
    {
        CInstance* a = na->item;
        if (!a || !a->IsLive() || a->passStamp > *stamp) continue;
        for (auto* nb = second->instances.first; nb; nb = nb->next)
        {
            CInstance* b = nb->item;
            if (!b || !b->IsLive() || b->passStamp > *stamp) continue;
            if (Collision_Instance(a, b, true)) Collide(a, b);
        }
    }
}

void ListPass()
{
    uint64_t stamp = 0;
    // An event of the pass may rebuild the pairs (a parent change), putting pairs in or taking
    // them out before the one being handled, or storing a handled pair the other way round: the
    // pass then goes on after the pair it handled last and passes over the pairs it handled, so
    // that none is handled twice or passed over.
    const uint64_t atStart = ObjectListBuilds;
    uint64_t builds = atStart;
    s_handledPairs.clear();
    int32_t p = 0;
    while (p < CollisionPairs.count)
    {
        const CollisionPair pair = CollisionPairs.pairs[p];
        const uint64_t key = PairKey(pair);
        if (builds == atStart ||
            std::find(s_handledPairs.begin(), s_handledPairs.end(), key) == s_handledPairs.end())
        {
            s_handledPairs.push_back(key);
            HandleListPair(pair, &stamp);
        }
        if (ObjectListBuilds == builds)
        {
            ++p;
            continue;
        }
        builds = ObjectListBuilds;
        p = PairAfter(pair.first, pair.second);
    }
}
} // namespace

bool CollisionPairCallback(CInstance* hit, void* user)
{
    auto* searcher = static_cast<CInstance*>(user);
    if (!hit || !searcher || hit == searcher || hit->collisionMark == s_passCount) return true;
    const CObjectPN* mine = searcher->ObjectRecord();
    const CObjectPN* theirs = hit->ObjectRecord();
    if ((mine && mine->FindEvent(EVENT_COLLISION, hit->object_index)) ||
        (theirs && theirs->FindEvent(EVENT_COLLISION, searcher->object_index)))
        s_pairs.emplace_back(searcher, hit);
    return true;
}

void Collision_HandlePair(CInstance* a, CInstance* b)
{
    if (!Collision_Instance(a, b, true)) return;
    if ((a->instFlags | b->instFlags) & INSTANCE_FLAG_DEACTIVATED) return;
    CollisionTree_QueueForCollision(b);
    Collide(a, b);
}

void HandleCollision()
{
    if (CollisionTree_InUse)
        TreePass();
    else
        ListPass();
}

int32_t Collision_PassCount()
{
    return s_passCount;
}

int32_t Collision_PairCount()
{
    return static_cast<int32_t>(s_pairs.size());
}

void Collision_Reset()
{
    s_passCount = 0;
    s_pairs.clear();
    s_pairs.shrink_to_fit();
    s_handledPairs.clear();
    s_handledPairs.shrink_to_fit();
}
