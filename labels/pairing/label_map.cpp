/*
 * Fills a map keyed by path from a list; entries already in the map stay unless the list names
 * them.
 */
#include "labels/pairing/label_map.h"

#include <utility>

#include "labels/reading/read_label_list.h"

void LoadLabels(const std::string& path, TLabelMap* labels) {
  ReadLabelList(path, [labels](std::string&& entry_path, std::int32_t label) {
    (*labels)[std::move(entry_path)] = label;
  });
}
