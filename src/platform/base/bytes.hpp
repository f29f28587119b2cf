#pragma once
// Reading numbers out of a file's bytes, for the header checks. Callers check the bounds first.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pf::bytes {

inline unsigned at(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}

inline std::uint32_t be32(std::string_view b, std::size_t i) {
    return std::uint32_t(at(b, i)) << 24 | at(b, i + 1) << 16 | at(b, i + 2) << 8 | at(b, i + 3);
}

inline std::uint32_t le32(std::string_view b, std::size_t i) {
    return std::uint32_t(at(b, i + 3)) << 24 | at(b, i + 2) << 16 | at(b, i + 1) << 8 | at(b, i);
}

} // namespace pf::bytes
