#pragma once

// Element creation in an invoice text: the shared error of the splices, of
// creating elements along a creation plan and of new group instances.

#include <cstdint>
#include <string>

namespace tovik_xml_patch::format {

struct CreateError {
    enum class Kind : std::uint8_t {
        Unsupported = 0,  // the path or group cannot be created in this document or syntax
        Mismatch = 1,     // the text cannot be read as XML, or does not fit what was planned
        Present = 2,      // what is to be added is there already
        NeedsField = 3,   // a new element needs a child that cannot be supplied
    };
    Kind kind = Kind::Unsupported;
    std::string child;  // Kind::NeedsField: the child's qualified name

    CreateError(Kind k) : kind(k) {}  // NOLINT: a case converts implicitly
    static CreateError needs_field(std::string child_name) {
        CreateError e(Kind::NeedsField);
        e.child = std::move(child_name);
        return e;
    }
    bool operator==(const CreateError&) const = default;
};

}  // namespace tovik_xml_patch::format
