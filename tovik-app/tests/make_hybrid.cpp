// Writes a hybrid invoice for the window tests: a sample invoice typeset by the
// project's printing into a PDF/A-3 that carries the XML.
// Usage: make_hybrid OUT.pdf INVOICE.xml [TEMPLATE]

#include <tovik_print_core/setup.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_hybrid OUT.pdf INVOICE.xml [TEMPLATE]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    const tovik_print_core::setup::PrintSetup setup{
        morvelpdf_pdf::theme::theme(argc > 3 ? argv[3] : "klassisch"), {}};
    if (!setup.template_) {
        std::fprintf(stderr, "no such template\n");
        return 1;
    }
    auto marked = setup.render(xml.str());
    if (!marked) {
        std::fprintf(stderr, "%s\n", marked.error().c_str());
        return 1;
    }
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(marked->pdf.data()),
               static_cast<std::streamsize>(marked->pdf.size()));
    return 0;
}
