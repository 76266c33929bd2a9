#pragma once
// Names that came out the same from different originals (cut, or made safe)
// told apart by what differs: a short hash of each one's full original.

#include <string>
#include <vector>

// Every name that occurs more than once gets "-" and 12 hex digits of the
// 64-bit FNV-1a hash of its original (originals[i] for names[i]); a name
// that still meets one met before in the given order (a hash shared, or an
// original already named so) then gets "-2", "-3", ... counted on from the
// last number tried for it. Linear in the number of names, whatever they are.
void TellApart(std::vector<std::string>* names, const std::vector<std::string>& originals);
