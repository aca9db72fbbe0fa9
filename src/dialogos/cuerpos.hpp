// The dialog bodies and their footers. A body draws into the dialog's
// scroller, its footer below it; each changes only the copy and the flags it
// is given, and never touches the editor state.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogos_pendientes.hpp"
#include "app/plataforma.hpp"
#include "dialogos/memoria.hpp"
#include "dialogos/reglas.hpp"

namespace tolvani {

// What every body may read of the frame.
struct ContextoCuerpo {
    const EntradaMarco& entrada;
    MemoriaDialogos& memoria;
};

// The block editor's "Cancelar" raises this flag in the per-id memory; the
// host takes it after drawing.
inline constexpr std::string_view PETICION_CANCELAR_BLOQUE = "cancelar-dialogo-bloque";

struct VistaBloque {
    IndiceTipo tipo = IndiceTipo::Declarar;
    std::vector<std::string> nombres;     // visible in the holding function
    std::span<const Funcion> llamables;   // every function but Main (the program's, this frame)
    std::optional<std::string> mensaje;   // validation of the copy
    bool primer_marco = false;            // first frame for this block
};
void dialogo_bloque(float ancho, Bloque& copia, const VistaBloque& vista, const ContextoCuerpo& ctx);
// "Aceptar", "Cancelar" and Enter, which accepts also from inside a field.
void pie_bloque(const VistaBloque& vista, bool& aceptar, const ContextoCuerpo& ctx);

struct VistaFuncion {
    bool es_main = false;
    std::vector<std::string> nombres;  // the copy's visible names
    std::optional<std::string> error;
    bool nuevo = false;
};
void dialogo_funcion(float ancho, Funcion& copia, const VistaFuncion& vista);
void pie_funcion(const VistaFuncion& vista, Banderas& banderas);

void dialogo_confirmar(float ancho, const Confirmacion& c);
// Enter confirms only from the second frame on and never by auto-repeat, so
// a key held from the action that opened it discards nothing.
void pie_confirmar(const Confirmacion& c, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx);

struct VistaPunto {
    std::vector<std::string> nombres;
    bool guardado = false;               // the block's breakpoint as stored: offers "Quitar"
    std::optional<std::string> mensaje;  // the condition's parse message
    bool primer_marco = false;
};
void dialogo_punto_interrupcion(float ancho, DialogoPunto& punto, const VistaPunto& vista);
void pie_punto(const DialogoPunto& punto, const VistaPunto& vista, Banderas& banderas, const ContextoCuerpo& ctx);

// The editor's own path dialog. Enter accepts from the second frame on.
// The field takes the keyboard on opening, the caret at the end and, to save,
// the file name selected.
void dialogo_ruta(float ancho, DialogoRuta& d, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx);
void pie_ruta(const DialogoRuta& d, bool primer_marco, Banderas& banderas, const ContextoCuerpo& ctx);

// `logo`: the logo texture (none: its place stays empty). A clicked link
// gives its index into ENLACES_SITIO.
void dialogo_ayuda(float ancho, void* logo, std::optional<std::size_t>& enlace);

}  // namespace tolvani
