// A program that typesets a layout whose compile runs for minutes in little
// memory (a billion assignments), for the test that kills it mid-compile: it
// prints its own pid, then waits in the request until it is killed.

#include <cstdio>

#include <unistd.h>

#include <morvelpdf_pdf/render.hpp>

int main() {
    std::printf("%d\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
    const auto marked = morvelpdf_pdf::render_theme_marked(
        {}, "klassisch",
        {.main_source = "#let x = 0\n#for i in range(1000) { for j in "
                        "range(1000) { for k in range(1000) { x = k } } "
                        "}\nEnde"},
        {}, {});
    return marked ? 0 : 1;
}
