// Timeline_Class: one timeline: moments sorted by time, each running a handler or a script.
#include "Files/Timeline/Timeline_Class.h"

#include <cstring>
#include <vector>

#include "Files/Runner/Runner_Reader.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"

bool CTimeLine::Load(const GameDataReader& image, uint64_t offset)
{
    Clear();
    uint32_t count;
    if (!image.U32(offset + 4, &count) || !image.Table(offset + 8, count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t time = 0, subtype = 0;
        uint32_t record = 0;
        image.I32(offset + 8 + 8ull * i, &time);
        image.U32(offset + 12 + 8ull * i, &record);
        CEvent* event = CEvent::Load(image, record, -1, &subtype);
        if (!event) return false;
        // Moments are kept in record order (the data keeps them sorted).
        if (!AppendEventMoment(time, event))
        {
            delete event;
            return false;
        }
    }
    return true;
}

namespace
{
int32_t s_runningMoments = 0;
std::vector<CEvent*> s_keptHandlers; // let go of while a moment ran

// Deletes the handler now, or when the running moments have ended.
void DeleteHandler(CEvent* event)
{
    if (!event) return;
    if (s_runningMoments > 0)
        s_keptHandlers.push_back(event);
    else
        delete event;
}
} // namespace

TimeLineMomentRun::TimeLineMomentRun()
{
    ++s_runningMoments;
}

TimeLineMomentRun::~TimeLineMomentRun()
{
    if (--s_runningMoments > 0) return;
    std::vector<CEvent*> kept;
    kept.swap(s_keptHandlers);
    for (CEvent* event : kept)
        delete event;
}

CTimeLine::CTimeLine()
{
    static uint64_t made = 0;
    identity = ++made;
}

CTimeLine::~CTimeLine()
{
    Clear();
}

// A handler taken out of the moments may be the one running now: it is kept until Clear.
void CTimeLine::ReleaseEntry(TimeLineEntry entry)
{
    CEvent* event = TimeLineEntry_Event(entry);
    if (!event) return;
    int32_t count = retired.length;
    if (retired.SetLength(count + 1))
        retired[count] = event;
    else
        delete event;
}

void CTimeLine::Clear()
{
    for (int32_t i = 0; i < moments.length; ++i)
        DeleteHandler(TimeLineEntry_Event(moments[i]));
    for (int32_t i = 0; i < retired.length; ++i)
        DeleteHandler(retired[i]);
    moments.SetLength(0);
    times.SetLength(0);
    retired.SetLength(0);
}

bool CTimeLine::InsertAt(int32_t index, int32_t time, TimeLineEntry entry)
{
    int32_t count = times.length;
    if (!moments.SetLength(count + 1)) return false;
    if (!times.SetLength(count + 1))
    {
        moments.SetLength(count);
        return false;
    }
    size_t tail = static_cast<size_t>(count - index);
    std::memmove(&moments[index + 1], &moments[index], tail * sizeof(TimeLineEntry));
    std::memmove(&times[index + 1], &times[index], tail * sizeof(int32_t));
    moments[index] = entry;
    times[index] = time;
    return true;
}

void CTimeLine::RemoveAt(int32_t index)
{
    int32_t count = times.length;
    size_t tail = static_cast<size_t>(count - index - 1);
    std::memmove(&moments[index], &moments[index + 1], tail * sizeof(TimeLineEntry));
    std::memmove(&times[index], &times[index + 1], tail * sizeof(int32_t));
    moments.SetLength(count - 1);
    times.SetLength(count - 1);
}

bool CTimeLine::AppendEventMoment(int32_t time, CEvent* event)
{
    return InsertAt(times.length, time, reinterpret_cast<TimeLineEntry>(event));
}

void CTimeLine::AddMoment(int32_t time, int32_t script)
{
    int32_t before = LastMomentAtOrBefore(time);
    if (before >= 0 && times[before] == time) return;
    InsertAt(before + 1, time, TimeLineEntry_FromScript(script));
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script)
{
    int32_t index = FindMoment(time);
    if (index < 0) return;
    ReleaseEntry(moments[index]);
    moments[index] = TimeLineEntry_FromScript(script);
}

void CTimeLine::DeleteMoment(int32_t time)
{
    int32_t index = FindMoment(time);
    if (index < 0) return;
    ReleaseEntry(moments[index]);
    RemoveAt(index);
}

int32_t CTimeLine::FindMoment(int32_t time) const
{
    for (int32_t i = 0; i < times.length; ++i)
        if (times[i] == time) return i;
    return -1;
}

int32_t CTimeLine::FirstMomentAtOrAfter(double time) const
{
    for (int32_t i = 0; i < times.length; ++i)
        if (static_cast<double>(times[i]) >= time) return i;
    return times.length;
}

int32_t CTimeLine::LastMomentAtOrBefore(double time) const
{
    for (int32_t i = times.length - 1; i >= 0; --i)
        if (static_cast<double>(times[i]) <= time) return i;
    return -1;
}

int32_t CTimeLine::GetMomentTime(int32_t index) const
{
    return index >= 0 && index < times.length ? times[index] : 0;
}

TimeLineEntry CTimeLine::GetMoment(int32_t index) const
{
    return index >= 0 && index < moments.length ? moments[index] : 0;
}

bool CTimeLine::CheckMoments()
{
    CurrentEventType = EVENT_TYPE_TIMELINE;
    for (int32_t i = 0; i < times.length; ++i)
        CurrentEventSubtype = times[i];
    return true;
}
