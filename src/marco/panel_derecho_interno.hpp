// Drawing pieces shared by the right panel's files (tab bodies, console).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/aplicacion.hpp"
#include "estilo/fuentes.hpp"
#include "marco/panel_derecho_logica.hpp"

namespace tolvani::derecho {

// Text measured and drawn with one baked font of the registry.
ImVec2 medir(Familia f, float tam, std::string_view texto, float envoltura = 0.0f);
void texto_en(ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view texto,
              float envoltura = 0.0f);
// The same for a wrapped text whose rows begin at `inicios`
// (inicios_renglones): only the rows in view are looked at.
void texto_en_renglones(ImDrawList* dl, Familia f, float tam, ImVec2 pos, ImU32 col, std::string_view texto,
                        const std::vector<std::uint32_t>& inicios);
// The text cut with "…" so that it fits `ancho`; `cortado` says whether it was.
std::string ajustar_a_ancho(Familia f, float tam, std::string_view texto, float ancho, bool* cortado = nullptr);

// The right panel's row heights, made on first use.
MemoriaFilas& memoria_filas(Aplicacion& app);

// The empty state of the run tabs: a bold title and a grey line.
void estado_vacio(std::string_view titulo, std::string_view texto);
// A 13-point heading in the accent colour.
void etiqueta_acento(std::string_view texto);

// Tab bodies. The trace reports the block of a clicked row.
void cuerpo_variables(Aplicacion& app);
std::optional<IdBloque> cuerpo_traza(Aplicacion& app);
void cuerpo_codigo(Aplicacion& app);
void cuerpo_referencia();

// The console at a given height (46 when minimised, whatever is asked).
void consola(Aplicacion& app, float alto);

}  // namespace tolvani::derecho
