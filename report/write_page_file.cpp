/*
 * Opens the path, lets WriteReportPage fill the file and closes it, turning a failure into a
 * message.
 */
#include "report/write_page_file.h"

#include <cstdio>

#include "messages/quoted_path.h"

bool WritePageFile(const TReportPage& page, const std::string& path, std::string* error) {
  std::FILE* out = path.find('\0') == std::string::npos ? std::fopen(path.c_str(), "wb") : nullptr;
  if (out == nullptr) {
    *error = "cannot open the report page " + QuotedPath(path) + " for writing";
    return false;
  }
  const bool written = WriteReportPage(page, out);
  // fclose stands first so that the file is closed even after a failed write; it also reports
  // buffered bytes that could not be written.
  if (std::fclose(out) != 0 || !written) {
    *error = "could not write the report page " + QuotedPath(path) + " completely";
    return false;
  }
  return true;
}
