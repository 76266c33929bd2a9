/*
 * Extracts the features of one process's share of pictures, holding back printed lines and errors
 * in a ShareReading for later. The process whose share begins the list calls
 * ReadListsFirstPicture, and its result gives the others their working size through
 * UseWorkingSize. ReadShare comes next and relies on the first picture still being in the image;
 * RaiseHeldError follows if an error was kept.
 */
#include "distributed/share/share_reading.h"

#include <sstream>
#include <vector>

#include "messages/cout_into.h"

namespace {

// What print writes on std::cout, caught.
template <typename Print>
auto CatchInto(std::string* caught, Print print) {
  std::stringbuf buffer;
  struct Keep {
    std::stringbuf* buffer;
    std::string* caught;
    // The destructor fills caught even when print throws, replacing its earlier text.
    ~Keep() { *caught = buffer->str(); }
  } keep{&buffer, caught};
  const CoutInto capture(&buffer);
  return print();
}

}  // namespace

FirstPicture ReadListsFirstPicture(const std::string& path, ShareReading* mine) {
  const bool readable = mine->reading.Catch([&] { return ReadWithinFrame(path, &mine->image); });
  mine->summary.Note(path, mine->image, readable);
  std::string caught;
  CatchInto(&caught, [&] {
    try {
      mine->extraction.emplace(mine->image, ExtractionPath::kFastest, mine->set);
    } catch (...) {
      mine->error = std::current_exception();
      mine->error_index = 0;
    }
  });
  mine->held.AddText(caught);
  const std::optional<ImageFeatures>& extraction = mine->extraction;
  return {extraction ? extraction->rows() : 0, extraction ? extraction->cols() : 0,
          extraction ? 1 : 0};
}

void UseWorkingSize(const FirstPicture& first, ShareReading* mine) {
  if (first.usable != 1) return;
  // Only the sides count when they are within the frame.
  BMP sized;
  // The width comes first here: 48 rows and 64 columns make SetSize(64, 48).
  sized.SetSize(first.cols, first.rows);
  mine->extraction.emplace(sized, ExtractionPath::kFastest, mine->set);
}

void ReadShare(const ListShare& share, const FeatureVectorHandler& on_vector, ShareReading* mine) {
  std::optional<ImageFeatures>& extraction = mine->extraction;
  BMP& image = mine->image;
  std::string caught;
  for (std::size_t index = share.begin; index < share.end; ++index) {
    const auto& [path, label] = share.entry(index);
    if (index > 0) {
      // Without a working size the rest is only read, as the first was.
      const bool readable = mine->reading.Catch([&, &path = path] {
        return extraction ? extraction->ReadPicture(path, &image) : ReadWithinFrame(path, &image);
      });
      // An unreadable picture is counted but not skipped: its entry still goes on to Compute.
      if (!readable) mine->unreadable.Add(path);
    }
    // After an error the remaining pictures are still read, for their lines and the unreadable
    // count, but give no more vectors. The index kept is therefore that of the share's first
    // error.
    if (mine->error || !extraction) continue;
    const std::vector<float>* features = CatchInto(&caught, [&]() -> const std::vector<float>* {
      try {
        return &extraction->Compute(image);
      } catch (...) {
        mine->error = std::current_exception();
        mine->error_index = index;
        return nullptr;
      }
    });
    mine->held.Add(caught, image.TellWidth(), image.TellHeight());
    if (features != nullptr) on_vector(*features, label);
  }
}

RaisedError RaiseHeldError(ShareReading* mine) {
  std::string caught;
  // Lines printed while raising are added after those of the pictures.
  const RaisedError raised = CatchInto(&caught, [&] { return RaiseCaught(mine->error); });
  mine->held.AddText(caught);
  return raised;
}
