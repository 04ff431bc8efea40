#pragma once

// The argument record of `set_supporting_document` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_supporting_document {

struct SetSupportingDocument {
  std::size_t at = 0;
  std::string reference;
  std::optional<std::string> description;
  std::optional<std::string> external_location;
  std::optional<std::string> attached_document;
  std::optional<std::string> attached_document_mime_code;
  std::optional<std::string> attached_document_filename;

  static constexpr std::string_view NAME = "SetSupportingDocument";
  template <class Self, class Visitor>
  static void visit(Self &self, Visitor &v) {
    v("at", self.at, action::FieldInfo{});
    v("reference", self.reference, action::FieldInfo{});
    v("description", self.description, action::FieldInfo{});
    v("external_location", self.external_location, action::FieldInfo{});
    v("attached_document", self.attached_document, action::FieldInfo{});
    v("attached_document_mime_code", self.attached_document_mime_code,
      action::FieldInfo{});
    v("attached_document_filename", self.attached_document_filename,
      action::FieldInfo{});
  }
  static constexpr std::string_view TOOL = "set_supporting_document";
  static constexpr action::Family FAMILY = action::Family::Attachments;
  static constexpr std::uint8_t PRIORITY = 3;
  static std::string_view label();
  static std::string_view doc();
  static std::span<const std::string_view> aliases();
  static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetSupportingDocument &record,
                                     Run &run);
std::string headline(const SetSupportingDocument &record);
std::vector<action::Argument> arguments(const SetSupportingDocument &record);

} // namespace tovik_commands::meta::set_supporting_document
