/*
 * Tests for the left panel, first through its pure helpers and then in whole editor frames. The
 * helpers cover the name for a new function, cutting names to a width, row layout, area heights,
 * the click threshold, palette order, the delete confirmation and block icons drawn into a
 * recording painter. The Panel fixture builds a program, runs ImGui frames through BancoBarras and
 * drives the pointer and keyboard. Those tests read the drawn controls' rectangles and texts and
 * the app_ fields: revision, undo stack, dialogs, selection and drag state. The last test follows
 * every block kind from its palette entry to its box in the diagram.
 */
#include <set>

#include "app/control_ejecucion.hpp"
#include "banco_barras.hpp"
#include "diagrama/colores.hpp"
#include "diagrama/diagrama.hpp"
#include "dialogos/memoria.hpp"
#include "exportar/pseudocodigo.hpp"
#include "estilo/texto_atajo.hpp"
#include "lienzo/pintor_grabador.hpp"
#include "marco/icono_bloque.hpp"
#include "marco/panel_derecho_interno.hpp"
#include "marco/menus.hpp"
#include "marco/panel_izquierdo.hpp"
#include "modelo/arbol.hpp"
#include "texto/texto.hpp"

namespace tolvani {
namespace {

using prueba::BancoBarras;
using prueba::Op;
using prueba::PintorGrabador;

// ---- Logic without frames ----

Funcion funcion(std::string nombre, TipoRetorno r = TipoRetorno::None) {
    // Each function gets a fresh id from nuevo_id, so rows, deletion and editing address distinct
    // functions.
    Funcion f;
    f.id = nuevo_id();
    f.name = std::move(nombre);
    f.returnType = r;
    return f;
}

// 10 pixels per character: widths are counted in characters.
float diez_por_caracter(std::string_view t) { return 10.0f * static_cast<float>(contar_escalares(t)); }

// The new name takes the lowest free number, with names compared without regard to case. Funcion1
// and funcion2 make it Funcion3, and FUNCION4 does not move it. "Función3" has an accent, so it is
// a different word and leaves 3 free.
TEST(PanelIzquierdo, NombreDeFuncionNueva) {
    std::vector<Funcion> fs{funcion("Main")};
    EXPECT_EQ(nombre_funcion_nueva(fs), "Funcion1");
    fs.push_back(funcion("Funcion1"));
    fs.push_back(funcion("funcion2"));
    EXPECT_EQ(nombre_funcion_nueva(fs), "Funcion3");
    fs.push_back(funcion("FUNCION4"));
    fs.push_back(funcion("Función3"));  // another name: the word has no accent
    EXPECT_EQ(nombre_funcion_nueva(fs), "Funcion3");
}

TEST(PanelIzquierdo, NombreCortadoPorCaracteres) {
    struct Caso {
        const char* nombre;
        float ancho;
        const char* esperado;
        bool cortado;
    };
    // Names under 4 characters are never cut. A cut name keeps the whole characters that fit with
    // the "…" inside the width: 60 at 10 per character holds "abcde…". Even at width 0, "abcd"
    // keeps two characters.
    const Caso casos[] = {
        {"Suma", 40, "Suma", false},
        {"abc", 0, "abc", false},           // under 4 characters: never cut
        {"abcd", 0, "ab…", true},           // cut while 4 or more
        {"abcdefghij", 60, "abcde…", true},  // 6 characters fit in 60
        {"áéíóúñüÁÉÍ", 50, "áéíó…", true},  // whole characters, never half a sequence
        {"abcdefgh", 80, "abcdefgh", false},
    };
    for (const Caso& c : casos) {
        bool cortado = false;
        const std::string r = cortar_nombre(c.nombre, c.ancho, diez_por_caracter, &cortado);
        EXPECT_EQ(r, c.esperado) << c.nombre;
        EXPECT_EQ(cortado, c.cortado) << c.nombre;
        EXPECT_TRUE(es_utf8_valido(r)) << c.nombre;
    }
}

TEST(PanelIzquierdo, DisposicionDeLaFila) {
    // The third field picks the row's kind: 0 for the main function, 1 for a function, 2 for a
    // procedure.
    const FilaFuncion principal{"m", "Main", 0, false};
    const FilaFuncion func{"f", "Suma", 1, true};
    const FilaFuncion proc{"p", "Mostrar", 2, false};
    const float w = 200;
    struct Caso {
        const char* nombre;
        const FilaFuncion& fila;
        bool sobre, en_curso;
        std::optional<float> punto, borrar;
        std::optional<std::string_view> etiqueta;
        float fin_etiqueta;
    };
    // The label ("principal", "func." or "proc.") ends at w − 10. The run dot at w − 13 pushes the
    // label's end to w − 24. Under the pointer, any row but the main one swaps its label for a
    // delete button at w − 20, or w − 34 when the dot is there.
    const Caso casos[] = {
        {"principal en reposo", principal, false, false, {}, {}, "principal", w - 10},
        {"principal nunca se borra", principal, true, false, {}, {}, "principal", w - 10},
        {"principal con la ejecución", principal, true, true, w - 13, {}, "principal", w - 24},
        {"función", func, false, false, {}, {}, "func.", w - 10},
        {"procedimiento", proc, false, false, {}, {}, "proc.", w - 10},
        {"bajo el puntero", func, true, false, {}, w - 20, {}, 0},
        {"bajo el puntero con la ejecución", func, true, true, w - 13, w - 34, {}, 0},
        {"con la ejecución", proc, false, true, w - 13, {}, "proc.", w - 24},
    };
    for (const Caso& c : casos) {
        const DisposicionFila d = disponer_fila(c.fila, w, c.sobre, c.en_curso, diez_por_caracter);
        EXPECT_EQ(d.punto, c.punto) << c.nombre;
        EXPECT_EQ(d.borrar, c.borrar) << c.nombre;
        EXPECT_EQ(d.etiqueta, c.etiqueta) << c.nombre;
        if (c.etiqueta) {
            EXPECT_EQ(d.fin_etiqueta, c.fin_etiqueta) << c.nombre;
        }
        EXPECT_EQ(d.nombre, c.fila.nombre) << c.nombre;
    }
    // The name may use the row less 70.
    const FilaFuncion larga{"l", "NombreMuyLargoDeFuncion", 1, false};
    const DisposicionFila d = disponer_fila(larga, w, false, false, diez_por_caracter);
    EXPECT_TRUE(d.cortado);
    EXPECT_LE(diez_por_caracter(d.nombre), w - 70);
    EXPECT_EQ(d.nombre, "NombreMuyLar…");
}

TEST(PanelIzquierdo, AreasYClic) {
    // The functions area grows with the window height, from 110 at 100 to its cap of 220 at 2000.
    // The click boundary sits at 36 = 6², so 35.9 still counts as a click and 36 does not.
    EXPECT_EQ(alto_max_funciones(100), 110.0f);
    EXPECT_EQ(alto_max_funciones(500), 150.0f);
    EXPECT_EQ(alto_max_funciones(2000), 220.0f);
    EXPECT_TRUE(es_clic(0.0f, 6.0f));
    EXPECT_TRUE(es_clic(35.9f, 6.0f));
    EXPECT_FALSE(es_clic(36.0f, 6.0f));
    ASSERT_EQ(ORDEN_PALETA.size(), 10u);
    const IndiceTipo orden[] = {IndiceTipo::Declarar, IndiceTipo::Asignar, IndiceTipo::Entrada,
                                IndiceTipo::Salida,   IndiceTipo::Si,      IndiceTipo::Mientras,
                                IndiceTipo::Para,     IndiceTipo::HacerMientras, IndiceTipo::Llamar,
                                IndiceTipo::Comentario};
    for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(ORDEN_PALETA[k], orden[k]) << k;
}

TEST(PanelIzquierdo, ConfirmacionDeBorrado) {
    // The confirmation carries the function's id in an EliminarFuncion action. Nothing is deleted
    // until that action runs.
    const Confirmacion c = confirmacion_eliminar_funcion(FilaFuncion{"f1", "Suma", 1, true});
    EXPECT_EQ(c.titulo, "Funciones");
    EXPECT_EQ(c.pregunta, "¿Eliminar Suma?");
    EXPECT_EQ(c.boton, "Eliminar");
    EXPECT_TRUE(c.peligro);
    // Shown through texto_atajo: true on this platform.
    EXPECT_EQ(texto_atajo(c.texto), "Se borra la función y todos sus bloques. Puede deshacerlo con Ctrl+Z.");
    ASSERT_TRUE(std::holds_alternative<accion::EliminarFuncion>(c.accion));
    EXPECT_EQ(std::get<accion::EliminarFuncion>(c.accion).funcion, "f1");
}

// ---- The block kind's symbol ----

TEST(IconoBloque, DiezSimbolosEnSuRejilla) {
    // A 30 × 20 area placed at (100, 50), so any point drawn outside it shows up in the bounds
    // checks.
    const RectP area{100, 50, 130, 70};
    struct Caso {
        IndiceTipo tipo;
        std::uint8_t grupo;
        std::multiset<Op> ops;
    };
    // For each kind: its colour group and the exact multiset of drawing calls it makes.
    const Caso casos[] = {
        {IndiceTipo::Declarar, 1, {Op::RectRelleno, Op::RectBorde, Op::Linea, Op::Linea}},
        {IndiceTipo::Asignar, 1, {Op::RectRelleno, Op::RectBorde}},
        {IndiceTipo::Entrada, 0, {Op::Poligono, Op::Linea, Op::Linea, Op::Linea}},
        {IndiceTipo::Salida, 0, {Op::Poligono, Op::Linea, Op::Linea, Op::Linea}},
        {IndiceTipo::Si, 2, {Op::Poligono}},
        {IndiceTipo::Mientras, 3, {Op::Poligono, Op::Circulo}},
        {IndiceTipo::Para, 3, {Op::Poligono}},
        {IndiceTipo::HacerMientras, 3, {Op::Poligono, Op::Circulo}},
        {IndiceTipo::Llamar, 4, {Op::RectRelleno, Op::RectBorde, Op::Linea, Op::Linea}},
        {IndiceTipo::Comentario, 6, {Op::Discontinua}},
    };
    for (const Caso& c : casos) {
        PintorGrabador p;
        pintar_icono_bloque(p, Punto{area.x0, area.y0}, ImVec2(area.x1 - area.x0, area.y1 - area.y0), c.tipo,
                            Tema::Claro);
        const char* nombre = nombre_tipo_bloque(c.tipo);
        std::multiset<Op> ops;
        // The stroke comes from the group's block colour and the fill from color_relleno at 0.1;
        // both are compared fully opaque.
        const Color s = color_bloque(c.grupo, Tema::Claro);
        const Color f = color_relleno(c.grupo, 0.1f, Tema::Claro);
        for (const auto& l : p.llamadas) {
            ops.insert(l.op);
            // Everything inside the 30 × 20 area.
            for (const Punto& q : l.puntos) {
                EXPECT_GE(q.x, area.x0) << nombre;
                EXPECT_LE(q.x, area.x1) << nombre;
                EXPECT_GE(q.y, area.y0) << nombre;
                EXPECT_LE(q.y, area.y1) << nombre;
            }
            const ColorP trazo{s.r, s.g, s.b, 255};
            const ColorP relleno{f.r, f.g, f.b, 255};
            // Filled rects and polygons use the fill colour, and polygons get a 1.4 stroke.
            // Circles are unfilled rings of radius 3.5. Every other call (lines, rect borders,
            // dashes) uses the stroke colour.
            switch (l.op) {
                case Op::RectRelleno: EXPECT_EQ(l.color, relleno) << nombre; break;
                case Op::Poligono:
                    EXPECT_EQ(l.color, relleno) << nombre;
                    EXPECT_EQ(l.borde, trazo) << nombre;
                    EXPECT_EQ(l.grosor, 1.4f) << nombre;
                    break;
                case Op::Circulo:
                    EXPECT_EQ(l.color.a, 0) << nombre;  // a ring, no fill
                    EXPECT_EQ(l.borde, trazo) << nombre;
                    EXPECT_EQ(l.radio, 3.5f) << nombre;
                    break;
                default: EXPECT_EQ(l.color, trazo) << nombre; break;
            }
        }
        EXPECT_EQ(ops, c.ops) << nombre;
    }

    // The comment: an open sheet outline with dashes of 3 and gaps of 2.
    PintorGrabador p;
    pintar_icono_bloque(p, Punto{area.x0, area.y0}, ImVec2(area.x1 - area.x0, area.y1 - area.y0), IndiceTipo::Comentario,
                        Tema::Claro);
    // The comment icon draws one open dashed path of six points whose first and last points
    // coincide, so the outline closes without a closed flag.
    const auto d = p.de(Op::Discontinua);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FALSE(d[0]->cerrada);
    EXPECT_EQ(d[0]->guion, 3.0f);
    EXPECT_EQ(d[0]->hueco, 2.0f);
    ASSERT_EQ(d[0]->puntos.size(), 6u);
    EXPECT_EQ(d[0]->puntos[1], (Punto{123, 52}));  // the cut corner starts at (23, 2)
    EXPECT_EQ(d[0]->puntos.front(), d[0]->puntos.back());

    // The input arrow points down to (15, 14), the output arrow up to (15, 6).
    for (auto [tipo, punta] : {std::pair{IndiceTipo::Entrada, 64.0f}, std::pair{IndiceTipo::Salida, 56.0f}}) {
        PintorGrabador q;
        pintar_icono_bloque(q, Punto{area.x0, area.y0}, ImVec2(area.x1 - area.x0, area.y1 - area.y0), tipo, Tema::Claro);
        const auto lineas = q.de(Op::Linea);
        ASSERT_EQ(lineas.size(), 3u);
        EXPECT_EQ(lineas[0]->puntos[1], (Punto{115, punta}));
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(lineas[i]->puntos[0], (Punto{115, punta}));
            const float dx = lineas[i]->puntos[1].x - 115.0f;
            const float dy = lineas[i]->puntos[1].y - punta;
            EXPECT_NEAR(std::hypot(dx, dy), 2.0f, 1e-4);
            EXPECT_NEAR(std::abs(dx), 2.0f * std::sin(36.0f * 3.14159265f / 180.0f), 1e-4);
            EXPECT_LT(dy * (tipo == IndiceTipo::Entrada ? 1.0f : -1.0f), 0.0f);  // back along the shaft
        }
    }
}

// ---- The panel in whole editor frames ----

class Panel : public BancoBarras {
protected:
    // Main gets two output blocks printing "hola", plus a function Suma returning an integer and a
    // procedure Mostrar. Two frames let the layout settle before tests read the controls.
    void SetUp() override {
        BancoBarras::SetUp();
        Programa p = nuevo_programa();
        p.title = "Prueba";
        for (int i = 0; i < 2; ++i) {
            Bloque b = nuevo_bloque(IndiceTipo::Salida);
            b.como<bloque::Salida>()->expr = "\"hola\"";
            p.functions[0].body.push_back(std::move(b));
        }
        p.functions.push_back(funcion("Suma", TipoRetorno::Integer));
        p.functions.push_back(funcion("Mostrar"));
        reemplazar_programa(*app_, std::move(p), std::nullopt);
        // Tall enough for the whole palette under three functions.
        ImGui::GetIO().DisplaySize = ImVec2(1440.0f, 1100.0f);
        ImGui::GetIO().MousePos = ImVec2(700, 450);
        marco();
        marco();
    }
    // Reads the live program, so it reflects edits made by clicks and actions.
    const Funcion& f(std::size_t i) { return app_->programa_actual.functions[i]; }
    // The midpoint of a drawn control, used as the pointer target for hover and clicks.
    ImVec2 centro(const std::string& nombre) {
        const ControlDibujado& c = control(nombre);
        return ImVec2((c.min.x + c.max.x) / 2.0f, (c.min.y + c.max.y) / 2.0f);
    }
    // Moves the pointer and runs a frame so hover state reacts before the next check.
    void puntero(ImVec2 p) {
        ImGui::GetIO().MousePos = p;
        marco();
    }
};

TEST_F(Panel, CadaGlifoEstaEnElAtlas) {
    // Every glyph of fixed UI strings, palette hints and block names must exist in its font at its
    // size, with no fallback glyph.
    struct Texto {
        Familia familia;
        float tamano;
        std::string texto;
    };
    std::vector<Texto> textos{
        {Familia::Proporcional, 12.0f, std::string(PISTA_PALETA)},
        {Familia::Proporcional, 12.0f, "Sin guardar  •"},
        {Familia::Proporcional, 14.0f, "Nombre…"},
        {Familia::Negrita, 14.0f, "Nombre…"},
        {Familia::Proporcional, 13.0f, "ProgramaFuncionesBloques"},
        {Familia::Proporcional, TAM_PEQUENO, "principalfunc.proc."},
        {Familia::Iconos, 14.0f, "\uE4A6\uE3D4"},
    };
    for (const FilaTipo& e : TIPOS_BLOQUE) {
        textos.push_back({Familia::Proporcional, 12.0f, std::string(e.pista_paleta)});
        textos.push_back({Familia::Negrita, 14.0f, std::string(e.nombre)});
    }
    for (const Texto& t : textos) {
        ImFont* f = fuente(t.familia, t.tamano);
        ASSERT_NE(f, nullptr);
        for (char32_t c : a_escalares(t.texto)) {
            EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << t.texto << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST_F(Panel, TituloSinInstantaneaNiDetener) {
    // Editing the title during a run: each typed character raises the revision by one and marks
    // the program dirty with a backup pending. It pushes no undo snapshot and leaves the session
    // running.
    ASSERT_TRUE(iniciar_ejecucion(*app_));
    const auto revision = app_->revision;
    const auto deshacer = app_->pila_deshacer.size();
    EXPECT_EQ(control("leyenda_archivo").texto, "Sin guardar");
    clic("Título del programa");
    EXPECT_EQ(app_->revision, revision);  // focusing changes nothing
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharacter('a');
    marco();
    io.AddInputCharacter('b');
    marco();
    marco();  // a frame without typing
    EXPECT_EQ(app_->programa_actual.title, "Pruebaab");
    EXPECT_EQ(app_->revision, revision + 2);
    EXPECT_TRUE(app_->sucio);
    EXPECT_TRUE(app_->respaldo_pendiente);
    EXPECT_EQ(app_->pila_deshacer.size(), deshacer);
    EXPECT_TRUE(app_->sesion);
    // The dirty mark is two spaces and a bullet after the file legend; a saved path that is clean
    // shows the file name alone.
    EXPECT_EQ(control("leyenda_archivo").texto, "Sin guardar  •");

    app_->ruta_actual = raiz_ / "mío.tolvani";
    app_->sucio = false;
    marco();
    EXPECT_EQ(control("leyenda_archivo").texto, "mío.tolvani");
}

// A title wider than its field shows its beginning and "…" within the
// field; the whole title while it is edited; a short one whole.
TEST_F(Panel, UnTituloLargoSeCortaConElipsisFueraDeLaEdicion) {
    const std::string largo = "Suma de los cuadrados de los primeros números naturales con depuración paso a paso";
    struct Caso {
        std::string titulo;
        bool editando;
        bool cortado;
    };
    // Three cases: a short title shows whole, a long one not being edited ends in "…", and the
    // long one shows whole while edited.
    for (const Caso& c : {Caso{"Prueba", false, false}, Caso{largo, false, true}, Caso{largo, true, false}}) {
        SCOPED_TRACE(c.titulo + (c.editando ? " (editing)" : ""));
        editar(*app_, Regla::SinDeshacer, [&](Programa& p) { p.title = c.titulo; });
        marco();
        if (c.editando) clic("Título del programa");
        marco();
        const ControlDibujado& t = control("Título del programa");
        EXPECT_EQ(t.texto.ends_with("…"), c.cortado) << t.texto;
        if (c.cortado) {
            // The prefix check strips the 3-byte UTF-8 "…" before comparing with the full title.
            EXPECT_TRUE(largo.starts_with(t.texto.substr(0, t.texto.size() - std::string("…").size())));
            EXPECT_LE(derecho::medir(Familia::Negrita, 20.0f, t.texto).x, t.ancho());
        } else {
            EXPECT_EQ(t.texto, c.titulo);
        }
        // Leave the field.
        ImGui::GetIO().MousePos = ImVec2(700, 450);
        // Clearing the active id ends editing, so the next case starts with the field unfocused.
        ImGui::ClearActiveID();
        marco();
    }
}

TEST_F(Panel, LaChinchetaEnLaFilaPrograma) {
    // At the right end of the card's content (16 + 246 − 18) and on the
    // first row, level with "Programa".
    const ControlDibujado& c = control("cabecera_izq");
    // The pin control reads "fijo". Its right edge is at 244, and it lies above the title field;
    // clicking it leaves fijo_izq false.
    EXPECT_EQ(c.texto, "fijo");
    EXPECT_NEAR(c.max.x, 16.0f + 246.0f - 18.0f, 1.0f);
    EXPECT_LT(c.max.y, control("Título del programa").min.y);
    clic("cabecera_izq");
    EXPECT_FALSE(app_->ajustes.fijo_izq);
}

TEST_F(Panel, NuevaFuncionAbreElDialogoSinAgregar) {
    // Renaming to Funcion1 and funcion2 makes the proposed name Funcion3. The dialog works on a
    // detached new function with a fresh id, and the program stays equal to its copy until the
    // dialog is accepted.
    app_->programa_actual.functions[1].name = "Funcion1";
    app_->programa_actual.functions[2].name = "funcion2";
    const Programa antes = app_->programa_actual;
    marco();
    clic("Nueva función");
    ASSERT_TRUE(app_->edicion_funcion);
    EXPECT_TRUE(app_->edicion_funcion->nuevo);
    EXPECT_EQ(app_->edicion_funcion->funcion.name, "Funcion3");
    EXPECT_TRUE(app_->edicion_funcion->funcion.params.empty());
    EXPECT_TRUE(app_->edicion_funcion->funcion.body.empty());
    EXPECT_EQ(app_->edicion_funcion->funcion.returnType, TipoRetorno::None);
    for (const Funcion& g : antes.functions) EXPECT_NE(app_->edicion_funcion->funcion.id, g.id);
    EXPECT_EQ(app_->programa_actual, antes);
}

TEST_F(Panel, FilasDeFunciones) {
    // The first row: "principal" and no delete button, even under the pointer.
    EXPECT_EQ(control("Función Main").texto, "Main");
    // The main row never offers deletion, and hovering Main shows no button for Suma either.
    puntero(centro("Función Main"));
    EXPECT_EQ(control_dibujado(*app_, "Eliminar función Main"), nullptr);
    EXPECT_EQ(control_dibujado(*app_, "Eliminar función Suma"), nullptr);

    // Another row under the pointer shows its delete button, 20 from the right.
    puntero(centro("Función Suma"));
    const ControlDibujado fila = control("Función Suma");
    const ControlDibujado borrar = control("Eliminar función Suma");
    // The delete button is 22 wide and centred 20 in from the row's right edge.
    EXPECT_EQ(borrar.max.x - borrar.min.x, 22.0f);
    EXPECT_FLOAT_EQ((borrar.min.x + borrar.max.x) / 2.0f, fila.max.x - 20.0f);

    // Its click fills the confirmation; confirming deletes, one undo restores.
    const Programa antes = app_->programa_actual;
    clic("Eliminar función Suma");
    ASSERT_TRUE(app_->confirmacion);
    EXPECT_EQ(app_->confirmacion->titulo, "Funciones");
    EXPECT_EQ(app_->confirmacion->pregunta, "¿Eliminar Suma?");
    EXPECT_EQ(app_->confirmacion->boton, "Eliminar");
    EXPECT_TRUE(app_->confirmacion->peligro);
    EXPECT_NE(texto_atajo(app_->confirmacion->texto).find("Ctrl+Z"), std::string::npos);
    // Clicking the button does not select its row: the visible function stays Main.
    EXPECT_EQ(app_->funcion_visible, antes.functions[0].id);  // the button is not the row
    EXPECT_EQ(app_->programa_actual, antes);
    // The action is taken out of the confirmation before reset and then run, as confirming would.
    // That removes Suma, and one undo restores the whole program.
    AccionArchivo a = app_->confirmacion->accion;
    app_->confirmacion.reset();
    ejecutar_accion_pendiente(*app_, std::move(a));
    ASSERT_EQ(app_->programa_actual.functions.size(), 2u);
    EXPECT_EQ(app_->programa_actual.functions[1].name, "Mostrar");
    deshacer(*app_);
    EXPECT_EQ(app_->programa_actual, antes);

    // While the run stands in Suma the button moves 14 further left.
    ASSERT_TRUE(iniciar_ejecucion(*app_));
    ASSERT_TRUE(app_->sesion->posicion);
    // Placing the run's position in Suma makes funcion_en_curso report it. The pointer leaves the
    // row and comes back so the row is laid out again with the run dot.
    app_->sesion->posicion->funcion = f(1).id;
    EXPECT_EQ(funcion_en_curso(*app_), f(1).id);
    puntero(ImVec2(700, 450));
    puntero(centro("Función Suma"));
    const ControlDibujado b2 = control("Eliminar función Suma");
    EXPECT_FLOAT_EQ((b2.min.x + b2.max.x) / 2.0f, fila.max.x - 34.0f);
}

TEST_F(Panel, ClicYDobleClicEnUnaFila) {
    clic("Función Mostrar");
    EXPECT_EQ(app_->funcion_visible, f(2).id);
    EXPECT_FALSE(app_->edicion_funcion);

    // Two clicks within the double-click time open the editor on a copy.
    ImGuiIO& io = ImGui::GetIO();
    // Two press and release pairs over 0.05 s frames fall within ImGui's double-click time. The
    // row stays selected and the editor opens on a copy equal to Suma.
    const ImVec2 p = centro("Función Suma");
    puntero(p);
    for (int i = 0; i < 2; ++i) {
        io.MouseDown[0] = true;
        marco(0.05f);
        io.MouseDown[0] = false;
        marco(0.05f);
    }
    EXPECT_EQ(app_->funcion_visible, f(1).id);
    ASSERT_TRUE(app_->edicion_funcion);
    EXPECT_FALSE(app_->edicion_funcion->nuevo);
    EXPECT_EQ(app_->edicion_funcion->funcion, f(1));
}

TEST_F(Panel, NombreLargoYMuchasFunciones) {
    // Forty extra functions overflow the list, and the long name must be cut while "Abc" stays
    // whole.
    app_->programa_actual.functions[1].name = "CalcularElPromedioPonderadoDeLasCalificaciones";
    app_->programa_actual.functions[2].name = "Abc";
    for (int i = 0; i < 40; ++i) app_->programa_actual.functions.push_back(funcion("F" + std::to_string(i)));
    marco();
    const std::string largo = control("Función CalcularElPromedioPonderadoDeLasCalificaciones").texto;
    EXPECT_TRUE(largo.ends_with("…")) << largo;
    EXPECT_LT(contar_escalares(largo), 40u);
    EXPECT_EQ(control("Función Abc").texto, "Abc");
    // The list scrolls within 220; the palette keeps the rest.
    EXPECT_LE(control("area_funciones").max.y - control("area_funciones").min.y, 220.0f);
    EXPECT_GT(control("area_paleta").max.y - control("area_paleta").min.y, 300.0f);

    // The whole name shows as the hover text once it is due.
    puntero(centro("Función CalcularElPromedioPonderadoDeLasCalificaciones"));
    // Half a second of hover passes the tooltip delay; the next frame shows it.
    marco(0.5f);
    marco();
    // ImGui names its first tooltip window "##Tooltip_00".
    ImGuiWindow* ayuda = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(ayuda, nullptr);
    EXPECT_TRUE(ayuda->Active);
}

// Thousands of functions: only the rows in sight are made and drawn, and
// scrolling to the end shows the last ones.
TEST_F(Panel, MilesDeFuncionesSoloLasFilasALaVista) {
    // With 5000 extra functions, fewer than 20 row controls are drawn, so rows out of sight are
    // neither laid out nor drawn.
    for (int i = 0; i < 5000; ++i) app_->programa_actual.functions.push_back(funcion("F" + std::to_string(i)));
    const auto filas = [&] {
        std::vector<std::string> r;
        for (const ControlDibujado& c : controles_dibujados(*app_))
            if (c.nombre.starts_with("Función ")) r.push_back(c.texto);
        return r;
    };
    marco();
    std::vector<std::string> vistas = filas();
    ASSERT_GE(vistas.size(), 3u);
    EXPECT_LT(vistas.size(), 20u);
    EXPECT_EQ(vistas[0], "Main");
    EXPECT_EQ(vistas[1], "Suma");

    // SetScrollY with a huge value scrolls the functions child window to its end. Two frames let
    // the scroll apply and the rows follow.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("##funciones") != std::string_view::npos) ImGui::SetScrollY(w, 1e9f);
    marco();
    marco();
    vistas = filas();
    ASSERT_FALSE(vistas.empty());
    EXPECT_LT(vistas.size(), 20u);
    EXPECT_EQ(vistas.back(), "F4999");
}

TEST_F(Panel, ClicEnLaPaleta) {
    // No selection: at the end of the visible function, the editor opened as new.
    clic("Bloque Mientras");
    ASSERT_EQ(f(0).body.size(), 3u);
    EXPECT_EQ(f(0).body[2].indice(), IndiceTipo::Mientras);
    EXPECT_EQ(app_->bloque_seleccionado, f(0).body[2].id);
    ASSERT_TRUE(app_->edicion_bloque);
    EXPECT_TRUE(app_->edicion_bloque->nuevo);
    EXPECT_EQ(app_->edicion_bloque->bloque.id, f(0).body[2].id);
    app_->edicion_bloque.reset();

    // With a selected block of the visible function: right after it.
    app_->bloque_seleccionado = f(0).body[0].id;
    marco();
    clic("Bloque Comentario");
    ASSERT_EQ(f(0).body.size(), 4u);
    EXPECT_EQ(f(0).body[1].indice(), IndiceTipo::Comentario);
    app_->edicion_bloque.reset();

    // A selection in another function: the end of the visible one.
    app_->funcion_visible = f(1).id;
    app_->bloque_seleccionado = f(0).body[0].id;
    marco();
    clic("Bloque Si");
    ASSERT_EQ(f(1).body.size(), 1u);
    EXPECT_EQ(f(1).body[0].indice(), IndiceTipo::Si);
    EXPECT_EQ(f(0).body.size(), 4u);
}

TEST_F(Panel, ArrastreDesdeLaPaleta) {
    const Programa antes = app_->programa_actual;
    const auto revision = app_->revision;
    ImGuiIO& io = ImGui::GetIO();
    // Hovering a palette entry shows the open hand. A press followed by a 3-pixel move stays under
    // the drag threshold; moving (20, 5) starts a palette drag of Para with the closed hand.
    const ImVec2 p = centro("Bloque Para");
    puntero(p);
    ASSERT_FALSE(falsos_.ventana->cursores.empty());
    EXPECT_EQ(falsos_.ventana->cursores.back(), FormaPuntero::ManoAbierta);
    io.MouseDown[0] = true;
    marco();
    // Within the threshold nothing is dragged yet.
    puntero(ImVec2(p.x + 3, p.y));
    EXPECT_FALSE(app_->arrastre);
    puntero(ImVec2(p.x + 20, p.y + 5));
    ASSERT_TRUE(app_->arrastre);
    EXPECT_EQ(falsos_.ventana->cursores.back(), FormaPuntero::ManoCerrada);
    ASSERT_TRUE(std::holds_alternative<arrastre::Paleta>(*app_->arrastre));
    EXPECT_EQ(std::get<arrastre::Paleta>(*app_->arrastre).tipo, IndiceTipo::Para);
    // Over a function row the drag lights nothing up there.
    const IdBloque visible = app_->funcion_visible;
    // Two frames over the Suma row: a palette drag never brings up the row's hover delete button.
    puntero(centro("Función Suma"));
    puntero(centro("Función Suma"));
    EXPECT_EQ(control_dibujado(*app_, "Eliminar función Suma"), nullptr);
    // Released there: no click of the row, nothing inserted.
    io.MouseDown[0] = false;
    marco();
    marco();
    EXPECT_FALSE(app_->arrastre);
    EXPECT_EQ(app_->funcion_visible, visible);
    EXPECT_EQ(app_->programa_actual, antes);
    EXPECT_EQ(app_->revision, revision);
    EXPECT_FALSE(app_->edicion_bloque);
}

// Every kind of TIPOS_BLOQUE through every place a kind must have: its
// palette entry and the click that inserts it, the block editor's heading,
// description and rows, its cell of the insert menu, its symbol in its
// colours, its pseudocode and its box in the diagram.
TEST_F(Panel, CadaTipoDeLaPaletaAlDiagrama) {
    // Turns on recording of annotated items so the block dialog's heading, description and rows
    // can be read by key.
    items_anotados() = {};
    items_anotados().activo = true;
    // The insert menu for the start of Main's body; its cells list the kinds from index 1 in
    // palette order, after one leading cell.
    const Ubicacion u{f(0).id, std::nullopt, 0, Rama::Cuerpo};
    const std::vector<ElementoMenu> celdas = elementos_menu(menu::InsertarBloque{u, {}}, *app_);
    ASSERT_GE(celdas.size(), NUM_TIPOS + 1);
    for (std::size_t lugar = 0; lugar < NUM_TIPOS; ++lugar) {
        const FilaTipo& fila = fila_tipo(ORDEN_PALETA[lugar]);
        SCOPED_TRACE(std::string(fila.nombre));

        const std::size_t antes = f(0).body.size();
        clic("Bloque " + std::string(fila.nombre));
        ASSERT_EQ(f(0).body.size(), antes + 1);
        const Bloque nuevo = f(0).body.back();
        EXPECT_EQ(nuevo.indice(), fila.tipo);
        ASSERT_TRUE(app_->edicion_bloque);
        marco();
        const auto& textos = items_anotados().textos;
        ASSERT_TRUE(textos.contains("dialogo-bloque/encabezado"));
        EXPECT_EQ(textos.at("dialogo-bloque/encabezado").texto, fila.nombre);
        ASSERT_TRUE(textos.contains("dialogo-bloque/descripcion"));
        EXPECT_EQ(textos.at("dialogo-bloque/descripcion").texto, fila.descripcion);
        // At least one row of the kind's own beside the footer's two buttons.
        int filas = 0;
        // Counts the dialog's items other than Aceptar and Cancelar, which must include at least
        // one row specific to the kind.
        for (const auto& [clave, item] : items_anotados().items)
            filas += clave.starts_with("dialogo-bloque/") && clave != "dialogo-bloque/Aceptar" &&
                     clave != "dialogo-bloque/Cancelar";
        EXPECT_GE(filas, 1);
        app_->edicion_bloque.reset();
        marco();

        const ElementoMenu& celda = celdas[lugar + 1];
        EXPECT_EQ(celda.texto, fila.nombre);
        EXPECT_EQ(celda.tipo_paleta, fila.tipo);
        EXPECT_EQ(celda.accion, (AccionDiferida{accion_menu::InsertarBloque{u, fila.tipo}}));

        // The icon must use the kind's stroke colour in at least one call, as a line colour or as
        // a border.
        PintorGrabador p;
        pintar_icono_bloque(p, Punto{0, 0}, TAM_ICONO_BLOQUE, fila.tipo, Tema::Claro);
        const Color c = color_bloque(fila.grupo_color, Tema::Claro);
        const ColorP trazo{c.r, c.g, c.b, 255};
        EXPECT_TRUE(std::any_of(p.llamadas.begin(), p.llamadas.end(),
                                [&](const auto& l) { return l.color == trazo || l.borde == trazo; }));

        std::vector<std::string> lineas;
        // The new block must produce pseudocode, and its diagram box must carry the kind's colour
        // group and shape.
        pseudocodigo_bloques({nuevo}, 0, lineas);
        EXPECT_FALSE(lineas.empty());

        const DiagramaFuncion d = diagramar_funcion(f(0), medidor_estimado());
        const auto caja = std::find_if(d.cajas.begin(), d.cajas.end(), [&](const Caja& k) { return k.id == nuevo.id; });
        ASSERT_NE(caja, d.cajas.end());
        EXPECT_EQ(caja->grupo, fila.grupo_color);
        EXPECT_EQ(caja->forma, forma_de(fila.tipo));
    }
    // Resets the annotation state so later tests do not record items.
    items_anotados() = {};
}

}  // namespace
}  // namespace tolvani
