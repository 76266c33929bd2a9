#include "pictures/data_set/data_set_lists.h"

#include <fstream>

#include "labels/data_set/save_predictions.h"
#include "messages/terminal_text.h"
#include "output/output_error.h"
#include "pictures/data_set/distinct_names.h"
#include "pictures/data_set/written_names.h"

namespace {

constexpr std::size_t kMaxNameLength = 200;

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) return FalseWithErrno(path, errno, error);
  return true;
}

bool WriteList(const std::string& path, const std::vector<ListedPicture>& pictures,
               PictureList list, std::string* error) {
  TFileList entries;
  std::vector<std::int32_t> labels;
  for (const ListedPicture& picture : pictures) {
    if (picture.list != list) continue;
    entries.push_back({picture.name, picture.label});
    labels.push_back(picture.label);
  }
  if (entries.empty()) return true;
  return SavePredictions(entries, labels, path, error);
}

std::string NamesFileName(const std::string& folder_name) {
  std::string name = folder_name;
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  const bool blank_at_end = name.empty() || name.front() == ' ' || name.back() == ' ';
  if (blank_at_end || name.size() > kMaxNameLength) return SafeName(folder_name);
  return name;
}

}  // namespace

std::vector<std::string> NamesFileNames(const std::vector<std::string>& folder_names) {
  std::vector<std::string> names;
  for (const std::string& folder_name : folder_names) names.push_back(NamesFileName(folder_name));
  TellApart(&names, folder_names);
  return names;
}

bool WriteDataSetLists(const std::string& folder, const std::vector<ListedPicture>& pictures,
                       const std::vector<std::string>& class_names, std::string* error) {
  if (!WriteList(folder + "/train.txt", pictures, PictureList::kTrain, error) ||
      !WriteList(folder + "/val.txt", pictures, PictureList::kVal, error) ||
      !WriteList(folder + "/test.txt", pictures, PictureList::kTest, error)) {
    return false;
  }
  if (!class_names.empty()) {
    const std::vector<std::string> shown = NamesFileNames(class_names);
    std::string names;
    for (std::size_t label = 0; label < shown.size(); ++label) {
      names += std::to_string(label) + " " + shown[label] + "\n";
    }
    if (!WriteTextFile(folder + "/names.txt", names, error)) return false;
  }
  // "picture source": the source is the rest of the line, blanks and all;
  // control characters in it are escaped so that it stays one line.
  std::string sources;
  for (const ListedPicture& picture : pictures) {
    sources += picture.name + " " + EscapeControlCharacters(picture.source) + "\n";
  }
  return WriteTextFile(folder + "/sources.txt", sources, error);
}
