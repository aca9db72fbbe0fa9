#include "exportar/pseudocodigo.hpp"

#include <string_view>

#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Title pieces split at Unicode white space, joined with "_".
std::string nombre_algoritmo(std::string_view titulo) {
    std::string nombre;
    std::string pieza;
    auto cerrar = [&] {
        if (pieza.empty()) return;
        if (!nombre.empty()) nombre += '_';
        nombre += pieza;
        pieza.clear();
    };
    std::size_t pos = 0;
    while (pos < titulo.size()) {
        const std::size_t inicio = pos;
        const char32_t c = siguiente_escalar(titulo, pos);
        if (es_blanco(c)) {
            cerrar();
        } else {
            pieza.append(titulo.substr(inicio, pos - inicio));
        }
    }
    cerrar();
    return nombre.empty() ? std::string("Main") : nombre;
}

std::string cabecera_funcion(const Funcion& f) {
    std::string params;
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        if (i > 0) params += ", ";
        params += rellenar("{}{} Como {}",
                           {p.name, p.isArray ? "[]" : "", nombre_tipo_dato(p.type)});
    }
    const std::string cabeza = f.returnType != TipoRetorno::None
                                   ? rellenar("{} <- {}", {f.returnVar, f.name})
                                   : f.name;
    return rellenar("Funcion {}({})", {cabeza, params});
}

struct Escritor {
    std::vector<std::string>& lineas;
    std::size_t nivel;

    std::string sangria() const { return std::string(nivel * 4, ' '); }

    void operator()(const bloque::Declarar& b) const {
        if (!b.isArray) {
            lineas.push_back(rellenar("{}Definir {} Como {}",
                                      {sangria(), b.names, nombre_tipo_dato(b.varType)}));
            return;
        }
        std::string nombres;
        bool primero = true;
        for (const std::string& pieza : dividir_lista(b.names)) {
            if (!primero) nombres += ", ";
            primero = false;
            nombres += rellenar("{}[{}]", {recortar(pieza), b.size});
        }
        lineas.push_back(rellenar("{}Dimension {} Como {}",
                                  {sangria(), nombres, nombre_tipo_dato(b.varType)}));
    }
    void operator()(const bloque::Asignar& b) const {
        lineas.push_back(rellenar("{}{} <- {}", {sangria(), b.target, b.expr}));
    }
    void operator()(const bloque::Entrada& b) const {
        if (!b.prompt.empty()) {
            lineas.push_back(rellenar("{}Escribir \"{}\"", {sangria(), b.prompt}));
        }
        lineas.push_back(rellenar("{}Leer {}{}",
                                  {sangria(), b.target, b.required ? "" : "   // opcional"}));
    }
    void operator()(const bloque::Salida& b) const {
        lineas.push_back(rellenar("{}Escribir {}{}",
                                  {sangria(), b.expr, b.newline ? "" : " Sin Saltar"}));
    }
    void operator()(const bloque::Si& b) const {
        lineas.push_back(rellenar("{}Si {} Entonces", {sangria(), b.cond}));
        pseudocodigo_bloques(b.yes, nivel + 1, lineas);
        if (!b.no.empty()) {
            lineas.push_back(sangria() + "SiNo");
            pseudocodigo_bloques(b.no, nivel + 1, lineas);
        }
        lineas.push_back(sangria() + "FinSi");
    }
    void operator()(const bloque::Mientras& b) const {
        lineas.push_back(rellenar("{}Mientras {} Hacer", {sangria(), b.cond}));
        pseudocodigo_bloques(b.body, nivel + 1, lineas);
        lineas.push_back(sangria() + "FinMientras");
    }
    void operator()(const bloque::HacerMientras& b) const {
        lineas.push_back(sangria() + "Repetir");
        pseudocodigo_bloques(b.body, nivel + 1, lineas);
        lineas.push_back(rellenar("{}Mientras Que {}", {sangria(), b.cond}));
    }
    void operator()(const bloque::Para& b) const {
        const std::string paso_recortado = recortar(b.step);
        const std::string paso = paso_recortado.empty() || paso_recortado == "1"
                                     ? std::string()
                                     : rellenar(" Con Paso {}", {b.step});
        lineas.push_back(rellenar("{}Para {} <- {} Hasta {}{} Hacer",
                                  {sangria(), b.variable, b.from, b.to, paso}));
        pseudocodigo_bloques(b.body, nivel + 1, lineas);
        lineas.push_back(sangria() + "FinPara");
    }
    void operator()(const bloque::Llamar& b) const {
        lineas.push_back(rellenar("{}{}({})", {sangria(), b.name, b.args}));
    }
    void operator()(const bloque::Comentario& b) const {
        lineas.push_back(rellenar("{}// {}", {sangria(), b.text}));
    }
};

}  // namespace

void pseudocodigo_bloques(const std::vector<Bloque>& bloques, std::size_t nivel,
                          std::vector<std::string>& lineas) {
    for (const Bloque& b : bloques) {
        std::visit(Escritor{lineas, nivel}, b.tipo);
    }
}

std::string pseudocodigo_programa(const Programa& p) {
    std::vector<std::string> lineas;
    for (std::size_t i = 0; i < p.functions.size(); ++i) {
        const Funcion& f = p.functions[i];
        if (i == 0) {
            lineas.push_back("Algoritmo " + nombre_algoritmo(p.title));
            pseudocodigo_bloques(f.body, 1, lineas);
            lineas.push_back("FinAlgoritmo");
        } else {
            lineas.push_back(cabecera_funcion(f));
            pseudocodigo_bloques(f.body, 1, lineas);
            lineas.push_back("FinFuncion");
        }
        lineas.emplace_back();
    }
    std::string texto;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        if (i > 0) texto += '\n';
        texto += lineas[i];
    }
    return texto;
}

}  // namespace tolvani
