#pragma once
// A folder of pictures, one sub-folder per class, to a data set folder for
// classify: the pictures as side x side 24-bit BMP files, the label lists,
// the class names and where each picture came from.

#include <cstddef>
#include <iosfwd>
#include <string>

struct PrepareSettings {
  std::string root;         // the picture folder
  std::string out;          // the data set folder to write
  int side = 32;            // 16...32
  double test_share = 0.2;  // 0 <= share < 1
  unsigned threads = 0;     // 0: one per processor it may run on
};

// The threads that convert the pictures when threads are asked for: as
// many, or for 0 one per processor this process may run on (counted as
// classify counts them); from 1 to 256.
unsigned ConversionThreads(unsigned asked);

// What a run made, for its summary and its tests.
struct PrepareCounts {
  std::size_t written = 0;
  std::size_t skipped = 0;
};

// Does the whole run. The summary goes to summary (standard error in the
// program); a progress line is drawn on a terminal. False with the reason in
// *error when nothing could be made: an earlier data set folder then stays
// as it was.
bool PrepareDataSet(const PrepareSettings& settings, std::ostream& summary, PrepareCounts* counts,
                    std::string* error);
