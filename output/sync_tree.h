#pragma once
// A folder a run has written, and everything in it, on the disk: only those
// files and folders are flushed, not the rest of the file system, whose
// other writers' pages may take minutes on a busy disk.

#include <string>

// Flushes every regular file and every folder below folder (links are not
// followed), and folder itself, before it returns. False with the path that
// failed and the reason in *error.
bool SyncTree(const std::string& folder, std::string* error);
