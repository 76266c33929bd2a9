#pragma once
// The text files of a data set folder: the label lists, the class names and
// the sources of the pictures.

#include <cstdint>
#include <string>
#include <vector>

enum class PictureList { kTrain, kVal, kTest };

struct ListedPicture {
  std::string name;  // relative to the data set folder
  std::int32_t label = 0;
  std::string source;  // the file it was made from
  PictureList list = PictureList::kTrain;
};

// folder/train.txt, folder/val.txt and folder/test.txt (those with
// entries), folder/names.txt when class_names is not empty, and
// folder/sources.txt, each picture in the order given. False with the reason
// in *error.
bool WriteDataSetLists(const std::string& folder, const std::vector<ListedPicture>& pictures,
                       const std::vector<std::string>& class_names, std::string* error);

// The class folders' names as lines of names.txt can hold them: escaped as
// every name is shown (EscapedName), blanks at either end (which the reader trims) and
// an empty name become the folder's safe name, at most 200 bytes; names
// that then clash are told apart (TellApart) by the folders' names.
std::vector<std::string> NamesFileNames(const std::vector<std::string>& folder_names);
