#include <tovik_format_en16931/sequence.hpp>

#include <unordered_map>

namespace tovik_format_en16931::sequence {

struct Sequence::Lookup {
    std::unordered_map<std::string_view, std::vector<SequenceChild>> types;
    std::size_t entries = 0;
};

Sequence::Sequence(std::string_view text) : text_(text) {}
Sequence::~Sequence() = default;

namespace {

SequenceChild read_piece(std::string_view piece, std::size_t eq) {
    SequenceChild child;
    std::string_view head = piece.substr(0, eq);
    child.type_name = piece.substr(eq + 1);
    if (eq > 0 && head.front() == '!') {
        child.required = true;
        head.remove_prefix(1);
    }
    if (!head.empty() && head.front() == '*') {
        child.repeatable = true;
        head.remove_prefix(1);
    }
    child.name = head;
    return child;
}

}  // namespace

const Sequence::Lookup& Sequence::lookup() const {
    std::call_once(once_, [this] {
        auto lookup = std::make_unique<Lookup>();
        std::string_view rest = text_;
        while (!rest.empty()) {
            const std::size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line.front() == '#') continue;
            std::vector<SequenceChild> children;
            std::string_view key;
            bool first = true;
            while (true) {
                const std::size_t sp = line.find(' ');
                const std::string_view piece = line.substr(0, sp);
                if (first) {
                    key = piece;
                    first = false;
                } else if (const std::size_t eq = piece.find('='); eq != std::string_view::npos) {
                    children.push_back(read_piece(piece, eq));
                }
                if (sp == std::string_view::npos) break;
                line.remove_prefix(sp + 1);
            }
            auto [it, inserted] = lookup->types.try_emplace(key);
            if (!inserted) lookup->entries -= it->second.size();
            lookup->entries += children.size();
            it->second = std::move(children);
        }
        lookup_ = std::move(lookup);
    });
    return *lookup_;
}

std::span<const SequenceChild> Sequence::children(std::string_view type_name) const {
    const Lookup& l = lookup();
    auto it = l.types.find(type_name);
    if (it == l.types.end()) return {};
    return it->second;
}

std::size_t Sequence::type_count() const { return lookup().types.size(); }
std::size_t Sequence::entry_count() const { return lookup().entries; }

}  // namespace tovik_format_en16931::sequence
