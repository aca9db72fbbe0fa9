// The session keyring (Secret Service, through libsecret) as the protector
// of the stored key. It never unlocks anything and never asks for a
// password: a keyring that is missing, locked or would need a prompt counts
// as unavailable, and every call gives up after TIEMPO_LLAVERO so that a
// keyring that does not answer never holds the window back.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/puertos.hpp"

namespace tolvani {

inline constexpr std::chrono::milliseconds TIEMPO_LLAVERO{1000};

// Whether a session bus can be reached at all: DBUS_SESSION_BUS_ADDRESS set,
// or a socket at $XDG_RUNTIME_DIR/bus. Without one nothing is tried (no bus
// autolaunch).
bool hay_bus_de_sesion();

class ProtectorLlavero final : public ProtectorLlave {
public:
    std::optional<std::string> leer_secreto() override;
    bool guardar_secreto(const std::string& secreto) override;
    bool puede_haber_llavero() const override { return hay_bus_de_sesion(); }
};

}  // namespace tolvani
