/*
 * Implements MemoriaDialogos over one ImGuiStorage, where every record sits under an id hashed
 * from a fixed text and a dialog or block name, plus the per-context notes of labelled widgets.
 * Seen-marks keep two 64-bit frame numbers in pointer slots under ids derived from the pair's key.
 * Flags and focus markers are stored as bools and heights as floats. The notes live in context
 * memory found by a fixed hash, and the anotar functions write only while that record's activo is
 * set.
 */
#include "dialogos/memoria.hpp"

#include <cstdint>

#include <imgui_internal.h>

#include "estilo/memoria_contexto.hpp"
#include "estilo/widgets.hpp"

namespace tolvani {

namespace {

// Frame counters are kept in the storage's void-pointer slots, so a build whose pointers cannot
// hold a 64-bit value stops here.
static_assert(sizeof(void*) >= sizeof(std::uint64_t), "frame numbers are kept in pointer slots");

// The value round-trips through uintptr_t, and 0 reads back the same as an empty slot.
void* como_puntero(std::uint64_t v) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(v)); }
std::uint64_t de_puntero(void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Hashing `parte` seeded with `k` gives "primero" and "ultimo" their own ids under one dialog's
// key.
ImGuiID derivada(ImGuiID k, const char* parte) { return ImHashStr(parte, 0, k); }

}  // namespace

// `b` is hashed with `a`'s hash as its seed, so the same name under two fixed texts lands in
// separate records. Both views are hashed by length, so neither needs a terminator.
ImGuiID clave_memoria(std::string_view a, std::string_view b) {
    const ImGuiID k = ImHashStr(a.data(), a.size(), 0);
    return ImHashStr(b.data(), b.size(), k);
}

MemoriaDialogos MemoriaDialogos::actual() { return MemoriaDialogos(ImGui::GetStateStorage()); }

std::optional<MarcaVisto> MemoriaDialogos::marca_visto(std::string_view dialogo) const {
    const ImGuiID k = clave_memoria("dialogo-visto", dialogo);
    const std::uint64_t ultimo = de_puntero(s_->GetVoidPtr(derivada(k, "ultimo")));
    // An absent record reads as 0, which is taken as no mark, so a run that last showed at frame 0
    // is not remembered.
    if (ultimo == 0) return std::nullopt;
    return MarcaVisto{de_puntero(s_->GetVoidPtr(derivada(k, "primero"))), ultimo};
}

void MemoriaDialogos::poner_marca_visto(std::string_view dialogo, const MarcaVisto& m) {
    const ImGuiID k = clave_memoria("dialogo-visto", dialogo);
    s_->SetVoidPtr(derivada(k, "primero"), como_puntero(m.primero));
    s_->SetVoidPtr(derivada(k, "ultimo"), como_puntero(m.ultimo));
}

bool MemoriaDialogos::hay_marca_foco(std::string_view prefijo, std::string_view bloque) const {
    return s_->GetBool(clave_memoria(prefijo, bloque), false);
}

void MemoriaDialogos::poner_marca_foco(std::string_view prefijo, std::string_view bloque, bool presente) {
    s_->SetBool(clave_memoria(prefijo, bloque), presente);
}

void MemoriaDialogos::levantar(std::string_view nombre) { s_->SetBool(clave_memoria("bandera", nombre), true); }

// The flag is cleared as it is read, so one levantar is seen by a single tomar.
bool MemoriaDialogos::tomar(std::string_view nombre) {
    const ImGuiID k = clave_memoria("bandera", nombre);
    const bool v = s_->GetBool(k, false);
    s_->SetBool(k, false);
    return v;
}

// 0 means never measured, and ventana_modal then uses the scroller.
float MemoriaDialogos::alto_contenido(std::string_view dialogo) const {
    return s_->GetFloat(clave_memoria("alto-cuerpo", dialogo), 0.0f);
}

void MemoriaDialogos::poner_alto_contenido(std::string_view dialogo, float alto) {
    recordar_medida(*s_, clave_memoria("alto-cuerpo", dialogo), alto, 0.0f);
}

float MemoriaDialogos::alto_pie(std::string_view dialogo) const {
    return s_->GetFloat(clave_memoria("alto-pie", dialogo), 0.0f);
}

void MemoriaDialogos::poner_alto_pie(std::string_view dialogo, float alto) {
    recordar_medida(*s_, clave_memoria("alto-pie", dialogo), alto, 0.0f);
}

namespace {

ItemsAnotados* items_anotados_del_contexto() {
    return memoria_de_contexto<ItemsAnotados>(ImHashStr("tolvani/dialogos-anotados"));
}

// The current context's notes while they are being collected, else null.
ItemsAnotados* anotando() {
    // Null whenever there is no record or collection is off, so every anotar call returns at once
    // outside tests.
    ItemsAnotados* a = items_anotados_del_contexto();
    return a != nullptr && a->activo ? a : nullptr;
}

}  // namespace

ItemsAnotados& items_anotados() {
    ItemsAnotados* r = items_anotados_del_contexto();
    IM_ASSERT(r != nullptr && "items_anotados sin contexto de ImGui");
    return *r;
}

namespace {

// For example, prefix "dialogo-bloque" and label "Cerrar" give "dialogo-bloque/Cerrar".
std::string clave_anotada(const ItemsAnotados& r, std::string_view etiqueta) {
    std::string clave = r.prefijo;
    clave += '/';
    clave += etiqueta;
    return clave;
}

}  // namespace

void anotar_item(std::string_view etiqueta) {
    ItemsAnotados* a = anotando();
    if (a == nullptr) return;
    ItemsAnotados& r = *a;
    // A second note under the same label in one frame replaces the first.
    r.items[clave_anotada(r, etiqueta)] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ImGui::GetItemID()};
}

void anotar_rectangulo(std::string_view etiqueta, ImVec2 min, ImVec2 max) {
    ItemsAnotados* a = anotando();
    if (a == nullptr) return;
    ItemsAnotados& r = *a;
    // Id 0 marks a hand-drawn area that is not an ImGui item.
    r.items[clave_anotada(r, etiqueta)] = {min, max, 0};
}

void anotar_texto(std::string_view etiqueta, std::string_view texto, ImU32 color) {
    ItemsAnotados* a = anotando();
    if (a == nullptr) return;
    ItemsAnotados& r = *a;
    // The text is copied, so the note outlives the view it came from.
    r.textos[clave_anotada(r, etiqueta)] = {std::string(texto), color};
}

}  // namespace tolvani
