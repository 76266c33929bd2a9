#pragma once
// The folder for files that a program writes for itself and removes again.

#include <string>

// TMPDIR when it is set and not empty, else "/tmp". TMPDIR is taken as it
// is, even where it names no folder: the files then fail to be made, naming
// it, rather than going somewhere the user did not choose.
std::string TemporaryFolder();
