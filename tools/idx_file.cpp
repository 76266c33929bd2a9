/*
 * Loads gzip-compressed IDX files in one forward pass over the decompressed bytes. Both entry
 * points open a GzipInput, let ReadHeader check the magic number and fill in the dimensions,
 * compare those with what the caller wants, and hand the stream to ReadRecords, which keeps the
 * leading records and drains the rest. The steps share the stream's position, so their order is
 * fixed. Results are built in a local object and moved to the caller once the whole file has
 * passed, so a failure leaves the output empty.
 */
#include "tools/idx_file.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Inflates one gzip member from a file, a few bytes at a time as asked, so
// that nothing is held beyond what the reader keeps.
class GzipInput {
 public:
  GzipInput() = default;
  // Copying is ruled out because stream_ points into this object's own buffer_ and owns memory
  // that inflateEnd frees; a copy would free it twice.
  GzipInput(const GzipInput&) = delete;
  GzipInput& operator=(const GzipInput&) = delete;
  ~GzipInput() {
    if (initialised_) inflateEnd(&stream_);
  }

  bool Open(const std::string& path) {
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) {
      fault_ = std::string("cannot be opened (") + std::strerror(errno) + ")";
      return false;
    }
    // 16 + MAX_WBITS: a gzip wrapper and nothing else, so a plain or
    // zlib-wrapped file is refused instead of being read as it is.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) {
      fault_ = "cannot start decompressing (out of memory)";
      return false;
    }
    initialised_ = true;
    return true;
  }

  // Fills out with up to size bytes and returns how many it gave: fewer only
  // at the end of the stream or on a fault.
  std::size_t Read(std::uint8_t* out, std::size_t size) {
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(size);
    // A request may span several refills, and one buffer may serve many requests. Once ended_ or
    // fault_ is set the loop no longer runs, so later calls return 0.
    while (stream_.avail_out > 0 && !ended_ && fault_.empty()) {
      if (stream_.avail_in == 0 && !Refill()) break;
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status == Z_NEED_DICT || status == Z_DATA_ERROR) {
        fault_ = std::string("is not intact gzip data (") +
                 (stream_.msg != nullptr ? stream_.msg : "corrupt stream") + ")";
      } else if (status == Z_MEM_ERROR) {
        fault_ = "cannot be decompressed (out of memory)";
      }
    }
    return size - stream_.avail_out;
  }

  // True when the stream ended where it should and no bytes follow it.
  bool EndsCleanly() {
    // ended_ is set when inflate has got through the gzip trailer, so a caller must first try to
    // read past the last expected byte: a Read that exactly fills its buffer can stop before the
    // trailer is checked.
    if (!ended_ || !fault_.empty()) return false;
    if (stream_.avail_in > 0 || std::fgetc(file_.get()) != EOF) {
      fault_ = "has data after the end of its gzip stream";
      return false;
    }
    return true;
  }

  bool ended() const { return ended_; }
  const std::string& fault() const { return fault_; }

 private:
  bool Refill() {
    const std::size_t got = std::fread(buffer_, 1, sizeof buffer_, file_.get());
    if (got == 0) {
      fault_ = std::ferror(file_.get()) ? "cannot be read"
                                        : "ends inside its gzip stream (a truncated file)";
      return false;
    }
    stream_.next_in = buffer_;
    stream_.avail_in = static_cast<uInt>(got);
    return true;
  }

  std::unique_ptr<std::FILE, FileClose> file_;
  // The braces zero the struct: null zalloc and zfree make zlib use its own allocator, and an
  // avail_in of 0 makes the first Read call Refill.
  z_stream stream_{};
  bool initialised_ = false;
  bool ended_ = false;
  std::string fault_;
  unsigned char buffer_[1 << 16];
};

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  // The first byte is the most significant: 00 00 EA 60 gives 0xEA60 = 60000. Without the casts a
  // byte would be promoted to int, and 0x80 or more shifted by 24 would reach its sign bit.
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

bool Fail(const std::string& path, const std::string& fault, std::string* error) {
  *error = path + ": " + fault;
  return false;
}

// The gzip layer's fault when there is one, else the IDX one.
bool FailReading(const std::string& path, const GzipInput& input, const std::string& idx_fault,
                 std::string* error) {
  return Fail(path, input.fault().empty() ? idx_fault : input.fault(), error);
}

// Reads the magic number and the dimensions; dims.size() tells how many.
bool ReadHeader(GzipInput& input, const std::string& path, std::vector<std::uint32_t>* dims,
                std::string* error) {
  std::uint8_t magic[4];
  if (input.Read(magic, 4) != 4) {
    return FailReading(path, input, "is too short for an IDX header", error);
  }
  // The caller sizes dims to say which kind of file it wants: three dimensions give 0x00000803,
  // one gives 0x00000801. A label file passed as images fails here, before a dimension is read.
  const std::uint32_t expected = 0x0800u | static_cast<std::uint32_t>(dims->size());
  if (BigEndian32(magic) != expected) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "is not an IDX file of unsigned bytes in %zu dimension%s "
                  "(magic 0x%08X expected, 0x%08X found)",
                  dims->size(), dims->size() == 1 ? "" : "s", expected, BigEndian32(magic));
    return Fail(path, text, error);
  }
  for (std::uint32_t& dim : *dims) {
    std::uint8_t bytes[4];
    if (input.Read(bytes, 4) != 4) {
      return FailReading(path, input, "ends inside its IDX header", error);
    }
    dim = BigEndian32(bytes);
  }
  return true;
}

bool CheckTake(const std::string& path, std::uint32_t in_file, const char* what,
               std::optional<std::uint32_t> take, std::string* error) {
  // Passing this check guarantees keep <= count in ReadRecords, whose unsigned count - keep would
  // otherwise wrap.
  if (!take || *take <= in_file) return true;
  return Fail(path,
              "holds " + std::to_string(in_file) + " " + what + ", fewer than the " +
                  std::to_string(*take) + " asked for",
              error);
}

// Reads `count` records of record_bytes each, appending the first `keep` of
// them to kept and passing over the rest, then checks that the data ends
// there. Kept grows with the data that really arrives.
bool ReadRecords(GzipInput& input, const std::string& path, std::uint32_t count,
                 std::size_t record_bytes, std::uint32_t keep, const char* what,
                 std::vector<std::uint8_t>* kept, std::string* error) {
  std::uint32_t done = 0;
  for (; done < keep; ++done) {
    const std::size_t old_size = kept->size();
    kept->resize(old_size + record_bytes);
    if (input.Read(kept->data() + old_size, record_bytes) != record_bytes) break;
  }
  if (done == keep) {
    std::uint8_t scratch[1 << 14];
    std::uint64_t left = static_cast<std::uint64_t>(count - keep) * record_bytes;
    while (left > 0) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof scratch));
      const std::size_t got = input.Read(scratch, want);
      left -= got;
      if (got != want) break;
    }
    // Turns the bytes still missing into records, rounding up so that a partial record counts as
    // missing. With count 10, keep 4 and 784 bytes each, left starts at 4704; if 1000 bytes
    // arrive, 3704 remain, which round up to 5 records, so done is 5: four kept and one skipped
    // whole.
    done = count - static_cast<std::uint32_t>((left + record_bytes - 1) / record_bytes);
  }
  if (done < count) {
    kept->clear();
    return FailReading(path, input,
                       "has a header announcing " + std::to_string(count) + " " + what +
                           ", but its data ends after " + std::to_string(done),
                       error);
  }
  std::uint8_t extra;
  // This one-byte read serves two checks. A byte delivered means the data is longer than
  // announced. Otherwise inflate has been pushed on to the end of the stream or into a fault, and
  // EndsCleanly can tell which.
  if (input.Read(&extra, 1) != 0) {
    kept->clear();
    return Fail(
        path, "has data after the " + std::to_string(count) + " " + what + " its header announces",
        error);
  }
  if (!input.EndsCleanly()) {
    kept->clear();
    return FailReading(path, input, "ends inside its gzip stream (a truncated file)", error);
  }
  return true;
}

}  // namespace

bool ReadIdxImages(const std::string& path, int rows, int columns,
                   std::optional<std::uint32_t> take, IdxImages* images, std::string* error) {
  *images = IdxImages{};
  // Sides of at least 1 keep their casts to unsigned exact and the record size above zero, which
  // ReadRecords divides by.
  if (rows < 1 || columns < 1) {
    return Fail(path,
                "cannot be read as images of " + std::to_string(rows) + " x " +
                    std::to_string(columns) + " pixels",
                error);
  }
  GzipInput input;
  if (!input.Open(path)) return Fail(path, input.fault(), error);
  std::vector<std::uint32_t> dims(3);
  if (!ReadHeader(input, path, &dims, error)) return false;
  if (dims[1] != static_cast<std::uint32_t>(rows) ||
      dims[2] != static_cast<std::uint32_t>(columns)) {
    return Fail(path,
                "holds images of " + std::to_string(dims[1]) + " x " + std::to_string(dims[2]) +
                    " pixels, not " + std::to_string(rows) + " x " + std::to_string(columns),
                error);
  }
  if (!CheckTake(path, dims[0], "images", take, error)) return false;
  IdxImages read;
  read.in_file = dims[0];
  read.rows = rows;
  read.columns = columns;
  // ImageBytes() multiplies rows and columns, so both must be set before this call. Without a
  // take, keep equals count and nothing is skipped.
  if (!ReadRecords(input, path, dims[0], read.ImageBytes(), take.value_or(dims[0]), "images",
                   &read.pixels, error)) {
    return false;
  }
  *images = std::move(read);
  return true;
}

bool ReadIdxLabels(const std::string& path, std::optional<std::uint32_t> take, IdxLabels* labels,
                   std::string* error) {
  *labels = IdxLabels{};
  GzipInput input;
  if (!input.Open(path)) return Fail(path, input.fault(), error);
  std::vector<std::uint32_t> dims(1);
  if (!ReadHeader(input, path, &dims, error)) return false;
  if (!CheckTake(path, dims[0], "labels", take, error)) return false;
  IdxLabels read;
  read.in_file = dims[0];
  if (!ReadRecords(input, path, dims[0], 1, take.value_or(dims[0]), "labels", &read.values,
                   error)) {
    return false;
  }
  *labels = std::move(read);
  return true;
}
