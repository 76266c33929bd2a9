#pragma once
// Reads a whole file into memory in one go, or opens it checked alike to be
// read in parts.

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

// A file opened and checked as ReadWholeFile opens and checks one; closed
// with the object.
class OpenedFile {
 public:
  OpenedFile() = default;
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  int fd() const { return fd_; }
  bool regular() const { return regular_; }
  // Of a regular file, when it was opened.
  std::uint64_t size() const { return size_; }

 private:
  friend ReadFileResult OpenFileToRead(const char*, std::size_t, FileKinds, OpenedFile*);
  int fd_ = -1;
  bool regular_ = false;
  std::uint64_t size_ = 0;
};

// Opens path with the checks and refusals of ReadWholeFile, reading nothing.
ReadFileResult OpenFileToRead(const char* path, std::size_t max_bytes, FileKinds kinds,
                              OpenedFile* file);

// The rest of an opened file from its offset (all of it when nothing was
// read yet), bounded as ReadWholeFile bounds it.
ReadFileResult ReadRestOfFile(const OpenedFile& file, std::size_t max_bytes,
                              std::vector<std::uint8_t>* bytes);

// The bytes [offset, offset + count) of an open file, read without moving
// its offset; false when the file has fewer (it shrank) or cannot be read.
bool ReadFileAt(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* out);
// The same, giving as many of them as the file has: fewer at its end or on
// a read error.
std::size_t ReadFileUpTo(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* out);
