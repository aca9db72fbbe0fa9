// Program entry. Until the window exists the executable only offers the
// command-line modes; starting it any other way says so and exits with 2.
#include <csignal>
#include <cstdio>

int main(int, char**) {
    // A closed output (`tolvani --pseudocodigo x | head`) must end us normally.
    std::signal(SIGPIPE, SIG_IGN);
    std::fputs("Error: esta versión de Tolvani todavía no tiene ventana; use tolvani --ayuda\n", stderr);
    return 2;
}
