#pragma once
// The one way the programs write an output file: nothing already there is
// lost when the write fails, and a stopped run leaves nothing half-written.

#include <cstdio>
#include <functional>
#include <string>

// Writes the content that write_content puts into out (true when it could
// write it all) to path:
// - a regular file, existing or new, gets the content in a temporary file in
//   its folder that is flushed, synced and renamed over it only when
//   complete; the file keeps its permission bits, a symbolic link stays a
//   link and its target (even a dangling one) gets the content;
// - the program's own standard output (/dev/stdout, or any name for the file
//   open as fd 1) is written through stdout, after what was printed before;
//   standard error (/dev/stderr, or any name for the file open as fd 2) the
//   same way through stderr;
// - a device or FIFO is written directly.
// A named temporary is ".replace.<host>.<pid>.<n>.tmp" in the folder; one
// left there by a process of this host that was killed (its process is
// gone) is removed by the next write that makes a named temporary there.
// What ResolveOutputTarget (output/output_target.h) refuses is refused
// before anything is written. An exception from write_content
// leaves path as it was, closes what was opened and goes on to the caller. Returns false with the
// quoted path and the reason in *error (when error is given), written to follow words such as
// "Cannot write the model file ".
bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE* out)>& write_content,
                 std::string* error);

// Whether ReplaceFile would start writing path at all (the checks above, and
// nothing written): for refusing an output before the work that makes it.
bool CanReplaceFile(const std::string& path, std::string* error);

// Whether ReplaceFile writes path through the program's standard output.
bool IsStandardOutput(const std::string& path);

// The same for a library that writes a file only by its name: write_named
// gets a name to write the whole content to (a file in memory, named through
// /proc; without /proc a named scratch file beside the output, or in the
// temporary folder for standard output and error), and gives true when it
// did.
bool ReplaceFileByName(const std::string& path,
                       const std::function<bool(const std::string& name)>& write_named,
                       std::string* error);
