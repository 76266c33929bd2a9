#pragma once
// What report does: checks the page's file against its inputs, reads the
// lists (and the class names and sources when given), pairs them, writes the
// page and prints its accuracy.

#include <optional>
#include <string>

struct ReportFiles {
  std::string ground_truth_path;
  std::string predictions_path;
  std::string output_path;                // the page
  std::optional<std::string> names_path;  // class names, when given
  std::optional<std::string> sources_path;
};

// Returns the program's status; a refusal or a failed write has been
// reported on standard error, lists that cannot be compared on standard
// output (where evaluate says so).
int WriteReport(const ReportFiles& files);
