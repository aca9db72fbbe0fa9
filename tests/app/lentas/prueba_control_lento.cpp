// A million steps: slow on a loaded machine, hence its own label.
#include <optional>

#include "app/control_ejecucion.hpp"
#include "entorno.hpp"
#include "interprete/programas.hpp"

namespace tolvani::prueba {
namespace {

class EjecutarLento : public EntornoApp {};

TEST_F(EjecutarLento, ElLimiteDePasosFallaLaEjecucionDentroDeUnaRafaga) {
    crear();
    reemplazar_programa(app(), programa({declarar("x"), asignar("x", "0"), mientras("verdadero", {asignar("x", "x + 1")})}),
                        std::nullopt);
    app().ajustes.velocidad = 4;
    correr_o_continuar(app());
    // The steady clock stands still: the burst ends only when the run does.
    paso_automatico(app());
    Sesion& s = *app().sesion;
    EXPECT_EQ(s.estado, EstadoSesion::ConError);
    EXPECT_EQ(s.pasos, LIMITE_PASOS);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->mensaje, "Se alcanzó el límite de 1000000 pasos (¿ciclo infinito?)");
    EXPECT_FALSE(app().corriendo);

    // The interpreter still stands at the pause that reached the limit,
    // holding its frames: the frame's last step stops it before the
    // allocator is asked to give back what the run freed.
    EXPECT_TRUE(s.hilo.activo());
    std::optional<bool> con_hilo;
    falsos_.asignador->al_devolver = [&] { con_hilo = s.hilo.activo(); };
    devolver_memoria_al_terminar(app());
    EXPECT_EQ(con_hilo, std::optional<bool>(false));
    EXPECT_EQ(s.estado, EstadoSesion::ConError);
    EXPECT_EQ(s.pasos, LIMITE_PASOS);
}

}  // namespace
}  // namespace tolvani::prueba
