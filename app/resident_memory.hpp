// The process's resident memory, for soak runs (--report-memory).
#pragma once

#include <cstdint>
#include <optional>

namespace al {

// Resident set size in kB (1024 bytes) now, from /proc/self/statm; none where the system does
// not tell it (outside Linux, or in a browser).
std::optional<std::uint64_t> residentKilobytes();

}  // namespace al
