#include "regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include <fmt/format.h>

#include <tovik_common/utf8.hpp>

#include "text.hpp"

namespace zandor_expr::regex {

namespace {

// Limits of one search: backtracking steps, nesting depth and heap (KiB).
constexpr std::uint32_t MATCH_LIMIT = 1'000'000;
constexpr std::uint32_t DEPTH_LIMIT = 10'000;
constexpr std::uint32_t HEAP_LIMIT_KIB = 32 * 1024;

struct Matcher {
    pcre2_match_context* context;
    pcre2_match_data* data;
    Matcher() {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, MATCH_LIMIT);
        pcre2_set_depth_limit(context, DEPTH_LIMIT);
        pcre2_set_heap_limit(context, HEAP_LIMIT_KIB);
        data = pcre2_match_data_create(1, nullptr);
    }
    ~Matcher() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
    }
};

Matcher& matcher() {
    thread_local Matcher m;
    return m;
}

std::string error_text(int code) {
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(code, buf, sizeof buf);
    if (n < 0) return fmt::format("PCRE2-Fehler {}", code);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace

std::expected<Value, std::string> compile(std::string_view source, std::string_view flags) {
    std::uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                            PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS;
    std::uint32_t extra = 0;
    for (char f : flags) {
        switch (f) {
            case 'i':
                options |= PCRE2_CASELESS;
                break;
            case 'm':
                options |= PCRE2_MULTILINE;
                options &= ~PCRE2_DOLLAR_ENDONLY;
                break;
            case 's':
                options |= PCRE2_DOTALL;
                break;
            case 'u':
            case 'v':
                extra |= PCRE2_EXTRA_ALT_BSUX;
                break;
            default:
                break;  // g, y and unknown letters have no effect
        }
    }
    // A pattern written as a text may hold malformed UTF-8: compile what it
    // shows, with U+FFFD for the bad bytes.
    std::string pattern;
    if (!text::is_ascii(source)) {
        for (std::size_t pos = 0; pos < source.size();)
            text::append(pattern, text::next_char(source, pos));
    } else {
        pattern = source;
    }
    std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> ctx(
        pcre2_compile_context_create(nullptr), &pcre2_compile_context_free);
    pcre2_set_compile_extra_options(ctx.get(), extra);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options, &error, &offset, ctx.get());
    if (code == nullptr)
        return std::unexpected(fmt::format("{} (Position {})", error_text(error), offset));
    return Value::regex(std::string(source), code);
}

std::expected<std::optional<std::size_t>, std::string> search(const value::CompiledRegex& re,
                                                              std::string_view subject) {
    std::string cleaned;
    if (!text::is_ascii(subject) && !tovik_common::utf8::valid(subject)) {
        for (std::size_t pos = 0; pos < subject.size();)
            text::append(cleaned, text::next_char(subject, pos));
        subject = cleaned;
    }
    Matcher& m = matcher();
    const int rc = pcre2_match(re.regex, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, PCRE2_NO_UTF_CHECK, m.data, m.context);
    if (rc == PCRE2_ERROR_NOMATCH) return std::optional<std::size_t>();
    if (rc < 0) {
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
            rc == PCRE2_ERROR_HEAPLIMIT)
            return std::unexpected(fmt::format("Regex /{}/: Suchgrenze erreicht", re.source));
        return std::unexpected(fmt::format("Regex /{}/: {}", re.source, error_text(rc)));
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m.data);
    return std::optional<std::size_t>(text::utf16_offset(subject, ov[0]));
}

std::string code_debug(const value::CompiledRegex& re) {
    std::uint32_t options = 0;
    pcre2_pattern_info(re.regex, PCRE2_INFO_ALLOPTIONS, &options);
    return fmt::format("Pcre2 {{ pattern: {}, options: {:#x} }}", value::quoted_debug(re.source),
                       options);
}

void free_code(pcre2_real_code_8* code) { pcre2_code_free(code); }

}  // namespace zandor_expr::regex
