#include "pictures/data_set/written_names.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace {

constexpr std::size_t kMaxNameBytes = 96;

bool KeptAsItIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '+' || c >= 0x80;
}

std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2)) {
    return name;
  }
  return name.substr(0, dot);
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

std::vector<std::string> WrittenNames(const PictureTree& tree) {
  std::vector<std::string> names(tree.files.size());
  // The stems (without ".bmp") first, then the clashes told apart in path
  // order.
  for (std::size_t i = 0; i < tree.files.size(); ++i) {
    const SourceFile& file = tree.files[i];
    std::string within = file.relative;
    std::string folder;
    // Split trees: the split's folder and the class folder come off the front;
    // class trees: the class folder.
    const int prefix_parts = tree.layout == TreeLayout::kSplit     ? 2
                             : tree.layout == TreeLayout::kClasses ? 1
                                                                   : 0;
    for (int part = 0; part < prefix_parts; ++part) {
      const std::size_t slash = within.find('/');
      folder += SafeName(within.substr(0, slash)) + "/";
      within = within.substr(slash + 1);
    }
    std::string below = WithoutExtension(within);
    std::replace(below.begin(), below.end(), '/', '_');
    names[i] = "pictures/" + folder + SafeName(below);
  }
  std::vector<std::size_t> order(tree.files.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&tree](std::size_t a, std::size_t b) {
    return tree.files[a].relative < tree.files[b].relative;
  });
  std::set<std::string> taken;
  for (std::size_t index : order) {
    std::string name = names[index] + ".bmp";
    for (int number = 2; !taken.insert(name).second; ++number) {
      name = names[index] + "-" + std::to_string(number) + ".bmp";
    }
    names[index] = name;
  }
  return names;
}
