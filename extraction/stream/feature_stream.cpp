#include "extraction/stream/feature_stream.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "bmp/bmp.h"
#include "extraction/extract_features.h"
#include "extraction/image_features.h"

namespace {

// The extraction's lines must follow the lines of reading every picture, so
// they are held back until the last picture is read: in memory, and beyond
// kHeldInMemory bytes in an unnamed temporary file, so that a list whose
// pictures all warn cannot fill the memory.
class HeldText {
 public:
  void Append(const std::string& text) {
    if (spill_ == nullptr && memory_.size() + text.size() > kHeldInMemory) {
      spill_.reset(std::tmpfile());
      if (spill_ != nullptr && !Spill(memory_)) spill_.reset();  // memory then keeps it
      if (spill_ != nullptr) std::string().swap(memory_);
    }
    if (spill_ != nullptr && Spill(text)) return;
    memory_ += text;
  }

  bool empty() const { return spill_ == nullptr && memory_.empty(); }

  // Prints everything held, in the order it came, and forgets it.
  void PrintTo(std::ostream& out) {
    if (spill_ != nullptr) {
      std::rewind(spill_.get());
      char chunk[1 << 16];
      std::size_t got;
      while ((got = std::fread(chunk, 1, sizeof chunk, spill_.get())) > 0) {
        out.write(chunk, static_cast<std::streamsize>(got));
      }
      spill_.reset();
    }
    out << memory_ << std::flush;
    std::string().swap(memory_);
  }

 private:
  static constexpr std::size_t kHeldInMemory = std::size_t{1} << 20;

  bool Spill(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), spill_.get()) == text.size();
  }

  struct Close {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string memory_;
  std::unique_ptr<std::FILE, Close> spill_;
};

// Sends std::cout into a string buffer while alive.
class CoutInto {
 public:
  explicit CoutInto(std::stringbuf* buffer) : previous_(std::cout.rdbuf(buffer)) {}
  ~CoutInto() { std::cout.rdbuf(previous_); }
  CoutInto(const CoutInto&) = delete;
  CoutInto& operator=(const CoutInto&) = delete;

 private:
  std::streambuf* previous_;
};

}  // namespace

void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector) {
  StreamFeatures(file_list, on_vector, StreamWatchers());
}

void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector,
                    const StreamWatchers& watchers) {
  const auto print = [&watchers](auto&& print_it) {
    if (watchers.before_printing) watchers.before_printing();
    print_it();
  };
  HeldText held;
  std::stringbuf printed(std::ios::in | std::ios::out);
  std::optional<ImageFeatures> extraction;
  std::exception_ptr error;
  BMP image;
  for (std::size_t index = 0; index < file_list.size(); ++index) {
    const std::string& path = file_list[index].first;
    const std::int32_t label = file_list[index].second;
    // Its lines go out at once: every picture is read before anything of the
    // extraction is printed. Only the part the extraction reads is kept, so
    // a small file claiming huge sides costs no more than that part.
    const auto read = [&] {
      return extraction ? extraction->ReadPicture(path, &image) : ReadFirstPicture(path, &image);
    };
    bool readable;
    if (watchers.before_printing) {
      {
        CoutInto capture(&printed);
        readable = read();
      }
      if (printed.in_avail() > 0) {
        print([&printed] { std::cout << printed.str() << std::flush; });
        printed.str("");
      }
    } else {
      readable = read();
    }
    if (watchers.on_read) watchers.on_read(index, image, readable);
    if (error) continue;  // the rest is only read
    const std::vector<float>* features = nullptr;
    {
      CoutInto capture(&printed);
      try {
        if (!extraction) extraction.emplace(image, ExtractionPath::kFastest);
        features = &extraction->Compute(image);
      } catch (...) {
        error = std::current_exception();
      }
    }
    if (printed.in_avail() > 0) {
      held.Append(printed.str());
      printed.str("");
    }
    if (features == nullptr) continue;
    try {
      on_vector(*features, label);
    } catch (...) {
      if (!held.empty()) print([&held] { held.PrintTo(std::cout); });
      throw;
    }
  }
  if (!held.empty()) print([&held] { held.PrintTo(std::cout); });
  if (error) RaiseExtractionError(error);
}
