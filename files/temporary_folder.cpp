/*
 * Picks the folder from the environment anew at each call.
 */
#include "files/temporary_folder.h"

#include <cstdlib>

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}
