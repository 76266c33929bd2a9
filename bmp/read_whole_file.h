#pragma once
// Reads a whole file into memory in one go.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ReadFileResult { kOk, kCannotOpen, kTooLarge };

// Reads a regular file. Fails with kCannotOpen for a path that cannot be
// opened or read (a missing file, a read error) or is no regular file (a
// FIFO, a device, a socket or a folder: refused at once, without waiting or
// reading), and with kTooLarge for a file of more than max_bytes, reading no
// further than that.
ReadFileResult ReadWholeFile(const char* path, std::size_t max_bytes,
                             std::vector<std::uint8_t>* bytes);
