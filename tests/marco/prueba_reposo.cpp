// An idle frame of the whole window costs the same with a long program as
// with a short one: what depends only on the program (its layout, the
// header's function, the pseudocode, the lists) is kept between frames, not
// copied or made again. Counted in heap allocations, which any per-frame
// copy or rebuild of the program's data makes by the thousand. And an idle
// console lays out none of its rows again.
#include <gtest/gtest.h>

#include "app/control_ejecucion.hpp"
#include "banco_barras.hpp"
#include "lienzo/funcion_grande.hpp"
#include "marco/panel_derecho_logica.hpp"
#include "memoria/viva.hpp"

namespace tolvani {
namespace {

class Reposo : public prueba::BancoBarras {
protected:
    // Heap allocations of one idle frame (no input, nothing changed) with a
    // generated Main of `bloques` blocks, the right panel on `pestana`.
    long reservas_en_reposo(int bloques, Pestana pestana) {
        reemplazar_programa(*app_, prueba::programa_generado(bloques, "Largo"), std::nullopt);
        app_->pestana = pestana;
        for (int i = 0; i < 4; ++i) marco();
        const auto antes = reservas_del_hilo();
        marco();
        return static_cast<long>(reservas_del_hilo() - antes);
    }
};

TEST_F(Reposo, UnMarcoQuietoNoCreceConElPrograma) {
    for (const Pestana pestana : {Pestana::Variables, Pestana::Traza, Pestana::Codigo, Pestana::Referencia}) {
        SCOPED_TRACE(static_cast<int>(pestana));
        const long corto = reservas_en_reposo(2000, pestana);
        const long largo = reservas_en_reposo(20000, pestana);
        // The same screenful either way (the generated function starts the
        // same): a few allocations of slack, not thousands.
        EXPECT_LE(largo, corto + 20) << "corto " << corto;
    }
}

// A console holding a long output costs an idle frame what a short one
// does: its rows are laid out and wrapped once, when they first show, not
// every frame.
TEST_F(Reposo, UnaConsolaQuietaNoVuelveADisponerSusFilas) {
    struct Caso {
        int lineas;
        std::size_t largo;
    };
    for (const Caso c : {Caso{2, 40}, Caso{1000, 100}, Caso{1, 100000}}) {
        SCOPED_TRACE(c.lineas);
        Programa p;
        p.title = "Salida";
        Funcion f;
        f.id = "main";
        f.name = "Main";
        f.body.push_back(Bloque{"d", false, "", bloque::Declarar{"i", TipoDato::Integer, false, ""}});
        Bloque para{"p", false, "", bloque::Para{"i", "1", std::to_string(c.lineas), "1", {}}};
        // Words of nine letters, so the rows wrap.
        std::string texto;
        while (texto.size() < c.largo) texto += "palabrita ";
        para.como<bloque::Para>()->body.push_back(Bloque{"s", false, "", bloque::Salida{"\"" + texto + "\"", true}});
        f.body.push_back(std::move(para));
        p.functions.push_back(std::move(f));
        reemplazar_programa(*app_, std::move(p), std::nullopt);
        ASSERT_TRUE(iniciar_ejecucion(*app_));
        for (int i = 0; i < 100000 && app_->sesion->estado != EstadoSesion::Finalizado; ++i)
            avanzar_sesion(*app_->sesion);
        ASSERT_EQ(app_->sesion->consola.size(), static_cast<std::size_t>(c.lineas) + 1);  // and the closing note
        for (int i = 0; i < 4; ++i) marco();
        ASSERT_TRUE(app_->memoria_filas);
        const std::size_t antes = app_->memoria_filas->consola_disposiciones;
        EXPECT_GT(antes, 0u);
        marco(0.4f);  // the glow's next frame
        marco(0.4f);
        EXPECT_EQ(app_->memoria_filas->consola_disposiciones, antes);
    }
}

}  // namespace
}  // namespace tolvani
