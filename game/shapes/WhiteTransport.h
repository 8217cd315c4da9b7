// The white fade that carries the player to another room: while the owner's `transport` is 1
// the music is asked to fade out, the owner's `trans_count` grows by 0.5 a step to 100 and then
// `trans_inval` counts the steps at full white; at the 10th the arrival code is set, the
// player's buttons are held and the stage controller and the room are sent on. The fade is
// drawn on the GUI layer as a white screen at `trans_count` x 0.01.
#pragma once

class CInstance;

// One step of the running transport to `room` with arrival code `arrival`: true in the step
// in which the room change is asked (it happens at the end of the step's pass).
bool Game_TransportStep(CInstance* self, CInstance* other, int room, int arrival);
// The white screen, only while the owner's `transport` is set; the draw alpha is 1 afterwards
// and the colour white.
void Game_DrawTransport(CInstance* self, CInstance* other);
