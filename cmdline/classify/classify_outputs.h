#pragma once
// The outputs a classify run names (classify's and classify-mpi's), checked
// before the first picture is read, so that a run does not do all its work
// for nothing. The write itself checks again.

#include "cmdline/classify/classify_command_line.h"

// True when the model (if the command trains) and the predictions file (if it
// writes them) can be written and none of them takes the place of a file the
// run reads (the list, the model, a picture) or of the other output;
// otherwise prints the refusal and gives false.
bool ClassifyOutputsAccepted(const ClassifyCommand& command);
