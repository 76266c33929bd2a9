#pragma once
// Picture files made to cost a decoder far more than their size: for the
// tests that prepare refuses them or decodes them within bounds, and for
// measuring it. Each function returns the file's bytes.

#include <string>

// A progressive JPEG of width x height whose last scan is repeated, so that
// the file holds about repeats scans.
std::string JpegWithRepeatedScan(int width, int height, int repeats);

// A progressive colour JPEG of width x height, flat grey, whose script takes
// one coefficient of one component a scan, each over a few bits at a time:
// every scan in its right place, scans of them (at most 2 000) going over
// the picture again and again.
std::string JpegOfManyScans(int width, int height, int scans);

// An RGB TIFF of width x height whose pixels carry extra_samples more
// 8-bit samples (0: none), one row per strip, every strip pointing at the
// same deflate-compressed block of one row.
std::string TiffWithSharedStrips(int width, int height, int extra_samples);

// A one-bit grey PNG of width x height, all black: a few kilobytes whatever
// its sides.
std::string OneBitPng(int width, int height);
