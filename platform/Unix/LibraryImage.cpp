#include "platform/Unix/LibraryImage.h"

#include "platform/Unix/Owners.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taxlink::posix {

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#else
constexpr int kMachine = -1; // left to the loader, which refuses a foreign machine cleanly
#endif

bool LittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// True when `count` records of `size` bytes from `offset` lie within a file of `fileSize`.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    // Dividing the space left avoids a product that could overflow, and testing the offset first
    // keeps the subtraction from wrapping. With 1000 bytes, offset 900 and size 56, 100 / 56 = 1,
    // so two records do not fit.
    if (offset > fileSize || (size != 0 && count > (fileSize - offset) / size))
        return false;
    return true;
}

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the file, so a read that cannot be filled counts as a
        // failure, also when the file shrank after its size was taken.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// What the first read takes: the file header and, in a library as linkers lay it out, the
// program headers after it.
constexpr std::size_t kFirstRead = 1024;

bool HeadersAreWhole(int fd, std::uint64_t fileSize) {
    Header header;
    unsigned char start[kFirstRead];
    const std::size_t first =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kFirstRead));
    if (fileSize < sizeof header || !ReadAt(fd, start, first, 0))
        return false;
    std::memcpy(&header, start, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
        header.e_ident[EI_DATA] != (LittleEndian() ? ELFDATA2LSB : ELFDATA2MSB) ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_type != ET_DYN ||
        (kMachine >= 0 && header.e_machine != kMachine))
        return false;

    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
        header.e_phnum == PN_XNUM ||
        !Within(header.e_phoff, header.e_phnum, sizeof(ProgramHeader), fileSize))
        return false;
    // The section headers come last in a library: a copy cut anywhere loses them.
    if (header.e_shoff != 0 && (header.e_shentsize != sizeof(SectionHeader) ||
                                !Within(header.e_shoff, header.e_shnum == 0 ? 1 : header.e_shnum,
                                        sizeof(SectionHeader), fileSize)))
        return false;

    std::vector<ProgramHeader> segments(header.e_phnum);
    const std::size_t tableSize = segments.size() * sizeof(ProgramHeader);
    if (header.e_phoff <= first && tableSize <= first - header.e_phoff)
        std::memcpy(segments.data(), start + header.e_phoff, tableSize);
    else if (!ReadAt(fd, segments.data(), tableSize, header.e_phoff))
        return false;
    bool loads = false;
    for (const ProgramHeader& segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        // What the loader maps from the file must be in the file.
        if (!Within(segment.p_offset, 1, segment.p_filesz, fileSize) ||
            segment.p_filesz > segment.p_memsz)
            return false;
        loads = loads || segment.p_type == PT_LOAD;
    }
    return loads;
}

} // namespace

LibraryImage CheckLibraryImage(const std::string& path) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // errno must still be the one open() left, so no other call may come between.
    if (!fd)
        return errno == EACCES || errno == EPERM ? LibraryImage::Unreadable : LibraryImage::Missing;
    struct stat status;
    // Asking the descriptor rather than the path makes sure that the type and size belong to the
    // very file read below, even if the name is replaced meanwhile. A FIFO or a folder that could
    // be opened ends here.
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return LibraryImage::Unreadable;
    return HeadersAreWhole(fd.Get(), static_cast<std::uint64_t>(status.st_size))
               ? LibraryImage::Usable
               : LibraryImage::Damaged;
}

} // namespace taxlink::posix
