#include <fmt/format.h>
#include <calc_graph/graph.hpp>

namespace calc_graph::graph {

std::string CalcError::message() const {
    switch (kind) {
        case Kind::Overflow:
            return fmt::format("arithmetischer Überlauf in Operation '{}'", op);
        case Kind::BadNode:
            return fmt::format("unbekannter Knoten #{}", node);
        case Kind::Empty:
            return "Operation ohne Eingänge";
        case Kind::ZeroWeightSum:
            return "Aufteilung mit Gewichtssumme 0";
        case Kind::Inexact:
            return "Aufteilung beim gewählten Maßstab nicht exakt erhaltbar";
        case Kind::ForeignNode:
            return "Knoten stammt aus einem anderen Graphen";
    }
    return "unbekannter Fehler";
}

template class BasicCalcGraph<money::decimal::Decimal>;

}  // namespace calc_graph::graph
