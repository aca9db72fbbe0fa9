// A temporary configuration folder (XDG_CONFIG_HOME) and fake ports for the
// editor state tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/aplicacion.hpp"
#include "app/puertos_falsos.hpp"

namespace tolvani::prueba {

namespace fs = std::filesystem;

// Reads every byte through the stream buffer; a file that cannot be opened gives an empty string.
inline std::string leer_archivo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Parent folders are made first, so a test can seed the settings folder before the code under test
// creates it.
inline void escribir_archivo(const fs::path& p, const std::string& texto) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << texto;
}

class EntornoApp : public ::testing::Test {
protected:
    // mkdtemp fills in XXXXXX and creates the folder; raiz_/config itself is not created, so the
    // settings code must make it.
    void SetUp() override {
        char plantilla[] = "/tmp/tolvani-app-XXXXXX";
        ASSERT_NE(::mkdtemp(plantilla), nullptr);
        raiz_ = plantilla;
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) xdg_anterior_ = x;
        ::setenv("XDG_CONFIG_HOME", (raiz_ / "config").c_str(), 1);
    }
    // The app goes first, while XDG_CONFIG_HOME still points at the folder; ec keeps a failed
    // removal from throwing.
    void TearDown() override {
        app_.reset();
        if (xdg_anterior_)
            ::setenv("XDG_CONFIG_HOME", xdg_anterior_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(raiz_, ec);
    }

    fs::path carpeta() const { return raiz_ / "config" / "tolvani"; }
    fs::path ajustes_json() const { return carpeta() / "ajustes.json"; }
    fs::path respaldo() const { return carpeta() / "respaldo.tolvani"; }

    // Replaces any earlier app on the same fake ports; the optional path goes to Aplicacion::crear
    // as the start file.
    Aplicacion& crear(std::optional<fs::path> inicial = {}) {
        app_ = Aplicacion::crear(falsos_.puertos(), std::move(inicial));
        return *app_;
    }
    Aplicacion& app() { return *app_; }
    RelojFalso& reloj() { return *falsos_.reloj; }
    DialogosFalsos& dialogos() { return *falsos_.dialogos; }
    VentanaFalsa& ventana() { return *falsos_.ventana; }

    fs::path raiz_;
    PuertosFalsos falsos_;
    std::unique_ptr<Aplicacion> app_;

private:
    // Empty when the variable was unset, so TearDown unsets it instead of restoring a value.
    std::optional<std::string> xdg_anterior_;
};

}  // namespace tolvani::prueba
