// Memory owned by an ImGui context: for state that follows the context's
// own ids and clock (hover timing, a frame's requests, what its dialogs
// drew) rather than any one panel. It is made on first use and freed when
// the context is destroyed, so another context (another window, each
// test's) starts with none of it.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace tolvani {

// The current context's `T` kept under `dueno` (one id per kind of memory);
// null when there is no current context.
template <typename T>
T* memoria_de_contexto(ImGuiID dueno) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (ctx == nullptr) return nullptr;
    for (const ImGuiContextHook& h : ctx->Hooks) {
        if (h.Owner == dueno && h.Type == ImGuiContextHookType_Shutdown) return static_cast<T*>(h.UserData);
    }
    T* m = new T();
    ImGuiContextHook h;
    h.Type = ImGuiContextHookType_Shutdown;
    h.Owner = dueno;
    h.UserData = m;
    h.Callback = [](ImGuiContext*, ImGuiContextHook* k) { delete static_cast<T*>(k->UserData); };
    ImGui::AddContextHook(ctx, &h);
    return m;
}

}  // namespace tolvani
