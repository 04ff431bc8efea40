#pragma once

// What a command reads of a snapshot: the binding, the semantic invoice, the
// known values and the form model (the whole form, or the part a lookup by
// one key needs).

#include <memory>
#include <optional>
#include <string_view>

#include <tovik_format_en16931/form.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::read {

struct Model {
    const tovik_format_en16931::binding::SyntaxBinding* binding;
    const tovik_format_en16931::terms::invoice::Invoice& invoice;
    const KnownValues& known;
    std::shared_ptr<const tovik_format_en16931::form::FormGroup> form;
    const tovik_format_en16931::form::FormGroup& root;
};

// The whole form of the snapshot.
Model whole(const Snapshot& snapshot);
// The form towards the key (the whole form when the snapshot has built it).
Model towards(const Snapshot& snapshot, std::string_view key);

}  // namespace tovik_xml_patch::read
