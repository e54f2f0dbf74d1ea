/*
 * Drives the minisign executable inside a private temporary folder: MinisignWorkbench creates the
 * folder with mkdtemp, writes key pairs and signatures into it and removes it in its destructor.
 * Every run goes through run_minisign, which spawns the program directly and waits for it;
 * generating and signing throw on a non-zero exit, while verifies() turns the exit status into a
 * yes or no. The file helpers throw when a file cannot be read or written, and Base64 is left to
 * libsodium.
 */
#include "tests/support/minisign_tool.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sodium.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace brelm::test_support {
namespace {

// Runs minisign with `arguments` (no shell involved), its input and output on /dev/null so that
// it never waits for a password; its error output stays visible. Returns the exit status.
int run_minisign(std::vector<std::string> arguments) {
  // argv[0] is also the path posix_spawn runs; posix_spawn does not search PATH, so BRELM_MINISIGN
  // must locate the program itself.
  arguments.insert(arguments.begin(), BRELM_MINISIGN);
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must stay unchanged until the spawn is done.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error(fmt::format("cannot start {}: error {}", argv[0], spawned));
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the child is always reaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // A child ended by a signal has no exit status to report, so that case throws.
  if (!WIFEXITED(status)) {
    throw std::runtime_error(fmt::format("minisign {} did not exit", fmt::join(arguments, " ")));
  }
  return WEXITSTATUS(status);
}

void run_minisign_or_throw(std::vector<std::string> arguments) {
  // The command text is formatted before arguments is moved into run_minisign, after which it can
  // no longer be read.
  const std::string command = fmt::format("{}", fmt::join(arguments, " "));
  if (run_minisign(std::move(arguments)) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

}  // namespace

MinisignWorkbench::MinisignWorkbench() {
  // mkdtemp fills in the trailing XXXXXX in place and creates the folder under a unique name, so
  // concurrent runs never share one.
  std::string pattern = (std::filesystem::temp_directory_path() / "brelm-minisign-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
}

MinisignWorkbench::~MinisignWorkbench() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(folder_, ignored);
}

MinisignWorkbench::KeyPair MinisignWorkbench::generate_key_pair(std::string_view name) {
  KeyPair key{.public_key = folder_ / fmt::format("{}.pub", name),
              .secret_key = folder_ / fmt::format("{}.key", name)};
  run_minisign_or_throw({"-G", "-W", "-p", key.public_key.string(), "-s", key.secret_key.string()});
  return key;
}

std::filesystem::path MinisignWorkbench::sign(const KeyPair& key, const std::filesystem::path& file,
                                              std::string_view trusted_comment, Format format) {
  // The running counter keeps signatures apart: signing report.bin twice gives
  // report.bin.1.minisig and then report.bin.2.minisig.
  const auto signature =
      folder_ / fmt::format("{}.{}.minisig", file.filename().string(), ++signatures_made_);
  std::vector<std::string> arguments = {"-S",
                                        "-s",
                                        key.secret_key.string(),
                                        "-m",
                                        file.string(),
                                        "-x",
                                        signature.string(),
                                        "-t",
                                        std::string(trusted_comment)};
  // -l asks minisign for the legacy signature format instead of the prehashed default.
  if (format == Format::legacy) arguments.push_back("-l");
  run_minisign_or_throw(std::move(arguments));
  return signature;
}

bool MinisignWorkbench::verifies(const KeyPair& key, const std::filesystem::path& file,
                                 const std::filesystem::path& signature) const {
  // -q silences the success message; any non-zero exit, a rejected signature included, reads as
  // false.
  return run_minisign({"-V", "-q", "-p", key.public_key.string(), "-m", file.string(), "-x",
                       signature.string()}) == 0;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  // Moving out of the stream hands over its buffer without another copy.
  return std::move(bytes).str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream) throw std::runtime_error("cannot write " + path.string());
}

std::string base64(std::string_view bytes) {
  // sodium_base64_ENCODED_LEN counts the terminating NUL, so the string is one byte too long until
  // it is dropped below: 3 bytes need 4 characters plus the NUL, 5 in all.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

}  // namespace brelm::test_support
