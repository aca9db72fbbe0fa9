/*
 * Tests leer_texto_utf8, which reads a file into a string or returns false and puts a message in
 * error, and rechazo_ruta_externa, which names the first control character in a path. Each Lectura
 * test gets its own temporary directory, created in SetUp and removed with everything in it in
 * TearDown. Some messages are the program's own Spanish texts, while a missing file yields the
 * operating system's wording.
 */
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
        // The process id in the directory name keeps concurrent test processes from sharing, or
        // deleting, each other's directory.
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
    // A directory is refused as well; only the false result is checked here.
    EXPECT_FALSE(leer_texto_utf8(dir_, texto, error));
}

TEST_F(Lectura, UnaFifoSinEscritorNoBloquea) {
    fs::path fifo = dir_ / "x.tolvani";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string texto, error;
    // Opening a FIFO that has no writer would block, so this test would hang unless the path is
    // refused as not regular first.
    EXPECT_FALSE(leer_texto_utf8(fifo, texto, error));
    EXPECT_EQ(error, "No es un archivo regular");
}

TEST_F(Lectura, ArchivosMayoresQueElMaximoSeRechazanSinLeerse) {
    std::string texto, error;
    const std::string mensaje =
        "El archivo supera el tamaño máximo de " + std::to_string(MAX_BYTES_PROGRAMA) + " bytes";
    // A sparse file of 2 GB: refused by its size, before any read.
    fs::path disperso = dir_ / "disperso.tolvani";
    std::ofstream(disperso).close();
    // 2 << 30 is 2 GiB. resize_file makes the file sparse, so it costs no disk space and the
    // refusal can only come from the reported size.
    fs::resize_file(disperso, std::uintmax_t{2} << 30);
    EXPECT_FALSE(leer_texto_utf8(disperso, texto, error));
    EXPECT_EQ(error, mensaje);
    // Nothing was read into texto before the refusal.
    EXPECT_TRUE(texto.empty());

    // A device that never ends is not read at all, not even where pipes are.
    EXPECT_FALSE(leer_texto_utf8("/dev/zero", texto, error, {.tuberias = true}));
    EXPECT_EQ(error, "No es un archivo regular");
    EXPECT_FALSE(leer_texto_utf8("/dev/zero", texto, error));
    EXPECT_EQ(error, "No es un archivo regular");

    // Exactly at the bound the file is read; one byte more is refused.
    fs::path justo = dir_ / "justo.tolvani";
    {
        std::ofstream f(justo, std::ios::binary);
        const std::string bloque(1 << 20, ' ');
        // This writes whole 1 MiB blocks, so the file is exactly MAX_BYTES_PROGRAMA bytes only
        // when that bound is a multiple of 1 MiB, which the size check below then requires.
        for (std::size_t i = 0; i < MAX_BYTES_PROGRAMA / bloque.size(); ++i) f << bloque;
    }
    EXPECT_TRUE(leer_texto_utf8(justo, texto, error)) << error;
    EXPECT_EQ(texto.size(), MAX_BYTES_PROGRAMA);
    std::ofstream(justo, std::ios::binary | std::ios::app) << ' ';
    EXPECT_FALSE(leer_texto_utf8(justo, texto, error));
    EXPECT_EQ(error, mensaje);
}

TEST(RutaExterna, UnCaracterDeControlSeNombraYLoDemasPasa) {
    const struct {
        std::string ruta;
        std::optional<std::string> rechazo;
    } casos[] = {
        {std::string("a\0b", 3), "'ruta' contiene un carácter de control (U+0000), que no se acepta en una ruta"},
        {"a\x01", "'ruta' contiene un carácter de control (U+0001), que no se acepta en una ruta"},
        {"\ta", "'ruta' contiene un carácter de control (U+0009), que no se acepta en una ruta"},
        {"a\nb\x1f", "'ruta' contiene un carácter de control (U+000A), que no se acepta en una ruta"},
        {"a\x1f", "'ruta' contiene un carácter de control (U+001F), que no se acepta en una ruta"},
        {"", std::nullopt},
        {" a b.tolvani ", std::nullopt},
        {"añ\x7f\u0085/\xff.tolvani", std::nullopt},  // DEL, C1 and bytes not UTF-8 are no business of this check
    };
    // The result is the message with the label as prefix and the code point written as U+ and four
    // hex digits, or nullopt when the path is accepted. With several control characters only the
    // first is named, so "a\nb\x1f" reports U+000A.
    for (const auto& c : casos) EXPECT_EQ(rechazo_ruta_externa(c.ruta, "'ruta'"), c.rechazo) << c.ruta;
}
