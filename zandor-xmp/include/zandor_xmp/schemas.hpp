#pragma once

// XMP value types and schema containers: which value type a property of a
// schema has and whether a node's value fits it; the extension schemas of a
// packet and the predefined schemas of PDF/A.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <zandor_xmp/meta.hpp>

namespace zandor_xmp::schemas {

// The date pattern of the Date value type.
inline constexpr std::string_view DATE_PATTERN =
    R"(^-?\d{4,}(-\d{2}(-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}(:\d{2})?)?)?)?)?$)";

// Lower case, without "choice" wording, bare container kinds completed.
std::string simplified_type(std::string_view name);
// Whether the first match of the (ECMAScript-style) pattern covers the whole text.
bool full_match(std::string_view pattern, std::string_view text);

struct PatternType {
    std::optional<std::string> pattern;
};
struct DateType {};
struct LangAltType {};
struct UriType {};
struct StructType {
    std::string namespace_uri;
    std::map<std::string, std::string> fields;  // local name -> value-type name as written
};
using TypeValidator = std::variant<PatternType, DateType, LangAltType, UriType, StructType>;

class ValidatorsContainer {
  public:
    static ValidatorsContainer base();
    static ValidatorsContainer base_types() { return base(); }

    // Adds (or replaces) a validator under the simplified name.
    void add(std::string_view type_name, TypeValidator validator);
    void register_struct(std::string_view type_name, std::string namespace_uri,
                         std::map<std::string, std::string> fields);
    // First text the namespace URI, then pairs of field name and field type.
    void register_struct_table(std::string_view type_name,
                               const std::vector<std::string_view>& table);

    bool is_known_type(std::string_view type_name) const;
    bool validate(const XmpNode& node, std::string_view type_name) const;
    bool validate_simplified(const XmpNode& node, std::string_view simplified) const;

    const std::unordered_map<std::string, TypeValidator>& validators() const { return validators_; }

  private:
    std::unordered_map<std::string, TypeValidator> validators_;
};

ValidatorsContainer basic_container();
ValidatorsContainer container_pdfa1();
ValidatorsContainer container_pdfa2_3();

class SchemasDefinition {
  public:
    explicit SchemasDefinition(ValidatorsContainer container) : container_(std::move(container)) {}

    // Records the property when its type is known to the container; the first
    // registration of a pair stays.
    void register_property(std::string_view namespace_uri, std::string_view name,
                           std::string_view type_name);
    const std::string* defined_type(const XmpNode& node) const;
    bool is_defined_property(const XmpNode& node) const { return defined_type(node) != nullptr; }
    std::optional<bool> corresponds_defined_type(const XmpNode& node) const;

    const ValidatorsContainer& container() const { return container_; }
    std::size_t property_count() const { return properties_.size(); }

  private:
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> properties_;
    ValidatorsContainer container_;
};

// The schemas described in a packet's pdfaExtension:schemas property, keyed by
// namespace URI; pdfa1 selects the PDF/A-1 container as the base of each.
std::unordered_map<std::string, SchemasDefinition> extension_schemas(
    const XmpNode* schemas_property, bool pdfa1);

// The predefined schemas of PDF/A: built once per process, then read-only.
SchemasDefinition basic_schema(ValidatorsContainer container);
const SchemasDefinition& predefined_pdfa1();
const SchemasDefinition& predefined_pdfa2_3();

}  // namespace zandor_xmp::schemas
