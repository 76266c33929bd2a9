#pragma once
// Reads a whole file into memory in one go.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ReadFileResult { kOk, kCannotOpen, kTooLarge };

// What a path may name. A picture is a regular file, so that a FIFO or a
// device named in a list neither stalls nor floods a run; a text file the
// user names on the command line may also be a pipe (a shell's process
// substitution), read until its end.
enum class FileKinds { kRegularOnly, kPipesToo };

// Reads a whole file. Fails with kCannotOpen for a path that cannot be opened
// or read (a missing file, a folder, a read error) or that kinds does not
// allow (with kRegularOnly, a FIFO, a device or a socket is refused at once,
// without waiting or reading), and with kTooLarge for a file of more than
// max_bytes, reading no further than that.
ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes, FileKinds kinds,
                             std::vector<std::uint8_t>* bytes);
