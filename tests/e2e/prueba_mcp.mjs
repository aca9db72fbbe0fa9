// Drives `tolvani --mcp` over stdio with the official MCP client: the client
// checks every reply against the protocol's own schemas, so a malformed tool
// row, resource or prompt fails here even when our own tests agree with us.
//
// Use: node prueba_mcp.mjs /path/to/tolvani
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ejecutable = process.argv[2];
if (!ejecutable) {
  console.error("uso: node prueba_mcp.mjs RUTA_DE_TOLVANI");
  process.exit(2);
}

// Without the client installed (`npm ci` in this folder) the test is skipped:
// exit code 77 is what CTest is told means "skipped".
const aqui = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(aqui, "node_modules", "@modelcontextprotocol", "sdk", "package.json"))) {
  console.log("prueba e2e MCP omitida: falta node_modules (npm ci en tests/e2e)");
  process.exit(77);
}
const { Client } = await import("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport, getDefaultEnvironment } = await import("@modelcontextprotocol/sdk/client/stdio.js");

// Runs can be slow on a loaded machine; the client's default is 60 s.
const OPCIONES = { timeout: 300000 };

const HERRAMIENTAS = [
  "tolvani_guia", "tolvani_validar", "tolvani_ejecutar", "tolvani_probar_casos", "tolvani_guardar",
  "tolvani_leer", "tolvani_listar", "tolvani_pseudocodigo", "tolvani_svg", "tolvani_abrir",
];

// The factorial example, as a client would write it (no ids).
const FACTORIAL = {
  format: "tolvani",
  version: 1,
  title: "Factorial",
  author: "Prueba",
  description: "Función recursiva con parámetro y valor de retorno.",
  functions: [
    {
      name: "Main", params: [], returnType: "None", returnVar: "",
      body: [
        { type: "declare", names: "n", varType: "Integer" },
        { type: "input", target: "n", prompt: "Número (0 a 12)", required: true },
        {
          type: "if", cond: "n < 0 or n > 12",
          yes: [{ type: "output", expr: "\"Fuera de rango\"" }],
          no: [{ type: "output", expr: "n & \"! = \" & Factorial(n)" }],
        },
      ],
    },
    {
      name: "Factorial", params: [{ name: "n", type: "Integer", isArray: false }],
      returnType: "Integer", returnVar: "r",
      body: [
        { type: "declare", names: "r", varType: "Integer" },
        {
          type: "if", cond: "n <= 1",
          yes: [{ type: "assign", target: "r", expr: "1" }],
          no: [{ type: "assign", target: "r", expr: "n * Factorial(n - 1)" }],
        },
      ],
    },
  ],
};

function textoUnico(resultado) {
  assert.equal(resultado.content.length, 1);
  assert.equal(resultado.content[0].type, "text");
  return resultado.content[0].text;
}

async function principal() {
  const raiz = mkdtempSync(join(tmpdir(), "tolvani-e2e-"));
  writeFileSync(join(raiz, "factorial.tolvani"), JSON.stringify(FACTORIAL, null, 2));
  let errores = "";
  const transporte = new StdioClientTransport({
    command: ejecutable,
    args: ["--mcp"],
    // The client hands the child only a few variables: the root goes explicitly.
    env: { ...getDefaultEnvironment(), TOLVANI_RAIZ: raiz },
    stderr: "pipe",
  });
  transporte.stderr?.on("data", (d) => { errores += d.toString(); });
  const cliente = new Client({ name: "tolvani-e2e", version: "1.0.0" });

  try {
    await cliente.connect(transporte, OPCIONES);
    const servidor = cliente.getServerVersion();
    assert.equal(servidor.name, "tolvani");
    assert.equal(servidor.version, "0.2.0");
    assert.match(cliente.getInstructions() ?? "", /tolvani_guia/);
    const capacidades = cliente.getServerCapabilities();
    assert.ok(capacidades.tools && capacidades.resources && capacidades.prompts);

    // Tools: all ten, in catalogue order (the client validated every row).
    const { tools } = await cliente.listTools(undefined, OPCIONES);
    assert.equal(tools.length, 10);
    assert.deepEqual(tools.map((t) => t.name), HERRAMIENTAS);

    const validacion = await cliente.callTool(
      { name: "tolvani_validar", arguments: { ruta: "factorial.tolvani" } }, undefined, OPCIONES);
    assert.equal(validacion.isError, false);
    const reporte = JSON.parse(textoUnico(validacion));
    assert.equal(reporte.valido, true);
    assert.deepEqual(reporte.funciones.map((f) => f.nombre), ["Main", "Factorial"]);

    const ejecucion = await cliente.callTool(
      { name: "tolvani_ejecutar", arguments: { programa: FACTORIAL, entradas: ["5"] } }, undefined, OPCIONES);
    assert.equal(ejecucion.isError, false);
    const corrida = JSON.parse(textoUnico(ejecucion));
    assert.equal(corrida.estado, "terminado");
    assert.deepEqual(corrida.salida, ["5! = 120"]);

    const soloFuncion = await cliente.callTool(
      { name: "tolvani_ejecutar", arguments: { ruta: "factorial.tolvani", funcion: "factorial", entradas: ["6"] } },
      undefined, OPCIONES);
    assert.deepEqual(JSON.parse(textoUnico(soloFuncion)).salida, ["Factorial(6) = 720"]);

    // A failing tool is a result with isError, not a protocol error.
    const fuera = await cliente.callTool(
      { name: "tolvani_leer", arguments: { ruta: "../fuera.tolvani" } }, undefined, OPCIONES);
    assert.equal(fuera.isError, true);

    // Resources: both listed and readable; the guide equals the tool's text.
    const { resources } = await cliente.listResources(undefined, OPCIONES);
    assert.deepEqual(resources.map((r) => r.uri), ["tolvani://guia", "tolvani://esquema"]);
    const guia = await cliente.readResource({ uri: "tolvani://guia" }, OPCIONES);
    assert.equal(guia.contents[0].mimeType, "text/markdown");
    assert.ok(guia.contents[0].text.startsWith("# Tolvani — guía para asistentes de IA\n"));
    const guiaHerramienta = await cliente.callTool({ name: "tolvani_guia", arguments: {} }, undefined, OPCIONES);
    assert.equal(textoUnico(guiaHerramienta), guia.contents[0].text);
    const esquema = await cliente.readResource({ uri: "tolvani://esquema" }, OPCIONES);
    assert.equal(esquema.contents[0].mimeType, "application/schema+json");
    assert.equal(JSON.parse(esquema.contents[0].text).title, "Programa Tolvani (.tolvani)");
    await assert.rejects(cliente.readResource({ uri: "tolvani://Guia" }, OPCIONES), /Recurso no encontrado/);

    // Prompts: both listed, each with its one required argument, and filled in.
    const { prompts } = await cliente.listPrompts(undefined, OPCIONES);
    assert.deepEqual(prompts.map((p) => [p.name, p.arguments.map((a) => [a.name, a.required])]),
      [["auditar", [["objetivo", true]]], ["diagramar", [["descripcion", true]]]]);
    const auditar = await cliente.getPrompt(
      { name: "auditar", arguments: { objetivo: "backend/carrito.js calcularTotal" } }, OPCIONES);
    assert.equal(auditar.description, "Auditoría con Tolvani");
    assert.equal(auditar.messages[0].role, "user");
    assert.ok(auditar.messages[0].content.text.startsWith("Audita backend/carrito.js calcularTotal con Tolvani."));
    const diagramar = await cliente.getPrompt(
      { name: "diagramar", arguments: { descripcion: "sumar dos números" } }, OPCIONES);
    assert.ok(diagramar.messages[0].content.text.startsWith("Crea un diagrama Tolvani para: sumar dos números."));

    await cliente.ping(OPCIONES);
    console.log("prueba e2e MCP: correcta");
  } catch (e) {
    if (errores) console.error("stderr del servidor:\n" + errores);
    throw e;
  } finally {
    await cliente.close();
    rmSync(raiz, { recursive: true, force: true });
  }
  assert.match(errores, /^tolvani-mcp 0\.2\.0 · proyecto: /);
}

principal().catch((e) => {
  console.error(e);
  process.exit(1);
});
