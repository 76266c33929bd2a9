/*
 * Keeps printed text as a list of runs, each either a picture size with a repeat count or a number
 * of bytes stored in text_. Add compares a picture's lines with those render_ makes for a blank
 * picture of its sides, and stores the text itself only where they differ. Replay walks the runs
 * in order, makes the blank pictures' lines again, and then empties runs and text together.
 */
#include "extraction/stream/held_lines.h"

#include <memory>
#include <sstream>
#include <utility>

#include "bmp/bmp.h"
#include "messages/cout_into.h"

namespace {

// A blank picture this large costs more to make than its lines are worth
// holding apart; no unreadable file comes near it.
constexpr long long kMostPixelsRendered = 1 << 16;

}  // namespace

HeldLines::HeldLines(Render render, std::size_t text_in_memory)
    : render_(std::move(render)), text_(text_in_memory) {}

const std::optional<std::string>& HeldLines::Rendered(int width, int height) {
  // A nullopt is remembered like any other answer, so rendered_any_ is needed to tell it from
  // nothing asked yet.
  if (!rendered_any_ || width != rendered_width_ || height != rendered_height_) {
    rendered_ = render_(width, height);
    rendered_any_ = true;
    rendered_width_ = width;
    rendered_height_ = height;
  }
  return rendered_;
}

void HeldLines::Add(const std::string& text, int width, int height) {
  if (text.empty()) return;
  const std::optional<std::string>& blank = Rendered(width, height);
  if (!blank || *blank != text) {
    AddText(text);
    return;
  }
  // Only neighbours are merged, which keeps the order: three 1 x 1 pictures in a row become {1, 1,
  // 3}, and other text between them starts a new run.
  if (!runs_.empty() && runs_.back().width == width && runs_.back().height == height) {
    ++runs_.back().count;
  } else {
    runs_.push_back(Run{width, height, 1});
  }
}

void HeldLines::AddText(const std::string& text) {
  if (text.empty()) return;
  text_.Append(text);
  text_bytes_ += text.size();
  if (!runs_.empty() && runs_.back().width < 0) {
    runs_.back().count += text.size();
  } else {
    runs_.push_back(Run{-1, -1, text.size()});
  }
}

void HeldLines::Replay(const std::function<void(const char* text, std::size_t size)>& take) {
  for (const Run& run : runs_) {
    if (run.width < 0) {
      // Take goes on where its last call ended, so the byte runs have to be taken in the order
      // they were added.
      text_.Take(static_cast<std::size_t>(run.count), take);
      continue;
    }
    const std::optional<std::string>& blank = Rendered(run.width, run.height);
    // Made as when the run was kept: the same sides gave these lines then.
    if (!blank) continue;
    for (std::uint64_t n = 0; n < run.count; ++n) take(blank->data(), blank->size());
  }
  runs_.clear();
  text_.Clear();
  text_bytes_ = 0;
}

void HeldLines::PrintTo(std::ostream& out) {
  Replay([&out](const char* text, std::size_t size) {
    out.write(text, static_cast<std::streamsize>(size));
  });
  out << std::flush;
}

HeldLines::Render BlankPictureLines(const std::optional<ImageFeatures>* extraction) {
  // Behind a shared pointer the extraction is made at the first render and reused by later ones,
  // also through copies of the returned function.
  auto own = std::make_shared<std::optional<ImageFeatures>>();
  return [extraction, own](int width, int height) -> std::optional<std::string> {
    if (!*extraction || width < 1 || height < 1 ||
        static_cast<long long>(width) * height > kMostPixelsRendered) {
      return std::nullopt;
    }
    if (!*own) {
      BMP frame;
      frame.SetSize((*extraction)->cols(), (*extraction)->rows());
      own->emplace(frame, ExtractionPath::kFastest);
    }
    BMP blank;
    if (!blank.SetSize(width, height)) return std::nullopt;
    std::stringbuf lines;
    try {
      const CoutInto capture(&lines);
      (*own)->Compute(blank);
    } catch (...) {
      return std::nullopt;
    }
    return lines.str();
  };
}
