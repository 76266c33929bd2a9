#pragma once
// What a folder of pictures holds, found before anything is decoded: the
// classes (one sub-folder each), the picture files of each class, and what
// was passed over and why.

#include <cstddef>
#include <string>
#include <vector>

enum class TreeLayout {
  kClasses,  // ROOT/<class>/...: split here by a share
  kSplit,    // ROOT/train/<class>/... with ROOT/test/, ROOT/val/ or both: kept as it is
  kFlat,     // ROOT/<picture>: one list, label 0
};

// The list a picture of a split tree goes to: a val/ folder beside train/
// alone is the test list; beside train/ and test/ it has its own.
enum class GivenSplit { kNone, kTrain, kVal, kTest };

struct SourceFile {
  std::string relative;  // the path within ROOT, parts joined by '/'
  int class_index = 0;   // into PictureTree::classes; 0 in a flat folder
  GivenSplit split = GivenSplit::kNone;
};

enum class PassedOverKind {
  kHidden,          // a name beginning with '.'
  kOutsideClasses,  // a file beside the class folders
  kUnreadable,      // a file or folder that cannot be read or looked at
  kSeenBefore,      // a folder reached again through a link
  kTooDeep,         // folders nested deeper than kMaxFolderDepth
  kNotAFile,        // a device, socket or pipe
  kEmptyClass,      // a class folder holding no file
};

struct PassedOver {
  PassedOverKind kind = PassedOverKind::kHidden;
  std::string relative;
};

struct PictureTree {
  TreeLayout layout = TreeLayout::kClasses;
  std::vector<std::string> classes;  // folder names in byte order: labels 0...
  std::vector<SourceFile> files;     // by class, then by path in byte order
  std::vector<PassedOver> passed_over;
};

constexpr int kMaxFolderDepth = 32;

// Looks through root. False with the reason in *error when root itself
// cannot be read or is not a folder, or when its top folders look like a
// split (train, val, test in any case) but are not one: a split name beside
// class names, a split without train/, a split name twice. Everything below
// is either taken or passed over with its reason.
bool ScanPictureTree(const std::string& root, PictureTree* tree, std::string* error);
