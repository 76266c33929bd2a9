// Texts bound for the report page.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/page/html_text.h"

namespace {

// Checks the two encoders the report page relies on, one for text and one for picture bytes. The
// escaping tests cover markup, control characters and the invisible characters that reorder text,
// including neighbours that must pass unchanged. The Base64 test covers the padding for input
// lengths that do and do not divide by three.
TEST(HtmlEscaped, LeavesNoMarkupAndNoControlCharacters) {
  // Input counts as plain text, so an entity already in it is escaped again: "&amp;" becomes
  // "&amp;amp;". The explicit length of 11 keeps the text after the embedded zero byte, where a
  // plain literal would end.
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

TEST(HtmlEscaped, ShowsBidirectionalControlsAsText) {
  // The controls come out as visible code points in escaped angle brackets. The bytes e2 80 ae are
  // UTF-8 for U+202E and so give "&lt;U+202E&gt;".
  const std::pair<std::string, std::string> cases[] = {
      // A name that would read "picturegpj.exe" as "pictureexe.jpg".
      {"picture\xe2\x80\xaegpj.exe", "picture&lt;U+202E&gt;gpj.exe"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "&lt;U+202A&gt;&lt;U+202B&gt;&lt;U+202C&gt;&lt;U+202D&gt;"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "&lt;U+2066&gt;&lt;U+2067&gt;&lt;U+2068&gt;&lt;U+2069&gt;"},
      {"g\xe2\x80\x8eh\xe2\x80\x8fi\xd8\x9c", "g&lt;U+200E&gt;h&lt;U+200F&gt;i&lt;U+061C&gt;"},
      // Their neighbours stay.
      {"\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
      // Cut at the end of the text.
      {"x\xe2\x80", "x\xe2\x80"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(HtmlEscaped(text), escaped) << testing::PrintToString(text);
  }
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
    // Converting to unsigned bytes keeps values above 127 intact where char is signed: \xff
    // arrives as 255.
    EXPECT_EQ(Base64(std::vector<std::uint8_t>(text.begin(), text.end())), encoded) << text;
  }
}

}  // namespace
