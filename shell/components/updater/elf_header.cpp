#include "shell/components/updater/elf_header.hpp"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/file/unique_fd.hpp"

namespace brelm::shell::updater {

namespace {

// The ELF header of this build's own kind of program.
using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

constexpr std::uint16_t machine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__arm__)
  return EM_ARM;
#else
#error "unknown target architecture"
#endif
}

}  // namespace

bool is_program_for_this_machine(const std::filesystem::path& file) {
  const file::UniqueFd program(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  Header header{};
  if (!program.valid() ||
      ::pread(program.get(), &header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header))) {
    return false;
  }
  // The byte order is compared before the fields wider than a byte, which read in this machine's.
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kClass &&
         header.e_ident[EI_DATA] == kByteOrder &&
         (header.e_type == ET_EXEC || header.e_type == ET_DYN) && header.e_machine == machine();
}

}  // namespace brelm::shell::updater
