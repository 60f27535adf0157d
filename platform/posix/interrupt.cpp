// The POSIX implementation: SIGINT, SIGTERM and SIGHUP set one flag. The
// flag is a lock-free atomic, the only kind of object a signal handler may
// write. SA_RESTART keeps the system calls the handler interrupts going.
#include "platform/interrupt.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordRequest(int signal_number) {
  int none = 0;
  requested.compare_exchange_strong(none, signal_number);
}

InterruptKind KindOf(int signal_number) {
  switch (signal_number) {
    case SIGHUP: return InterruptKind::kHangUp;
    case SIGINT: return InterruptKind::kKeyboard;
    case SIGTERM: return InterruptKind::kTerminate;
    default: return InterruptKind::kNone;
  }
}

}  // namespace

void InstallInterruptHandler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = RecordRequest;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    return true;
  }();
  (void)installed;
}

InterruptKind InterruptRequested() { return KindOf(requested.load()); }

void ClearInterruptRequest() { requested.store(0); }

}  // namespace platform
