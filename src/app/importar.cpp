/*
 * Brings the functions of another program file into the open one. The pure part chooses which
 * functions come along, gives each a name that clashes with no existing or newly imported one when
 * compared in lower case, clones them with fresh ids, and then points their calls among themselves
 * at the new names. The app wrapper reads the file, makes the whole import one edit, and shows a
 * notice that lists the final names.
 */
#include "app/importar.hpp"

#include <unordered_set>

#include "app/dialogo_ruta.hpp"
#include "app/documento_app.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"
#include "validacion/renombrar.hpp"

namespace tolvani {

namespace {

constexpr const char* NOMBRE_SIN_TITULO = "Importada";

// The name of the function brought by a file that holds only Main: the
// title as written, unless it is blank.
std::string nombre_de_titulo(const std::string& titulo) {
    // The blank test looks at the trimmed title, but a non-blank title is returned as written;
    // nombre_base_importado later turns its spaces into "_".
    return recortar(titulo).empty() ? std::string(NOMBRE_SIN_TITULO) : titulo;
}

}  // namespace

std::string nombre_base_importado(std::string_view nombre) {
    std::string base;
    std::size_t pos = 0;
    while (pos < nombre.size()) {
        // siguiente_escalar moves pos forward, so the loop ends. Each scalar that cannot continue
        // an identifier becomes one "_", so "a b" gives "a_b".
        const char32_t c = siguiente_escalar(nombre, pos);
        if (es_resto_identificador(c)) {
            agregar_utf8(base, c);
        } else {
            base += '_';
        }
    }
    if (base.empty()) return NOMBRE_SIN_TITULO;
    std::size_t primero = 0;
    if (!es_inicio_identificador(siguiente_escalar(base, primero))) base = "_" + base;
    return base;
}

std::vector<std::string> importar_funciones(Programa& destino, const Programa& origen) {
    // The imported set, each with the name it is known by in its file.
    std::vector<std::pair<const Funcion*, std::string>> importadas;
    // With two or more functions, index 0 is left behind. With none, nothing is imported and an
    // empty list is returned.
    if (origen.functions.size() >= 2) {
        for (std::size_t i = 1; i < origen.functions.size(); ++i)
            importadas.emplace_back(&origen.functions[i], origen.functions[i].name);
    } else if (origen.functions.size() == 1) {
        importadas.emplace_back(&origen.functions[0], nombre_de_titulo(origen.title));
    }

    std::unordered_set<std::string> tomados;
    for (const Funcion& f : destino.functions) tomados.insert(clave_funcion(f.name));

    Renombres renombres;
    std::vector<Funcion> nuevas;
    std::vector<std::string> nombres;
    for (const auto& [original, nombre] : importadas) {
        const std::string base = nombre_base_importado(nombre);
        std::string candidato = base;
        // The suffix counts up from 2 until the name is free. For example, base "Suma" with "suma"
        // and "suma_2" taken becomes "Suma_3".
        for (unsigned k = 2; tomados.contains(minusculas(candidato)); ++k)
            candidato = rellenar("{}_{}", {base, std::to_string(k)});
        // Reserving the name right away stops two imported functions from taking the same one.
        tomados.insert(minusculas(candidato));
        // Calls in the file reach the first function of a name, so a later
        // namesake does not take over the entry.
        renombres.try_emplace(clave_funcion(nombre), candidato);

        Funcion f = clonar_funcion(*original);
        f.id = nuevo_id();
        f.name = candidato;
        for (Bloque& b : f.body) renovar_ids(b);
        nuevas.push_back(std::move(f));
        nombres.push_back(std::move(candidato));
    }

    // Calls are renamed only after every name is chosen, so a call to a function imported later in
    // the loop still gets its new name.
    for (Funcion& f : nuevas)
        recorrer_bloques_mut(f.body, [&](Bloque& b) { renombrar_en_bloque(b, renombres); });
    for (Funcion& f : nuevas) destino.functions.push_back(std::move(f));
    return nombres;
}

void importar_funciones_de(Aplicacion& app, const std::filesystem::path& ruta) {
    std::string motivo;
    auto otro = leer_documento(ruta, motivo);
    if (!otro) {
        mostrar_aviso(app, aviso_fallo_archivo(OperacionArchivo::Importar, ruta, motivo), TipoAviso::Error);
        return;
    }
    std::vector<std::string> nombres;
    editar(app, Regla::Completa, [&](Programa& p) { nombres = importar_funciones(p, *otro); });
    std::string lista;
    for (const std::string& n : nombres) {
        if (!lista.empty()) lista += ", ";
        lista += n;
    }
    mostrar_aviso(app, rellenar("Funciones importadas: {}", {lista}), TipoAviso::Info);
}

void importar_funciones_dialogo(Aplicacion& app) {
    if (auto ruta = elegir_ruta(app, PropositoRuta::Importar, std::string("Importar funciones"), FILTRO_TOLVANI, {}))
        importar_funciones_de(app, *ruta);
}

}  // namespace tolvani
