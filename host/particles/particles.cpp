// particles: liquid particles beside the physics library's world (see particles.h for what
// the solver simulates).
#include "host/particles/particles.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace particles
{
namespace
{
AssertHandler s_handler = nullptr;
// Shared by the group fill and GetParticleMass, so one particle weighs what its grid square holds;
// at radius 1 the stride is 0.75 * 2 = 1.5.
constexpr float STRIDE = 0.75f; // grid spacing of a filled group, in diameters

bool Finite(const b2Vec2& v)
{
    // Infinity minus itself is NaN, and NaN equals nothing, so only finite components give 0 here.
    // This relies on strict floating-point rules; a fast-math build could fold the test to true.
    return v.x - v.x == 0.0f && v.y - v.y == 0.0f;
}

// The next line of a fill grid. Far from the origin one stride can be below a float's step,
// so adding it leaves the line where it was; the row or column then ends (the end is
// returned) instead of testing the same point for ever.
float NextGridLine(float line, float stride, float end)
{
    const float next = line + stride;
    return next > line ? next : end;
}
} // namespace

void SetAssertHandler(AssertHandler handler)
{
    s_handler = handler;
}

void Check(bool condition, const char* expression)
{
    // The handler is called for conditions that hold as well as for those that fail, so it must
    // look at the flag. Nothing is returned, so callers still guard their own work, as SetRadius
    // does.
    if (s_handler) s_handler(condition, expression);
}

// ---- Groups --------------------------------------------------------------------------------

float ParticleGroup::GetMass() const
{
    // Particles marked as zombies still count until the next step compacts the buffers; the same
    // goes for the other group sums below.
    return system->GetParticleMass() * static_cast<float>(GetParticleCount());
}

// Every particle has the same mass, so the plain mean of the positions is the centre of mass. An
// empty group gives the origin instead of dividing by zero.
b2Vec2 ParticleGroup::GetCenter() const
{
    b2Vec2 c(0.0f, 0.0f);
    const int32_t n = GetParticleCount();
    if (n <= 0) return c;
    for (int32_t i = first; i < last; ++i)
        c += system->positions[i];
    c *= 1.0f / static_cast<float>(n);
    return c;
}

b2Vec2 ParticleGroup::GetLinearVelocity() const
{
    b2Vec2 v(0.0f, 0.0f);
    const int32_t n = GetParticleCount();
    if (n <= 0) return v;
    for (int32_t i = first; i < last; ++i)
        v += system->velocities[i];
    v *= 1.0f / static_cast<float>(n);
    return v;
}

float ParticleGroup::GetInertia() const
{
    const b2Vec2 c = GetCenter();
    float sum = 0.0f;
    for (int32_t i = first; i < last; ++i)
        sum += (system->positions[i] - c).LengthSquared();
    return sum * system->GetParticleMass();
}

// Angular momentum about the centre divided by the moment of inertia; the common particle mass
// cancels and is left out of both. Particles at (1, 0) and (-1, 0) moving at (0, 2) and (0, -2)
// give 4 / 2 = 2 radians per second. A single particle, or several at one point, have no inertia
// and give 0.
float ParticleGroup::GetAngularVelocity() const
{
    const b2Vec2 c = GetCenter(), v = GetLinearVelocity();
    float momentum = 0.0f, inertia = 0.0f;
    for (int32_t i = first; i < last; ++i)
    {
        const b2Vec2 r = system->positions[i] - c;
        momentum += b2Cross(r, system->velocities[i] - v);
        inertia += r.LengthSquared();
    }
    return inertia > 0.0f ? momentum / inertia : 0.0f;
}

// ---- System --------------------------------------------------------------------------------

ParticleSystem::ParticleSystem(b2World* w) : world(w) {}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::SetRadius(float r)
{
    Check(r > 0.0f, "radius > 0");
    // A refused value leaves the old radius in place. Infinity passes the check above but is
    // stopped here, since the radius feeds divisors in the group fill and in Separate.
    if (r > 0.0f && std::isfinite(r)) radius = r;
}

float ParticleSystem::GetParticleMass() const
{
    // Computed on demand, so a change of radius or density also changes the mass of particles that
    // already exist. Radius 1 and density 1 give 1.5 * 1.5 = 2.25.
    const float stride = STRIDE * 2.0f * radius;
    return density * stride * stride;
}

int32_t ParticleSystem::CreateParticle(const ParticleDef& def)
{
    // Marked zombies still take up room under the limit until the next step removes them.
    if (maxCount > 0 && GetCount() >= maxCount) return -1;
    if (!Finite(def.position) || !Finite(def.velocity)) return -1;
    // Every parallel buffer must grow together, as GetCount reads only the size of flags. Growth
    // may move the storage, so pointers taken earlier from the Get...Buffer methods must be
    // fetched again.
    flags.push_back(def.flags);
    positions.push_back(def.position);
    velocities.push_back(def.velocity);
    colours.insert(colours.end(), def.colour, def.colour + 4);
    userData.push_back(def.userData);
    groupOf.push_back(nullptr);
    return GetCount() - 1;
}

void ParticleSystem::DestroyParticle(int32_t index)
{
    if (index < 0 || index >= GetCount()) return;
    // Only a mark: compacting here would shift the indices that callers and group runs hold.
    flags[index] |= PARTICLE_ZOMBIE;
}

int32_t ParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf)
{
    int32_t marked = 0;
    // The particle's centre is tested, not its disc. Particles already marked are skipped, so the
    // result counts only new marks.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!(flags[i] & PARTICLE_ZOMBIE) && shape.TestPoint(xf, positions[i]))
        {
            flags[i] |= PARTICLE_ZOMBIE;
            ++marked;
        }
    return marked;
}

ParticleGroup* ParticleSystem::CreateParticleGroup(const ParticleGroupDef& def)
{
    auto group = std::make_unique<ParticleGroup>();
    ParticleGroup* g = group.get();
    g->system = this;
    g->serial = nextGroupSerial++;
    g->groupFlags = def.groupFlags;
    g->strength = def.strength;
    g->position = def.position;
    g->angle = def.angle;
    g->destroyAutomatically = def.destroyAutomatically;
    g->userData = def.userData;
    // New particles are appended, so the run starts at the current end and stays consecutive while
    // the fill below extends it.
    g->first = g->last = GetCount();
    // Registered before the fill, so each early return below still hands back a live group. The
    // list holds pointers, so g stays valid when the list grows.
    groups.push_back(std::move(group));
    if (!def.shape || !Finite(def.position) || !std::isfinite(def.angle)) return g;
    const b2Transform xf(def.position, b2Rot(def.angle));
    b2AABB box;
    def.shape->ComputeAABB(&box, xf, 0);
    const float stride = STRIDE * 2.0f * radius;
    // A shape too large for the grid fills nothing rather than exhausting memory.
    const float cells = (box.upperBound.x - box.lowerBound.x) / stride * (box.upperBound.y - box.lowerBound.y) / stride;
    // Written as a negation so that NaN is refused too. With stride 1.5, a box of 3000 by 3000
    // makes 2000 * 2000 = 4.0e6 cells and is already refused.
    if (!(cells >= 0.0f && cells < 4.0e6f)) return g;
    // The grid starts at a multiple of the stride, so it lines up with the world's origin, not the
    // group's: a lower bound of 2.0 with stride 1.5 starts at 1.5. Points outside the shape are
    // dropped by TestPoint.
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y;
         y = NextGridLine(y, stride, box.upperBound.y))
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x;
             x = NextGridLine(x, stride, box.upperBound.x))
        {
            const b2Vec2 p(x, y);
            if (!def.shape->TestPoint(xf, p)) continue;
            ParticleDef pd;
            pd.flags = def.flags;
            pd.position = p;
            // Rigid rotation about the definition's position: an angular velocity of 2 adds (0, 2)
            // to a particle one unit to the right.
            pd.velocity = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
            std::copy(def.colour, def.colour + 4, pd.colour);
            pd.userData = def.userData;
            const int32_t index = CreateParticle(pd);
            // When the maximum count is reached midway, the group keeps the particles made so far.
            if (index < 0) return g;
            groupOf[index] = g;
            g->last = index + 1;
        }
    return g;
}

bool ParticleSystem::HasGroup(const ParticleGroup* group) const
{
    // Compares addresses without reading through the argument, so a pointer to a group that is
    // gone may be passed, and null gives false.
    for (const auto& g : groups)
        if (g.get() == group) return true;
    return false;
}

bool ParticleSystem::HasGroup(const ParticleGroup* group, uint64_t serial) const
{
    // Only live groups are read: the pointer itself may be left from a group that went.
    for (const auto& g : groups)
        if (g.get() == group) return g->serial == serial;
    return false;
}

void ParticleSystem::DestroyGroupParticles(ParticleGroup* group)
{
    // Must come before any read of the group's run, as the pointer may be stale.
    if (!HasGroup(group)) return;
    for (int32_t i = group->first; i < group->last; ++i)
        flags[i] |= PARTICLE_ZOMBIE;
}

void ParticleSystem::JoinParticleGroups(ParticleGroup* a, ParticleGroup* b)
{
    if (a == b || !HasGroup(a) || !HasGroup(b)) return;
    // A new order: every index but b's run, with b's run right after a's.
    std::vector<int32_t> order;
    order.reserve(flags.size());
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        // With a at [0, 2), b at [3, 5) and a loose particle at 2, the order becomes 0, 1, 3, 4,
        // 2. b's run may also lie before a's; it is skipped there and still inserted after a's
        // last index.
        if (i >= b->first && i < b->last) continue;
        order.push_back(i);
        if (i == a->last - 1 || (a->first == a->last && i == a->first - 1))
            for (int32_t j = b->first; j < b->last; ++j)
                order.push_back(j);
    }
    // An empty a also gets here when the index before it belongs to b, because the loop skipped
    // that index. b's run then goes to the front, still unbroken.
    if (static_cast<int32_t>(order.size()) < GetCount()) // a empty at index 0
    {
        std::vector<int32_t> runB;
        for (int32_t j = b->first; j < b->last; ++j)
            runB.push_back(j);
        order.insert(order.begin(), runB.begin(), runB.end());
    }
    // Slot k receives the old element order[k], with width values per particle. Each parallel
    // buffer has to pass through this, or its entries would belong to other particles.
    auto permute = [&order](auto& buffer, size_t width)
    {
        using Buffer = std::remove_reference_t<decltype(buffer)>;
        Buffer copy(buffer.size());
        for (size_t k = 0; k < order.size(); ++k)
            for (size_t w = 0; w < width; ++w)
                copy[k * width + w] = buffer[static_cast<size_t>(order[k]) * width + w];
        buffer.swap(copy);
    };
    permute(flags, 1);
    permute(positions, 1);
    permute(velocities, 1);
    permute(colours, 4);
    permute(userData, 1);
    permute(groupOf, 1);
    for (ParticleGroup*& g : groupOf)
        if (g == b) g = a;
    // Frees b, so it must follow the loop that points b's particles at a. The caller's pointer to
    // b is dangling from here on.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [b](const auto& g) { return g.get() == b; }),
                 groups.end());
    // Runs follow the new order.
    for (auto& g : groups)
    {
        // -1 stands for "no particle seen yet" during the rebuild below.
        g->first = g->last = -1;
    }
    for (int32_t i = 0; i < GetCount(); ++i)
        if (ParticleGroup* g = groupOf[i])
        {
            // One pass is enough because a group's particles are consecutive: the first one met
            // sets the start and each one moves the end.
            if (g->first < 0) g->first = i;
            g->last = i + 1;
        }
    for (auto& g : groups)
        if (g->first < 0) g->first = g->last = 0;
}

// Compacts in place, which works because kept never exceeds i, so no unread entry is overwritten.
// With 1 and 3 of five particles marked, newIndex is 0, -1, 1, -1, 2, and a group at [1, 4)
// shrinks to [1, 2).
void ParticleSystem::RemoveZombies()
{
    int32_t kept = 0;
    const int32_t n = GetCount();
    std::vector<int32_t> newIndex(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i)
    {
        if (flags[i] & PARTICLE_ZOMBIE) continue;
        newIndex[i] = kept;
        flags[kept] = flags[i];
        positions[kept] = positions[i];
        velocities[kept] = velocities[i];
        std::copy(colours.begin() + 4 * i, colours.begin() + 4 * i + 4, colours.begin() + 4 * kept);
        userData[kept] = userData[i];
        groupOf[kept] = groupOf[i];
        ++kept;
    }
    // Nothing was removed, so all indices and runs still hold.
    if (kept == n) return;
    flags.resize(kept);
    positions.resize(kept);
    velocities.resize(kept);
    colours.resize(4 * static_cast<size_t>(kept));
    userData.resize(kept);
    groupOf.resize(kept);
    for (auto& g : groups)
    {
        int32_t first = -1, last = -1;
        for (int32_t i = g->first; i < g->last; ++i)
            if (newIndex[i] >= 0)
            {
                if (first < 0) first = newIndex[i];
                last = newIndex[i] + 1;
            }
        if (first < 0)
        {
            // Empty: it sits where its run would start.
            int32_t at = 0;
            for (int32_t i = 0; i < g->first && i < n; ++i)
                if (newIndex[i] >= 0) at = newIndex[i] + 1;
            first = last = at;
        }
        g->first = first;
        g->last = last;
    }
    // No surviving particle refers to a group erased here, since an erased group has an empty run.
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const auto& g) { return g->destroyAutomatically && g->first == g->last; }),
                 groups.end());
}

void ParticleSystem::Separate(float dt)
{
    const float diameter = 2.0f * radius;
    const int32_t n = GetCount();
    if (n < 2 || dt <= 0.0f) return;
    // Cells of one diameter: neighbours lie in the cell and the eight around it.
    // Particles too far out for whole cell numbers take no part (they meet no neighbour).
    auto cell = [diameter](float v, int64_t* out)
    {
        const double c = std::floor(static_cast<double>(v) / static_cast<double>(diameter));
        // The limit keeps cell numbers, and those of their neighbours, within 32 bits, so key
        // gives each cell its own value. The negated test also refuses NaN.
        if (!(c > -1.0e9 && c < 1.0e9)) return false;
        *out = static_cast<int64_t>(c);
        return true;
    };
    // The column fills the high half and the row the low half; the mask stops a negative row's
    // sign bits from spilling into the column. Cell (1, -1) becomes 0x00000001FFFFFFFF.
    auto key = [](int64_t cx, int64_t cy) { return static_cast<int64_t>(static_cast<uint64_t>(cx) << 32) ^ (cy & 0xffffffff); };
    std::unordered_map<int64_t, std::vector<int32_t>> cells;
    std::vector<uint8_t> gridded(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
    {
        int64_t cx = 0, cy = 0;
        if (!cell(positions[i].x, &cx) || !cell(positions[i].y, &cy)) continue;
        gridded[i] = 1;
        cells[key(cx, cy)].push_back(i);
    }
    // Pushes are gathered and applied after the loop, so every pair is measured from the same
    // positions and the cells stay valid. Velocities, in contrast, change at once and later pairs
    // see the result.
    std::vector<b2Vec2> push(static_cast<size_t>(n), b2Vec2(0.0f, 0.0f));
    for (int32_t i = 0; i < n; ++i)
    {
        if (!gridded[i]) continue;
        int64_t cx = 0, cy = 0;
        cell(positions[i].x, &cx);
        cell(positions[i].y, &cy);
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx)
            {
                auto it = cells.find(key(cx + dx, cy + dy));
                if (it == cells.end()) continue;
                for (int32_t j : it->second)
                {
                    // Handles each pair once and skips the particle itself, which is in its own
                    // cell's list.
                    if (j <= i) continue;
                    b2Vec2 d = positions[j] - positions[i];
                    const float distance = d.Length();
                    // Particles at the same point have no direction to part in, and dividing by
                    // their distance would give NaN.
                    if (distance >= diameter || distance <= 0.0f) continue;
                    d *= 1.0f / distance;
                    const float overlap = diameter - distance;
                    // At radius 1 and distance 1.6 the overlap is 0.4; each particle is pushed
                    // 0.1, which opens the distance to 1.8.
                    push[i] -= 0.25f * overlap * d;
                    push[j] += 0.25f * overlap * d;
                    // Negative while the two close in; particles already parting are not slowed.
                    const float approach = b2Dot(velocities[j] - velocities[i], d);
                    if (approach < 0.0f)
                    {
                        // share is negative, so it drives i back along d and j forward. At damping
                        // 1 and approach -2, each changes by 1 and the approach speed drops to 0.
                        // Beside a wall particle the other one still gets only its half.
                        const float share = 0.5f * std::min(1.0f, std::max(0.0f, damping)) * approach;
                        if (!(flags[i] & PARTICLE_WALL)) velocities[i] += share * d;
                        if (!(flags[j] & PARTICLE_WALL)) velocities[j] -= share * d;
                    }
                }
            }
    }
    for (int32_t i = 0; i < n; ++i)
        if (!(flags[i] & PARTICLE_WALL))
        {
            // Wall particles drop their own push but still push others. The shift also enters the
            // velocity: 0.1 in a step of 0.02 adds a speed of 5.
            positions[i] += push[i];
            velocities[i] += (1.0f / dt) * push[i];
        }
}

namespace
{
// The point's distance outside the shape's child (negative inside) and the outward normal.
bool Separation(const b2Shape* shape, int32_t child, const b2Transform& xf, const b2Vec2& p, float* sep, b2Vec2* normal)
{
    // Shape data is in body coordinates, so the point is brought there; normals are rotated back
    // to the world on the way out.
    const b2Vec2 local = b2MulT(xf, p);
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        b2Vec2 d = local - c->m_p;
        // At the exact centre there is no outward direction, so a constant one is used to avoid
        // dividing by zero.
        const float len = d.Length();
        *sep = len - c->m_radius;
        *normal = len > 0.0f ? b2Mul(xf.q, (1.0f / len) * d) : b2Mul(xf.q, b2Vec2(0.0f, -1.0f));
        return true;
    }
    case b2Shape::e_polygon:
    {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        if (poly->m_count < 3) return false;
        float best = -b2_maxFloat;
        int32_t face = 0;
        // The face with the greatest signed distance is the shortest way out. For a 2 by 2 box
        // centred on the origin and a point at (0.9, 0), the right face gives -0.1 and the others
        // -1 or less, so the point leaves to the right.
        for (int32_t i = 0; i < poly->m_count; ++i)
        {
            const float s = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
            if (s > best)
            {
                best = s;
                face = i;
            }
        }
        *sep = best - poly->m_radius;
        *normal = b2Mul(xf.q, poly->m_normals[face]);
        return true;
    }
    case b2Shape::e_edge:
    case b2Shape::e_chain:
    {
        // A chain's child is copied into a local edge, so chains and single edges share the code
        // below.
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain)
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        else
            edge = *static_cast<const b2EdgeShape*>(shape);
        const b2Vec2 e = edge.m_vertex2 - edge.m_vertex1;
        const float lengthSquared = e.LengthSquared();
        // Position of the nearest point along the edge, held to 0..1 so that the end points count
        // as well; an edge of zero length is treated as a point.
        float t = lengthSquared > 0.0f ? b2Dot(local - edge.m_vertex1, e) / lengthSquared : 0.0f;
        t = std::min(1.0f, std::max(0.0f, t));
        const b2Vec2 closest = edge.m_vertex1 + t * e;
        b2Vec2 d = local - closest;
        const float len = d.Length();
        // On the line itself neither side is outward, so no contact is reported. Otherwise the
        // normal points to the side the particle is on, making edges solid from both sides.
        if (len <= 0.0f) return false;
        *sep = len - edge.m_radius;
        *normal = b2Mul(xf.q, (1.0f / len) * d);
        return true;
    }
    default:
        return false;
    }
}

class OverlapQuery : public b2QueryCallback
{
  public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        // Candidates are only collected here; Separation decides later whether they touch. Sensors
        // are left out, so particles pass through them.
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};
} // namespace

void ParticleSystem::CollideWithFixtures()
{
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        // Wall particles stay put even inside a fixture, and a position that is not finite would
        // make a meaningless query box.
        if ((flags[i] & PARTICLE_WALL) || !Finite(positions[i])) continue;
        OverlapQuery query;
        b2AABB box;
        box.lowerBound = positions[i] - b2Vec2(radius, radius);
        box.upperBound = positions[i] + b2Vec2(radius, radius);
        world->QueryAABB(&query, box);
        for (b2Fixture* f : query.found)
        {
            const b2Shape* shape = f->GetShape();
            const b2Transform& xf = f->GetBody()->GetTransform();
            for (int32_t child = 0; child < shape->GetChildCount(); ++child)
            {
                float sep = 0.0f;
                b2Vec2 normal;
                // Positions change as contacts are resolved, so each child is tested against the
                // already corrected position, and the order of fixtures can affect the result.
                if (!Separation(shape, child, xf, positions[i], &sep, &normal) || sep >= radius) continue;
                positions[i] += (radius - sep) * normal;
                const float into = b2Dot(velocities[i], normal);
                // Removes only the part into the surface, so sliding is kept: velocity (3, -2) on
                // a floor with normal (0, 1) becomes (3, 0).
                if (into < 0.0f) velocities[i] -= into * normal;
            }
        }
    }
}

void ParticleSystem::Step(float dt)
{
    // Runs even when dt is zero, negative or NaN, so marked particles still go. Indices held by
    // callers may change here.
    RemoveZombies();
    if (!(dt > 0.0f)) return;
    const b2Vec2 g = gravityScale * world->GetGravity();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!(flags[i] & PARTICLE_WALL)) velocities[i] += dt * g;
    // Comes before the move so that the speed gained from the pushes is carried into it; the
    // collision pass is last because the move can take particles into fixtures.
    Separate(dt);
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!(flags[i] & PARTICLE_WALL)) positions[i] += dt * velocities[i];
    CollideWithFixtures();
}
} // namespace particles
