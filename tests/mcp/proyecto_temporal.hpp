// A temporary project folder for the protocol tool tests: the root "proj"
// (canonical), a sibling "proj2" whose name begins with the root's, and an
// outside folder "fuera", all under one temporary folder removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvani::prueba {

// A program with a function of two parameters, shared by the tool tests.
inline const char* const SUMA = R"J({"title": "Suma", "functions": [
  {"id": "f1", "name": "Main", "body": [{"id": "m1", "type": "output", "expr": "suma(1, 2)", "newline": true}]},
  {"id": "f2", "name": "suma", "params": [{"name": "a", "type": "Integer", "isArray": false},
                                          {"name": "b", "type": "Integer", "isArray": false}],
   "returnType": "Integer", "returnVar": "r", "body": [
    {"id": "s1", "type": "declare", "names": "r", "varType": "Integer", "isArray": false, "size": ""},
    {"id": "s2", "type": "assign", "target": "r", "expr": "a + b"}]}]})J";

// One tools/call line of the protocol.
inline std::string llamada(int id, const char* herramienta, const nlohmann::json& argumentos) {
    return nlohmann::json({{"jsonrpc", "2.0"},
                           {"id", id},
                           {"method", "tools/call"},
                           {"params", {{"name", herramienta}, {"arguments", argumentos}}}})
        .dump();
}

// A program that doubles "xy" `veces` times into s (2^(veces + 1) bytes),
// with t declared beside it, and then runs the block `despues` (JSON).
inline std::string duplica_y_luego(int veces, const std::string& despues) {
    return R"J({"format":"tolvani","version":1,"title":"Duplica","functions":[
  {"id":"fmain001","name":"Main","body":[
    {"id":"d1","type":"declare","names":"s, t","varType":"String","isArray":false,"size":""},
    {"id":"d2","type":"declare","names":"i","varType":"Integer","isArray":false,"size":""},
    {"id":"a1","type":"assign","target":"s","expr":"\"xy\""},
    {"id":"f1","type":"for","variable":"i","from":"1","to":")J" +
           std::to_string(veces) + R"J(","step":"1","body":[
      {"id":"a2","type":"assign","target":"s","expr":"s + s"}]},
    )J" + despues + "]}]}";
}

// An endless loop whose every turn copies 2 MB: slow steps.
inline const std::string CICLO_LENTO = duplica_y_luego(
    19, R"({"id":"w1","type":"while","cond":"verdadero","body":[{"id":"a3","type":"assign","target":"t","expr":"s + s"}]})");

class ProyectoTemporal {
public:
    ProyectoTemporal() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "tolvani-mcp-XXXXXX").string();
        base_ = std::filesystem::canonical(::mkdtemp(plantilla.data()));
        raiz_ = base_ / "proj";
        std::filesystem::create_directories(raiz_);
        std::filesystem::create_directories(base_ / "proj2");
        std::filesystem::create_directories(base_ / "fuera");
    }
    ~ProyectoTemporal() {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    ProyectoTemporal(const ProyectoTemporal&) = delete;
    ProyectoTemporal& operator=(const ProyectoTemporal&) = delete;

    const std::filesystem::path& base() const { return base_; }
    const std::filesystem::path& raiz() const { return raiz_; }
    std::filesystem::path fuera() const { return base_ / "fuera"; }

    // Writes `texto` at `relativa` below the root, creating folders.
    void escribir(const std::string& relativa, const std::string& texto) const {
        std::filesystem::path p = raiz_ / relativa;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << texto;
    }

    static std::string leer(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // Every entry below the base folder outside the root (to check that
    // nothing was written outside).
    std::vector<std::filesystem::path> fuera_del_proyecto() const {
        std::vector<std::filesystem::path> r;
        for (auto it = std::filesystem::recursive_directory_iterator(base_);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->path() == raiz_) {
                it.disable_recursion_pending();
                continue;
            }
            r.push_back(it->path());
        }
        return r;
    }

private:
    std::filesystem::path base_;
    std::filesystem::path raiz_;
};

}  // namespace tolvani::prueba
