#pragma once
// What an output path names, decided before anything is written: the
// program's own standard output or error, a device or pipe written as it is,
// or a regular file that is replaced whole.

#include <sys/types.h>

#include <string>

#include "output/owned_fd.h"

struct OutputTarget {
  enum Kind {
    kStandardOutput,  // the file already open as fd 1
    kStandardError,   // the file already open as fd 2 (and not as fd 1)
    kDirect,          // a device, a FIFO, or anything else that is not a regular file
    kReplacedFile,    // a regular file, existing or to be made
  };
  Kind kind = kDirect;
  // For kReplacedFile: the file that gets the new content (a symbolic link's
  // final target, the link itself staying a link) as its folder, open, and
  // its name in that folder. Everything is done relative to the open folder,
  // so that a folder whose full path is too long still works.
  OwnedFd folder;
  std::string folder_path;  // as the path gives it ("." for none)
  std::string name;
  bool exists = false;
  // For an existing file: the permission bits and owner it keeps.
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Decides what path names and whether it may be written: an existing file the
// user may not write or could not replace by a rename (another user's file
// in a sticky folder, a file mounted on its own), a folder that does not exist
// or does not accept new files, a socket, a path in /proc or /sys and a path
// that cannot name a file are refused. Returns false with the quoted path
// and the reason in *error, written to follow words such as "Cannot write the
// model file ".
bool ResolveOutputTarget(const std::string& path, OutputTarget* target, std::string* error);
