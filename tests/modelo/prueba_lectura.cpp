#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "modelo/lectura.hpp"

using namespace tolvani;
namespace fs = std::filesystem;

class Lectura : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tolvani-lectura-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Lectura, TextoValidoInvalidoYFaltante) {
    std::string texto, error;
    std::ofstream(dir_ / "bien.tolvani") << "año";
    EXPECT_TRUE(leer_texto_utf8(dir_ / "bien.tolvani", texto, error));
    EXPECT_EQ(texto, "año");

    std::ofstream(dir_ / "mal.tolvani", std::ios::binary) << "a\xFF";
    EXPECT_FALSE(leer_texto_utf8(dir_ / "mal.tolvani", texto, error));
    EXPECT_EQ(error, "El archivo no es texto UTF-8 válido");

    EXPECT_FALSE(leer_texto_utf8(dir_ / "nada.tolvani", texto, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(leer_texto_utf8(dir_, texto, error));
}

TEST_F(Lectura, UnaFifoSinEscritorNoBloquea) {
    fs::path fifo = dir_ / "x.tolvani";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string texto, error;
    EXPECT_FALSE(leer_texto_utf8(fifo, texto, error));
    EXPECT_EQ(error, "No es un archivo regular");
}
