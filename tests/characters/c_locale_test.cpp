#include "characters/c_locale.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Every byte, the C library's own classes in the C locale as the yardstick.
TEST(CLocale, ClassesEveryByteAsTheCLibraryDoes) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsDigit(c), std::isdigit(byte) != 0) << byte;
    EXPECT_EQ(IsSpace(c), std::isspace(byte) != 0) << byte;
  }
}

}  // namespace
