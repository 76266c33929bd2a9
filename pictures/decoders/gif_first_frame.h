#pragma once
// GIF, which the other decoder does not read: the first frame, drawn on the
// logical screen the way a viewer shows it before any animation, through
// giflib.

#include <cstdint>
#include <string>
#include <vector>

// The first frame as rows of blue, green, red (screen_width * 3 bytes each),
// transparent pixels and the screen outside the frame in the background
// colour given. False with the reason in *error for a file that giflib
// refuses, one without a frame, or a screen of more than max_pixels.
bool DecodeGifFirstFrame(const std::vector<std::uint8_t>& bytes, std::uint64_t max_pixels,
                         std::uint8_t background, int* width, int* height,
                         std::vector<std::uint8_t>* bgr, std::string* error);
