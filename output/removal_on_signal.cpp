#include "output/removal_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Every signal whose default action ends the process and that comes from
// outside (a user, a batch system's limits, a closed pipe, a timer) rather
// than from a fault of the program itself.
constexpr int kSignals[] = {SIGTERM,   SIGINT,  SIGHUP,  SIGQUIT, SIGPIPE,
                            SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                            SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The handler may only touch what is fixed before it can run: buffers of
// static size and flags. A run has at most two temporary files at once (a
// file's replacement and a scratch file a library writes by name) and one
// temporary folder.
struct Registration {
  int folder_fd;
  char name[NAME_MAX + 1];
  volatile std::sig_atomic_t registered;
};
Registration registrations_[2];

char temporary_folder_[PATH_MAX];
char doomed_folder_[PATH_MAX];  // the folder's name with "~" added
volatile std::sig_atomic_t folder_registered_ = 0;

// Whether our handler is in place for kSignals[i], and the action it took
// the place of; only a signal found with its default action gets it.
bool handler_installed_[kSignalCount];
struct sigaction previous_actions_[kSignalCount];

// Only calls that are safe in a signal handler: no allocation, no stdio.
void RemoveTreeAt(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || depth == 0) return;
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t length = getdents64(folder, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        RemoveTreeAt(folder, entry->d_name, depth - 1);
      }
    }
  }
  close(folder);
  unlinkat(parent, name, AT_REMOVEDIR);
}

void RemoveTemporariesAndEnd(int signal_number) {
  // The signal raised below stays blocked until this handler returns, so the
  // interrupted code may still run an instant: it finds errno as it was.
  const int saved_errno = errno;
  for (const Registration& registration : registrations_) {
    if (registration.registered != 0) unlinkat(registration.folder_fd, registration.name, 0);
  }
  if (folder_registered_ != 0 && rename(temporary_folder_, doomed_folder_) == 0) {
    RemoveTreeAt(AT_FDCWD, doomed_folder_, kMaxRemovedDepth);
  }
  // The default action, as if this handler had never been there.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

void InstallHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveTemporariesAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  for (int i = 0; i < kSignalCount; ++i) {
    if (handler_installed_[i]) continue;
    struct sigaction current;
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    // An ignored signal stays ignored, a caller's handler stays in place.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    previous_actions_[i] = current;
    handler_installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

// Once nothing is registered, the signals act as before.
void RestoreActionsIfNothingLeft() {
  for (const Registration& registration : registrations_) {
    if (registration.registered != 0) return;
  }
  if (folder_registered_ != 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (!handler_installed_[i]) continue;
    sigaction(kSignals[i], &previous_actions_[i], nullptr);
    handler_installed_[i] = false;
  }
}

}  // namespace

void AddStoppingSignals(sigset_t* set) {
  for (int signal_number : kSignals) sigaddset(set, signal_number);
}

bool RemoveOnSignal(int folder_fd, const std::string& name) {
  if (name.empty() || name.size() >= sizeof registrations_[0].name) return false;
  for (Registration& registration : registrations_) {
    if (registration.registered != 0) continue;
    registration.folder_fd = folder_fd;
    std::memcpy(registration.name, name.c_str(), name.size() + 1);
    registration.registered = 1;
    InstallHandler();
    return true;
  }
  return false;
}

void ForgetRemovalOnSignal(int folder_fd, const std::string& name) {
  for (Registration& registration : registrations_) {
    if (registration.registered != 0 && registration.folder_fd == folder_fd &&
        name == registration.name) {
      registration.registered = 0;
    }
  }
  RestoreActionsIfNothingLeft();
}

bool RemoveFolderOnSignal(const std::string& path) {
  if (path.empty() || path.size() + 1 >= sizeof temporary_folder_) return false;
  std::memcpy(temporary_folder_, path.c_str(), path.size() + 1);
  std::memcpy(doomed_folder_, path.c_str(), path.size());
  doomed_folder_[path.size()] = '~';
  doomed_folder_[path.size() + 1] = '\0';
  folder_registered_ = 1;
  InstallHandler();
  return true;
}

void ForgetFolderRemovalOnSignal() {
  folder_registered_ = 0;
  RestoreActionsIfNothingLeft();
}
