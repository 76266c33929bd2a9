#include "pictures/data_set/written_names.h"

#include <algorithm>

#include "files/path_split.h"
#include "pictures/data_set/distinct_names.h"

namespace {

constexpr std::size_t kMaxNameBytes = 96;

bool KeptAsItIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '+';
}

// The length of the well-formed UTF-8 sequence of two to four bytes that
// begins at text[start], or 0: overlong forms, surrogates (U+D800 to U+DFFF),
// code points above U+10FFFF, stray continuation bytes and cut sequences are
// not one.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t start) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char lead = byte(start);
  std::size_t length = 0;
  // The range the second byte must lie in; the later ones are 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // below: overlong
    if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
  } else {
    return 0;
  }
  if (byte(start + 1) < low || byte(start + 1) > high) return 0;
  for (std::size_t i = start + 2; i < start + length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string SafeName(const std::string& text) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t sequence = Utf8SequenceAt(text, i);
    if (sequence > 0) {
      safe.append(text, i, sequence);
      i += sequence;
    } else {
      safe += KeptAsItIs(static_cast<unsigned char>(text[i])) ? text[i] : '_';
      ++i;
    }
  }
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
