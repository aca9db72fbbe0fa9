/*
 * Checks the tool definitions sent to the model. The serialized definitions must equal, byte for
 * byte, a JSON file kept in the tests directory. A second test pins the eight tool names in order,
 * an object input schema for each, and cache_control only on the last one. It also pins some
 * schema details: no required list for get_program or set_program_info, the param fields and
 * return types, and one shared schema for body and blocks.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "herramientas/definiciones.hpp"
#include "modelo/json_escritor.hpp"

using namespace tolvani;
using json = nlohmann::json;

namespace {

// The file is read in binary mode so line endings are not translated; a file that cannot be opened
// gives an empty string, which the test below stops on.
std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(Definiciones, IgualesAlArchivoEscritoAMano) {
    const std::string esperado = leer(TOLVANI_DIR_PRUEBAS "/herramientas/definiciones.json");
    ASSERT_FALSE(esperado.empty());
    // The comparison is exact, so any change in key order, spacing or text of a definition needs
    // the file changed to match.
    EXPECT_EQ(volcar_json(definiciones_herramientas(), false), esperado);
}

TEST(Definiciones, FormaDeLasOcho) {
    const json d = definiciones_herramientas();
    ASSERT_TRUE(d.is_array());
    ASSERT_EQ(d.size(), 8u);
    const char* nombres[] = {"get_program",   "replace_function", "insert_blocks",    "update_block",
                             "delete_blocks", "delete_function",  "set_program_info", "run_program"};
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(nombres[i]);
        EXPECT_EQ(d[i]["name"], nombres[i]);
        // Only index 7, run_program, carries cache_control.
        EXPECT_EQ(d[i].contains("cache_control"), i == 7);
        EXPECT_EQ(d[i]["input_schema"]["type"], "object");
        EXPECT_TRUE(d[i]["input_schema"]["properties"].is_object());
    }
    EXPECT_EQ(d[7]["cache_control"], json({{"type", "ephemeral"}}));
    EXPECT_EQ(d[0]["input_schema"]["properties"], json::object());
    EXPECT_FALSE(d[0]["input_schema"].contains("required"));
    // get_program takes no properties and set_program_info has two, and neither lists required
    // keys.
    EXPECT_FALSE(d[6]["input_schema"].contains("required"));
    EXPECT_EQ(d[6]["input_schema"]["properties"].size(), 2u);

    const json& params = d[1]["input_schema"]["properties"]["params"]["items"];
    EXPECT_EQ(params["required"], json::array({"name", "type"}));
    EXPECT_EQ(d[1]["input_schema"]["properties"]["returnType"]["enum"],
              json::array({"None", "Integer", "Real", "String", "Boolean"}));

    const json& cuerpo = d[1]["input_schema"]["properties"]["body"];
    const json& bloques = d[2]["input_schema"]["properties"]["blocks"];
    // replace_function's body and insert_blocks' blocks share one schema whose items only say
    // object, so the block shape is given by the description.
    EXPECT_EQ(cuerpo, bloques);
    EXPECT_EQ(cuerpo["type"], "array");
    EXPECT_EQ(cuerpo["items"], json({{"type", "object"}}));
    // The description's length is pinned, so any edit of that text must also change this number.
    EXPECT_EQ(cuerpo["description"].get<std::string>().size(), 92u);
}
