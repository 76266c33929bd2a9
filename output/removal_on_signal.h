#pragma once
// A named temporary file must not outlive a run that is stopped with SIGTERM,
// SIGINT, SIGHUP or SIGQUIT: while one exists, those signals remove it before
// they end the program as they would have. A signal that the program found
// ignored stays ignored, and one with a handler of the caller's keeps it.

#include <string>

// Registers the temporary name in the folder open as folder_fd (which stays
// open while registered) for removal; false when the name does not fit the
// handler's fixed buffer or two temporaries are registered already (nothing
// is registered then).
bool RemoveOnSignal(int folder_fd, const std::string& name);

// That temporary is gone or has been renamed into place: nothing to remove
// any more, and once none is registered the signals act as before.
void ForgetRemovalOnSignal(int folder_fd, const std::string& name);
