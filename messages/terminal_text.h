#pragma once
// Names read from lists and files can hold control characters; printed raw to
// a terminal they could move the cursor, change colours or retitle the
// window. Lines bound for a terminal go through ForTerminal; lines bound for
// a file or a pipe keep their bytes as they are.

#include <cstdio>
#include <string>

// True when the stream's file descriptor is a terminal.
bool IsTerminal(std::FILE* stream);

// text with every control character and DEL written as a name's escape
// ("\x1b", EscapedName's form). Quotes and backslashes stay: the text is a
// whole line, whose quoted names are escaped already. Other bytes, UTF-8
// sequences included, stay as they are.
std::string EscapeControlCharacters(const std::string& text);

// text as it may be printed on stream: escaped when stream is a terminal,
// unchanged otherwise.
std::string ForTerminal(const std::string& text, std::FILE* stream);
