#ifndef CMDLINE_TEXT_WRAPPING_H
#define CMDLINE_TEXT_WRAPPING_H

#include <string>

namespace CommandLineProcessing {

// The text without white space (blank, \a, \b, \f, \n, \r, \t, \v) at either end.
std::string trimmedString(const std::string& text);

// Wraps the text into lines of at most width characters, each indented by
// indent blanks, joined by line feeds. Empty and blank lines are dropped.
// With indent not below width the text comes back unchanged.
std::string formatString(const std::string& text, unsigned int width, unsigned int indent);

}  // namespace CommandLineProcessing

#endif
