#pragma once
// Texts made safe for an HTML page.

#include <cstdint>
#include <string>
#include <vector>

// Escapes the characters that could end a text or an attribute value, shows
// control characters (which a page must not carry) as U+FFFD, and shows the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069), which would reorder what follows them, as text: "<U+202E>".
std::string HtmlEscaped(const std::string& text);

// Standard base64 with padding, for data: URIs.
std::string Base64(const std::vector<std::uint8_t>& bytes);
