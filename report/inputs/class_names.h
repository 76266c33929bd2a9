#pragma once
// Class names for the report: a text file of "label name" lines.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using TClassNames = std::map<std::int32_t, std::string>;

// A names file is a handful of short lines; anything larger is no names file.
constexpr std::size_t kMaxClassNamesFileBytes = 1024 * 1024;
constexpr std::size_t kMaxClassNameLength = 200;

// Reads lines of a 32-bit label, white space, and the name: the rest of the
// line without surrounding white space (it may hold blanks). Blank lines are
// skipped; CR LF line ends read like LF; a UTF-8 byte order mark at the
// start is skipped. Returns false with the reason in *error for a file that
// cannot be read or is too large, a line without a label or a name, a name
// that is too long, and a label named twice.
bool LoadClassNames(const std::string& path, TClassNames* names, std::string* error);

// The class's name when one is known, else its label in decimal.
std::string ClassTitle(const TClassNames& names, std::int32_t label);
