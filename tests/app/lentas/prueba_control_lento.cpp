// A million steps: slow on a loaded machine, hence its own label.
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
}

}  // namespace
}  // namespace tolvani::prueba
