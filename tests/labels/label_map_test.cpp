// Label lists held by path.

#include "labels/pairing/label_map.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(LoadLabels, KeepsTheLastLabelOfAPathAndAddsToTheMap) {
  TempDir dir;
  std::string list = dir.Write("data/gt.txt", "a.bmp 1\nb.bmp 2\na.bmp 3\n");
  TLabelMap labels = {{"kept", 7}};
  LoadLabels(list, &labels);
  // The entry already there stays, a.bmp ends with its second label, 3, and the names gain the
  // list's folder as prefix.
  EXPECT_EQ(labels, (TLabelMap{{"kept", 7}, {dir / "data/a.bmp", 3}, {dir / "data/b.bmp", 2}}));
}

}  // namespace
