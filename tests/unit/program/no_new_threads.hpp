#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>

namespace brelm {

// While it lives, this process cannot start a thread, as when the system has run out of them: its
// soft limit of processes (RLIMIT_NPROC, which counts threads) is 0. Root is exempt from that
// limit, so a process that runs as root becomes the user nobody first, for good: for the child of a
// death test only.
class NoNewThreads {
 public:
  NoNewThreads() {
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return;
      // A change of user makes the process undumpable, and LeakSanitizer could then not inspect it
      // at exit.
      ::prctl(PR_SET_DUMPABLE, 1);
    }
    if (::getrlimit(RLIMIT_NPROC, &before_) != 0) return;
    rlimit none = before_;
    none.rlim_cur = 0;
    applied_ = ::setrlimit(RLIMIT_NPROC, &none) == 0;
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;
  ~NoNewThreads() {
    if (applied_) ::setrlimit(RLIMIT_NPROC, &before_);
  }

  // "no thread can start" once the limit holds, else why the test cannot go on: for the child to
  // write where its parent checks it.
  std::string state() const {
    if (!applied_) return "the limit of threads could not be lowered";
    try {
      std::thread([] {}).join();
      return "a thread could still start";
    } catch (const std::system_error&) {
      return "no thread can start";
    }
  }

 private:
  rlimit before_{};
  bool applied_ = false;
};

}  // namespace brelm
