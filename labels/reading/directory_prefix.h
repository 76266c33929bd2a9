#pragma once
// Names in a label list are relative to the list's folder.

#include <string>

// The part of path up to and including its last '/' or '\' (both count on
// every platform); empty when there is neither.
std::string DirectoryPrefix(const std::string& path);
