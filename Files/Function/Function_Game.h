// Game built-ins: ending the game.
#pragma once

struct ScriptValue;

// game_end: with an argument, the process exit code becomes it; unless the game is
// already ending, the room-switch code asks the frame loop to end the game.
void Game_EndDirect(int argc, ScriptValue* args);
