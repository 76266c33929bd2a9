#pragma once
// Puts the report page at its path.

#include <string>

#include "report/report_page.h"

// Returns false with the reason in *error when the page could not be
// written completely.
bool WritePageFile(const TReportPage& page, const std::string& path, std::string* error);
