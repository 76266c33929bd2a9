#include "pictures/data_set/written_names.h"

#include <algorithm>

#include "output/path_split.h"
#include "pictures/data_set/distinct_names.h"

namespace {

constexpr std::size_t kMaxNameBytes = 96;

bool KeptAsItIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '+' || c >= 0x80;
}

}  // namespace

std::string SafeName(const std::string& text) {
  std::string safe;
  for (unsigned char c : text) safe += KeptAsItIs(c) ? static_cast<char>(c) : '_';
  if (safe.empty() || safe[0] == '.' || safe[0] == '-') safe.insert(safe.begin(), '_');
  if (safe.size() > kMaxNameBytes) {
    std::size_t cut = kMaxNameBytes;
    // Not inside a UTF-8 sequence: back to the byte that begins it.
    while (cut > 1 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    safe.resize(cut);
  }
  return safe;
}

std::vector<std::string> ClassFolderNames(const std::vector<std::string>& classes) {
  std::vector<std::string> folders;
  for (const std::string& name : classes) folders.push_back(SafeName(name));
  TellApart(&folders, classes);
  return folders;
}

std::vector<std::string> WrittenNames(const PictureTree& tree) {
  const std::vector<std::string> class_folders = ClassFolderNames(tree.classes);
  std::vector<std::string> names(tree.files.size());
  std::vector<std::string> paths(tree.files.size());
  // The stems (without ".bmp") first, then the clashes told apart.
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    const SourceFile& file = tree.files[i];
    std::string within = file.relative;
    std::string folder;
    // Split trees: the split's folder and the class folder come off the front;
    // class trees: the class folder.
    if (tree.layout == TreeLayout::kSplit) {
      const std::size_t slash = within.find('/');
      folder += SafeName(within.substr(0, slash)) + "/";
      within = within.substr(slash + 1);
    }
    if (tree.layout != TreeLayout::kFlat) {
      folder += class_folders[static_cast<std::size_t>(file.class_index)] + "/";
      within = within.substr(within.find('/') + 1);
    }
    std::string below = WithoutExtension(within);
    std::replace(below.begin(), below.end(), '/', '_');
    names[i] = "pictures/" + folder + SafeName(below);
    paths[i] = file.relative;
  }
  TellApart(&names, paths);
  for (std::string& name : names) name += ".bmp";
  return names;
}
