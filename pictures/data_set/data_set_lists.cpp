/*
 * Turns the pictures of a finished data set into its text files, one line per picture or class.
 * WriteDataSetLists writes the three label lists first, then the class names, then the sources,
 * and stops at the first failure; nothing here removes the files written before it. A label is an
 * index into class_names, so the order of that vector must match the labels the pictures carry.
 */
#include "pictures/data_set/data_set_lists.h"

#include <cstdio>

#include "labels/data_set/write_label_list.h"
#include "messages/quoted_path.h"
#include "output/output_error.h"
#include "output/replace_file.h"
#include "pictures/data_set/distinct_names.h"
#include "pictures/data_set/written_names.h"

namespace {

// Counted in bytes after escaping: a name that escapes to 201 bytes is replaced by its safe name.
constexpr std::size_t kMaxNameLength = 200;

// what names the file in a message: "the list", "the class names", ...
bool WriteTextFile(const std::string& path, const std::string& text, const std::string& what,
                   std::string* error) {
  std::string reason;
  const bool written = ReplaceFile(
      path,
      [&text](std::FILE* out) {
        // An empty text passes, as 0 bytes written equal 0 wanted, so a data set without pictures
        // still gets its sources.txt.
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
      },
      &reason);
  return written || FalseWithMessage("cannot write " + what + " " + reason, error);
}

bool WriteList(const std::string& path, const std::vector<ListedPicture>& pictures,
               PictureList list, std::string* error) {
  TFileList entries;
  for (const ListedPicture& picture : pictures) {
    if (picture.list == list) entries.emplace_back(picture.name, picture.label);
  }
  std::string reason;
  // With no entries this succeeds before WriteLabelList is called, so that list gets no file.
  return entries.empty() || WriteLabelList(entries, path, &reason) ||
         FalseWithMessage("cannot write the list " + reason, error);
}

std::string NamesFileName(const std::string& folder_name) {
  const std::string name = EscapedName(folder_name);
  const bool blank_at_end = name.empty() || name.front() == ' ' || name.back() == ' ';
  if (blank_at_end || name.size() > kMaxNameLength) return SafeName(folder_name);
  return name;
}

}  // namespace

std::vector<std::string> NamesFileNames(const std::vector<std::string>& folder_names) {
  std::vector<std::string> names;
  for (const std::string& folder_name : folder_names) names.push_back(NamesFileName(folder_name));
  // A folder " cat" becomes "_cat" and would meet a real "_cat"; the hashes of the untouched
  // folder names separate them.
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
    if (!WriteTextFile(folder + "/names.txt", names, "the class names", error)) return false;
  }
  // "picture source": the source is the rest of the line, blanks and all,
  // escaped as names are shown so that it stays one line and reads back.
  std::string sources;
  for (const ListedPicture& picture : pictures) {
    sources += picture.name + " " + EscapedName(picture.source) + "\n";
  }
  return WriteTextFile(folder + "/sources.txt", sources, "the sources", error);
}
