#include "read.hpp"

namespace tovik_xml_patch::read {

Model whole(const Snapshot& snapshot) {
    return Model{&snapshot.binding(), snapshot.invoice(), snapshot.known(), nullptr,
                 snapshot.form()};
}

Model towards(const Snapshot& snapshot, std::string_view key) {
    auto form = snapshot.form_towards(key);
    const auto& root = *form;
    return Model{&snapshot.binding(), snapshot.invoice(), snapshot.known(), std::move(form), root};
}

}  // namespace tovik_xml_patch::read
