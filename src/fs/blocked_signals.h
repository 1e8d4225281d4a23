#pragma once
// Threads started while a BlockedSignals lives begin with every signal
// blocked, so Ctrl+C, SIGTERM and SIGHUP reach the run's own thread, where
// a question waiting for an answer must be interrupted.

#include <pthread.h>
#include <signal.h>

namespace velmora {

class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace velmora
