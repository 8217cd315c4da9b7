// TestPreparedGame: a prepared game on the loopback output, and the queued asynchronous events.
#include "tests/support/TestPreparedGame.h"

#include <algorithm>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Sound.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Support/Support_Data_Structures.h"

PreparedGame::PreparedGame(bool newSystem, const std::function<void(GameDataDescription&)>& describe,
                           const audio::LoopbackOptions& options)
    : backend(options)
{
    HttpRequests_DropAll(); // only the events of this game are listed
    int32_t id;
    if (!Function_Find("audio_play_sound", &id) && !Function_Find("sound_play", &id))
        Audio_RegisterBuiltins();
    GameDataDescription d = TestGameData::Describe();
    d.writeOptions = true;
    if (newSystem) d.options.flags |= 1ull << 2;
    if (describe) describe(d);
    loaded = data.Load(GameData_Write(d));
    if (loaded) prepared = PrepareResources();
}

PreparedGame::~PreparedGame()
{
    Sound_StopDevice();
    // The listener and emitter records outlive the sound system's shutdown, with the settings
    // the game gave them: they go with the game.
    Audio_EmittersFree();
    Sound_FreeAll();
    HttpRequests_DropAll();
    Buffer_FreeAll(); // the byte buffers the game's sounds and queues played
}

void PreparedGame::Frame(int32_t outputFrames)
{
    backend.Render(outputFrames);
    SoundTick();
}

std::vector<QueuedAsyncEvent> QueuedAsyncEvents()
{
    std::vector<QueuedAsyncEvent> events;
    HttpRequests_Lock();
    for (HttpRequestContext* r = HttpRequests; r; r = r->next)
    {
        if (r->process != AsyncEvent_Process || !r->userData) continue;
        const auto* data = static_cast<const AsyncEventData*>(r->userData);
        QueuedAsyncEvent event{data->subtype, data->buffer, {}, {}};
        DsMutexGuard guard;
        if (CDS_Map* map = DsMap_Get(data->map))
            for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key))
                if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::Real))
                    event.reals[ScriptValue_GetStringText(&e->key)] = e->value.real;
                else if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::String))
                    event.texts[ScriptValue_GetStringText(&e->key)] = ScriptValue_GetStringText(&e->value);
        events.push_back(event);
    }
    HttpRequests_Unlock();
    // A new record becomes the head unless appended; queued events are appended in order.
    return events;
}
