// Creation of the state, the notice, the window title and the backup.
#include "app/aplicacion.hpp"

#include <array>
#include <ctime>

#include "app/documento_app.hpp"
#include "modelo/archivo.hpp"
#include "modelo/ejemplos.hpp"
#include "modelo/lectura.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace fs = std::filesystem;

namespace {

constexpr const char* NOMBRE_RESPALDO = "respaldo.tolvani";

// A free name beside the backup for one that could not be restored,
// stamped with the time of the attempt: "respaldo-20260101-000000.tolvani".
fs::path nombre_aparte(const fs::path& carpeta, InstantePared cuando) {
    const std::time_t t = std::chrono::system_clock::to_time_t(cuando);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char sello[32];
    std::strftime(sello, sizeof sello, "%Y%m%d-%H%M%S", &tm);
    fs::path ruta = carpeta / rellenar("respaldo-{}.tolvani", {sello});
    std::error_code ec;
    for (int k = 2; fs::exists(fs::symlink_status(ruta, ec)); ++k)
        ruta = carpeta / rellenar("respaldo-{}-{}.tolvani", {sello, std::to_string(k)});
    return ruta;
}

// Moves the backup file aside under a free stamped name, so the next backup
// cannot overwrite what may be the student's only copy: the name it took,
// or none with `ec` saying why.
std::optional<fs::path> apartar_respaldo(Aplicacion& app, const fs::path& carpeta, std::error_code& ec) {
    const fs::path aparte = nombre_aparte(carpeta, app.puertos.reloj_pared->ahora());
    fs::rename(carpeta / NOMBRE_RESPALDO, aparte, ec);
    if (ec) return std::nullopt;
    return aparte;
}

// The program of the backup file, if there is one that reads. One that does
// not is moved aside, and the notice says where it went. An empty file
// holds nothing to keep.
std::optional<Programa> restaurar_respaldo(Aplicacion& app) {
    const auto carpeta = carpeta_ajustes();
    if (!carpeta) return std::nullopt;
    const fs::path ruta = *carpeta / NOMBRE_RESPALDO;
    std::error_code ec;
    const auto estado = fs::symlink_status(ruta, ec);
    if (!fs::exists(estado)) return std::nullopt;
    if (fs::is_regular_file(estado) && fs::file_size(ruta, ec) == 0 && !ec) return std::nullopt;
    std::string motivo;
    if (auto programa = leer_documento(ruta, motivo)) return programa;
    const auto aparte = apartar_respaldo(app, *carpeta, ec);
    if (!aparte) {
        mostrar_aviso(app, rellenar("No se pudo restaurar el respaldo \"{}\": {}", {ruta.string(), motivo}),
                      TipoAviso::Error);
    } else {
        mostrar_aviso(app,
                      rellenar("No se pudo restaurar el respaldo: {}. Se guardó aparte como \"{}\"",
                               {motivo, aparte->string()}),
                      TipoAviso::Error);
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<Aplicacion> Aplicacion::crear(Puertos puertos, std::optional<fs::path> archivo_inicial) {
    auto app = std::make_unique<Aplicacion>();
    app->puertos = std::move(puertos);
    app->ajustes = leer_ajustes();

    // The program the user was working on, else the example "Mayor de tres".
    // Restored work has never been saved anywhere else, so it counts as
    // unsaved: closing it or replacing it asks first.
    std::optional<Programa> restaurado = restaurar_respaldo(*app);
    app->programa_actual = restaurado ? std::move(*restaurado) : ejemplo_mayor();
    app->funcion_visible = app->programa_actual.functions.front().id;
    app->sucio = restaurado.has_value();

    app->estado_agente.modelo = app->ajustes.modelo.empty() ? "claude-opus-5" : app->ajustes.modelo;
    app->ultimo_paso = app->ahora();

    if (archivo_inicial) {
        abrir_archivo(*app, *archivo_inicial);
        // The file replaced the restored work: that work goes aside before
        // the next backup would overwrite it.
        const auto carpeta = carpeta_ajustes();
        if (restaurado && app->ruta_actual == archivo_inicial && carpeta) {
            std::error_code ec;
            const std::string abierto = nombre_mostrado(*archivo_inicial);
            if (const auto aparte = apartar_respaldo(*app, *carpeta, ec)) {
                mostrar_aviso(*app,
                              rellenar("Abierto: {}. El trabajo restaurado del respaldo se guardó aparte como \"{}\"",
                                       {abierto, aparte->string()}),
                              TipoAviso::Info);
            } else {
                mostrar_aviso(*app,
                              rellenar("Abierto: {}. No se pudo guardar aparte el respaldo \"{}\": {}",
                                       {abierto, (*carpeta / NOMBRE_RESPALDO).string(), ec.message()}),
                              TipoAviso::Error);
            }
        }
    }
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

namespace {

// "{} — {}{} · Tolvani" in pieces: the title, the file name (`archivo`,
// "sin guardar" without a file) and the unsaved mark.
std::array<std::string_view, 5> piezas_titulo(const Aplicacion& app, std::string_view archivo) {
    return {app.programa_actual.title, " — ", archivo, app.sucio ? " •" : "", " · Tolvani"};
}

std::string archivo_en_titulo(const Aplicacion& app) {
    return app.ruta_actual ? nombre_mostrado(*app.ruta_actual) : "sin guardar";
}

}  // namespace

std::string titulo_de_ventana(const Aplicacion& app) {
    const std::string archivo = archivo_en_titulo(app);
    std::string t;
    for (const std::string_view pieza : piezas_titulo(app, archivo)) t += pieza;
    return t;
}

void actualizar_titulo(Aplicacion& app) {
    // The title last sent is compared piece by piece with what it would be
    // now, so that a long program title is not copied every frame to find
    // it unchanged.
    const std::string archivo = archivo_en_titulo(app);
    std::string_view resto = app.titulo_ventana;
    bool igual = true;
    for (const std::string_view pieza : piezas_titulo(app, archivo)) {
        igual = igual && resto.starts_with(pieza);
        if (igual) resto.remove_prefix(pieza.size());
    }
    if (igual && resto.empty()) return;
    std::string t = titulo_de_ventana(app);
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
    // A failed write stays silent (the next change tries again), except a
    // program too large to be read back: that one the student must know of.
    const std::optional<std::string> texto = documento_acotado(app.programa_actual);
    if (!texto) {
        mostrar_aviso(app, rellenar("No se pudo escribir el respaldo: el programa {}", {motivo_demasiado_grande()}),
                      TipoAviso::Error);
        return;
    }
    (void)escribir_documento(*carpeta / NOMBRE_RESPALDO, *texto, true);
}

void respaldo_al_cerrar(Aplicacion& app) {
    if (!app.respaldo_pendiente) return;
    app.respaldo_pendiente = app.ahora();
    paso_respaldo(app);
}

}  // namespace tolvani
