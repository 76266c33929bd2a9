#pragma once
// How the output stage words a failure: the quoted path, then the reason, so
// that a caller can put its own words in front ("Cannot write the model file
// "). Each gives false, the result of the step that failed.

#include <cerrno>
#include <cstring>
#include <string>

#include "messages/quoted_path.h"

// Hands message to the caller, if it wants one, and gives false.
inline bool FalseWithMessage(const std::string& message, std::string* error) {
  if (error != nullptr) *error = message;
  return false;
}

inline bool FalseWithReason(const std::string& path, const std::string& reason,
                            std::string* error) {
  return FalseWithMessage(QuotedPath(path) + ": " + reason, error);
}

// An error number of 0 (a failure that set none) reads as an I/O error.
inline bool FalseWithErrno(const std::string& path, int error_number, std::string* error) {
  return FalseWithReason(path, std::strerror(error_number != 0 ? error_number : EIO), error);
}
