#include "agente/llavero.hpp"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tolvani {

namespace {

// Our own schema: the item is found by it alone, never by a label.
const SecretSchema* esquema() {
    static const SecretSchema s = {
        "org.tolvani.LlaveAsistente",
        SECRET_SCHEMA_NONE,
        {{"uso", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

GHashTable* atributos() {
    GHashTable* t = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(t, const_cast<char*>("uso"), const_cast<char*>("ia.key"));
    return t;
}

// A cancellable that cancels itself when TIEMPO_LLAVERO has passed: every
// call of one protector operation shares it, so the whole operation ends
// by then whatever the keyring does.
class Plazo {
public:
    Plazo() : cancelable_(g_cancellable_new()), hilo_([this] { vigilar(); }) {}
    ~Plazo() {
        {
            std::lock_guard<std::mutex> l(m_);
            terminado_ = true;
        }
        cv_.notify_one();
        hilo_.join();
        g_object_unref(cancelable_);
    }
    Plazo(const Plazo&) = delete;
    Plazo& operator=(const Plazo&) = delete;
    GCancellable* cancelable() const { return cancelable_; }

private:
    void vigilar() {
        std::unique_lock<std::mutex> l(m_);
        if (!cv_.wait_for(l, TIEMPO_LLAVERO, [this] { return terminado_; })) g_cancellable_cancel(cancelable_);
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool terminado_ = false;
    GCancellable* cancelable_;
    std::thread hilo_;
};

// The shared Secret Service proxy, or nothing. The session connection must
// not end the process when the bus goes away (GLib's default for it).
SecretService* servicio(GCancellable* c) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, c, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    SecretService* s = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, c, &error);
    g_clear_error(&error);
    return s;
}

}  // namespace

bool hay_bus_de_sesion() {
    if (const char* d = std::getenv("DBUS_SESSION_BUS_ADDRESS"); d != nullptr && *d != '\0') return true;
    const char* r = std::getenv("XDG_RUNTIME_DIR");
    if (r == nullptr || *r == '\0') return false;
    struct stat st {};
    return ::stat((std::string(r) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::optional<std::string> ProtectorLlavero::leer_secreto() {
    if (!hay_bus_de_sesion()) return std::nullopt;
    Plazo plazo;
    SecretService* s = servicio(plazo.cancelable());
    if (s == nullptr) return std::nullopt;
    // Loading secrets without SECRET_SEARCH_UNLOCK: a locked item comes
    // back without its secret and is passed over; nothing ever prompts.
    GHashTable* attrs = atributos();
    GError* error = nullptr;
    GList* items = secret_service_search_sync(s, esquema(), attrs,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL |
                                                                             SECRET_SEARCH_LOAD_SECRETS),
                                              plazo.cancelable(), &error);
    g_clear_error(&error);
    std::optional<std::string> secreto;
    for (GList* l = items; l != nullptr && !secreto; l = l->next) {
        SecretItem* item = SECRET_ITEM(l->data);
        if (secret_item_get_locked(item)) continue;
        SecretValue* v = secret_item_get_secret(item);
        if (v == nullptr) continue;
        gsize n = 0;
        const gchar* datos = secret_value_get(v, &n);
        if (datos != nullptr && n > 0) secreto = std::string(datos, n);
        secret_value_unref(v);
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attrs);
    g_object_unref(s);
    return secreto;
}

bool ProtectorLlavero::guardar_secreto(const std::string& secreto) {
    if (!hay_bus_de_sesion()) return false;
    Plazo plazo;
    SecretService* s = servicio(plazo.cancelable());
    if (s == nullptr) return false;
    // Only into the default collection as it is: making a collection or
    // unlocking one would ask the user for a password.
    GError* error = nullptr;
    SecretCollection* coleccion =
        secret_collection_for_alias_sync(s, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, plazo.cancelable(),
                                         &error);
    g_clear_error(&error);
    bool guardado = false;
    if (coleccion != nullptr && !secret_collection_get_locked(coleccion)) {
        GHashTable* attrs = atributos();
        SecretValue* v = secret_value_new(secreto.data(), static_cast<gssize>(secreto.size()), "text/plain");
        SecretItem* item = secret_item_create_sync(coleccion, esquema(), attrs, "Tolvani: llave del asistente", v,
                                                   SECRET_ITEM_CREATE_REPLACE, plazo.cancelable(), &error);
        g_clear_error(&error);
        guardado = item != nullptr;
        if (item != nullptr) g_object_unref(item);
        secret_value_unref(v);
        g_hash_table_unref(attrs);
    }
    if (coleccion != nullptr) g_object_unref(coleccion);
    g_object_unref(s);
    return guardado;
}

}  // namespace tolvani
