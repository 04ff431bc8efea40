#pragma once

// The object model that the validation profiles speak about: types with their
// properties, links and parent, read from object-model definition texts.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandor_model {

enum class PropertyKind : std::uint8_t {
    String,
    Integer,
    Decimal,
    Boolean,
    ListOfString,      // List<String>
    ListOfListString,  // List<List<String>>
    SetOfString,       // Set<String>
};

enum class Multiplicity : std::uint8_t { One, Optional, Any, AtLeastOne };

struct PropertyDef {
    std::string name;
    PropertyKind kind = PropertyKind::String;
    bool operator==(const PropertyDef&) const = default;
};

struct LinkDef {
    std::string name;
    std::string target;
    Multiplicity multiplicity = Multiplicity::One;
    bool operator==(const LinkDef&) const = default;
};

struct TypeDef {
    std::string name;
    std::vector<PropertyDef> properties;
    std::vector<LinkDef> links;
    std::optional<std::string> parent;
    bool operator==(const TypeDef&) const = default;
};

struct ModelError {
    enum class Kind : std::uint8_t { Parse, Io };
    Kind kind = Kind::Parse;
    std::string message;  // Parse: the message; Io: the system's error text
    std::string path;     // Io
    static ModelError parse(std::string message) { return {Kind::Parse, std::move(message), {}}; }
    // "Modell-Parse-Fehler: {}" or "IO-Fehler beim Lesen von {}: {}"
    std::string display() const;
    bool operator==(const ModelError&) const = default;
};

class TypeRegistry {
  public:
    // Reads the texts in order; a type defined twice, an unknown parent or an
    // unknown link target is an error.
    static std::expected<TypeRegistry, ModelError> from_sources(
        std::span<const std::string_view> texts);

    // Whether `type` is `ancestor` or derives from it; a name the registry does
    // not hold is only itself.
    bool is_a(std::string_view type, std::string_view ancestor) const;
    const TypeDef* find(std::string_view name) const;
    // The registered parent of a type; none when the type is unknown or has none.
    std::optional<std::string_view> parent(std::string_view name) const;
    std::size_t size() const { return types_.size(); }

    std::expected<void, ModelError> validate() const;

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>()(s);
        }
    };
    std::unordered_map<std::string, TypeDef, Hash, std::equal_to<>> types_;
    std::vector<std::string> order_;
};

}  // namespace zandor_model
