#pragma once
// A named temporary file or folder must not outlive a run that is stopped
// by a signal from outside: SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
// SIGPWR and SIGSTKFLT, every one whose default action ends the program
// (real-time signals aside, and the faults such as SIGSEGV, which mean a
// broken program). While one exists, those signals remove it before they
// end the program as they would have. A signal that the
// program found ignored stays ignored, and one with a handler of the caller's
// keeps it.

#include <csignal>
#include <string>

// Adds the signals above to set (to hold them while a name is made and
// registered).
void AddStoppingSignals(sigset_t* set);

// Registers the temporary name in the folder open as folder_fd (which stays
// open while registered) for removal; false when the name does not fit the
// handler's fixed buffer or two temporaries are registered already (nothing
// is registered then).
bool RemoveOnSignal(int folder_fd, const std::string& name);

// That temporary is gone or has been renamed into place: nothing to remove
// any more, and once nothing is registered the signals act as before.
void ForgetRemovalOnSignal(int folder_fd, const std::string& name);

// The same for one temporary folder, held apart from the files above (a file
// written while the folder is registered leaves the folder registered). On
// the signal the folder is first renamed to its name with "~" added, so that
// other threads can create nothing more in it, then removed with everything
// in it, up to kMaxRemovedDepth folders deep.
constexpr int kMaxRemovedDepth = 8;
bool RemoveFolderOnSignal(const std::string& path);
void ForgetFolderRemovalOnSignal();
