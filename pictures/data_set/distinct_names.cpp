#include "pictures/data_set/distinct_names.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "pictures/data_set/stable_split.h"

namespace {

std::string ShortHash(const std::string& original) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%012llx",
                static_cast<unsigned long long>(Fnv1a64(original) >> 16));
  return digits;
}

}  // namespace

void TellApart(std::vector<std::string>* names, const std::vector<std::string>& originals) {
  std::unordered_map<std::string, std::size_t> count;
  for (const std::string& name : *names) ++count[name];
  for (std::size_t i = 0; i < names->size(); ++i) {
    if (count[(*names)[i]] > 1) (*names)[i] += "-" + ShortHash(originals[i]);
  }
  // Each number tried for a name is tried once: a name's counter only goes
  // up, and every failed try is a name already taken.
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, int> next_number;
  for (std::string& name : *names) {
    if (taken.insert(name).second) continue;
    int& number = next_number.emplace(name, 2).first->second;
    std::string numbered;
    do {
      numbered = name + "-" + std::to_string(number++);
    } while (!taken.insert(numbered).second);
    name = numbered;
  }
}
