#pragma once
// Where each picture is written within the data set folder: names that show
// the class and the original name, with nothing in them that a label list,
// a shell or a file system could misread.

#include <string>
#include <vector>

#include "pictures/data_set/picture_tree.h"

// One part of a path made safe: letters, digits, '.', '_', '-', '+' and
// well-formed UTF-8 sequences stay, every other byte (white space, controls,
// quotes, slashes, bytes of no well-formed sequence) becomes '_'; a leading
// '.' or '-' gets a '_' in front; at most 96 bytes; never empty.
std::string SafeName(const std::string& text);

// For each class of the tree, the folder its pictures go to: its safe name,
// told apart (TellApart) from the other classes' where they clash.
std::vector<std::string> ClassFolderNames(const std::vector<std::string>& classes);

// For each file of the tree, in its order: "pictures/" then the split's
// folder for a split tree (its own name, made safe), the class's folder
// (ClassFolderNames), "/", the file's path below its class folder made safe
// (its folders joined by '_', its extension dropped) and ".bmp". Files that
// would get one name are told apart (TellApart) by their paths before
// ".bmp".
std::vector<std::string> WrittenNames(const PictureTree& tree);
