#pragma once
// A folder built whole beside its final place, then put there in one step:
// the final path names the earlier folder or the new one, never half of
// either, and a stopped run leaves the earlier one as it was.

#include <functional>
#include <string>

#include "output/owned_fd.h"

// Locks folder against other runs that lock it so (the lock goes with the
// descriptor, whatever ends the run); where another run holds it, calls
// on_wait once, then waits for it. False with the reason in *error.
bool LockFolder(const std::string& folder, const std::function<void()>& on_wait, OwnedFd* locked,
                std::string* error);

// Puts the folder staging in the place of final_path, whose folder is open
// as parent_fd. An earlier folder there (replace) is exchanged with it in
// one step; where the file system cannot exchange, the earlier one steps
// aside as staging + "~" for the moment between two renames. Once the move
// is on the disk (the parent synced) the earlier folder is removed; where
// that sync fails it stays at staging (or staging + "~") for the next run
// to clear. False with errno's reason in *reason when nothing was moved.
bool SwapInFolder(const std::string& staging, const std::string& final_path, bool replace,
                  int parent_fd, int* reason);

// Removes path and everything below it, as far as it can.
void RemoveTree(const std::string& path);
