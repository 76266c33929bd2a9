#pragma once
// Where the pictures of a data set came from: the sources file that prepare
// writes beside its lists, a line "picture source" for every picture written
// (the picture's name relative to the file's folder, a blank, and the
// original file's name, blanks and all, as prepare shows it).

#include <cstddef>
#include <map>
#include <set>
#include <string>

// The source of each picture, keyed by the picture's path as the ground
// truth gives it.
using TPictureSources = std::map<std::string, std::string>;

// A file larger than this (a hundred times prepare's file for a million
// pictures) is no sources file; its lines are bound by kMaxSourceLineBytes.
constexpr std::size_t kMaxSourcesFileBytes = std::size_t{1} << 30;

// Reads the sources of the pictures in wanted (paths as the ground truth
// gives them) from the file at path, keeping no others, so that a large file
// costs no more memory than the pictures shown. A line's picture is its name
// with the sources file's folder in front; it is a wanted picture when both
// paths are spelled alike, or when their folders are the same folder on the
// file system and their names are alike (so "./set/", "set//", an absolute
// path and a link to the folder all meet). Blank lines are skipped; CR
// LF line ends read like LF; a UTF-8 byte order mark at the start is skipped.
// Returns false with the reason in *error for a file that cannot be read or
// is neither a regular file nor a pipe, a line without a blank between
// picture and source, a line that is too long, and a file that is too large.
bool LoadPictureSources(const std::string& path, const std::set<std::string>& wanted,
                        TPictureSources* sources, std::string* error);

// Empty when the sources file at path named every one of the shown pictures;
// otherwise says how many it named, as words that follow "Warning: " (such
// as "the sources file "set/sources.txt" names none of the 3 pictures
// shown").
std::string UnnamedSourcesNote(const std::string& path, std::size_t shown, std::size_t named);
