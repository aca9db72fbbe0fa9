// The program document as the editor reads and writes it (files and backup).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "modelo/tipos.hpp"

namespace tolvani {

// The program of a document text, or nothing with the reader's message in `error`.
std::optional<Programa> documento_a_programa(std::string_view texto, std::string& error);
// The document text of a program (pretty JSON, two-space indentation).
std::string programa_a_documento(const Programa& p);

}  // namespace tolvani
