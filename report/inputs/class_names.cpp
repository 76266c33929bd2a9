/*
 * Reads class names into a map and looks titles up in it. LoadClassNames takes the whole file into
 * memory, walks it line by line, has SplitLine cut each line into label and name, and stops at the
 * first bad line with its number in the error. The result is collected in a local map and handed
 * over at the end, so a failed load leaves *names as it was.
 */
#include "report/inputs/class_names.h"

#include <vector>

#include "files/read_whole_file.h"
#include "labels/reading/byte_order_mark.h"
#include "labels/reading/label_token.h"
#include "messages/quoted_path.h"

namespace {

bool IsBlank(char c) {
  // The carriage return counts as a blank so that Trimmed drops it from the end of a CR LF line.
  return c == ' ' || c == '\t' || c == '\r';
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Splits "label name" into its parts; false when the line does not begin with
// a 32-bit label followed by white space and a name.
bool SplitLine(const std::string& line, std::int32_t* label, std::string* name) {
  std::size_t label_end = 0;
  const ParsedLabel parsed = ReadLabelToken(line, &label_end);
  // "7" alone ends with its label and "7cat" has no blank after the digit; both are refused.
  if (parsed.kind != LabelToken::kLabel || label_end == line.size() || !IsBlank(line[label_end])) {
    return false;
  }
  *label = parsed.value;
  *name = Trimmed(line.substr(label_end));
  return !name->empty();
}

}  // namespace

bool LoadClassNames(const std::string& path, TClassNames* names, std::string* error) {
  std::vector<std::uint8_t> bytes;
  // c_str() would end at an embedded null byte and so name another file; such a path is reported
  // as one that cannot be read.
  const ReadFileResult read =
      path.find('\0') != std::string::npos
          ? ReadFileResult::kCannotOpen
          : ReadWholeFile(path.c_str(), kMaxClassNamesFileBytes, FileKinds::kPipesToo, &bytes);
  if (read == ReadFileResult::kCannotOpen) {
    *error = "cannot read the class names file " + QuotedPath(path);
    return false;
  }
  if (read == ReadFileResult::kTooLarge) {
    *error = "the class names file " + QuotedPath(path) + " is larger than 1 MiB";
    return false;
  }
  TClassNames loaded;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t line_begin = ByteOrderMarkLength(text.data(), text.size());
  // The number goes up for blank lines too, so an error gives the line's place in the file. A last
  // line without a line end runs to the end of the text.
  for (std::size_t line_number = 1; line_begin < text.size(); ++line_number) {
    std::size_t line_end = text.find('\n', line_begin);
    if (line_end == std::string::npos) line_end = text.size();
    const std::string line = Trimmed(text.substr(line_begin, line_end - line_begin));
    line_begin = line_end + 1;
    if (line.empty()) continue;
    const std::string where =
        "line " + std::to_string(line_number) + " of the class names file " + QuotedPath(path);
    std::int32_t label = 0;
    std::string name;
    if (!SplitLine(line, &label, &name)) {
      *error = where + " is not a 32-bit label followed by a name";
      return false;
    }
    if (name.size() > kMaxClassNameLength) {
      *error = where + " has a name longer than " + std::to_string(kMaxClassNameLength) + " bytes";
      return false;
    }
    // emplace keeps the entry already there and returns false in second, which is how a repeated
    // label shows.
    if (!loaded.emplace(label, name).second) {
      *error = where + " names label " + std::to_string(label) + " a second time";
      return false;
    }
  }
  *names = std::move(loaded);
  return true;
}

std::string ClassTitle(const TClassNames& names, std::int32_t label) {
  auto name = names.find(label);
  return name == names.end() ? std::to_string(label) : name->second;
}
