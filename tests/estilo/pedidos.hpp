// The lines a showcase program reads on its input while its window is open,
// one request a line (the next scene to show): a thread of their own reads
// them and wakes the window's loop for each, which takes them between frames.
#pragma once

#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <GLFW/glfw3.h>

namespace tolvani {

class Pedidos {
public:
    // After glfwInit; cerrar() before glfwTerminate.
    void empezar() {
        std::thread([this] {
            std::string linea;
            while (std::getline(std::cin, linea)) {
                std::lock_guard<std::mutex> l(m_);
                if (cerrado_) return;
                cola_.push_back(linea);
                glfwPostEmptyEvent();
            }
        }).detach();
    }
    std::optional<std::string> siguiente() {
        std::lock_guard<std::mutex> l(m_);
        if (cola_.empty()) return std::nullopt;
        std::string r = cola_.front();
        cola_.pop_front();
        return r;
    }
    // No more wake-ups: GLFW is about to end.
    void cerrar() {
        std::lock_guard<std::mutex> l(m_);
        cerrado_ = true;
    }

private:
    std::mutex m_;
    std::deque<std::string> cola_;
    bool cerrado_ = false;
};

}  // namespace tolvani
