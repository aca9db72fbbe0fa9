// The popup menus: their rows as data, then the whole editor frame on a
// windowless ImGui with fake ports, clicking the rows the menu drew.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <sstream>

#include <expat.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"
#include "dialogos/reglas.hpp"
#include "estilo/entorno_imgui.hpp"
#include "estilo/texto_atajo.hpp"
#include "estilo/tema.hpp"
#include "exportar/pseudocodigo.hpp"
#include "lienzo/pintor.hpp"
#include "marco/barras.hpp"
#include "marco/icono_bloque.hpp"
#include "marco/menus.hpp"
#include "marco/ventana_marco.hpp"
#include "marco/tras_evento.hpp"
#include "modelo/arbol.hpp"
#include "modelo/ejemplos.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using Tipo = ElementoMenu::Tipo;

// ---- Rows as data ----

struct FilaEsperada {
    // The four fields a row is compared on; a row's action is checked separately where a test
    // needs it.
    Tipo tipo;
    std::string texto;
    std::string atajo;
    bool destructivo = false;
};

// Copies each element's kind, text, shortcut and destructive flag and drops everything else, so
// drawn rows can be compared against brace-initialised literals.
std::vector<FilaEsperada> como_filas(const std::vector<ElementoMenu>& es) {
    std::vector<FilaEsperada> r;
    for (const auto& e : es) r.push_back({e.tipo, e.texto, e.atajo, e.destructivo});
    return r;
}

// The size is asserted first so the indexed loop never reads past either vector; a fatal failure
// here leaves only this helper, and the calling test goes on. SCOPED_TRACE tags each mismatch with
// its row index.
void comparar(const std::vector<ElementoMenu>& es, const std::vector<FilaEsperada>& esperado) {
    const auto obtenido = como_filas(es);
    ASSERT_EQ(obtenido.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(obtenido[i].tipo, esperado[i].tipo);
        EXPECT_EQ(obtenido[i].texto, esperado[i].texto);
        EXPECT_EQ(obtenido[i].atajo, esperado[i].atajo);
        EXPECT_EQ(obtenido[i].destructivo, esperado[i].destructivo);
    }
}

// A program whose Main holds an if with two nested blocks, then an output.
Programa programa_con_si() {
    // Main's body[0] is the declaration and body[1] is the if; the tests below reach the if as
    // body[1].
    std::vector<Bloque> si_dentro;
    si_dentro.push_back(bloque_asignar("x", "1"));
    std::vector<Bloque> no_dentro;
    no_dentro.push_back(bloque_asignar("x", "2"));
    std::vector<Bloque> cuerpo;
    cuerpo.push_back(bloque_declarar("x", TipoDato::Integer));
    cuerpo.push_back(bloque_si("x > 0", std::move(si_dentro), std::move(no_dentro)));
    return programa_ejemplo("Prueba", "", {funcion_main(std::move(cuerpo))});
}

// After the base setup and crear(), the app holds programa_con_si with Main as the visible
// function, so menus can be built as rows without drawing a frame.
class FilasMenu : public prueba::EntornoApp {
protected:
    void SetUp() override {
        EntornoApp::SetUp();
        crear();
        app_->programa_actual = programa_con_si();
        app_->funcion_visible = main().id;
    }
    // Looked up again on each call, so it follows the program after a test edits it.
    Funcion& main() { return app_->programa_actual.functions.front(); }
};

TEST_F(FilasMenu, MenuDeBloqueSegunElPuntoDeInterrupcionYEnLasTerminales) {
    // A reference into the app's program, so setting its breakpoint below changes what
    // elementos_menu reads.
    Bloque& si = main().body[1];
    const std::vector<FilaEsperada> sin_punto = {
        {Tipo::Fila, "Editar", "↵"},
        {Tipo::Fila, "Duplicar", "⌘D"},
        {Tipo::Fila, "Copiar", "⌘C"},
        {Tipo::Fila, "Cortar", "⌘X"},
        {Tipo::Fila, "Poner punto de interrupción…", "F9"},
        {Tipo::Separador, "", ""},
        {Tipo::Fila, "Eliminar", "⌫", true},
    };
    // The menu's second member is left default because only the rows matter here; row 5 is the
    // separator, so Eliminar is row 6.
    const auto filas = elementos_menu(menu::Bloque{si.id, {}}, *app_);
    comparar(filas, sin_punto);
    EXPECT_EQ(filas[0].accion, AccionDiferida{accion_menu::EditarBloque{si.id}});
    EXPECT_EQ(filas[3].accion, AccionDiferida{accion_menu::Cortar{si.id}});
    EXPECT_EQ(filas[6].accion, AccionDiferida{accion_menu::Eliminar{si.id}});

    // With a breakpoint only row 4's label changes; its F9 shortcut and every other row stay the
    // same.
    si.breakpoint = true;
    auto con_punto = sin_punto;
    con_punto[4].texto = "Punto de interrupción…";
    comparar(elementos_menu(menu::Bloque{si.id, {}}, *app_), con_punto);
    // A block that is gone counts as one without a breakpoint.
    comparar(elementos_menu(menu::Bloque{"nohay123", {}}, *app_), sin_punto);

    // A function id with ":start" or ":end" appended names one of its terminal nodes, whose menu
    // has one row, with no shortcut, that edits the whole function.
    for (const char* terminal : {":start", ":end"}) {
        const auto t = elementos_menu(menu::Bloque{main().id + terminal, {}}, *app_);
        comparar(t, {{Tipo::Fila, "Editar función", ""}});
        EXPECT_EQ(t[0].accion, AccionDiferida{accion_menu::EditarFuncion{main()}});
    }
}

TEST_F(FilasMenu, MenusDeArchivoYDeEjemplos) {
    // Light theme with no recent files gives exactly eleven rows; the last one names the theme the
    // click would switch to.
    app_->ajustes.oscuro = false;
    app_->ajustes.recientes.clear();
    comparar(elementos_menu(menu::Archivo{}, *app_),
             {
                 {Tipo::Fila, "Nuevo", "⌘N"},
                 {Tipo::Fila, "Importar / abrir .tolvani…", "⌘O"},
                 {Tipo::Fila, "Guardar", "⌘S"},
                 {Tipo::Fila, "Exportar como .tolvani…", "⇧⌘S"},
                 {Tipo::Separador, "", ""},
                 {Tipo::Fila, "Importar funciones de otro .tolvani…", ""},
                 {Tipo::Separador, "", ""},
                 {Tipo::Fila, "Exportar diagrama como imagen (SVG)", ""},
                 {Tipo::Fila, "Exportar pseudocódigo (.txt)", ""},
                 {Tipo::Separador, "", ""},
                 {Tipo::Fila, "Tema oscuro", ""},
             });

    // Dark with three recents: the eleven rows, a separator, the heading and one row per file make
    // 16.
    app_->ajustes.oscuro = true;
    app_->ajustes.recientes = {"/a/nuevo.tolvani", "/b/medio.tolvani", "/c/viejo.tolvani"};
    const auto filas = elementos_menu(menu::Archivo{}, *app_);
    ASSERT_EQ(filas.size(), 16u);
    EXPECT_EQ(filas[10].texto, "Tema claro");
    EXPECT_EQ(filas[11].tipo, Tipo::Separador);
    EXPECT_EQ(filas[12].tipo, Tipo::Encabezado);
    EXPECT_EQ(filas[12].texto, "  Recientes");
    // Recent rows show only the file name, in stored order, while the action keeps the full path.
    EXPECT_EQ(filas[13].texto, "nuevo.tolvani");
    EXPECT_EQ(filas[15].texto, "viejo.tolvani");
    EXPECT_EQ(filas[15].accion, AccionDiferida{accion_menu::AbrirReciente{"/c/viejo.tolvani"}});

    // The heading takes row 0, so row k opens example k - 1: row 6 is the sixth example, index 5.
    const auto ejemplos = elementos_menu(menu::Ejemplos{}, *app_);
    std::vector<FilaEsperada> esperado = {{Tipo::Encabezado, "  Programas de ejemplo", ""}};
    for (const char* t : {"Hola, nombre", "Mayor de tres", "Factorial (función recursiva)", "Promedio con arreglo",
                          "Adivina el número", "Serie Fibonacci"})
        esperado.push_back({Tipo::Fila, t, ""});
    comparar(ejemplos, esperado);
    EXPECT_EQ(ejemplos[6].accion, AccionDiferida{accion_menu::AbrirEjemplo{5}});
}

TEST_F(FilasMenu, MenuDeInsercionConYSinPortapapeles) {
    // Location in Main's body at index 1 on the body branch.
    const Ubicacion u{main().id, std::nullopt, 1, Rama::Cuerpo};
    auto filas = elementos_menu(menu::InsertarBloque{u, {}}, *app_);
    ASSERT_EQ(filas.size(), 11u);  // the heading and the ten cells only
    EXPECT_EQ(filas[0].texto, "  Insertar bloque");
    const char* nombres[] = {"Declarar", "Asignar", "Entrada", "Salida", "Si", "Mientras", "Para",
                             "Hacer-Mientras", "Llamar", "Comentario"};
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(filas[k + 1].tipo, Tipo::Celda);
        EXPECT_EQ(filas[k + 1].texto, nombres[k]);
        // Cell k carries ORDEN_PALETA[k] and shows nombres[k], so the cells follow the palette
        // order.
        EXPECT_EQ(filas[k + 1].accion, (AccionDiferida{accion_menu::InsertarBloque{u, ORDEN_PALETA[k]}}));
    }

    // With something on the clipboard, a separator and a paste row named after the copied block's
    // kind are appended, which takes the count from 11 to 13.
    app_->portapapeles = clonar_bloque(main().body[1]);
    filas = elementos_menu(menu::InsertarBloque{u, {}}, *app_);
    ASSERT_EQ(filas.size(), 13u);
    EXPECT_EQ(filas[11].tipo, Tipo::Separador);
    EXPECT_EQ(filas[12].texto, "Pegar Si");
    EXPECT_EQ(filas[12].atajo, "⌘V");
    // The paste action carries a block equal to the copied one.
    EXPECT_EQ(filas[12].accion, (AccionDiferida{accion_menu::Pegar{u, main().body[1]}}));
}

// ---- Shortening a long label ----

TEST(AcortarEnMedio, PorCaracteresNuncaDentroDeUnaSecuencia) {
    // Every character 10 wide, "…" included.
    const auto medir = [](std::string_view t) { return 10.0f * static_cast<float>(contar_escalares(t)); };
    // Each case is a label, the widest the result may be, and the expected result.
    struct Caso {
        std::string etiqueta;
        float maximo;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"abcd", 10.0f, "abcd"},            // fewer than five: kept whole
        {"ábcdéfghíj", 60.0f, "áb…cíj"},    // the middle goes first; five and "…" fit in 60
        {"ñññññññññ", 10.0f, "ññ…ññ"},      // never fewer than four characters
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.etiqueta);
        // Every result must also be valid UTF-8, so no cut may split a multibyte sequence.
        const std::string r = acortar_en_medio(c.etiqueta, c.maximo, medir);
        EXPECT_TRUE(es_utf8_valido(r));
        EXPECT_EQ(r, c.esperado);
    }
    // Pins necesidad_fila at two inputs: a wide label alone, and a narrow one with a nonzero
    // second width.
    EXPECT_EQ(necesidad_fila(500.0f, 0.0f), 468.0f);
    EXPECT_EQ(necesidad_fila(100.0f, 60.0f), 208.0f);
}

// The middle cut as first written: one middle character out at a time,
// everything measured again each time.
std::string acortar_uno_a_uno(std::string_view etiqueta, float maximo,
                              const std::function<float(std::string_view)>& medir) {
    // Works on decoded scalars, so removals are whole characters and never parts of a byte
    // sequence.
    std::vector<char32_t> c = a_escalares(etiqueta);
    // Rebuilds the text from what is left; the appended ELIPSIS is used only to measure the label
    // as it would appear.
    const auto unir = [&c](bool con_elipsis) {
        std::string s;
        for (char32_t x : c) agregar_utf8(s, x);
        if (con_elipsis) s += ELIPSIS;
        return s;
    };
    // Labels of fewer than five scalars come back unchanged, without measuring.
    if (c.size() < 5) return unir(false);
    while (c.size() >= 5 && !(medir(unir(true)) <= maximo)) c.erase(c.begin() + static_cast<long>(c.size() / 2));
    // The ellipsis goes at index size/2 of what is left: "ábcíj" becomes "áb…cíj", and four ñ
    // become "ññ…ññ".
    c.insert(c.begin() + static_cast<long>(c.size() / 2), U'\u2026');
    return unir(false);
}

// ASCII 7 wide, "…" 9, a combining accent 0, anything else 11.
float ancho_por_caracter(std::string_view t) {
    float w = 0;
    for (std::size_t i = 0; i < t.size();) {
        // Advances i past one scalar.
        const char32_t c = siguiente_escalar(t, i);
        w += c < 0x80 ? 7.0f : c == U'\u2026' ? 9.0f : c == U'\u0301' ? 0.0f : 11.0f;
    }
    return w;
}

TEST(AcortarEnMedio, ComoUnoAUno) {
    // Pieces of one to four bytes, plus a combining accent, a truncated three-byte sequence and
    // two stray bytes, so labels mix valid and invalid UTF-8.
    static constexpr const char* PIEZAS[] = {"a", "b", "ñ", "€", "…", "\xF0\x9F\x98\x80",
                                             "\xCC\x81", "\xE2\x80", "\xFF", "\x80"};
    // A fixed seed makes each of the 1500 runs the same every time.
    std::mt19937 azar(31);
    for (int vuelta = 0; vuelta < 1500; ++vuelta) {
        std::string etiqueta;
        // Up to 149 pieces per label, with limits from 0 to 499, so many labels are empty, short
        // or cut hard.
        for (std::size_t i = azar() % 150; i > 0; --i) etiqueta += PIEZAS[azar() % std::size(PIEZAS)];
        const float maximo = static_cast<float>(azar() % 500);
        // The fast cut must match the one-at-a-time cut byte for byte; a failure prints the label
        // escaped, along with its limit.
        ASSERT_EQ(acortar_en_medio(etiqueta, maximo, ancho_por_caracter),
                  acortar_uno_a_uno(etiqueta, maximo, ancho_por_caracter))
            << testing::PrintToString(etiqueta) << " en " << maximo;
    }
}

// A name of a million characters is cut after measuring a few thousand
// bytes, and looks as the cut of a shorter one with the same ends.
TEST(AcortarEnMedio, MideSoloLoQuePuedeCaber) {
    std::string enorme = "principio_";
    // Every fifth character is a two-byte é, so the middle is 1,200,000 bytes.
    for (int i = 0; i < 1000000; ++i) enorme += i % 5 == 0 ? "é" : "x";
    enorme += "_final.tolvani";
    std::size_t bytes = 0;
    // The measure counts every byte it is given and throws past 64 KiB in all, so any
    // implementation that measures the whole label fails the ASSERT_NO_THROW.
    const auto medir = [&](std::string_view t) {
        bytes += t.size();
        if (bytes > 64 * 1024) throw std::length_error("medidos " + std::to_string(bytes) + " bytes");
        return ancho_por_caracter(t);
    };
    std::string r;
    ASSERT_NO_THROW(r = acortar_en_medio(enorme, ANCHO_MAX_ETIQUETA, medir));
    // Keeps 1000 bytes from each end. Both cuts fall between characters: after the ten-byte
    // prefix, 990 bytes are exactly 165 groups of "éxxxx" at 6 bytes each, and the tail keeps
    // whole groups plus two x.
    const std::string corto = enorme.substr(0, 1000) + enorme.substr(enorme.size() - 1000);
    // The huge label must be cut exactly as this short one, so only its two ends may count.
    EXPECT_EQ(r, acortar_uno_a_uno(corto, ANCHO_MAX_ETIQUETA, ancho_por_caracter));
    EXPECT_TRUE(r.starts_with("principio_")) << r;
    EXPECT_TRUE(r.ends_with("_final.tolvani")) << r;
}

// The row's width needs the label's only up to the widest a label may be.
TEST(AcortarEnMedio, AnchoHastaUnTope) {
    // Provides the ImGui context and fonts that ancho_texto measures with.
    prueba::ImGuiSinVentana imgui;
    const std::vector<std::string> textos = {"", "Nuevo", "Importar funciones de otro .tolvani…",
                                             std::string(200, 'm')};
    for (const std::string& t : textos) {
        const float w = ancho_texto(t, 14.0f);
        // The caps cover zero, a width below most labels, the label's own width and a wide cap.
        for (const float tope : {0.0f, 10.0f, w, 420.0f}) {
            const float h = ancho_texto_hasta(t, 14.0f, tope);
            // Under or at the cap the bounded width is exact (the empty text at cap 0 included);
            // past it the result only has to exceed the cap, which lets measuring stop early.
            if (w <= tope) {
                EXPECT_EQ(h, w) << t << " hasta " << tope;
            } else {
                EXPECT_GT(h, tope) << t << " hasta " << tope;
            }
        }
    }
}

// ---- The whole frame ----

class Menus : public prueba::EntornoImGui {
protected:
    void SetUp() override {
        EntornoImGui::SetUp();
        app_->programa_actual = programa_con_si();
        app_->funcion_visible = main().id;
        // The revision is bumped after the program is replaced.
        app_->revision += 1;
        app_->ajustes.recientes.clear();
        // Sets a fixed pointer and draws one frame, so each test starts from a drawn frame.
        ImGui::GetIO().MousePos = ImVec2(1200, 700);
        marco();
    }

    Funcion& main() { return app_->programa_actual.functions.front(); }
    // One full frame of the application, with the given input, on the fixture's windowless ImGui.
    void marco(const EntradaMarco& e = {}) { imgui_.marco([&] { actualizar(*app_, e); }); }

    // Opens the menu and draws its first frame.
    void abrir(MenuAbierto m) {
        app_->menu_abierto = std::move(m);
        marco();
    }

    // The first element drawn with exactly this text, or null when none was drawn.
    const ElementoDibujado* dibujado(const std::string& texto) {
        for (const auto& e : elementos_dibujados(*app_))
            if (e.texto == texto) return &e;
        return nullptr;
    }
    static ImVec2 centro(ImVec2 a, ImVec2 b) { return ImVec2((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f); }

    // Rests the pointer, presses and releases there (the release frame is
    // the last one drawn).
    void clic_en(ImVec2 p) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = p;
        marco();
        io.MouseDown[0] = true;
        marco();
        io.MouseDown[0] = false;
        marco();
    }
    void clic(const std::string& texto) {
        const ElementoDibujado* e = dibujado(texto);
        // When the row was not drawn, the assertion ends this helper before any click.
        ASSERT_NE(e, nullptr) << "no se dibujó " << texto;
        clic_en(centro(e->min, e->max));
    }

    // A window that is found but not Active was not submitted in the last frame.
    static bool ventana_activa(const char* nombre) {
        ImGuiWindow* w = ImGui::FindWindowByName(nombre);
        return w != nullptr && w->Active;
    }

};

TEST_F(Menus, ElAtajoSeMuestraConLosNombresDeTeclas) {
    abrir(menu::Archivo{{300, 120}});
    // Drawn menu rows are named with "Menú " before the row's label.
    const ElementoDibujado* f = dibujado("Menú Exportar como .tolvani…");
    ASSERT_NE(f, nullptr);
    // The stored "⇧⌘S" is shown as "Shift+Ctrl+S", and "⌫" as "Supr", while "↵" stays as it is.
    EXPECT_EQ(f->atajo, "Shift+Ctrl+S");
    // Each row is exactly ALTO_FILA_MENU tall.
    EXPECT_EQ(f->max.y - f->min.y, ALTO_FILA_MENU);
    abrir(menu::Bloque{main().body[1].id, {300, 120}});
    EXPECT_EQ(dibujado("Menú Eliminar")->atajo, "Supr");
    // The destructive row's text is drawn in the error colour.
    EXPECT_EQ(dibujado("Menú Eliminar")->color_texto, color_error());
    EXPECT_EQ(dibujado("Menú Editar")->atajo, "↵");
}

TEST_F(Menus, ElTemaSeCambiaYSeGuardaEnSeguida) {
    app_->ajustes.oscuro = true;
    // A frame is drawn so that the dark setting is applied before the menu opens.
    marco();
    ASSERT_EQ(tema_interfaz(), Tema::Oscuro);
    abrir(menu::Archivo{{300, 120}});
    ASSERT_FALSE(elementos_dibujados(*app_).empty());
    EXPECT_EQ(elementos_dibujados(*app_).back().texto, "Menú Tema claro");  // no recent files: the last row

    // One click closes the menu, flips the setting and writes the settings file at once, before
    // any further frame.
    clic("Menú Tema claro");
    EXPECT_FALSE(app_->menu_abierto);
    EXPECT_FALSE(app_->ajustes.oscuro);
    const std::string ajustes = prueba::leer_archivo(ajustes_json());
    EXPECT_NE(ajustes.find("\"oscuro\": false"), std::string::npos) << ajustes;
    // The interface theme is checked after the next frame.
    marco();
    EXPECT_EQ(tema_interfaz(), Tema::Claro);
    abrir(menu::Archivo{{300, 120}});
    EXPECT_EQ(elementos_dibujados(*app_).back().texto, "Menú Tema oscuro");
}

TEST_F(Menus, UnRecienteConCambiosSinGuardarPideConfirmacion) {
    // Recents are full paths under the test's root folder.
    app_->ajustes.recientes = {(raiz_ / "uno.tolvani").string(), (raiz_ / "dos.tolvani").string(),
                               (raiz_ / "tres.tolvani").string()};
    // Unsaved changes make opening a recent file ask first instead of opening it.
    app_->sucio = true;
    abrir(menu::Archivo{{300, 120}});
    const auto& d = elementos_dibujados(*app_);
    ASSERT_GE(d.size(), 4u);
    // The last four drawn elements are the heading and the three files, in stored order.
    EXPECT_EQ(d[d.size() - 4].texto, "  Recientes");
    EXPECT_EQ(d[d.size() - 3].texto, "Menú uno.tolvani");
    EXPECT_EQ(d[d.size() - 1].texto, "Menú tres.tolvani");
    clic("Menú dos.tolvani");
    ASSERT_TRUE(app_->confirmacion);
    EXPECT_EQ(app_->confirmacion->titulo, "Cambios sin guardar");
    ASSERT_TRUE(std::holds_alternative<accion::AbrirRuta>(app_->confirmacion->accion));
    // The pending action keeps the full path of the clicked file.
    EXPECT_EQ(std::get<accion::AbrirRuta>(app_->confirmacion->accion).ruta, raiz_ / "dos.tolvani");
}

TEST_F(Menus, UnNombreLargoEnsanchaElMenuEnElMarcoSiguienteYSeRecuerda) {
    // 80 characters, accented ones among them.
    std::string nombre;
    const std::vector<std::string> letras = {"á", "b", "é", "c", "ñ", "d", "ó", "e"};
    // 72 scalars from the eight letters plus the eight of ".tolvani" make 80.
    for (int i = 0; i < 72; ++i) nombre += letras[static_cast<std::size_t>(i) % letras.size()];
    nombre += ".tolvani";
    ASSERT_EQ(contar_escalares(nombre), 80u);
    app_->ajustes.recientes = {"/x/" + nombre};

    // Only repaint requests made from here on are counted.
    falsos_.ventana->repintados.clear();
    abrir(menu::Archivo{{300, 120}});
    const ElementoDibujado* f = &elementos_dibujados(*app_).back();
    // The first frame uses the initial width and asks for an immediate repaint (zero duration) so
    // the wider layout follows at once.
    EXPECT_FLOAT_EQ(f->max.x - f->min.x, ANCHO_MENU_INICIAL);
    EXPECT_NE(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(), Duracion::zero()),
              falsos_.ventana->repintados.end());

    marco();
    f = &elementos_dibujados(*app_).back();
    const float ancho = f->max.x - f->min.x;
    // The second frame is as wide as the row needs for the full name, even though the label shown
    // is shortened.
    EXPECT_FLOAT_EQ(ancho, necesidad_fila(ancho_texto(nombre, 14.0f), 0.0f));
    EXPECT_GT(ancho, ANCHO_MENU_INICIAL);
    const std::string etiqueta = f->texto.substr(std::string("Menú ").size());
    EXPECT_TRUE(es_utf8_valido(etiqueta));
    const auto c = a_escalares(etiqueta);
    const auto elipsis = std::find(c.begin(), c.end(), U'…');
    ASSERT_NE(elipsis, c.end());
    // The ellipsis sits at index (n - 1) / 2: it is inserted at size/2 of the m characters kept,
    // and n is m + 1.
    EXPECT_EQ(static_cast<std::size_t>(elipsis - c.begin()), (c.size() - 1) / 2);
    EXPECT_LE(ancho_texto(etiqueta, 14.0f), ANCHO_MAX_ETIQUETA);
    // Every other row is as wide.
    EXPECT_FLOAT_EQ(dibujado("Menú Nuevo")->max.x - dibujado("Menú Nuevo")->min.x, ancho);

    // Settled: no more frames asked for.
    falsos_.ventana->repintados.clear();
    // Once settled, a further frame asks for no immediate repaint.
    marco();
    EXPECT_EQ(std::find(falsos_.ventana->repintados.begin(), falsos_.ventana->repintados.end(), Duracion::zero()),
              falsos_.ventana->repintados.end());

    // After closing and reopening, the first frame already has the wider width, without the
    // initial step.
    app_->menu_abierto.reset();
    marco();
    abrir(menu::Archivo{{300, 120}});
    f = dibujado("Menú Nuevo");
    EXPECT_FLOAT_EQ(f->max.x - f->min.x, ancho);
}

// The menu's box one frame after it opens, with no more input: as wide and
// as tall as its rows, every row inside it, placed by its own size; and the
// window asked for the frames it needed and then rests. Each case starts as a
// window just started (no menu measured yet) and may open other menus first.
TEST_F(Menus, UnMarcoDespuesDeAbrirseElMenuYaTieneSuTamano) {
    // Each case gives a trace name, menus opened earlier, a change made in between, the screen
    // size and the menu under test.
    struct Caso {
        const char* nombre;
        std::vector<MenuAbierto> antes;  // opened and closed first, at 1440 × 900
        std::function<void(Aplicacion&)> entre;
        ImVec2 pantalla;
        MenuAbierto menu;
    };
    const std::string largo = "un-nombre-de-archivo-bastante-largo-para-ensanchar-el-menu.tolvani";
    const std::vector<Caso> casos = {
        {"el primer menú Archivo", {}, {}, {1440, 900}, menu::Archivo{{300, 50}}},
        {"Insertar tras Archivo, con la ventana reducida", {menu::Archivo{{300, 50}}}, {}, {1100, 700},
         menu::InsertarBloque{{}, {900, 600}}},
        {"Insertar con Pegar tras uno sin él", {menu::InsertarBloque{{}, {900, 600}}},
         [](Aplicacion& a) { a.portapapeles = bloque_asignar("x", "1"); }, {1100, 700},
         menu::InsertarBloque{{}, {900, 600}}},
        {"Archivo con un reciente largo tras uno sin recientes", {menu::Archivo{{300, 50}}},
         [&](Aplicacion& a) { a.ajustes.recientes = {"/x/" + largo}; }, {1440, 900}, menu::Archivo{{300, 50}}},
        {"Ejemplos tras Insertar", {menu::InsertarBloque{{}, {900, 600}}}, {}, {1100, 700},
         menu::Ejemplos{{120, 50}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A fresh context for each case, so no menu has been measured yet.
        prueba::ImGuiSinVentana imgui;
        // The theme is applied to this new context before anything is drawn.
        aplicar_tema(imgui.ctx(), app_->ajustes.oscuro);
        app_->ajustes.recientes.clear();
        app_->portapapeles.reset();
        ImGuiIO& io = ImGui::GetIO();
        // The pointer at -FLT_MAX is ImGui's value for no mouse, so no row is hovered.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        const auto marco = [&] { imgui.marco([&] { actualizar(*app_, {}); }); };
        // Reports whether an immediate repaint was asked for since the last call, and clears the
        // record.
        const auto pidio_otro = [&] {
            auto& r = falsos_.ventana->repintados;
            const bool si = std::find(r.begin(), r.end(), Duracion::zero()) != r.end();
            r.clear();
            return si;
        };
        io.DisplaySize = ImVec2(1440, 900);
        marco();
        // Each earlier menu gets two frames at 1440 × 900 and is then closed.
        for (const MenuAbierto& m : c.antes) {
            app_->menu_abierto = m;
            marco();
            marco();
            app_->menu_abierto.reset();
        }
        if (c.entre) c.entre(*app_);
        io.DisplaySize = c.pantalla;
        // A frame at the case's screen size, then earlier repaint requests are dropped, so only
        // the ones after the menu opens count.
        marco();
        (void)pidio_otro();

        app_->menu_abierto = c.menu;  // as the toolbar or the canvas opens it, in this frame
        marco();
        // The box must be shown where posicion_menu puts a window of its current size, with every
        // row inside the box inset by 6 px on each side (0.5 px leeway) and the rows reaching that
        // inset edge within 1 px.
        const auto caja = [&] {
            const ImGuiWindow* w = ImGui::FindWindowByName("##menu_emergente");
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->Active && !w->Hidden);
            const ImVec2 p = posicion_menu(c.menu, w->Size, c.pantalla);
            EXPECT_EQ(w->Pos.x, p.x);
            EXPECT_EQ(w->Pos.y, p.y);
            const ImVec2 a(w->Pos.x + 6.0f, w->Pos.y + 6.0f);
            const ImVec2 b(w->Pos.x + w->Size.x - 6.0f, w->Pos.y + w->Size.y - 6.0f);
            ImVec2 alcance(a.x, a.y);
            for (const ElementoDibujado& e : elementos_dibujados(*app_)) {
                if (e.tipo == Tipo::Separador) continue;
                SCOPED_TRACE(e.texto);
                EXPECT_GE(e.min.x, a.x - 0.5f);
                EXPECT_GE(e.min.y, a.y - 0.5f);
                EXPECT_LE(e.max.x, b.x + 0.5f);
                EXPECT_LE(e.max.y, b.y + 0.5f);
                alcance = ImVec2(std::max(alcance.x, e.max.x), std::max(alcance.y, e.max.y));
            }
            EXPECT_NEAR(alcance.x, b.x, 1.0f);  // no wider than its rows
            EXPECT_NEAR(alcance.y, b.y, 1.0f);  // no taller
            // Only menus with a Nuevo row check that its width is the one stored in the menu
            // window's state storage.
            if (const ElementoDibujado* f = dibujado("Menú Nuevo")) {
                EXPECT_FLOAT_EQ(f->max.x - f->min.x,
                                tamano_menu(c.menu, &ImGui::FindWindowByName("##menu_emergente")->StateStorage).ancho);
            }
        };
        const prueba::TrasEvento t = prueba::marcos_tras_evento(marco, pidio_otro, caja);
        EXPECT_TRUE(t.pidio_el_evento);
        // The menu must settle within 20 frames, and one more frame after that must change
        // nothing.
        EXPECT_LT(t.marcos, 20);
        EXPECT_TRUE(prueba::otro_marco_no_cambia_nada(marco));
        app_->menu_abierto.reset();
    }
    // Makes the fixture's own context current again after the per-case contexts.
    ImGui::SetCurrentContext(imgui_.ctx());
}

TEST_F(Menus, UnaPulsacionFueraCierraSinConsumirseYDentroNo) {
    abrir(menu::Ejemplos{{300, 120}});
    const ElementoDibujado* e = dibujado("  Programas de ejemplo");
    ASSERT_NE(e, nullptr);
    // A click on the heading is inside the menu and keeps it open.
    clic_en(centro(e->min, e->max));
    marco();
    EXPECT_TRUE(app_->menu_abierto);

    // The toolbar's examples button under the pointer still takes the click.
    app_->menu_abierto = menu::Archivo{{300, 120}};
    marco();
    const ControlDibujado* boton = control_dibujado(*app_, "ejemplos");
    ASSERT_NE(boton, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    // With the Archivo menu open, the press lands on the toolbar's examples button.
    io.MousePos = centro(boton->min, boton->max);
    marco();
    io.MouseDown[0] = true;
    marco();
    // The press outside closes the menu, but it is not consumed: the release still reaches the
    // button, which opens Ejemplos.
    EXPECT_FALSE(app_->menu_abierto);
    io.MouseDown[0] = false;
    marco();
    ASSERT_TRUE(app_->menu_abierto);
    EXPECT_TRUE(std::holds_alternative<menu::Ejemplos>(*app_->menu_abierto));

    EntradaMarco esc;
    // The key press named esc closes the open menu.
    esc.pulsaciones.push_back({256, 9, false, false, false, false, false, ""});
    marco(esc);
    EXPECT_FALSE(app_->menu_abierto);
}

TEST_F(Menus, EditarCierraElMenuYElEditorSeDibujaEnElMismoMarco) {
    const IdBloque id = main().body[1].id;
    abrir(menu::Bloque{id, {300, 120}});
    // One click closes the menu and opens the block editor on a copy of the if, marked as not new.
    clic("Menú Editar");
    EXPECT_FALSE(app_->menu_abierto);
    ASSERT_TRUE(app_->edicion_bloque);
    EXPECT_EQ(app_->edicion_bloque->bloque, main().body[1]);
    EXPECT_FALSE(app_->edicion_bloque->nuevo);
    // The editor's dialog window is active in the same frame as the click.
    EXPECT_TRUE(ventana_activa(id_dialogo(Dialogo::Bloque)));
}

TEST_F(Menus, InsertarMientrasEnElPuntoDelMenu) {
    const Ubicacion u{main().id, std::nullopt, 1, Rama::Cuerpo};
    abrir(menu::InsertarBloque{u, {600, 400}});
    ImGuiWindow* w = ImGui::FindWindowByName("##menu_emergente");
    ASSERT_NE(w, nullptr);
    // For the point (600, 400) the window lands at (430, 414).
    EXPECT_EQ(w->Pos.x, 430.0f);
    EXPECT_EQ(w->Pos.y, 414.0f);
    const ElementoDibujado* celda = dibujado("Insertar Mientras");
    ASSERT_NE(celda, nullptr);
    EXPECT_EQ(celda->max.x - celda->min.x, CELDA_INSERTAR.x);
    EXPECT_EQ(celda->max.y - celda->min.y, CELDA_INSERTAR.y);
    // The clipboard is empty, so there is no paste row.
    EXPECT_EQ(dibujado("Menú Pegar Si"), nullptr);

    const std::size_t antes = main().body.size();
    // The insertion goes at index 1, so the new block becomes body[1], and it is selected and
    // opened in the editor as new.
    clic("Insertar Mientras");
    EXPECT_FALSE(app_->menu_abierto);
    ASSERT_EQ(main().body.size(), antes + 1);
    const Bloque& nuevo = main().body[1];
    EXPECT_EQ(nuevo.indice(), IndiceTipo::Mientras);
    EXPECT_EQ(app_->bloque_seleccionado, nuevo.id);
    ASSERT_TRUE(app_->edicion_bloque);
    EXPECT_TRUE(app_->edicion_bloque->nuevo);
    EXPECT_EQ(app_->edicion_bloque->bloque.id, nuevo.id);
}

// Collects every function's id and every block id that recorrer_bloques visits in its body.
std::vector<IdBloque> todos_los_ids(const Programa& p) {
    std::vector<IdBloque> ids;
    for (const Funcion& f : p.functions) {
        ids.push_back(f.id);
        recorrer_bloques(f.body, [&](const Bloque& b) { ids.push_back(b.id); });
    }
    return ids;
}

TEST_F(Menus, CopiarYPegarDanCopiasConIdsNuevos) {
    const IdBloque id_si = main().body[1].id;
    abrir(menu::Bloque{id_si, {300, 120}});
    clic("Menú Copiar");
    ASSERT_TRUE(app_->portapapeles);
    // Copying puts a block equal to the if on the clipboard.
    EXPECT_EQ(*app_->portapapeles, main().body[1]);

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        app_->edicion_bloque.reset();
        // Each pass pastes at index 0 of Main's body.
        abrir(menu::InsertarBloque{{main().id, std::nullopt, 0, Rama::Cuerpo}, {600, 400}});
        clic("Menú Pegar Si");
        // Pasting opens no editor.
        EXPECT_FALSE(app_->edicion_bloque);
        const Bloque& pegado = main().body[0];
        EXPECT_EQ(pegado.indice(), IndiceTipo::Si);
        EXPECT_EQ(app_->bloque_seleccionado, pegado.id);
        ASSERT_EQ(pegado.como<bloque::Si>()->yes.size(), 1u);
        const auto ids = todos_los_ids(app_->programa_actual);
        // No id appears twice anywhere in the program, so each paste gets fresh ids, including its
        // nested block.
        EXPECT_EQ(std::set<IdBloque>(ids.begin(), ids.end()).size(), ids.size());
    }
    // The two original blocks plus two pastes.
    EXPECT_EQ(main().body.size(), 4u);
}

TEST_F(Menus, CopiarOCortarUnBloqueQueYaNoEsta) {
    const IdBloque id = main().body[1].id;
    app_->portapapeles = clonar_bloque(main().body[0]);
    abrir(menu::Bloque{id, {300, 120}});
    (void)quitar_bloque(app_->programa_actual.functions, id);  // gone while the menu is open
    app_->revision += 1;
    clic("Menú Copiar");
    // Copying a missing block empties the clipboard instead of leaving the earlier copy there.
    EXPECT_FALSE(app_->portapapeles);

    app_->portapapeles = clonar_bloque(main().body[0]);
    const Programa antes = app_->programa_actual;
    const std::size_t deshacer = app_->pila_deshacer.size();
    const std::uint64_t revision = app_->revision;
    // Cutting a missing block only empties the clipboard: the program, the undo stack and the
    // revision stay the same.
    ejecutar_accion_menu(*app_, accion_menu::Cortar{id});
    EXPECT_FALSE(app_->portapapeles);
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_EQ(app_->pila_deshacer.size(), deshacer);
    EXPECT_EQ(app_->revision, revision);

    // Editing it does nothing; its breakpoint dialog opens with an empty condition.
    ejecutar_accion_menu(*app_, accion_menu::EditarBloque{id});
    EXPECT_FALSE(app_->edicion_bloque);
    ejecutar_accion_menu(*app_, accion_menu::PuntoInterrupcion{id});
    ASSERT_TRUE(app_->edicion_punto);
    EXPECT_TRUE(app_->edicion_punto->pausar);
    EXPECT_EQ(app_->edicion_punto->condicion, "");
}

std::string error_xml(const std::string& doc) {
    // Parses the whole text in one final call and returns expat's error message, or an empty
    // string when the text is well-formed; the parser is freed in both cases.
    XML_Parser p = XML_ParserCreate("UTF-8");
    std::string error;
    if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_ERROR)
        error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return error;
}

TEST_F(Menus, ExportacionesPorElDialogoDeGuardar) {
    // The fake dialog answers the next save request with this path.
    falsos_.dialogos->respuestas.push_back(raiz_ / "diagrama.svg");
    abrir(menu::Archivo{{300, 120}});
    clic("Menú Exportar diagrama como imagen (SVG)");
    ASSERT_EQ(falsos_.dialogos->llamadas.size(), 1u);
    const auto& svg = falsos_.dialogos->llamadas[0];
    EXPECT_TRUE(svg.guardar);
    // The proposed file name is the program's name with the export's extension.
    EXPECT_EQ(svg.nombre_propuesto, "Prueba.svg");
    EXPECT_EQ(svg.filtro.nombre, "Imagen SVG");
    EXPECT_EQ(svg.filtro.extension, "svg");
    const std::string texto = prueba::leer_archivo(raiz_ / "diagrama.svg");
    EXPECT_EQ(error_xml(texto), "");
    // The SVG must be well-formed and titled with the program and function names.
    EXPECT_NE(texto.find("<title>Prueba — Main</title>"), std::string::npos);
    ASSERT_TRUE(app_->aviso);
    EXPECT_EQ(app_->aviso->texto, "Exportado: diagrama.svg");

    falsos_.dialogos->respuestas.push_back(raiz_ / "programa.txt");
    abrir(menu::Archivo{{300, 120}});
    clic("Menú Exportar pseudocódigo (.txt)");
    ASSERT_EQ(falsos_.dialogos->llamadas.size(), 2u);
    const auto& txt = falsos_.dialogos->llamadas[1];
    EXPECT_EQ(txt.nombre_propuesto, "Prueba.txt");
    EXPECT_EQ(txt.filtro.nombre, "Texto");
    EXPECT_EQ(txt.filtro.extension, "txt");
    // The text file holds exactly the program's pseudocode.
    EXPECT_EQ(prueba::leer_archivo(raiz_ / "programa.txt"), pseudocodigo_programa(app_->programa_actual));
}

// The fill under the pointer: the highlight, or the error surface on the
// destructive row; nothing on rows the pointer is not on.
TEST_F(Menus, LaFilaBajoElPunteroSeResalta) {
    app_->ajustes.oscuro = true;
    marco();
    // Looks for a vertex of the given colour in the menu window's draw list.
    const auto tiene_color = [](ImU32 c) {
        ImGuiWindow* w = ImGui::FindWindowByName("##menu_emergente");
        for (const ImDrawVert& v : w->DrawList->VtxBuffer)
            if (v.col == c) return true;
        return false;
    };
    const ImU32 realce = rgb(0x18241c);
    const ImU32 peligro = rgb(0x3b1313);
    abrir(menu::Bloque{main().body[1].id, {300, 120}});
    // The colours are checked only after this frame, so the first check sees a drawn menu with no
    // row under the pointer.
    marco();  // a window is drawn from its second frame on
    EXPECT_FALSE(tiene_color(realce));
    EXPECT_FALSE(tiene_color(peligro));
    const ElementoDibujado* copiar = dibujado("Menú Copiar");
    ImGui::GetIO().MousePos = centro(copiar->min, copiar->max);
    marco();
    // Over Copiar only the highlight fill is drawn.
    EXPECT_TRUE(tiene_color(realce));
    EXPECT_FALSE(tiene_color(peligro));
    const ElementoDibujado* eliminar = dibujado("Menú Eliminar");
    ImGui::GetIO().MousePos = centro(eliminar->min, eliminar->max);
    marco();
    EXPECT_FALSE(tiene_color(realce));
    // Over Eliminar the error fill replaces the highlight, and hovering leaves the menu open.
    EXPECT_TRUE(tiene_color(peligro));
    EXPECT_TRUE(app_->menu_abierto);
}

// Every glyph the four menus draw is in the atlas (a missing one would be
// drawn as "?" without a word).
TEST_F(Menus, CadaGlifoDeLosMenusEstaEnElAtlas) {
    app_->portapapeles = clonar_bloque(main().body[1]);
    // A recent name with accents, guillemets and a dash, so those glyphs are checked too.
    app_->ajustes.recientes = {"/x/Práctica «ñandú» — 2.tolvani"};
    const Ubicacion u{main().id, std::nullopt, 0, Rama::Cuerpo};
    std::vector<ElementoMenu> todos;
    // The rows of the insert menu with a paste row, of a block, of a terminal node, of Archivo and
    // of Ejemplos.
    for (const MenuAbierto& m : {MenuAbierto{menu::InsertarBloque{u, {}}}, MenuAbierto{menu::Bloque{main().body[1].id, {}}},
                                 MenuAbierto{menu::Bloque{main().id + ":end", {}}}, MenuAbierto{menu::Archivo{}},
                                 MenuAbierto{menu::Ejemplos{}}}) {
        for (auto& e : elementos_menu(m, *app_)) todos.push_back(e);
    }
    // Flipping the theme adds the other theme label from Archivo.
    app_->ajustes.oscuro = !app_->ajustes.oscuro;
    for (auto& e : elementos_menu(menu::Archivo{}, *app_)) todos.push_back(e);

    // Each scalar must be in the font at that size; FindGlyphNoFallback returns null for a missing
    // glyph instead of the fallback.
    const auto en_atlas = [](Familia f, float tam, std::string_view t) {
        for (char32_t c : a_escalares(t)) {
            EXPECT_NE(fuente(f, tam)->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << static_cast<unsigned>(c) << " en «" << t << "»";
        }
    };
    // Sizes as the menus draw them: icons at 15, headings at 12.5, other labels at 14, shortcuts
    // at 12 after conversion to key names, and cell labels also at 13.5.
    for (const ElementoMenu& e : todos) {
        if (e.icono != nullptr) en_atlas(Familia::Iconos, 15.0f, e.icono);
        en_atlas(Familia::Proporcional, e.tipo == Tipo::Encabezado ? 12.5f : 14.0f, e.texto);
        en_atlas(Familia::Proporcional, 12.0f, texto_atajo(e.atajo));
        if (e.tipo == Tipo::Celda) en_atlas(Familia::Proporcional, 13.5f, e.texto);
    }
    // The ellipsis that cut labels contain.
    en_atlas(Familia::Proporcional, 14.0f, "…");
}

// ---- The kind icons ----

// Counts what the icon drew.
class PintorContador final : public Pintor {
public:
    // Counts every solid shape; text and measuring are ignored.
    int trazos = 0;
    int discontinuas = 0;
    void rect_relleno(RectP, ColorP, float) override { ++trazos; }
    void rect_borde(RectP, ColorP, float, float) override { ++trazos; }
    void poligono(std::span<const Punto>, ColorP, std::optional<ColorP>, float) override { ++trazos; }
    void polilinea(std::span<const Punto>, ColorP, float) override { ++trazos; }
    void linea(Punto, Punto, ColorP, float) override { ++trazos; }
    void circulo(Punto, float, ColorP, std::optional<ColorP>, float) override { ++trazos; }
    void texto(FamiliaLienzo, float, Punto, ColorP, std::string_view) override {}
    Punto medir(FamiliaLienzo, float, std::string_view) override { return {}; }
    // Dashed lines are counted apart, and each must use a 3-unit dash and a 2-unit gap.
    void discontinua(std::span<const Punto>, bool, ColorP, float, float guion, float hueco) override {
        ++discontinuas;
        EXPECT_EQ(guion, 3.0f);
        EXPECT_EQ(hueco, 2.0f);
    }
};

TEST(IconoBloque, CadaTipoDibujaSuSimbolo) {
    // Drawing operations per kind: rectangles with their lines, the
    // parallelograms with shaft and head, diamonds, rings, the hexagon.
    const int esperado[] = {4, 2, 4, 4, 1, 2, 1, 2, 4, 0};
    for (std::uint8_t k = 0; k < 10; ++k) {
        PintorContador p;
        pintar_icono_bloque(p, {0, 0}, TAM_ICONO_BLOQUE, ORDEN_PALETA[k], Tema::Claro);
        EXPECT_EQ(p.trazos, esperado[k]) << int(k);
        // Only the tenth kind, Comentario in the insert menu's order, draws a dashed line, and it
        // draws no solid shape.
        EXPECT_EQ(p.discontinuas, k == 9 ? 1 : 0) << int(k);
    }
}

}  // namespace
}  // namespace tolvani
