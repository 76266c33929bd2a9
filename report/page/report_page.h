#pragma once
// The report page: one self-contained HTML file (styles inline, pictures as
// data: URIs), so that it still works when moved or mailed.

#include <cstddef>
#include <cstdio>
#include <string>

#include "report/inputs/class_names.h"
#include "report/inputs/picture_sources.h"
#include "report/page/confusion.h"

// Bounds that keep the page small whatever the lists hold.
constexpr std::size_t kMaxEmbeddedPictures = 200;
constexpr std::size_t kMaxEmbeddedPictureBytes = 64 * 1024;
constexpr std::size_t kMaxMatrixClasses = 60;

struct TReportPage {
  std::string ground_truth_path;
  std::string predictions_path;
  TConfusion confusion;
  TClassNames names;
  TPictureSources sources;  // of the misclassified pictures shown, when known
  // When the sources file leaves some of the pictures shown unnamed, what the
  // page says of it (UnnamedSourcesNote).
  std::string sources_note;
};

// Writes the page to out: accuracy and counts, the confusion matrix shaded by
// each cell's share of its row, precision and recall per class, and the
// first kMaxEmbeddedPictures misclassified pictures (each with the file it
// was made from, where the sources say). Returns false when
// writing failed.
bool WriteReportPage(const TReportPage& page, std::FILE* out);

// A share in the form evaluate prints its precision: six significant digits
// at most, trailing zeros dropped.
std::string ShareText(double share);

// The paths of the misclassified pictures the page shows.
std::set<std::string> ShownMisclassified(const TConfusion& confusion);
