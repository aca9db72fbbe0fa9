// Creation of the state, the notice, the window title and the backup.
#include "app/aplicacion.hpp"

#include "app/documento_app.hpp"
#include "modelo/archivo.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace fs = std::filesystem;

std::unique_ptr<Aplicacion> Aplicacion::crear(Puertos puertos, std::optional<fs::path> archivo_inicial) {
    auto app = std::make_unique<Aplicacion>();
    app->puertos = std::move(puertos);
    app->ajustes = leer_ajustes();

    // The program the user was working on, else the example "Mayor de tres".
    // Whatever went wrong is dropped, and the backup stays on disk until the
    // next backup replaces it.
    std::optional<Programa> restaurado;
    if (auto carpeta = carpeta_ajustes()) {
        std::string texto, error;
        if (leer_texto_utf8(*carpeta / "respaldo.tolvani", texto, error))
            restaurado = documento_a_programa(texto, error);
    }
    app->programa_actual = restaurado ? std::move(*restaurado) : ejemplo_mayor();
    app->funcion_visible = app->programa_actual.functions.front().id;

    app->estado_agente.modelo = app->ajustes.modelo.empty() ? "claude-opus-5" : app->ajustes.modelo;
    app->ultimo_paso = app->ahora();

    if (archivo_inicial) abrir_archivo(*app, *archivo_inicial);
    return app;
}

// ---- Notice ----

void mostrar_aviso(Aplicacion& app, std::string_view texto, TipoAviso tipo) {
    app.aviso = Aviso{std::string(texto), tipo, app.ahora()};
}

void vencer_aviso(Aplicacion& app) {
    if (!app.aviso) return;
    if (aviso_vencido(*app.aviso, app.ahora())) {
        app.aviso.reset();
        return;
    }
    app.puertos.ventana->pedir_repintado(REPINTADO_AVISO);
}

// ---- Window title ----

std::string nombre_mostrado(const fs::path& ruta) {
    // The last real component; "." parts and trailing separators do not count,
    // and a path ending in ".." or naming only a root has no name.
    std::string nombre;
    for (const auto& parte : ruta) {
        const std::string& s = parte.native();
        if (s.empty() || s == ".") continue;
        nombre = s;
    }
    if (nombre == ".." || nombre == "/") return {};
    if (es_utf8_valido(nombre)) return nombre;
    std::string limpio;
    for (std::size_t i = 0; i < nombre.size();) agregar_utf8(limpio, siguiente_escalar(nombre, i));
    return limpio;
}

std::string titulo_de_ventana(const Aplicacion& app) {
    const std::string archivo = app.ruta_actual ? nombre_mostrado(*app.ruta_actual) : "sin guardar";
    return rellenar("{} — {}{} · Tolvani",
                    {app.programa_actual.title, archivo, app.sucio ? " •" : ""});
}

void actualizar_titulo(Aplicacion& app) {
    std::string t = titulo_de_ventana(app);
    if (t == app.titulo_ventana) return;
    app.puertos.ventana->poner_titulo(t);
    app.titulo_ventana = std::move(t);
}

// ---- Backup ----

void paso_respaldo(Aplicacion& app) {
    if (!app.respaldo_pendiente) return;
    const Instante ahora = app.ahora();
    if (ahora < *app.respaldo_pendiente) {
        app.puertos.ventana->pedir_repintado(*app.respaldo_pendiente - ahora);
        return;
    }
    // Cleared first: a failed write is tried again only after the next change.
    app.respaldo_pendiente.reset();
    auto carpeta = crear_carpeta_ajustes();
    if (!carpeta) return;
    (void)escribir_atomico(*carpeta / "respaldo.tolvani", programa_a_documento(app.programa_actual),
                           ModoArchivo::Privado);
}

}  // namespace tolvani
