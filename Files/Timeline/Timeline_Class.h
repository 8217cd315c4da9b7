// Timeline_Class: one timeline: moments sorted by time, each running a handler or a script.
#pragma once

#include <cstdint>

#include "Files/Platform/cARRAY_CLASS.h"

class CEvent;
struct GameDataReader;

// A moment's entry: a CEvent pointer (even) or a script reference, script index x 2 + 1 (odd).
using TimeLineEntry = uintptr_t;
inline bool TimeLineEntry_IsScript(TimeLineEntry entry)
{
    return (entry & 1u) != 0;
}
inline int32_t TimeLineEntry_Script(TimeLineEntry entry)
{
    return static_cast<int32_t>(entry >> 1);
}
inline CEvent* TimeLineEntry_Event(TimeLineEntry entry)
{
    return TimeLineEntry_IsScript(entry) ? nullptr : reinterpret_cast<CEvent*>(entry);
}
inline TimeLineEntry TimeLineEntry_FromScript(int32_t script)
{
    return (static_cast<TimeLineEntry>(static_cast<uint32_t>(script)) << 1) | 1u;
}

// While one lives, a moment's handler is running: the handlers a timeline lets go of (by Clear
// or its destructor) are kept until the outermost run ends, since the running moment may have
// cleared or deleted its own timeline.
class TimeLineMomentRun
{
  public:
    TimeLineMomentRun();
    ~TimeLineMomentRun();
    TimeLineMomentRun(const TimeLineMomentRun&) = delete;
    TimeLineMomentRun& operator=(const TimeLineMomentRun&) = delete;
};

class CTimeLine
{
  public:
    CTimeLine();
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads a timeline record {name offset, moment count, then (time, event record offset)
    // pairs} at offset of the image. False when any part lies outside the image.
    bool Load(const GameDataReader& image, uint64_t offset);

    // Drops script references, deletes the handlers (after the running moments end, when
    // any runs), empties both arrays.
    void Clear();
    // Appends a moment whose handler the timeline owns from now on (the loader's entry: in
    // record order); false when there is no memory for it.
    bool AppendEventMoment(int32_t time, CEvent* event);
    // Inserts a script moment at time unless a moment already has that time.
    void AddMoment(int32_t time, int32_t script);
    // The moment at exactly time runs the script from now on.
    void SetMomentScript(int32_t time, int32_t script);
    void DeleteMoment(int32_t time);

    int32_t FindMoment(int32_t time) const;          // index or -1
    int32_t FirstMomentAtOrAfter(double time) const; // the count when every moment is earlier
    int32_t LastMomentAtOrBefore(double time) const; // -1 when every moment is later
    int32_t GetMomentCount() const { return times.length; }
    int32_t GetMomentTime(int32_t index) const;   // 0 out of range
    TimeLineEntry GetMoment(int32_t index) const; // 0 out of range

    // Publishes each moment as the running event (type 100000, subtype its time); the
    // check itself always succeeds.
    bool CheckMoments();

    // A number no other timeline made in this run has: tells this timeline from one that later
    // sits at its index (or at its address).
    uint64_t Identity() const { return identity; }

    cARRAY_STRUCTURE<TimeLineEntry> moments;
    cARRAY_STRUCTURE<int32_t> times;
    cARRAY_STRUCTURE<CEvent*> retired; // handlers replaced or deleted, freed by Clear

  private:
    uint64_t identity;

    bool InsertAt(int32_t index, int32_t time, TimeLineEntry entry);
    void RemoveAt(int32_t index);
    void ReleaseEntry(TimeLineEntry entry);
};
