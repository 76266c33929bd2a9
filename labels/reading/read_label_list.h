#pragma once
// Label list files: "name label" entries separated by any white space. Names
// are relative to the list's folder, so every name read gets the list's
// directory prefix in front.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

// A name longer than this ends the reading with a warning: no real path comes
// near it, and it keeps one absurd token (say, a binary file without white
// space) from taking unbounded memory.
constexpr std::size_t kMaxLabelListNameLength = 64 * 1024;

// Receives each entry read: the name with the list's directory prefix in
// front, and its label.
using LabelListEntryHandler = std::function<void(std::string&& path, std::int32_t label)>;

// Reads the list at list_path and hands every entry to on_entry in file order.
// A UTF-8 byte order mark at the start is skipped. A list that cannot be
// opened gives no entries and no message. Reading stops at a label that is
// missing, not a number (a label is a whole token: "9.0" or "7x" is none) or
// outside the 32-bit range (the entry is still handed on, with label 0 or
// the nearest limit), at a name longer than kMaxLabelListNameLength, or at a
// read error; each such stop writes one warning line to warnings.
void ReadLabelList(const std::string& list_path, const LabelListEntryHandler& on_entry,
                   std::ostream& warnings);
// The same, with the warnings on standard error.
void ReadLabelList(const std::string& list_path, const LabelListEntryHandler& on_entry);
