#include "output/removal_on_signal.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace {

// The handler may only touch what is fixed before it can run: a buffer of
// static size and a flag. This is the one temporary a run can have.
char temporary_path_[PATH_MAX];
volatile std::sig_atomic_t temporary_registered_ = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT};
struct sigaction previous_actions_[2];

void RemoveTemporaryAndEnd(int signal_number) {
  if (temporary_registered_ != 0) unlink(temporary_path_);
  // The default action, as if this handler had never been there.
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

}  // namespace

bool RemoveOnSignal(const std::string& path) {
  if (path.size() >= sizeof temporary_path_) return false;
  std::memcpy(temporary_path_, path.c_str(), path.size() + 1);
  temporary_registered_ = 1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], nullptr, &previous_actions_[i]);
    // A signal the caller ignores stays ignored.
    if (previous_actions_[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &action, nullptr);
  }
  return true;
}

void ForgetRemovalOnSignal() {
  temporary_registered_ = 0;
  for (int i = 0; i < 2; ++i) {
    if (previous_actions_[i].sa_handler == SIG_DFL) {
      sigaction(kSignals[i], &previous_actions_[i], nullptr);
    }
  }
}
