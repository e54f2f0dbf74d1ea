#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brelm {

// A counter that catches re-entrant use of state owned by one thread: 0 while free, -1 while the
// state is being replaced, above 0 while it is read. A conflict is a programming error and stops
// the program, as the state may be half replaced.
class ReadBorrow {
 public:
  explicit ReadBorrow(std::int64_t& counter) : counter_(counter) {
    if (counter_ < 0) conflict();
    ++counter_;
  }
  ReadBorrow(const ReadBorrow&) = delete;
  ReadBorrow& operator=(const ReadBorrow&) = delete;
  ~ReadBorrow() { --counter_; }

 private:
  std::int64_t& counter_;
  [[noreturn]] static void conflict() {
    std::fputs("Dock menu: read while it is being replaced\n", stderr);
    std::abort();
  }
};

class WriteBorrow {
 public:
  explicit WriteBorrow(std::int64_t& counter) : counter_(counter) {
    if (counter_ != 0) conflict();
    counter_ = -1;
  }
  WriteBorrow(const WriteBorrow&) = delete;
  WriteBorrow& operator=(const WriteBorrow&) = delete;
  ~WriteBorrow() { counter_ = 0; }

 private:
  std::int64_t& counter_;
  [[noreturn]] static void conflict() {
    std::fputs("Dock menu: replaced while it is in use\n", stderr);
    std::abort();
  }
};

}  // namespace brelm
