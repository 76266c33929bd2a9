#include "output/removal_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace {

// The handler may only touch what is fixed before it can run: buffers of
// static size and flags. A run can have one temporary file and one temporary
// folder.
char temporary_path_[PATH_MAX];
volatile std::sig_atomic_t temporary_registered_ = 0;
char temporary_folder_[PATH_MAX];
char doomed_folder_[PATH_MAX];  // the folder's name with "~" added
volatile std::sig_atomic_t folder_registered_ = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction previous_actions_[2];
struct sigaction previous_folder_actions_[2];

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

void RemoveTemporaryAndEnd(int signal_number) {
  if (temporary_registered_ != 0) unlink(temporary_path_);
  if (folder_registered_ != 0 && rename(temporary_folder_, doomed_folder_) == 0) {
    RemoveTreeAt(AT_FDCWD, doomed_folder_, kMaxRemovedDepth);
  }
  // The default action, as if this handler had never been there.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

// Installs the handler for the signals whose action is the default one,
// keeping their previous actions in previous.
void InstallHandler(struct sigaction (&previous)[2]) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    // A signal the caller ignores stays ignored.
    if (previous[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &action, nullptr);
  }
}

void RestoreActions(const struct sigaction (&previous)[2]) {
  for (int i = 0; i < 2; ++i) {
    if (previous[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &previous[i], nullptr);
  }
}

}  // namespace

bool RemoveOnSignal(const std::string& path) {
  if (path.size() >= sizeof temporary_path_) return false;
  std::memcpy(temporary_path_, path.c_str(), path.size() + 1);
  temporary_registered_ = 1;
  InstallHandler(previous_actions_);
  return true;
}

void ForgetRemovalOnSignal() {
  temporary_registered_ = 0;
  RestoreActions(previous_actions_);
}

bool RemoveFolderOnSignal(const std::string& path) {
  if (path.size() + 1 >= sizeof temporary_folder_) return false;
  std::memcpy(temporary_folder_, path.c_str(), path.size() + 1);
  std::memcpy(doomed_folder_, path.c_str(), path.size());
  doomed_folder_[path.size()] = '~';
  doomed_folder_[path.size() + 1] = '\0';
  folder_registered_ = 1;
  InstallHandler(previous_folder_actions_);
  return true;
}

void ForgetFolderRemovalOnSignal() {
  folder_registered_ = 0;
  RestoreActions(previous_folder_actions_);
}
