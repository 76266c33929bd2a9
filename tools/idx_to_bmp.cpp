/*
 * Checks that an image file and a label file belong together and writes them out as BMP pictures
 * with a text list. ReadIdxSplit loads both files with the same take and compares the totals their
 * headers give. WriteBmpSplit then builds the pictures and the list inside a temporary folder and,
 * once both are written, replaces an earlier split by removals and renames. StagingFolder cleans
 * up on each return after that folder has been made.
 */
#include "tools/idx_to_bmp.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "bmp/bmp_writer.h"

namespace fs = std::filesystem;

namespace {

// Removes the staging folder with whatever it holds, unless it was emptied
// into place.
struct StagingFolder {
  std::string path;
  StagingFolder() = default;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder() {
    std::error_code ignored;
    // An empty path means that no staging folder was made. Errors are dropped because a destructor
    // has no way to report them.
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

bool Fail(const std::string& message, std::string* error) {
  *error = message;
  return false;
}

bool Fail(const std::string& what, const std::error_code& code, std::string* error) {
  return Fail(what + ": " + code.message(), error);
}

// Names sort in file order: at least five digits, more when the split needs them.
std::string PictureName(std::size_t index, std::size_t count) {
  std::size_t digits = 5;
  // A count of 100000 ends at index 99999 and keeps five digits; 100001 makes the loop run once
  // and gives six, so index 7 becomes 000007.bmp.
  for (std::size_t limit = 100000; limit < count; limit *= 10) ++digits;
  const std::string number = std::to_string(index);
  return std::string(digits > number.size() ? digits - number.size() : 0, '0') + number + ".bmp";
}

}  // namespace

bool ReadIdxSplit(const std::string& images_path, const std::string& labels_path, int rows,
                  int columns, std::optional<std::uint32_t> take, IdxSplit* split,
                  std::string* error) {
  *split = IdxSplit{};
  IdxSplit read;
  if (!ReadIdxImages(images_path, rows, columns, take, &read.images, error)) return false;
  if (!ReadIdxLabels(labels_path, take, &read.labels, error)) return false;
  // The totals are compared, not the kept records: with a take of 100, files of 60000 and 10000
  // records would each keep 100 and look matched.
  if (read.images.in_file != read.labels.in_file) {
    return Fail(images_path + " holds " + std::to_string(read.images.in_file) + " images but " +
                    labels_path + " holds " + std::to_string(read.labels.in_file) + " labels",
                error);
  }
  if (read.images.Kept() == 0) return Fail(images_path + " holds no images", error);
  *split = std::move(read);
  return true;
}

bool WriteBmpSplit(const std::string& folder, const std::string& name, const IdxSplit& split,
                   std::string* error) {
  const std::size_t count = split.images.Kept();
  // The loop below takes labels.values[i] for each kept image, so the two lengths must agree.
  if (count != split.labels.values.size()) {
    return Fail("split " + name + " has " + std::to_string(count) + " images but " +
                    std::to_string(split.labels.values.size()) + " labels",
                error);
  }
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) return Fail("cannot make the folder " + folder, code, error);

  // The staging folder sits inside the target folder so that the renames at the end stay within
  // one file system. mkdtemp replaces the six X characters in place, so pattern holds the real
  // name afterwards.
  std::string pattern = folder + "/.staging-" + name + "-XXXXXX";
  StagingFolder staging;
  if (mkdtemp(pattern.data()) == nullptr) {
    return Fail("cannot make a staging folder in " + folder,
                std::error_code(errno, std::generic_category()), error);
  }
  staging.path = pattern;
  const std::string staged_pictures = staging.path + "/" + name;
  const std::string staged_list = staging.path + "/" + name + ".txt";
  fs::create_directory(staged_pictures, code);
  if (code) return Fail("cannot make the folder " + staged_pictures, code, error);

  const IdxImages& images = split.images;
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string picture = PictureName(i, count);
    const std::uint8_t* grey = images.pixels.data() + i * images.ImageBytes();
    const bool written = Write24BitBmp(
        staged_pictures + "/" + picture, images.columns, images.rows, [&](int x, int y) {
          const std::uint8_t value =
              grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(images.columns) +
                   static_cast<std::size_t>(x)];
          return RGBApixel{value, value, value, 0};
        });
    if (!written) return Fail("cannot write " + staged_pictures + "/" + picture, error);
    // A line looks like "train/00000.bmp 7"; to_string promotes the byte to int, so the label is
    // written as a number and not as a character.
    list += name + "/" + picture + " " + std::to_string(split.labels.values[i]) + "\n";
  }
  {
    std::ofstream file(staged_list, std::ios::binary);
    file << list;
    // Closing flushes what is still buffered, so a full disk shows in the stream state before the
    // list is moved.
    file.close();
    if (!file) return Fail("cannot write " + staged_list, error);
  }

  // The old list goes first and the new one comes last, so that at no moment
  // does a list name pictures that are not all there.
  const std::string pictures = folder + "/" + name;
  const std::string list_path = folder + "/" + name + ".txt";
  // On a first run there is nothing to remove; fs::remove and fs::remove_all report no error for a
  // missing path.
  fs::remove(list_path, code);
  if (code) return Fail("cannot remove the old " + list_path, code, error);
  fs::remove_all(pictures, code);
  if (code) return Fail("cannot remove the old " + pictures, code, error);
  fs::rename(staged_pictures, pictures, code);
  if (code) return Fail("cannot move " + staged_pictures + " to " + pictures, code, error);
  fs::rename(staged_list, list_path, code);
  if (code) return Fail("cannot move " + staged_list + " to " + list_path, code, error);
  return true;
}
