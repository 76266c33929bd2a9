#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  // In base, /tmp unless a caller wants another (a fuzz target takes
  // /dev/shm, which lives in memory).
  explicit TempDir(const std::string& base = "/tmp") {
    std::string name = base + "/classify_test_XXXXXX";
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes content to name (relative to the folder) and returns the full path.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One folder for a whole fuzzing run, in memory where the machine has one,
// with "/" at its end; removed at exit.
inline const std::string& FolderForTheRun() {
  static const TempDir folder(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  static const std::string path = folder.path() + "/";
  if (folder.path().empty()) std::abort();
  return path;
}

// Writes size bytes at data to path; false when they could not all be written.
inline bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}
