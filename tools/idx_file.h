#pragma once
// Reads gzip-compressed IDX files of unsigned bytes: a file of images (three
// dimensions: count, rows, columns) or a file of labels (one dimension). The
// header is checked against the data that follows it, all of it, also when
// only the first few records are kept; memory grows with the records kept,
// never with what a header claims.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IdxImages {
  std::uint32_t in_file = 0;  // images the file holds
  int rows = 0;
  int columns = 0;
  // The images kept, one after another, each row-major from its top row.
  std::vector<std::uint8_t> pixels;

  std::size_t ImageBytes() const {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  }
  std::size_t Kept() const { return ImageBytes() == 0 ? 0 : pixels.size() / ImageBytes(); }
};

struct IdxLabels {
  std::uint32_t in_file = 0;         // labels the file holds
  std::vector<std::uint8_t> values;  // the labels kept
};

// Reads the images of path, which must be rows x columns each, keeping the
// first `take` of them (all without a take). False with a message naming the
// file and the fault when the file cannot be read, is no complete gzip
// stream, its header does not match its data, or holds fewer than `take`.
bool ReadIdxImages(const std::string& path, int rows, int columns,
                   std::optional<std::uint32_t> take, IdxImages* images, std::string* error);

// The same for a file of labels.
bool ReadIdxLabels(const std::string& path, std::optional<std::uint32_t> take, IdxLabels* labels,
                   std::string* error);
