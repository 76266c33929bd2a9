#pragma once
// Texts made safe for an HTML page.

#include <cstdint>
#include <string>
#include <vector>

// Escapes the characters that could end a text or an attribute value, and
// shows control characters (which a page must not carry) as U+FFFD.
std::string HtmlEscaped(const std::string& text);

// Standard base64 with padding, for data: URIs.
std::string Base64(const std::vector<std::uint8_t>& bytes);
