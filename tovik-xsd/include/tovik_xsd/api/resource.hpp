#pragma once

// Which external resources the schema processor may fetch: in-memory files by
// exact name, local files under allowed directories, nothing from a network.
// Every refusal is answered to the fetching parser and recorded.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_xml/parser/sax.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace tovik_xsd::api::resource {

// One in-memory file; the bytes are shared between copies of a policy.
struct MemoryFile {
    std::string name;
    std::shared_ptr<const std::string> bytes;
};

struct Access {
    std::vector<MemoryFile> files;
    // Absent: any local file may be read; present and empty: none may.
    std::optional<std::vector<std::string>> roots;
    bool allow_any_kind = false;
    bool refuse_all = false;
};

// Why a request was refused.
enum class Reason : std::uint8_t {
    Scheme = 0,   // a network resource, a scheme other than file, or undecodable escapes
    Outside = 1,  // the file lies outside every allowed root
    Kind = 2,     // the request kind is not admitted
};

struct Blocked {
    std::string url;
    Reason reason = Reason::Scheme;
    bool operator==(const Blocked&) const = default;
};

// I/O error codes answered to the parser.
inline constexpr std::uint32_t IO_UNKNOWN = 1500;
inline constexpr std::uint32_t IO_REFUSED = 1501;
inline constexpr std::uint32_t IO_NOT_FOUND = 1524;
inline constexpr std::uint32_t IO_NETWORK_REFUSED = 1543;

class Loader : public tovik_xml::parser::sax::ResourceLoader {
  public:
    explicit Loader(Access access) : access_(std::move(access)) {}

    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        tovik_xml::parser::ctxt::ParserCtxt&, std::string_view url,
        tovik_xml::parser::sax::OptText public_id, std::uint8_t kind) override;
    // The decision without a parser context.
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        std::string_view url, std::uint8_t kind);
    // Records the refusal and gives its error code.
    std::uint32_t refuse(std::string_view url, Reason reason);

    const std::vector<Blocked>& blocked() const { return blocked_; }
    // The refused requests so far; the loader keeps an empty list.
    std::vector<Blocked> take_blocked() { return std::exchange(blocked_, {}); }
    const Access& access() const { return access_; }

  private:
    Access access_;
    std::vector<Blocked> blocked_;
};

// The canonical form of a path when the file system gives one, else the path made absolute
// and normalised lexically; none when a relative path meets an unreadable current directory.
std::optional<std::filesystem::path> resolved(const std::filesystem::path& path);

}  // namespace tovik_xsd::api::resource
