// Hostile documents through the whole frame on a windowless ImGui: huge
// texts in every place the editor draws text, deep nesting, control and
// bidirectional characters. A text drawn whole would abort inside ImGui
// (16-bit indices); here every frame must end with its vertices bounded.

#include <functional>
#include <string>

#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "ejecucion/sesion.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/texto_acotado.hpp"
#include "marco/ventana_marco.hpp"
#include "modelo/documento.hpp"

namespace tolvani {
namespace {

using json = nlohmann::json;

// A frame of the editor with no hostile text takes some tens of thousands
// of vertices; a long text drawn whole would add four per byte.
constexpr int MAX_VERTICES_MARCO = 250'000;

// `n` bytes of text mixing letters, spaces, line breaks, control and
// bidirectional characters (all valid UTF-8), cut at a character boundary.
std::string texto_hostil(std::size_t n, bool con_mezcla) {
    std::string r;
    r.reserve(n + 8);
    const std::string pieza =
        con_mezcla ? std::string("abc \x01\x1b[31m\u202e\u2066d\u200f\u0301e\t\u00e1\u4e2d\n") : std::string("1234567890");
    while (r.size() < n) r += pieza;
    return std::string(prefijo_utf8(r, n));
}

json bloque(const std::string& id, const std::string& tipo, json campos) {
    json b = {{"id", id}, {"type", tipo}};
    for (auto& [k, v] : campos.items()) b[k] = v;
    return b;
}

// A program whose every text place holds `t`: title, comment caption,
// output caption and output, a variable's value (its trace row too) and an
// input prompt that the run stops at.
Programa programa_hostil(const std::string& t, int anidado) {
    std::string literal = json(t).dump(-1, ' ', false, json::error_handler_t::replace);
    std::string profunda = "1";
    for (int i = 0; i < anidado; ++i) profunda = "(" + profunda + ")";
    json cuerpo = json::array();
    cuerpo.push_back(bloque("c1", "comment", {{"text", t}}));
    cuerpo.push_back(bloque("d1", "declare", {{"names", "x"}, {"varType", "String"}, {"isArray", false}, {"size", ""}}));
    cuerpo.push_back(bloque("a1", "assign", {{"target", "x"}, {"expr", literal}}));
    cuerpo.push_back(bloque("o1", "output", {{"expr", "x"}, {"newline", true}}));
    cuerpo.push_back(bloque("o2", "output", {{"expr", profunda}, {"newline", true}}));
    // Nested ifs: the canvas lays them out inside each other.
    json mas_adentro = json::array({bloque("o3", "output", {{"expr", literal}, {"newline", false}})});
    for (int i = 0; i < std::min(anidado, 60); ++i)
        mas_adentro = json::array(
            {bloque("i" + std::to_string(i), "if", {{"cond", "verdadero"}, {"yes", mas_adentro}, {"no", json::array()}})});
    for (auto& b : mas_adentro) cuerpo.push_back(b);
    cuerpo.push_back(bloque("n1", "input", {{"target", "x"}, {"prompt", t}, {"required", true}}));
    json doc = {{"format", "tolvani"},
                {"version", 1},
                {"title", t},
                {"functions", json::array({{{"id", "fmain001"}, {"name", "Main"}, {"body", cuerpo}}})}};
    ProgramaLeido leido = programa_de_valor(doc);
    EXPECT_TRUE(leido.programa) << leido.error;
    return leido.programa ? std::move(*leido.programa) : Programa{};
}

class TextosHostiles : public prueba::EntornoImGui {
protected:
    // One frame of the whole editor; the vertices of every draw list.
    int marco() {
        imgui_.marco([&] { actualizar(*app_, {}); });
        const ImDrawData* d = ImGui::GetDrawData();
        int total = 0;
        for (int i = 0; d != nullptr && i < d->CmdListsCount; ++i) total += d->CmdLists[i]->VtxBuffer.Size;
        return total;
    }
};

struct Caso {
    const char* nombre;
    std::size_t bytes;
    bool mezcla;
    int anidado;
};

TEST_F(TextosHostiles, CadaLugarDeTextoDibujaAcotado) {
    const Caso casos[] = {
        {"cien mil", 100'000, false, 3},
        {"un millón", 1'000'000, false, 3},
        {"control y bidi", 100'000, true, 3},
        {"control y bidi, un millón", 1'000'000, true, 3},
        {"anidado", 20'000, true, 200},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        crear_app();
        const std::string t = texto_hostil(c.bytes, c.mezcla);
        app_->programa_actual = programa_hostil(t, c.anidado);
        app_->revision++;
        // The run goes until it waits for the input: console, Variables,
        // Traza and the input box all hold the text.
        app_->sesion = iniciar_sesion(app_->programa_actual, 1);
        Sesion& s = *app_->sesion;
        for (int k = 0; k < 10'000 && s.estado == EstadoSesion::EnPausa; ++k) avanzar_sesion(s);
        // The transcript, the notice and the model's name hold it too.
        auto& ea = app_->estado_agente;
        ea.llave = "sk-prueba-1234";
        ea.mostrar_llave = false;
        ea.chat = {chat::Usuario{t}, chat::Respuesta{t}, chat::Accion{t, true}, chat::Sistema{t}, chat::Fallo{t}};
        ea.modelos = {{"m", t}};
        ea.modelo = "m";
        mostrar_aviso(*app_, t, TipoAviso::Error);

        for (Pestana p : {Pestana::Variables, Pestana::Traza, Pestana::Agente, Pestana::Codigo}) {
            app_->pestana = p;
            for (int k = 0; k < 3; ++k) EXPECT_LT(marco(), MAX_VERTICES_MARCO) << static_cast<int>(p);
        }
        // Scrolled to the end of the transcript, the long entries' last lines.
        app_->pestana = Pestana::Agente;
        if (ImGuiWindow* w = prueba::buscar_ventana_activa("##historial")) w->Scroll.y = w->ScrollMax.y;
        EXPECT_LT(marco(), MAX_VERTICES_MARCO);
        app_->sesion.reset();
        app_.reset();
    }
}

TEST(TextoAcotado, CortaEnLimiteDeCaracterYMarcaConElipsis) {
    EXPECT_EQ(prefijo_utf8("añb", 2), "a");  // "ñ" takes two bytes
    EXPECT_EQ(prefijo_utf8("añb", 3), "añ");
    EXPECT_EQ(prefijo_utf8("ab", 9), "ab");
    EXPECT_EQ(texto_para_trazo("abc", 3), "abc");
    EXPECT_EQ(texto_para_trazo(std::string(10, 'x'), 5), "xx\u2026");
    const std::string largo = texto_hostil(50'000, true);
    const std::string r = texto_para_trazo(largo);
    EXPECT_LE(r.size(), MAX_BYTES_TRAZO);
    EXPECT_TRUE(r.ends_with("\u2026"));
}

}  // namespace
}  // namespace tolvani
