#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace brelm::testing {

// A process as /proc shows it.
struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';  // 'Z' for a zombie: ended, and not yet reaped by its parent
};

// Every process that /proc lists now.
std::vector<ProcessEntry> running_processes();

// The children of `parent` that have ended and that it has not reaped.
std::vector<pid_t> zombies_of(pid_t parent);

// The arguments `pid` was started with, its program's path first.
std::vector<std::string> command_line_of(pid_t pid);

}  // namespace brelm::testing
