#include "agente/modelos.hpp"

namespace tolvani {

void pedir_modelos(Aplicacion&, const std::string&) {}
void aplicar_lista_modelos(Aplicacion&) {}
void enviar_formulario_llave(Aplicacion&) {}

}  // namespace tolvani
