#pragma once
// A named temporary file must not outlive a run that is stopped with SIGTERM
// or SIGINT: while one exists, those signals remove it before they end the
// program as they would have.

#include <string>

// Registers path as the one temporary to remove; false when the name does
// not fit the handler's fixed buffer (nothing is registered then).
bool RemoveOnSignal(const std::string& path);

// The temporary is gone or has been renamed into place: nothing to remove any
// more, and the signals act as before.
void ForgetRemovalOnSignal();

// The same for one temporary folder, held apart from the file above (a file
// written while the folder is registered leaves the folder registered). On
// the signal the folder is first renamed to its name with "~" added, so that
// other threads can create nothing more in it, then removed with everything
// in it, up to kMaxRemovedDepth folders deep.
constexpr int kMaxRemovedDepth = 8;
bool RemoveFolderOnSignal(const std::string& path);
void ForgetFolderRemovalOnSignal();
