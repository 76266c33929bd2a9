#pragma once
// Label lists held by full image path, for pairing predictions with the
// ground truth.

#include <cstdint>
#include <map>
#include <string>

// Path (with the list's directory prefix) to label. std::string compares its
// characters as unsigned bytes, so the order is plain byte order.
using TLabelMap = std::map<std::string, std::int32_t>;

// Stores every entry of the list at path in labels; a later entry for the same
// path replaces the earlier one. Shares the reading rules (and warnings) of
// the classifier's lists.
void LoadLabels(const std::string& path, TLabelMap* labels);
