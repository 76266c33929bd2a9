#pragma once
// The UTF-8 byte order mark that some editors put at the start of a text
// file: not part of the text, so every reader of a list skips it.

#include <cstddef>

// How many bytes at the start of text are a UTF-8 byte order mark: 3 or 0.
std::size_t ByteOrderMarkLength(const char* text, std::size_t size);
