#pragma once

// Factur-X metadata for a printed CII invoice: the fx properties (document
// type, file name, version, conformance level) and their PDF/A extension
// schema, added to the document's XMP by an incremental update, since the
// engine writes no custom XMP.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/terms.hpp>

namespace morvelpdf_pdf::factur_x {

struct Profile {
    std::string conformance_level;  // "EN 16931", "BASIC", ...
};

// The profile of an invoice text when it is a CII invoice: the conformance
// level named by its specification identifier (BT-24) among the terms.
std::optional<Profile> profile_of(std::string_view xml, const std::vector<terms::Term>& terms);

// The conformance level a specification identifier names.
std::string conformance_level(std::string_view specification);

// The packet with the fx properties and their extension schema added.
std::string with_fx(std::string_view xmp, const Profile& profile);

// The PDF with its metadata stream replaced by one holding the fx properties,
// appended as an incremental update.
std::expected<Bytes, std::string> add_metadata(const Bytes& pdf, const Profile& profile);

}  // namespace morvelpdf_pdf::factur_x
