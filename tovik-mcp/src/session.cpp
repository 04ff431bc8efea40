#include <tovik_mcp/session.hpp>

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <atomic>
#include <climits>

#include <fmt/format.h>
#include <tovik_common/large.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_formats.hpp>

#include "check.hpp"
#include "effect.hpp"
#include "text.hpp"

namespace tovik_mcp::session {

namespace fs = std::filesystem;

std::uint64_t fresh_revision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool Open::unsaved() const {
    if (tab) return tab->unsaved;
    if (!saved) return true;
    // The saved text itself needs no comparing, byte by byte, with itself.
    if (history.shared_document() == saved) return false;
    return history.document() != *saved;
}

namespace {

bool is_white(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphanumeric(char32_t c) {
    auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
    auto mask = U_GET_GC_MASK(cp);
    return (mask & U_GC_N_MASK) != 0;
}

// The characters of a text; an ill-formed byte counts as one character that
// is neither white space nor alphanumeric.
struct Char {
    std::string_view bytes;
    char32_t cp;
    bool valid;
};

std::vector<Char> chars_of(std::string_view text) {
    std::vector<Char> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        char32_t cp = 0;
        std::size_t n = tovik_common::utf8::decode(p, end, cp);
        if (n == 0) {
            out.push_back({std::string_view(p, 1), tovik_common::utf8::REPLACEMENT, false});
            ++p;
            continue;
        }
        out.push_back({std::string_view(p, n), cp, true});
        p += n;
    }
    return out;
}

}  // namespace

std::string slug(std::string_view text) {
    auto chars = chars_of(text);
    std::size_t first = 0, last = chars.size();
    while (first < last && chars[first].valid && is_white(chars[first].cp)) ++first;
    while (last > first && chars[last - 1].valid && is_white(chars[last - 1].cp)) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        const auto& c = chars[i];
        if (c.valid && (c.cp == U'_' || is_alphanumeric(c.cp)))
            out += c.bytes;
        else
            out += '-';
    }
    auto a = out.find_first_not_of('-');
    if (a == std::string::npos) return {};
    auto b = out.find_last_not_of('-');
    return out.substr(a, b - a + 1);
}

namespace {

// Paths compared by their components: repeated and trailing separators and
// "." in the middle make no difference.
std::vector<std::string> components(const fs::path& path) {
    std::vector<std::string> out;
    for (const auto& part : path) {
        if (part.empty() || part == ".") continue;
        out.push_back(part.string());
    }
    return out;
}

}  // namespace

std::optional<std::size_t> path_among(std::span<const fs::path* const> paths,
                                      std::string_view text) {
    // No file is reached by a longer path: the system refuses it. Read as a
    // path, such a text would be copied and resolved several times over.
    if (text.size() > PATH_MAX) return std::nullopt;
    auto wanted = components(fs::path{std::string(text)});
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] != nullptr && components(*paths[i]) == wanted) return i;
    auto resolved = components(root::resolve(text));
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] != nullptr && components(*paths[i]) == resolved) return i;
    return std::nullopt;
}

std::optional<std::size_t> by_path(const std::vector<Open>& documents, std::string_view text) {
    std::vector<const fs::path*> paths;
    paths.reserve(documents.size());
    for (const auto& document : documents)
        paths.push_back(document.origin ? &document.origin->path : nullptr);
    return path_among(paths, text);
}

namespace {

// The text cut after `count` characters, at a character's boundary.
std::string first_characters(std::string text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    text.resize(at);
    return text;
}

}  // namespace

std::optional<std::string> name_refusal(std::string_view wished) {
    std::size_t characters = 0;
    for (const auto& c : chars_of(wished)) {
        ++characters;
        if (c.valid && (c.cp < 0x20 || (c.cp >= 0x7F && c.cp < 0xA0)))
            return fmt::format(
                "`name` {} holds a control character (U+{:04X}); a name is a line of text.",
                text::cited(wished), static_cast<std::uint32_t>(c.cp));
    }
    if (characters > LONGEST_NAME)
        return fmt::format("`name` {} is longer than a name may be: {} characters at most.",
                           text::cited(wished), LONGEST_NAME);
    return std::nullopt;
}

std::string not_open(std::string_view text) {
    return fmt::format("{} is not open. `list_documents` says what is open.", text::cited(text));
}

namespace {

template <class List>
auto* by_name(List& documents, std::string_view text) {
    for (auto& document : documents)
        if (document.name == text) return &document;
    return static_cast<decltype(&documents[0])>(nullptr);
}

template <class List>
auto* named(List& documents, std::string_view text) {
    if (auto* found = by_name(documents, text)) return found;
    if (auto at = by_path(documents, text)) return &documents[*at];
    return static_cast<decltype(&documents[0])>(nullptr);
}

}  // namespace

const Open* Session::find(std::string_view text) const {
    if (const auto* own = named(documents, text)) return own;
    return named(window, text);
}

std::expected<const Open*, std::string> Session::readable(std::string_view text) const {
    if (const auto* found = find(text)) return found;
    return std::unexpected(not_open(text));
}

std::expected<Open*, std::string> Session::ours(std::string_view text) {
    if (auto* own = named(documents, text)) return own;
    if (named(window, text) != nullptr)
        return std::unexpected(fmt::format(
            "{} lies in a tab of the window. A command still reaches it — the window's log runs "
            "that one and can take it back — but the file and that log are the window's, so this "
            "is done there. `open_document` on its file gives a document of your own.",
            text));
    return std::unexpected(not_open(text));
}

std::expected<Where, std::string> Session::writable(std::string_view text) {
    if (auto* own = named(documents, text)) return Where{own};
    if (auto* tab = named(window, text)) return Where{InWindow{tab->name, tab->tab->id}};
    return std::unexpected(not_open(text));
}

std::string Session::name_for(std::string_view text, const std::optional<fs::path>& path,
                              std::optional<std::string_view> wished) const {
    std::string candidate;
    if (wished) candidate = slug(*wished);
    if (candidate.empty()) {
        // A large invoice is read in its turn with the window's work on
        // large texts.
        tovik_common::large::in_turn(text.size(), [&] {
            if (auto read = tovik_formats::read(text); read && read->invoice.number)
                candidate = slug(read->invoice.number->text);
        });
    }
    if (candidate.empty() && path && path->has_stem()) {
        // Bytes that are no UTF-8 become the replacement character.
        std::string stem = path->stem().string();
        std::string clean;
        for (const auto& c : chars_of(stem))
            clean += c.valid ? std::string(c.bytes) : "\xEF\xBF\xBD";
        candidate = slug(clean);
    }
    if (candidate.empty()) candidate = "document";
    candidate = first_characters(std::move(candidate), LONGEST_NAME);
    if (find(candidate) == nullptr) return candidate;
    for (std::size_t n = 2;; ++n) {
        auto name = fmt::format("{}-{}", candidate, n);
        if (find(name) == nullptr) return name;
    }
}

Open& Session::open(std::string text, std::optional<Origin> origin,
                    std::optional<std::string_view> wished) {
    std::optional<fs::path> path;
    if (origin) path = origin->path;
    auto name = name_for(text, path, wished);
    auto saved = std::make_shared<const std::string>(std::move(text));
    documents.push_back(Open{std::move(name), tovik_commands::history::History(saved),
                             std::move(saved), std::move(origin), std::nullopt});
    return documents.back();
}

void Session::ask_the_window() {
    if (!tabs) return;
    std::vector<Open> before = std::move(window);
    window.clear();
    auto open = tabs->open();
    std::vector<std::optional<fs::path>> paths(open.size());
    // A tab that still holds what it held at the last look keeps its name and
    // its text: a name is read from the whole invoice, and the text would be
    // held twice. Those are placed first, so that no new tab takes their names.
    std::vector<std::size_t> place;
    std::vector<bool> kept(open.size(), false);
    for (auto& tab : open)
        if (!tab.shared) tab.shared = std::make_shared<const std::string>(std::move(tab.text));
    for (std::size_t i = 0; i < open.size(); ++i) {
        auto& tab = open[i];
        if (tab.path) paths[i] = root::resolve(tab.path->string());
        for (auto& old : before) {
            if (!old.tab || old.tab->id != tab.id || !old.history.stages().empty() || !old.saved ||
                (old.origin ? std::optional(old.origin->path) : std::nullopt) != paths[i] ||
                (old.saved != tab.shared && *old.saved != *tab.shared))
                continue;
            old.tab->unsaved = tab.unsaved;
            old.tab->log = std::move(tab.log);
            // Moved from, it holds no text and is not taken again.
            window.push_back(std::move(old));
            place.push_back(i);
            kept[i] = true;
            break;
        }
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (kept[i]) continue;
        auto& tab = open[i];
        auto name = name_for(*tab.shared, paths[i], std::nullopt);
        std::optional<Origin> origin;
        if (paths[i]) origin = Origin{*paths[i], nullptr};
        auto saved = std::move(tab.shared);
        window.push_back(Open{std::move(name), tovik_commands::history::History(saved),
                              std::move(saved), std::move(origin),
                              InTab{tab.id, tab.unsaved, std::move(tab.log)}});
        place.push_back(i);
    }
    // Back in the order of the tabs: entry k belongs to tab place[k].
    std::vector<std::optional<Open>> in_order(open.size());
    for (std::size_t k = 0; k < window.size(); ++k) in_order[place[k]] = std::move(window[k]);
    window.clear();
    for (auto& entry : in_order) window.push_back(std::move(*entry));
}

std::expected<std::string, std::string> Session::in_the_window(const InWindow& where,
                                                               tovik_commands::meta::Meta command) {
    if (!tabs) return std::unexpected(not_open(where.name));
    auto said = effect::command(command);
    auto ran = tabs->run(where.tab, std::move(command));
    if (!ran)
        return std::unexpected(fmt::format(
            "{} lies in a tab and the window did not answer in time. Whether the command ran "
            "cannot be told from here — `read_document_xml` says what the tab holds now.",
            where.name));
    if (ran->kind == tabs::Ran::Kind::Refused)
        return std::unexpected(fmt::format("{}\n\nRefused: {}", said, ran->reason));
    // Numbered as the tab's log numbers it, so that it can be taken back by it.
    if (ran->command != 0)
        said = fmt::format("{} {}", tovik_commands::history::CommandId{ran->command}.to_string(),
                           said);
    ask_the_window();
    for (const auto& document : window)
        if (document.tab && document.tab->id == where.tab)
            return fmt::format("{}\n\nThe window ran it, in its own log.\n\n{}", said,
                               check::line(document));
    return fmt::format(
        "{}\n\nThe window ran it. That tab is not open any more, so there is nothing left here to "
        "check.",
        said);
}

}  // namespace tovik_mcp::session
