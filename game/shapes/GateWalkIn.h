// The walk-in that the warp gates share. A gate finds the player in a circle of radius 32
// around (x, y + 24), a point 24 pixels below the gate's origin; while the gate is idle
// (`kidou_on` and `transport` both 0) the player in contact is asked to draw its up-arrow
// prompt, and up pressed while the player stands on the ground activates the gate: `kidou_on`
// becomes 1 and the player's own inputs give way to the virtual buttons (`input_task.ignore_A`
// 1). The gate then walks the player in by holding virtual right or left, a step at a time,
// until the player's x is within 5 pixels of the gate's x (exactly 5 counts as arrived).
//
// A gate's step calls them in this order:
//     const bool contact = Game_GateContact(self, other);
//     Game_GateApproach(self, other, contact);
//     if (<walking in> && Game_GateWalkIn(self, other)) { <what arriving does for this gate> }
// Which state counts as walking in, and what arriving starts (the pause map, the white fade),
// is the gate's own; the walk-in holds no buttons in the step of the arrival and clears none.
#pragma once

class CInstance;

// Whether a `player` instance touches the gate's contact circle (bounding-box precision,
// the gate itself not excluded).
bool Game_GateContact(CInstance* self, CInstance* other);
// The up prompt and the activation, only with `contact`.
void Game_GateApproach(CInstance* self, CInstance* other, bool contact);
// One step of the walk-in: holds virtual right while the player is more than 5 pixels left of
// the gate, virtual left while more than 5 pixels right; true once within 5 pixels. Without a
// player its x reads 0.
bool Game_GateWalkIn(CInstance* self, CInstance* other);
