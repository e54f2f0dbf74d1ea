/*
 * Reads the process table from /proc: running_processes() walks the numeric entries and parses
 * each one's stat file for its state and parent, zombies_of() filters that list, and
 * command_line_of() splits a cmdline file on NUL bytes. A process that ends between listing and
 * reading leaves no readable stat and is skipped; a directory error ends the walk with what was
 * gathered so far.
 */
#include "tests/e2e/program/process_table.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace brelm::testing {

namespace {

// /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold spaces and parentheses, so the
// fields are read after its last ')'.
bool read_stat(pid_t pid, ProcessEntry& entry) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  // If the process is gone the file does not open, the string is empty, and rfind below fails.
  const std::string stat((std::istreambuf_iterator<char>(file)), {});
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  // For "7 (a) b) Z 1 ..." the fields after the last ')' are " Z 1 ...", giving state 'Z' and
  // parent 1.
  std::istringstream fields(stat.substr(name_end + 1));
  entry.pid = pid;
  return static_cast<bool>(fields >> entry.state >> entry.parent);
}

}  // namespace

std::vector<ProcessEntry> running_processes() {
  std::vector<ProcessEntry> processes;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    pid_t pid = 0;
    // Entries such as "self" are not numbers and are skipped.
    if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc()) continue;
    ProcessEntry process;
    if (read_stat(pid, process)) processes.push_back(process);
  }
  return processes;
}

std::vector<pid_t> zombies_of(pid_t parent) {
  std::vector<pid_t> zombies;
  for (const ProcessEntry& process : running_processes()) {
    if (process.parent == parent && process.state == 'Z') zombies.push_back(process.pid);
  }
  return zombies;
}

std::vector<std::string> command_line_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  // Each argument ends with a NUL, so no empty entry is added at the end; a process with an empty
  // cmdline gives an empty vector.
  for (std::string argument; std::getline(file, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

}  // namespace brelm::testing
