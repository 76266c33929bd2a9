#include "distributed/share/text_spool.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ios>
#include <stdexcept>
#include <string>
#include <system_error>

TextSpool::TextSpool() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string name = (folder / "classify_text_XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("Cannot make a temporary file in " + folder.string());
  close(fd);
  const bool opened = file_.open(name, std::ios::in | std::ios::out | std::ios::binary |
                                           std::ios::trunc) != nullptr;
  // Open or not, the name goes: the file lives on only as long as it is open.
  std::remove(name.c_str());
  if (!opened) throw std::runtime_error("Cannot open a temporary file in " + folder.string());
}

std::size_t TextSpool::size() {
  const auto end = file_.pubseekoff(0, std::ios::end, std::ios::out);
  return end < 0 ? 0 : static_cast<std::size_t>(end);
}

void TextSpool::Replay(const std::function<void(const char* text, std::size_t size)>& take) {
  file_.pubsync();
  file_.pubseekpos(0, std::ios::in);
  char chunk[1 << 16];
  std::streamsize got;
  while ((got = file_.sgetn(chunk, sizeof chunk)) > 0) take(chunk, static_cast<std::size_t>(got));
  file_.pubseekoff(0, std::ios::end, std::ios::out);
}
