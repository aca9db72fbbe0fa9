// Every fixed text the dialogs show, in one place: the bodies draw them and
// the font test checks that each of their characters is in the atlas.
#pragma once

#include <array>
#include <string_view>

namespace tolvani::textos {

// ---- Frame ----
inline constexpr std::string_view CERRAR = "Cerrar";
inline constexpr std::string_view LISTO = "Listo";
// Shared by the dialogs' accept buttons. Per decidir, a press on it counts for nothing while the
// function editor shows an error text or the breakpoint condition does not parse.
inline constexpr std::string_view ACEPTAR = "Aceptar";
inline constexpr std::string_view CANCELAR = "Cancelar";

// ---- Titles and headings ----
inline constexpr std::string_view TITULO_BLOQUE = "Bloque";
// The title for a function being created, while TITULO_FUNCION is for an existing one. Accepting
// an existing one rewrites its signature in place and keeps its current body.
inline constexpr std::string_view TITULO_FUNCION_NUEVA = "Nueva función";
inline constexpr std::string_view TITULO_FUNCION = "Función";
inline constexpr std::string_view SIN_NOMBRE = "Sin nombre";
inline constexpr std::string_view TITULO_PUNTO = "Punto de interrupción";
// Same text as TITULO_BLOQUE, but a separate constant, so rewording one leaves the other as it is.
inline constexpr std::string_view ENCABEZADO_PUNTO_VACIO = "Bloque";
inline constexpr std::string_view TITULO_AYUDA = "Ayuda";
inline constexpr std::string_view ENCABEZADO_AYUDA = "Cómo funciona";

// ---- Path dialog ----
inline constexpr std::string_view INTRO_RUTA =
    "No hay un selector de archivos del sistema. Escribe la ruta del archivo o elige uno de la lista.";
inline constexpr std::string_view CARPETA = "Carpeta";
inline constexpr std::string_view RUTA = "Ruta del archivo";
// Esc closes only while this dialog is the topmost with no popup list open, and only once the
// MARCOS_GUARDA frames after its opening have passed. Ruta is last in ORDEN_DIALOGOS, so it is
// drawn on top of the others.
inline constexpr std::string_view PISTA_RUTA = "Enter acepta, Esc cancela";
inline constexpr std::string_view SIN_ARCHIVOS = "No hay archivos de este tipo en la carpeta.";

// ---- Type selector ----
inline constexpr std::array<std::string_view, 4> TIPOS_DATO = {"Entero", "Real", "Cadena", "Lógico"};
// Same four names as TIPOS_DATO, in the same order, shifted by one for "Ninguno". For example,
// "Real" is index 1 in TIPOS_DATO and index 2 here.
inline constexpr std::array<std::string_view, 5> TIPOS_RETORNO = {"Ninguno", "Entero", "Real", "Cadena",
                                                                  "Lógico"};

// ---- Block editor (the kinds' descriptions are in modelo/tipos_bloque.hpp) ----
inline constexpr std::string_view NOMBRES = "Nombre(s)";
inline constexpr std::string_view PISTA_NOMBRES = "ej. edad, total";
inline constexpr std::string_view TIPO = "Tipo";
inline constexpr std::string_view ARREGLO = "Arreglo";
inline constexpr std::string_view TAMANO = "Tamaño";
// The size is an expression, not a literal, so a declared name such as n is as valid as 10.
inline constexpr std::string_view PISTA_TAMANO = "expresión entera, ej. 10 o n";
inline constexpr std::string_view VARIABLE = "Variable";
inline constexpr std::string_view PISTA_VARIABLE = "ej. x  ·  lista[i]";
inline constexpr std::string_view EXPRESION = "Expresión";
inline constexpr std::string_view PISTA_EXPRESION_ASIGNAR = "ej. a + b * 2  ·  \"Hola \" & nombre";
inline constexpr std::string_view VARIABLE_DESTINO = "Variable destino";
inline constexpr std::string_view PISTA_DESTINO = "donde se guarda el dato";
inline constexpr std::string_view MENSAJE_USUARIO = "Mensaje para el usuario";
inline constexpr std::string_view PISTA_MENSAJE = "opcional, ej. ¿Cuál es tu edad?";
inline constexpr std::string_view DATO_REQUERIDO = "Dato requerido";
inline constexpr std::string_view REQUERIDO_SI = "El usuario debe capturar un valor válido para continuar.";
// The defaults listed here (0, "", Falso) repeat the ones in the «Datos de entrada» help section,
// so a change to either text should keep both in step.
inline constexpr std::string_view REQUERIDO_NO = "Si se deja vacío se usa el valor por omisión (0, \"\", Falso).";
inline constexpr std::string_view PISTA_EXPRESION_SALIDA = "ej. \"Total: \" & total";
inline constexpr std::string_view SALTO_LINEA = "Salto de línea al final";
inline constexpr std::string_view CONDICION = "Condición";
inline constexpr std::string_view PISTA_CONDICION = "ej. x > 0 and x < 10";
inline constexpr std::string_view VARIABLE_CONTROL = "Variable de control";
inline constexpr std::string_view PISTA_VARIABLE_CONTROL = "debe estar declarada (Entero)";
inline constexpr std::string_view DESDE = "Desde";
inline constexpr std::string_view HASTA = "Hasta";
inline constexpr std::string_view PASO = "Paso";
inline constexpr std::string_view FUNCION = "Función";
// Non-ASCII characters here and elsewhere (—, ¿, →, ·, «») must be in the font atlas, or the font
// test fails. A new symbol in any of these texts needs a glyph there too.
inline constexpr std::string_view ELEGIR = "— elegir —";
// funciones_llamables leaves out Main, so a program holding only Main offers no function to call
// and reaches this case.
inline constexpr std::string_view SIN_FUNCIONES = "Aún no hay funciones. Créelas en la barra lateral → Funciones.";
inline constexpr std::string_view ARGUMENTOS = "Argumentos";
inline constexpr std::string_view PISTA_ARGUMENTOS = "separados por comas";
inline constexpr std::string_view TEXTO = "Texto";

// ---- Function editor ----
inline constexpr std::string_view INTRO_FUNCION =
    "Las funciones reciben parámetros por valor (los arreglos por referencia) y pueden retornar un valor.";
inline constexpr std::string_view NOMBRE = "Nombre";
inline constexpr std::string_view NOMBRE_FUNCION = "Nombre de la función";
inline constexpr std::string_view PARAMETROS = "Parámetros";
inline constexpr std::string_view NOMBRE_PARAMETRO = "Nombre del parámetro";
inline constexpr std::string_view PISTA_PARAMETRO = "nombre";
inline constexpr std::string_view CASILLA_ARREGLO = "[ ]";
inline constexpr std::string_view QUITAR = "Quitar";
// Per agregar_parametro, each new parameter is an Entero, not an array, named from the current
// count. With two parameters already, the new one is p3.
inline constexpr std::string_view AGREGAR_PARAMETRO = "Agregar parámetro";
inline constexpr std::string_view TIPO_RETORNO = "Tipo de retorno";
inline constexpr std::string_view VARIABLE_RETORNO = "Variable de retorno";
inline constexpr std::string_view PISTA_VARIABLE_RETORNO = "se declara dentro de la función";
// Counts as the accept flag, the same as ACEPTAR and Enter.
inline constexpr std::string_view CREAR = "Crear";
// The four ERROR_ texts follow error_funcion's check order, and only the first failing check is
// reported. A function with a bad name and no return variable gets this text alone.
inline constexpr std::string_view ERROR_NOMBRE_FUNCION = "Nombre de función inválido";
// The repeat check lower-cases the names and compares against the other functions only. So "Suma"
// beside "suma" gets this text, while a function keeps its own name without a clash.
inline constexpr std::string_view ERROR_FUNCION_REPETIDA = "Ya existe una función con ese nombre";
inline constexpr std::string_view ERROR_PARAMETRO = "Hay un parámetro con nombre inválido";
inline constexpr std::string_view ERROR_VARIABLE_RETORNO = "Indique la variable que se retorna";

// ---- Breakpoint dialog ----
inline constexpr std::string_view INTRO_PUNTO =
    "Al ejecutar con F5, el programa se pausa al llegar a este bloque, antes de ejecutarlo. Con una "
    "condición, sólo se pausa cuando la condición es Verdadera.";
// punto_aceptable lets accept through with this switch off, whatever the condition's parse
// message. PAUSAR_SI and PAUSAR_NO describe its on and off states.
inline constexpr std::string_view PAUSAR = "Pausar en este bloque";
inline constexpr std::string_view PAUSAR_SI = "La ejecución se detendrá aquí.";
inline constexpr std::string_view PAUSAR_NO = "Sin punto de interrupción.";
inline constexpr std::string_view PAUSAR_SOLO_SI = "Pausar sólo si (opcional)";
// Blank means always. mensaje_condicion parses only a condition that is not blank, and
// aplicar_punto stores the trimmed condition or none, so a field of spaces leaves no condition.
inline constexpr std::string_view PISTA_PAUSAR_SOLO_SI = "vacío = siempre · ej. i = 5 · total > 1000";
// The help section «Ejecutar paso a paso» uses this same name and the same «i = 5» example, so a
// rewording should keep both in step.
inline constexpr std::string_view CONDICION_PARO = "Condición de paro";
inline constexpr std::string_view NOTA_CONDICION =
    "Se evalúa con los valores de las variables justo antes de ejecutar el bloque.";

// ---- Help ----
struct SeccionAyuda {
    // Both fields are std::string_view over string literals with static storage, which lets
    // SECCIONES_AYUDA stay constexpr. A view of a string built at run time would dangle here.
    std::string_view titulo;
    std::string_view texto;  // shortcut glyphs are turned into key names when drawn
};
// The key's storage is said as it is on this platform: kept only here,
// encrypted with the session's keyring.
inline constexpr std::array<SeccionAyuda, 8> SECCIONES_AYUDA = {{
    {"Qué es Tolvani",
     "Un editor de diagramas de flujo para aprender y enseñar a programar: armas el algoritmo con bloques y lo "
     "ejecutas paso a paso, viendo cómo cambia cada variable."},
    {"Crear un diagrama",
     "Arrastra un bloque de la barra izquierda a un «+» del diagrama, o haz clic en un «+» para elegirlo. Doble "
     "clic sobre un bloque lo edita; clic derecho muestra más opciones (duplicar, copiar, punto de interrupción, "
     "eliminar). Todo se puede deshacer con ⌘Z."},
    {"Ejecutar paso a paso",
     "Ejecutar (F5) corre el programa a la velocidad elegida; Paso adelante (F10) ejecuta un bloque a la vez y "
     "Paso atrás (⇧F10) regresa uno. Un punto de interrupción (F9, o clic derecho → Punto de interrupción…) "
     "pausa la ejecución al llegar a ese bloque; puede tener una condición de paro (p. ej. «i = 5») para pausar "
     "sólo cuando se cumpla. Con el selector junto a Ejecutar puede correr todo el programa o sólo una función."},
    {"Datos de entrada",
     "Un bloque Entrada pide un dato junto al propio bloque. Si está marcado como requerido, no se puede dejar "
     "vacío y el valor debe ser del tipo correcto; si es opcional, vacío toma el valor por omisión (0, \"\" o "
     "Falso)."},
    {"Modo depuración",
     "Con «Depurar» activo, el diagrama muestra durante la ejecución los valores que se comparan, el resultado "
     "de cada bloque, la rama tomada en cada decisión y los valores actuales de las variables."},
    {"Agente de IA",
     "Opcional, con su propia API key de Anthropic (pestaña Agente → llave). Claude ve el diagrama, lo modifica "
     "con lo que le pida y lo prueba; todo cambio se puede revertir. El modelo se elige de la lista oficial de "
     "su cuenta."},
    {"Archivos",
     "Los programas se guardan como .tolvani (Archivo → Guardar / Exportar). También puede importar funciones "
     "de otro archivo, exportar el diagrama como imagen SVG o el pseudocódigo como texto, y abrir un .tolvani "
     "arrastrándolo a la ventana."},
    {"Privacidad",
     "Sus programas se quedan en su equipo: sólo se guardan donde usted elige, más una copia de respaldo en la "
     "carpeta de Tolvani para no perder cambios. Nada se envía a CORVANEL-TEC. Sólo si usa el agente, el "
     "diagrama y sus mensajes van directo de su equipo a Anthropic con su propia llave, que se guarda sólo en "
     "este equipo, cifrada con el llavero de su sesión."},
}};

}  // namespace tolvani::textos
