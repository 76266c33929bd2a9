#pragma once
// Bytes as the C locale classes them, whatever locale the program runs in:
// every reader of lists, models and options goes by these, so that a file
// reads the same everywhere.

// The ten decimal digits.
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
