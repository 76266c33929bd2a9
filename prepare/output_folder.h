#pragma once
// The data set folder is built whole beside its final place and moved there
// when complete: a failed or stopped run leaves an earlier one as it was,
// and no half-built folder behind.

#include <iosfwd>
#include <string>

#include "output/owned_fd.h"

// The file that marks a folder as written by this program: only such a
// folder (or an empty one) is replaced.
constexpr const char* kMarkerName = ".prepared-data-set";

struct OutputFolder {
  std::string final_path;  // OUT without trailing slashes; a link's target
  std::string staging;     // the folder being built: ".<name>.staging" beside OUT
  OwnedFd parent;          // OUT's folder, locked for this run while open
};

// Checks that out may be written from the pictures under root (not inside
// root, root not inside it; absent, empty or an earlier result; its parent
// an existing folder; for a link, the folder it names; one this account may
// replace in a sticky folder), locks its parent against other runs (waiting
// for one that holds it, with a note on notes), removes a staging folder a
// killed run left behind, then makes the staging folder with its marker and
// has it removed on a stopping signal. False with the reason in *error,
// nothing made.
bool BeginOutputFolder(const std::string& root, const std::string& out, std::ostream& notes,
                       OutputFolder* folder, std::string* error);

// Syncs the staging folder and everything in it, moves it into place
// (exchanged with an earlier result) and syncs that move, and only then
// removes the earlier result. False with the reason in *error; the staging
// folder is then removed and an earlier result stays.
bool FinishOutputFolder(const OutputFolder& folder, std::string* error);

// Removes the staging folder (a run that failed).
void AbandonOutputFolder(const OutputFolder& folder);
