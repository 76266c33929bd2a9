#pragma once
// The sticky bit's rule: in a folder that has it, only the owner of an entry
// or of the folder (or root) may rename, replace or remove the entry. Found
// out before the work rather than from the EPERM after it.

#include <sys/stat.h>
#include <unistd.h>

// Whether this process's user is kept from moving an entry of entry_owner
// in a folder of folder_mode owned by folder_owner.
inline bool StickyFolderForbidsMove(mode_t folder_mode, uid_t folder_owner, uid_t entry_owner) {
  const uid_t user = geteuid();
  return (folder_mode & S_ISVTX) != 0 && user != 0 && entry_owner != user && folder_owner != user;
}
