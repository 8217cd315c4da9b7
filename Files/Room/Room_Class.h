// Room_Class: the room record, as far as the event dispatch reads it.
#pragma once

class CRoom
{
  public:
    bool persistent = false; // the room keeps its state when the game leaves it
};

// The running room, null before the first room starts.
extern CRoom* CurrentRoom;
