#include <tovik_document_view_commands/line.hpp>

namespace tovik_document_view_commands::line {

bool Line::typed() const { return query.find_first_not_of(" \t\r\n\f\v") != std::string::npos; }

void Line::pop() {
    if (query.empty()) return;
    std::size_t end = query.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) --end;
    query.resize(end);
}

}  // namespace tovik_document_view_commands::line
