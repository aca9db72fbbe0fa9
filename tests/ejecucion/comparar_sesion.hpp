// Two runs of the same program compared field by field: the batched paths
// against single steps.
#pragma once

#include <gtest/gtest.h>

#include "ejecucion/sesion.hpp"

namespace tolvani::prueba {

// Trace and console entries never change once appended, so between batches
// the last ones and the sizes are enough; `completo` looks at all of them.
inline void comparar(const Sesion& a, const Sesion& b, bool completo) {
    EXPECT_EQ(a.pasos, b.pasos);
    EXPECT_EQ(a.estado, b.estado);
    EXPECT_EQ(a.posicion, b.posicion);
    EXPECT_EQ(a.conteo, b.conteo);
    EXPECT_EQ(a.resultados, b.resultados);
    EXPECT_EQ(a.ramas, b.ramas);
    EXPECT_EQ(a.solicitud, b.solicitud);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.entradas, b.entradas);
    EXPECT_EQ(a.linea_abierta, b.linea_abierta);
    EXPECT_TRUE(a.pila_actual == b.pila_actual) << "pila_actual";
    EXPECT_TRUE(a.pila_anterior == b.pila_anterior) << "pila_anterior";
    auto colas = [&](const auto& x, const auto& y, std::size_t n, const char* que) {
        ASSERT_EQ(x.size(), y.size()) << que;
        if (completo) {
            EXPECT_TRUE(x == y) << que;
            return;
        }
        const std::size_t desde = x.size() > n ? x.size() - n : 0;
        for (std::size_t k = desde; k < x.size(); ++k) EXPECT_EQ(x[k], y[k]) << que << " " << k;
        if (!x.empty()) {
            EXPECT_EQ(x.front(), y.front()) << que;
        }
    };
    colas(a.consola, b.consola, 8, "consola");
    // The trace's texts as a reader gets them, written when read.
    ASSERT_EQ(a.traza.size(), b.traza.size()) << "traza";
    auto entrada = [&](std::size_t k) {
        const EntradaTraza &x = a.traza[k], &y = b.traza[k];
        EXPECT_EQ(x.texto(), y.texto()) << "traza " << k;
        EXPECT_EQ(x.funcion(), y.funcion()) << "traza " << k;
        EXPECT_EQ(x.bloque(), y.bloque()) << "traza " << k;
        EXPECT_EQ(x.paso, y.paso) << "traza " << k;
        EXPECT_EQ(x.tipo, y.tipo) << "traza " << k;
    };
    const std::size_t desde = completo || a.traza.size() <= 24 ? 0 : a.traza.size() - 24;
    if (desde > 0) entrada(0);
    for (std::size_t k = desde; k < a.traza.size(); ++k) entrada(k);
}

}  // namespace tolvani::prueba
