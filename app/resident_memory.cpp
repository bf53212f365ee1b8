/*
 * Turns the kernel's count of resident pages into kilobytes, giving none as soon as one of its
 * steps fails.
 */
#include "app/resident_memory.hpp"

#include <fstream>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace al {

std::optional<std::uint64_t> residentKilobytes() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // statm: total and resident size, in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t totalPages = 0, residentPages = 0;
    if (!(statm >> totalPages >> residentPages)) return std::nullopt;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pageBytes <= 0) return std::nullopt;
    // Multiplied before dividing: 2000 pages of 4096 bytes give 8000 kB.
    return residentPages * static_cast<std::uint64_t>(pageBytes) / 1024;
#else
    return std::nullopt;
#endif
}

}  // namespace al
