// A program of `n` empty comment blocks, the smallest block a reader
// accepts, in one of the shapes their lists may take: all in Main's body
// ("arriba"), in a Mientras's body ("mientras"), half in each branch of a Si
// ("si"), or at the bottom of 60 Mientras, each inside the last ("hondo").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvani::prueba {

inline std::string comentarios_anidados(std::string_view forma, std::size_t n) {
    auto lista = [](std::size_t k) {
        std::string s = "[";
        for (std::size_t i = 0; i < k; ++i) s += i == 0 ? R"({"type":"comment"})" : R"(,{"type":"comment"})";
        return s + "]";
    };
    auto mientras = [](const std::string& cuerpo) {
        return R"([{"type":"while","cond":"falso","body":)" + cuerpo + "}]";
    };
    std::string cuerpo;
    if (forma == "arriba") {
        cuerpo = lista(n);
    } else if (forma == "mientras") {
        cuerpo = mientras(lista(n));
    } else if (forma == "si") {
        cuerpo = R"([{"type":"if","cond":"falso","yes":)" + lista(n / 2) + R"(,"no":)" + lista(n - n / 2) + "}]";
    } else {
        cuerpo = lista(n);
        for (int i = 0; i < 60; ++i) cuerpo = mientras(cuerpo);
    }
    return R"({"format":"tolvani","title":"Notas","functions":[{"name":"Main","body":)" + cuerpo + "}]}";
}

}  // namespace tolvani::prueba
