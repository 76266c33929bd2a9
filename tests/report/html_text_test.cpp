// Texts bound for the report page.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/page/html_text.h"

namespace {

TEST(HtmlEscaped, LeavesNoMarkupAndNoControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ankle boot", "Ankle boot"},
      {"T-shirt/top", "T-shirt/top"},
      {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
      {"a & b's", "a &amp; b&#39;s"},
      {"&amp;", "&amp;amp;"},
      {"tab\tstays", "tab\tstays"},
      {std::string("nul\0cr\rdel\x7f", 11), "nul&#xFFFD;cr&#xFFFD;del&#xFFFD;"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(HtmlEscaped(text), escaped) << text;
}

TEST(Base64, EncodesTheStandardTestVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\xfd\x00", 4), "//79AA=="},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(Base64(std::vector<std::uint8_t>(text.begin(), text.end())), encoded) << text;
  }
}

}  // namespace
