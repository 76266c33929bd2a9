#pragma once
// One process's reading of its share of a list, on its own: the pictures
// read and described in order, what classify would print held back, and the
// first extraction error kept for later. Nothing here talks to another
// process.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "bmp/bmp.h"
#include "distributed/share/list_share.h"
#include "distributed/gather/raised_error.h"
#include "distributed/gather/unreadable_pictures.h"
#include "extraction/image_features.h"
#include "extraction/reading_summary.h"
#include "extraction/stream/feature_stream.h"
#include "messages/held_text.h"
#include "extraction/stream/held_lines.h"

constexpr std::uint64_t kNoError = UINT64_MAX;

// The working size, as process 0 found it on the list's first picture.
struct FirstPicture {
  int rows = 0;
  int cols = 0;
  int usable = 0;  // the extraction could be set up on it
};

struct ShareReading {
  ShareReading() : held(BlankPictureLines(&extraction)) {}

  HeldText reading{0};  // the reads' lines, all in the file: its failure is known at once
  FeatureSet set = FeatureSet::kClassic;  // the vectors handed on
  std::optional<ImageFeatures> extraction;
  HeldLines held;          // the extraction's lines, after every read's
  ReadingSummary summary;  // process 0's, of the whole list in the end
  Unreadable unreadable;   // this share's, the list's first picture aside
  std::exception_ptr error;
  std::uint64_t error_index = kNoError;  // the list entry that raised error
  BMP image;
};

// Process 0: reads the list's first picture at path and sets the extraction
// up at its size.
FirstPicture ReadListsFirstPicture(const std::string& path, ShareReading* mine);

// The other processes: the extraction set up at the size process 0 found.
void UseWorkingSize(const FirstPicture& first, ShareReading* mine);

// Reads each picture of the share in order (the list's first picture aside)
// and hands its features to on_vector, until the first extraction error.
void ReadShare(const ListShare& share, const FeatureVectorHandler& on_vector, ShareReading* mine);

// The error this process holds, raised as classify raises it; the lines the
// raising prints are held after the others.
RaisedError RaiseHeldError(ShareReading* mine);
