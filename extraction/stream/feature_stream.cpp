#include "extraction/stream/feature_stream.h"

#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "bmp/bmp.h"
#include "extraction/extract_features.h"
#include "extraction/image_features.h"
#include "extraction/stream/held_lines.h"
#include "messages/cout_into.h"

void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector) {
  StreamFeatures(file_list, on_vector, StreamWatchers());
}

void StreamFeatures(const TFileList& file_list, const FeatureVectorHandler& on_vector,
                    const StreamWatchers& watchers, FeatureSet set) {
  const auto print = [&watchers](auto&& print_it) {
    if (watchers.before_printing) watchers.before_printing();
    print_it();
  };
  // The extraction's lines must follow the lines of reading every picture,
  // so they are held back until the last picture is read.
  std::optional<ImageFeatures> extraction;
  HeldLines held(BlankPictureLines(&extraction));
  std::stringbuf printed(std::ios::in | std::ios::out);
  std::exception_ptr error;
  BMP image;
  for (std::size_t index = 0; index < file_list.size(); ++index) {
    const std::string& path = file_list[index].first;
    const std::int32_t label = file_list[index].second;
    // Its lines go out at once: every picture is read before anything of the
    // extraction is printed. Only the part the extraction reads is kept, so
    // a small file claiming huge sides costs no more than that part.
    const auto read = [&] {
      return extraction ? extraction->ReadPicture(path, &image) : ReadWithinFrame(path, &image);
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
        if (!extraction) extraction.emplace(image, ExtractionPath::kFastest, set);
        features = &extraction->Compute(image);
      } catch (...) {
        error = std::current_exception();
      }
    }
    if (printed.in_avail() > 0) {
      held.Add(printed.str(), image.TellWidth(), image.TellHeight());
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
