#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "estilo/campo_unicode.hpp"
#include "estilo/tema.hpp"
#include "estilo/texto_acotado.hpp"
#include "estilo/widgets.hpp"
#include "estilo/iconos.hpp"
#include "texto/texto.hpp"
#include "imgui_sin_ventana.hpp"

namespace tolvani {
namespace {

TEST(RetrasoAyuda, MuestraTrasReposar035SobreElMismoElemento) {
    struct Paso {
        ImGuiID id;
        bool sobre;
        double t;
        bool muestra;
    };
    const Paso pasos[] = {
        {1, true, 10.00, false},  // rest starts
        {1, true, 10.34, false},
        {1, true, 10.35, true},   // exactly 0.35 s
        {1, true, 12.00, true},
        {2, true, 12.10, false},  // another item starts its own wait
        {2, true, 12.46, true},
        {2, false, 12.50, false}, // leaving resets it
        {2, true, 12.60, false},
        {2, true, 12.96, true},
    };
    RetrasoAyuda r;
    for (const auto& p : pasos) {
        EXPECT_EQ(r.actualizar(p.id, p.sobre, p.t), p.muestra) << "t=" << p.t;
    }
}

TEST(RetrasoAyuda, DiceCuantoFaltaParaDespertar) {
    RetrasoAyuda r;
    EXPECT_FALSE(r.falta(0.0));
    r.actualizar(7, true, 1.0);
    ASSERT_TRUE(r.falta(1.1));
    EXPECT_NEAR(*r.falta(1.1), 0.25, 1e-9);
    EXPECT_FALSE(r.falta(1.4));  // already due
}

// The widgets' frame requests and hover timing belong to the ImGui context
// that drew them: a request left in one context never reaches another (the
// next test's, another window's), and a destroyed context takes its own along.
TEST(MemoriaWidgets, CadaContextoGuardaSusPedidosYSuRetraso) {
    prueba::ImGuiSinVentana a;
    pedir_marco_en(1.5);
    retraso_ayuda().actualizar(7, true, 1.0);
    {
        prueba::ImGuiSinVentana b;  // now the current one
        EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
        EXPECT_FALSE(retraso_ayuda().falta(1.1));
        pedir_marco_en(0.2);
        ImGui::SetCurrentContext(a.ctx());
        EXPECT_EQ(tomar_marco_pedido(), std::optional<double>(1.5));
        EXPECT_TRUE(retraso_ayuda().falta(1.1));
        ImGui::SetCurrentContext(b.ctx());
        EXPECT_EQ(tomar_marco_pedido(), std::optional<double>(0.2));
        pedir_marco_en(0.3);  // left behind when b goes
    }
    ImGui::SetCurrentContext(nullptr);
    pedir_marco_en(0.1);  // no context, nothing keeps it
    EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
    prueba::ImGuiSinVentana c;
    EXPECT_EQ(tomar_marco_pedido(), std::nullopt);
    EXPECT_FALSE(retraso_ayuda().falta(1.1));
}

// The tooltip window of ImGui is active in the last frame.
bool hay_ayuda() {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
}

TEST(BotonIcono, SuAyudaApareceTras035YPideUnMarcoParaEllo) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(20.0f, 20.0f);
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        boton_icono(ICONO_DESHACER, "Deshacer (⌘Z)");
        ImGui::End();
    };
    tomar_marco_pedido();
    imgui.marco(cuerpo);  // the pointer arrives
    imgui.marco(cuerpo);
    auto pedido = tomar_marco_pedido();
    ASSERT_TRUE(pedido);
    EXPECT_LE(*pedido, RETRASO_AYUDA);
    EXPECT_GT(*pedido, 0.2);
    imgui.marco(cuerpo, 0.30f);
    EXPECT_FALSE(hay_ayuda());
    imgui.marco(cuerpo, 0.06f);
    EXPECT_TRUE(hay_ayuda());
    // Away from the button the hover text goes at once.
    io.MousePos = ImVec2(150.0f, 80.0f);
    imgui.marco(cuerpo);
    imgui.marco(cuerpo);
    EXPECT_FALSE(hay_ayuda());
}

TEST(BotonTema, TamanoMinimoYMargenes) {
    prueba::ImGuiSinVentana imgui;
    BotonTema b = boton_tema("Guardar", true);
    EXPECT_TRUE(b.destacado);
    const ImVec2 t = b.tamano();
    EXPECT_FLOAT_EQ(t.y, 32.0f);
    const float texto = fuente(Familia::Proporcional, 13.5f)->CalcTextSizeA(13.5f, FLT_MAX, 0, "Guardar").x;
    EXPECT_NEAR(t.x, texto + 24.0f, 1.0f);
    b.minimo.y = 26.0f;  // the canvas header lowers it
    EXPECT_FLOAT_EQ(b.tamano().y, 26.0f);
    EXPECT_FLOAT_EQ(boton_tema("", false).tamano().x, 24.0f);
}

TEST(BotonTema, UnClicSeDaAlSoltarEncima) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    Interaccion r;
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        r = boton_tema("Abrir").mostrar();
        ImGui::End();
    };
    io.MousePos = ImVec2(20, 20);
    imgui.marco(cuerpo);
    io.MouseDown[0] = true;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.activo);
    EXPECT_FALSE(r.pulsado);
    io.MouseDown[0] = false;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.pulsado);
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

TEST(CampoTexto, EscribeYAvisaDelEnter) {
    prueba::ImGuiSinVentana imgui;
    ImGuiIO& io = ImGui::GetIO();
    std::string texto;
    Interaccion r;
    auto cuerpo = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 100));
        ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
        r = campo_texto(texto, "Nombre", "Escriba un nombre", 16.0f);
        ImGui::End();
    };
    io.MousePos = ImVec2(50, 20);
    imgui.marco(cuerpo);
    io.MouseDown[0] = true;
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.foco_ganado);
    io.MouseDown[0] = false;
    io.AddInputCharactersUTF8("año");
    imgui.marco(cuerpo);
    EXPECT_TRUE(r.cambiado);
    EXPECT_EQ(texto, "año");
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    io.KeysDown[257] = true;  // Enter
    imgui.marco(cuerpo);
    io.KeysDown[257] = false;
    EXPECT_TRUE(r.enter);
    EXPECT_TRUE(r.foco_perdido);
    EXPECT_TRUE(r.pulsado);
    imgui.marco(cuerpo);
    EXPECT_FALSE(r.enter);
}

// Characters above U+FFFF go through the 16-bit field as private-use stand-ins
// and come back; a private-use character the text really holds is never
// mistaken for one.
TEST(SustitutosCampo, IdaYVuelta) {
    const std::string casos[] = {"Dado 🎲", "Ganó 🎉 ✓", "🎲🎲🎉", "\uF8FF🎲\uF8FE𝄞", "sin nada especial", ""};
    for (const std::string& t : casos) {
        SustitutosCampo s;
        const std::string campo = s.al_campo(t);
        EXPECT_FALSE(tiene_suplementarios(campo)) << t;
        EXPECT_EQ(s.del_campo(campo), t) << t;
        SustitutosCampo otra;
        EXPECT_EQ(otra.al_campo(t), campo) << t;  // the same text, the same stand-ins
    }
    SustitutosCampo s;
    const std::string campo = s.al_campo("\uF8FF🎲");
    EXPECT_EQ(campo.substr(0, 3), "\uF8FF");
    EXPECT_NE(campo.substr(3), "\uF8FF");
    // An edit that drops the emoji leaves the real private-use character.
    EXPECT_EQ(s.del_campo(campo.substr(0, 3)), "\uF8FF");
    EXPECT_TRUE(tiene_suplementarios("🎲"));
    EXPECT_FALSE(tiene_suplementarios("ñ✓\uFFFD"));
}

// Two fields in a window, a title and a comment, driven by a student's keys:
// clicks, Ctrl+A / Ctrl+C / Ctrl+V, End, and characters as GLFW gives them.
class DosCampos {
public:
    DosCampos() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_A] = 65;
        io.KeyMap[ImGuiKey_C] = 67;
        io.KeyMap[ImGuiKey_V] = 86;
        io.KeyMap[ImGuiKey_End] = 269;
    }
    std::string textos[2];

    void marco() {
        imgui_.marco([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 200));
            ImGui::Begin("##w", nullptr, ImGuiWindowFlags_NoDecoration);
            for (int i = 0; i < 2; ++i) {
                ImGui::SetCursorScreenPos(ImVec2(10, 20.0f + 60.0f * static_cast<float>(i)));
                ImGui::SetNextItemWidth(300);
                entrada_texto(i == 0 ? "##titulo" : "##comentario", textos[i]);
            }
            ImGui::End();
        });
    }
    void clic(int campo) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(100, 30.0f + 60.0f * static_cast<float>(campo));
        io.MouseDown[0] = true;
        marco();
        io.MouseDown[0] = false;
        marco();
        tecla(269);  // End
    }
    void tecla(int k, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[k] = true;
        marco();
        io.KeysDown[k] = false;
        io.KeyCtrl = false;
        marco();
    }
    void escribir(char32_t c) {
        agregar_caracter(ImGui::GetIO(), static_cast<unsigned int>(c));
        marco();
    }

private:
    prueba::ImGuiSinVentana imgui_;
};

// Copy gives the real characters, paste and typing bring them in whole: a
// character above U+FFFF never turns into a stand-in, another character or
// U+FFFD, and a real private-use character stays itself.
TEST(SustitutosCampo, CopiarPegarYEscribirConservanLosCaracteres) {
    constexpr int A = 65, C = 67, V = 86;
    struct Accion {
        enum { Clic, Copiar, Pegar, Escribir } tipo;
        int campo = 0;      // Clic: which field
        char32_t c = 0;     // Escribir: the character
    };
    struct Caso {
        const char* nombre;
        std::string titulo, comentario, portapapeles;
        std::vector<Accion> acciones;
        std::string titulo_final, comentario_final, portapapeles_final;
    };
    const Caso casos[] = {
        {"copiar un emoji del título", "😀", "🎲", "", {{Accion::Clic, 0}, {Accion::Copiar}}, "😀", "🎲", "😀"},
        {"copiar del título y pegar en el comentario", "😀", "🎲", "",
         {{Accion::Clic, 0}, {Accion::Copiar}, {Accion::Clic, 1}, {Accion::Pegar}}, "😀", "🎲😀", "😀"},
        {"pegar en un campo sin emoji", "ab", "", "x😀", {{Accion::Clic, 0}, {Accion::Pegar}}, "abx😀", "", "x😀"},
        {"pegar un privado real", "🎲", "", "\uF8FF", {{Accion::Clic, 0}, {Accion::Pegar}}, "🎲\uF8FF", "",
         "\uF8FF"},
        {"escribir un emoji en un campo sin emoji", "ab", "", "", {{Accion::Clic, 0}, {Accion::Escribir, 0, 0x1F600}},
         "ab😀", "", ""},
        {"escribir un emoji tras otro", "🎲", "", "",
         {{Accion::Clic, 0}, {Accion::Escribir, 0, 0x1F600}, {Accion::Escribir, 0, 0x1F3B2}}, "🎲😀🎲", "", ""},
        {"escribir un privado real", "🎲", "", "", {{Accion::Clic, 0}, {Accion::Escribir, 0, 0xF8FF}},
         "🎲\uF8FF", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DosCampos f;
        f.textos[0] = c.titulo;
        f.textos[1] = c.comentario;
        f.marco();
        ImGui::SetClipboardText(c.portapapeles.c_str());
        for (const Accion& a : c.acciones) {
            switch (a.tipo) {
                case Accion::Clic: f.clic(a.campo); break;
                case Accion::Copiar:
                    f.tecla(A, true);
                    f.tecla(C, true);
                    break;
                case Accion::Pegar: f.tecla(V, true); break;
                case Accion::Escribir: f.escribir(a.c); break;
            }
        }
        EXPECT_EQ(f.textos[0], c.titulo_final);
        EXPECT_EQ(f.textos[1], c.comentario_final);
        EXPECT_EQ(std::string(ImGui::GetClipboardText()), c.portapapeles_final);
    }
}

// When the private-use block is spent, a character that would need one more
// stand-in is refused, and the text keeps every character it had.
TEST(SustitutosCampo, SinSustitutosLibresNadaSePierde) {
    std::string privados;
    for (char32_t c = PRIMER_PRIVADO; c <= ULTIMO_PRIVADO; ++c) agregar_utf8(privados, c);
    std::string casi_todos;  // U+E000 left free
    for (char32_t c = PRIMER_PRIVADO + 1; c <= ULTIMO_PRIVADO; ++c) agregar_utf8(casi_todos, c);
    struct Caso {
        const char* nombre;
        std::string texto;
        std::vector<char32_t> escritos;
        std::string final;
    };
    const Caso casos[] = {
        // Every stand-in is taken by the text itself: the field only shows it.
        {"todos y un emoji", privados + "😀", {U'x', 0x1F3B2}, privados + "😀"},
        // One left: the first emoji takes it, the second is refused.
        {"uno libre", casi_todos, {0x1F600, 0x1F3B2, U'x'}, casi_todos + "😀x"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DosCampos f;
        f.textos[0] = c.texto;
        f.marco();
        f.clic(0);
        for (char32_t k : c.escritos) f.escribir(k);
        EXPECT_TRUE(f.textos[0] == c.final);  // (too long to print)
        // The field says why it refused (a note over it while it is edited).
        EXPECT_NE(prueba::buscar_ventana_activa("##Tooltip"), nullptr);
        EXPECT_EQ(f.textos[0].find("\uFFFD"), std::string::npos);
    }
}

// Mapping a text looks at each private-use code point at most once over the
// table's life, however many different characters it holds, and maps the
// same way frame after frame.
TEST(SustitutosCampo, ElCosteCreceConElTexto) {
    std::string texto;
    for (char32_t c = 0x1F000; c < 0x1F000 + 6000; ++c) agregar_utf8(texto, c);
    texto += "\uF8FF\uE000";  // real ones in the text are skipped, not looked at again
    SustitutosCampo s;
    const std::string campo = s.al_campo(texto);
    EXPECT_FALSE(s.agotado());
    EXPECT_LE(s.examinados(), CUANTOS_PRIVADOS);
    const std::size_t primera = s.examinados();
    for (int marco = 0; marco < 3; ++marco) EXPECT_EQ(s.al_campo(texto), campo);
    EXPECT_EQ(s.examinados(), primera);
    EXPECT_EQ(s.del_campo(campo), texto);
}

TEST(Aviso, SeEnvuelveA640OAlAnchoDeLaVentana) {
    EXPECT_FLOAT_EQ(ancho_envoltura_aviso(1440.0f), 640.0f);
    EXPECT_FLOAT_EQ(ancho_envoltura_aviso(500.0f), 500.0f);
    // Anchored by its bottom centre, 46 points above the bottom edge.
    const CajaAviso c = caja_aviso(ImVec2(1440, 900), ImVec2(300, 17));
    EXPECT_FLOAT_EQ(c.tamano.x, 332.0f);
    EXPECT_FLOAT_EQ(c.tamano.y, 37.0f);
    EXPECT_FLOAT_EQ(c.pos.x, 554.0f);
    EXPECT_FLOAT_EQ(c.pos.y + c.tamano.y, 900.0f - 46.0f);
}

// A heading of a few rows whatever it quotes: each row within the width,
// the last one cut with "…" only when there is more.
TEST(FilasALoMas, CortaLaUltimaFilaSoloCuandoSobraTexto) {
    prueba::ImGuiSinVentana imgui;
    ImFont* f = fuente(Familia::Negrita, 24.0f);
    ASSERT_NE(f, nullptr);
    const float ancho = 396.0f;
    auto medir = [&](std::string_view t) { return f->CalcTextSizeA(24.0f, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x; };
    struct Caso {
        const char* nombre;
        std::string texto;
        std::size_t filas;
        bool cortado;
    } casos[] = {
        {"corto", "¿Eliminar resta?", 1, false},
        {"vacío", "", 0, false},
        {"tres filas justas", "¿Eliminar " + std::string(40, 'x') + "?", 3, false},
        {"nombre de un millón", "¿Eliminar " + std::string(1000000, 'N') + "?", 3, true},
        {"muchas palabras", [] {
             std::string t;
             for (int i = 0; i < 10000; ++i) t += "palabra ";
             return t;
         }(), 3, true},
        {"salto tras la última fila", "uno\ndos\ntres\ncuatro", 3, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string r = filas_a_lo_mas(f, 24.0f, c.texto, ancho, 3);
        std::vector<std::string_view> filas;
        for (std::size_t i = 0; i < r.size();) {
            const std::size_t j = std::min(r.find('\n', i), r.size());
            filas.emplace_back(r.data() + i, j - i);
            i = j + 1;
        }
        EXPECT_EQ(filas.size(), c.filas) << r.substr(0, 200);
        for (std::string_view fila : filas) EXPECT_LE(medir(fila), ancho) << fila;
        const bool con_elipsis = r.size() >= ELIPSIS.size() && r.ends_with(ELIPSIS);
        EXPECT_EQ(con_elipsis, c.cortado) << r.substr(0, 200);
        // Drawn by ImGui at that width, the result wraps no further.
        EXPECT_FLOAT_EQ(f->CalcTextSizeA(24.0f, FLT_MAX, ancho, r.data(), r.data() + r.size()).y,
                        static_cast<float>(std::max<std::size_t>(c.filas, 1)) * 24.0f);
    }
}

}  // namespace
}  // namespace tolvani
