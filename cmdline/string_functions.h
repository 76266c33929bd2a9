#ifndef CMDLINE_STRING_FUNCTIONS_H
#define CMDLINE_STRING_FUNCTIONS_H

#include <list>
#include <string>
#include <vector>

namespace CommandLineProcessing {

// An option element: at least two characters, a leading dash, not exactly
// "--", and a second character that is not a digit (so "-5" is a plain argument).
bool isValidOptionString(const std::string& text);

// At least four characters, beginning with "--".
bool isValidLongOptionString(const std::string& text);

// Splits "name=value" at '='. With fewer than two non-empty parts the whole
// text becomes the name, the value is left alone and the result is false;
// otherwise the first part is the name, the others are appended to the value
// without the '=' characters, and the result is true.
bool splitOptionAndValue(const std::string& text, std::string& name, std::string& value);

// Appends every maximal non-empty run of characters that are not among the
// delimiters; the container is not cleared.
void splitString(std::list<std::string>& container, const std::string& text,
                 const char* delimiters);
void splitString(std::vector<std::string>& container, const std::string& text,
                 const char* delimiters);

// Appends the numbers of a text such as "1,3-5,9-7" (3-5 gives 3 4 5, 9-7
// gives 9 8 7). False, keeping what was appended, at a part with more than
// one '-'.
bool expandRangeStringToUInt(const std::string& text, std::vector<unsigned int>& values);

}  // namespace CommandLineProcessing

#endif
