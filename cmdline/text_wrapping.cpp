#include "cmdline/text_wrapping.h"

#include <vector>

namespace CommandLineProcessing {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\a' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t' ||
         c == '\v';
}

std::string::size_type leadingWhiteSpace(const std::string& text) {
  std::string::size_type count = 0;
  while (count < text.size() && isWhiteSpace(text[count])) ++count;
  return count;
}

}  // namespace

std::string trimmedString(const std::string& text) {
  const std::string::size_type begin = leadingWhiteSpace(text);
  if (begin == text.size()) return std::string();
  std::string::size_type end = text.size();
  while (isWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string formatString(const std::string& text, unsigned int width, unsigned int indent) {
  if (indent >= width) return text;
  const std::string::size_type lineLength = width - indent;

  std::vector<std::string> lines;
  std::string::size_type position = 0;
  while (position < text.size()) {
    std::string chunk = text.substr(position, lineLength);
    const std::string::size_type lineFeed = chunk.find('\n');
    if (lineFeed != std::string::npos) chunk.erase(lineFeed);
    const bool full = chunk.size() == lineLength;
    const std::string trimmed = trimmedString(chunk);
    // The advance is measured in the trimmed chunk; counting the white
    // space cut from its front as well keeps a chunk that begins with
    // white space from repeating its last characters on the next line.
    const std::string::size_type skipped = leadingWhiteSpace(chunk);

    std::string line;
    if (full) {
      std::string::size_type lastSpace = std::string::npos;
      for (std::string::size_type i = trimmed.size(); i > 0; --i) {
        if (isWhiteSpace(trimmed[i - 1])) {
          lastSpace = i - 1;
          break;
        }
      }
      if (lastSpace != std::string::npos) {
        line = trimmed.substr(0, lastSpace);
        position += skipped + lastSpace + 1;
      } else {
        // A word longer than the line is cut and goes on in the next one.
        line = trimmed;
        position += lineLength;
      }
    } else {
      line = trimmed;
      position += skipped + trimmed.size() + 1;
    }
    if (!line.empty()) lines.push_back(std::string(indent, ' ') + line);
  }

  std::string result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result += '\n';
    result += lines[i];
  }
  return result;
}

}  // namespace CommandLineProcessing
