// The six example programs with their documented inputs and results.
#include <gtest/gtest.h>

#include "ayuda_sesion.hpp"
#include "modelo/ejemplos.hpp"

namespace tolvani {
namespace {

using namespace prueba;

// One example run: its builder, the inputs fed in order, and the exact Salida lines it must write.
struct Caso {
    Programa (*construir)();
    std::vector<std::string> entradas;
    std::vector<std::string> salidas;
};

TEST(Ejemplos, ResultadosDocumentados) {
    const Caso casos[] = {
        {ejemplo_saludo, {"Ana"}, {"Hola, Ana!"}},
        {ejemplo_mayor, {"3", "9", "4"}, {"El mayor es 9"}},
        {ejemplo_factorial, {"5"}, {"5! = 120"}},
        {ejemplo_factorial, {"13"}, {"Fuera de rango"}},
        {ejemplo_promedio, {"3", "8", "", "10"}, {"Promedio: 6.0"}},
        {ejemplo_fibonacci, {"5"}, {"0 1 1 2 3 "}},
    };
    // Each run must finish, write exactly these output lines and record exactly the inputs given,
    // so an unread or extra input fails too.
    for (const auto& c : casos) {
        Sesion s = iniciar_sesion(c.construir(), 1);
        correr(s, c.entradas);
        EXPECT_EQ(s.estado, EstadoSesion::Finalizado) << s.programa.title;
        EXPECT_EQ(lineas(s, TipoLinea::Salida), c.salidas) << s.programa.title;
        EXPECT_EQ(s.entradas, c.entradas);
    }
}

TEST(Ejemplos, AdivinaConBusquedaBinaria) {
    Sesion s = iniciar_sesion(ejemplo_adivina(), 12345);
    int bajo = 1, alto = 100, intentos = 0;
    while (s.estado == EstadoSesion::EnPausa || s.estado == EstadoSesion::EsperandoEntrada) {
        if (s.estado == EstadoSesion::EnPausa) {
            avanzar_sesion(s);
            continue;
        }
        const auto antes = s.consola.size();
        // Guess the middle of the range still open, e.g. 50 on 1..100, then 25 or 75.
        const int intento = (bajo + alto) / 2;
        ++intentos;
        enviar_entrada(s, std::to_string(intento));
        while (s.estado == EstadoSesion::EnPausa && s.consola.size() == antes + 1) avanzar_sesion(s);
        if (s.consola.size() > antes + 1) {
            const std::string& pista = s.consola[antes + 1].texto;
            // Only these two hints narrow the range; any other line, such as the closing message,
            // leaves it as it is.
            if (pista == "Más alto ↑") bajo = intento + 1;
            else if (pista == "Más bajo ↓") alto = intento - 1;
        }
        // Halving 1..100 needs at most 7 guesses, so passing 8 means the hints were misread.
        ASSERT_LE(intentos, 8);
    }
    EXPECT_EQ(s.estado, EstadoSesion::Finalizado);
    const auto salidas = lineas(s, TipoLinea::Salida);
    ASSERT_FALSE(salidas.empty());
    EXPECT_EQ(salidas.back(), "¡Correcto en " + std::to_string(intentos) + " intentos!");
}

}  // namespace
}  // namespace tolvani
