// Texts of a piece written over and over, for the tests' long and deep inputs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvani::prueba {

// `s` written `n` times.
inline std::string repetido(std::string_view s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

}  // namespace tolvani::prueba
