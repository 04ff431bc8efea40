#pragma once

// What adding and changing an entry of a repeatable group share: the fields
// of a note (BG-1), of a bank account for the transfer (BG-17) and of a
// supporting document (BG-24), and their listing for the schema. A change
// names the entry by its position before these fields; the records differ
// only in the explanations some fields carry.

#include <optional>
#include <string>
#include <string_view>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::entries {

// Lists the fields of a note; `subject_code` explains the subject code.
template <class Self, class Visitor>
void visit_note(Self& self, Visitor& v, std::string_view subject_code) {
    v("subject_code", self.subject_code,
      action::FieldInfo{.description = subject_code, .term = "BT-21"});
    v("note", self.note, action::FieldInfo{.term = "BT-22"});
}

// The explanations a bank account record gives two of its fields.
struct CreditTransferNotes {
    std::string_view account_name = {};
    std::string_view service_provider_identifier = {};
};

// Lists the fields of a bank account for the transfer.
template <class Self, class Visitor>
void visit_credit_transfer(Self& self, Visitor& v, const CreditTransferNotes& notes) {
    v("account_identifier", self.account_identifier, action::FieldInfo{.term = "BT-84"});
    v("account_name", self.account_name,
      action::FieldInfo{.description = notes.account_name, .term = "BT-85"});
    v("service_provider_identifier", self.service_provider_identifier,
      action::FieldInfo{.description = notes.service_provider_identifier, .term = "BT-86"});
}

// Lists the fields of a supporting document; `attached_document` explains
// the embedded file.
template <class Self, class Visitor>
void visit_supporting_document(Self& self, Visitor& v, std::string_view attached_document) {
    v("reference", self.reference, action::FieldInfo{.term = "BT-122"});
    v("description", self.description, action::FieldInfo{.term = "BT-123"});
    v("external_location", self.external_location, action::FieldInfo{.term = "BT-124"});
    v("attached_document", self.attached_document,
      action::FieldInfo{.description = attached_document, .term = "BT-125"});
    v("attached_document_mime_code", self.attached_document_mime_code,
      action::FieldInfo{.term = "BT-125-1"});
    v("attached_document_filename", self.attached_document_filename,
      action::FieldInfo{.term = "BT-125-2"});
}

}  // namespace tovik_commands::meta::entries

// The fields of a note, in their order.
#define TOVIK_NOTE_FIELDS                    \
    std::optional<std::string> subject_code; \
    std::string note

// The fields of a bank account for the transfer, in their order.
#define TOVIK_CREDIT_TRANSFER_FIELDS         \
    std::string account_identifier;          \
    std::optional<std::string> account_name; \
    std::optional<std::string> service_provider_identifier

// The fields of a supporting document, in their order.
#define TOVIK_SUPPORTING_DOCUMENT_FIELDS                    \
    std::string reference;                                  \
    std::optional<std::string> description;                 \
    std::optional<std::string> external_location;           \
    std::optional<std::string> attached_document;           \
    std::optional<std::string> attached_document_mime_code; \
    std::optional<std::string> attached_document_filename
