// Runner switches set from the command line.
#include "Files/Runner/Runner_CommandLine.h"

RunnerSwitches CommandLine;
