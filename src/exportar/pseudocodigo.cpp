/*
 * Turns a Programa into lines of Spanish structured pseudocode and joins them into one text. The
 * first function becomes the Algoritmo block, named from the title; every later function becomes a
 * Funcion block. Escritor is visited on each block variant and writes that block's indented lines,
 * and bloques_en recurses into nested bodies one level deeper. All output goes through Lineas,
 * which counts bytes and throws Lleno once a bound is passed; pseudocodigo_programa catches it and
 * joins whatever lines were kept.
 */
#include "exportar/pseudocodigo.hpp"

#include <string_view>

#include "texto/lista.hpp"
#include "texto/texto.hpp"

namespace tolvani {

namespace {

// Title pieces split at Unicode white space, joined with "_".
std::string nombre_algoritmo(std::string_view titulo) {
    // Scalars are decoded only to test for white space; each piece is copied as its original
    // bytes. For example, "  Mi   programa " gives "Mi_programa".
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
    // An empty or all-blank title has no pieces, so it yields "Main".
    return nombre.empty() ? std::string("Main") : nombre;
}

// For example, returnVar "r", name "suma" and an array parameter v give "Funcion r <- suma(v[]
// Como " followed by the type name and ")". Parameters are joined with ", ".
std::string cabecera_funcion(const Funcion& f) {
    std::string params;
    for (std::size_t i = 0; i < f.params.size(); ++i) {
        const Param& p = f.params[i];
        if (i > 0) params += ", ";
        params += rellenar("{}{} Como {}",
                           {p.name, p.isArray ? "[]" : "", nombre_tipo_dato(p.type)});
    }
    // A function with TipoRetorno::None has only its name in the header, with no "<-".
    const std::string cabeza = f.returnType != TipoRetorno::None
                                   ? rellenar("{} <- {}", {f.returnVar, f.name})
                                   : f.name;
    return rellenar("Funcion {}({})", {cabeza, params});
}

// Writing stopped: the lines passed their bound.
struct Lleno {};

// The lines written so far. With a bound, the lines and their array are
// charged to the cota, and writing stops once they pass `maximo` bytes.
struct Lineas {
    std::vector<std::string>& v;
    std::size_t maximo = SIZE_MAX;
    Cota* cota = nullptr;
    std::size_t bytes = 0;

    // Each line counts its own size plus one for the line feed that follows it, so `bytes` is
    // never less than the joined text's length.
    void push_back(std::string s) {
        bytes += s.size() + 1;
        const std::size_t fuera = bytes_fuera(s);
        agregar_con_cota(v, std::move(s), cota, fuera);
        // The throw comes after the line is stored, so the line that crosses the bound is kept.
        // For example, with maximo 10 and two 6-byte lines, the counts are 7 and then 14, and both
        // lines are kept.
        if (bytes > maximo) throw Lleno{};
    }
    void emplace_back() { push_back(std::string()); }
};

void bloques_en(const std::vector<Bloque>& bloques, std::size_t nivel, Lineas& lineas);

struct Escritor {
    Lineas& lineas;
    std::size_t nivel;

    // Four blanks per level. Level 2 gives 8 blanks.
    std::string sangria() const { return std::string(nivel * 4, ' '); }

    void operator()(const bloque::Declarar& b) const {
        if (!b.isArray) {
            lineas.push_back(rellenar("{}Definir {} Como {}",
                                      {sangria(), b.names, nombre_tipo_dato(b.varType)}));
            return;
        }
        // Each name in the stored list is trimmed and gets the size. For example, names "a, b"
        // with size 10 give "Dimension a[10], b[10] Como " followed by the type. A non-array
        // declaration writes its names as stored.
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
        // The prompt gets its own Escribir line before Leer, and only when it is non-empty. An
        // input that is not required gets a trailing "   // opcional".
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
        bloques_en(b.yes, nivel + 1, lineas);
        // SiNo is written only when the else branch has blocks, so an empty else branch leaves no
        // trace.
        if (!b.no.empty()) {
            lineas.push_back(sangria() + "SiNo");
            bloques_en(b.no, nivel + 1, lineas);
        }
        lineas.push_back(sangria() + "FinSi");
    }
    void operator()(const bloque::Mientras& b) const {
        lineas.push_back(rellenar("{}Mientras {} Hacer", {sangria(), b.cond}));
        bloques_en(b.body, nivel + 1, lineas);
        lineas.push_back(sangria() + "FinMientras");
    }
    // A do-while becomes Repetir … Mientras Que, with the condition after the body.
    void operator()(const bloque::HacerMientras& b) const {
        lineas.push_back(sangria() + "Repetir");
        bloques_en(b.body, nivel + 1, lineas);
        lineas.push_back(rellenar("{}Mientras Que {}", {sangria(), b.cond}));
    }
    void operator()(const bloque::Para& b) const {
        // The step is left out when it is blank or "1" after trimming. Any other step is written
        // as stored, untrimmed, for example " Con Paso 2".
        const std::string paso_recortado = recortar(b.step);
        const std::string paso = paso_recortado.empty() || paso_recortado == "1"
                                     ? std::string()
                                     : rellenar(" Con Paso {}", {b.step});
        lineas.push_back(rellenar("{}Para {} <- {} Hasta {}{} Hacer",
                                  {sangria(), b.variable, b.from, b.to, paso}));
        bloques_en(b.body, nivel + 1, lineas);
        lineas.push_back(sangria() + "FinPara");
    }
    void operator()(const bloque::Llamar& b) const {
        lineas.push_back(rellenar("{}{}({})", {sangria(), b.name, b.args}));
    }
    void operator()(const bloque::Comentario& b) const {
        lineas.push_back(rellenar("{}// {}", {sangria(), b.text}));
    }
};

void bloques_en(const std::vector<Bloque>& bloques, std::size_t nivel, Lineas& lineas) {
    for (const Bloque& b : bloques) {
        // Each block's variant picks its Escritor overload. Nested bodies come back here at nivel
        // + 1.
        std::visit(Escritor{lineas, nivel}, b.tipo);
    }
}

}  // namespace

void pseudocodigo_bloques(const std::vector<Bloque>& bloques, std::size_t nivel,
                          std::vector<std::string>& lineas) {
    // There is no cota and the bound is SIZE_MAX, so in practice Lleno is never thrown here.
    Lineas l{lineas};
    bloques_en(bloques, nivel, l);
}

std::string pseudocodigo_programa(const Programa& p) {
    Cota sin_cota;
    return pseudocodigo_programa(p, SIZE_MAX, sin_cota);
}

std::string pseudocodigo_programa(const Programa& p, std::size_t maximo, Cota& cota) {
    std::vector<std::string> v;
    // Lines are charged only when the cota is bounded. Otherwise no cota pointer is passed and
    // only the byte bound applies.
    Lineas lineas{v, maximo, cota.acotada() ? &cota : nullptr};
    try {
        for (std::size_t i = 0; i < p.functions.size(); ++i) {
            const Funcion& f = p.functions[i];
            // Index 0 is the main algorithm. Every other function gets a Funcion header and a
            // FinFuncion line.
            if (i == 0) {
                lineas.push_back("Algoritmo " + nombre_algoritmo(p.title));
                bloques_en(f.body, 1, lineas);
                lineas.push_back("FinAlgoritmo");
            } else {
                lineas.push_back(cabecera_funcion(f));
                bloques_en(f.body, 1, lineas);
                lineas.push_back("FinFuncion");
            }
            // This empty line after each function is why the joined text ends with a line feed. A
            // program with no functions gives an empty text.
            lineas.emplace_back();
        }
    } catch (const Lleno&) {
        // What was written goes back; the caller cuts it to its bound.
    }
    std::string texto;
    // The counted bytes, separators included, are charged as the final text, and the same count is
    // reserved, which covers the joined length.
    if (lineas.cota != nullptr) cota.cargar(lineas.bytes);
    texto.reserve(lineas.bytes);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) texto += '\n';
        texto += v[i];
    }
    return texto;
}

}  // namespace tolvani
