// The document module's tools that look without changing anything: the files
// of a folder, the XML of an open document and the text of its PDF's pages.

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <pdf_render/render.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_validation/detect.hpp>
#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/reason.hpp>

#include "../text.hpp"
#include "document.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::document {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t LOOKED_INTO = std::uintmax_t{16} << 20;
constexpr std::size_t SHOWN_LINES = 60;

std::string lower(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// The file name as text, bytes that are not UTF-8 given as U+FFFD.
std::string file_name(const fs::path& path) {
    const std::string raw = path.filename().string();
    std::string out;
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        char32_t cp = 0;
        std::size_t n = tovik_common::utf8::decode(p, end, cp);
        if (n == 0) {
            tovik_common::utf8::append(out, U'\uFFFD');
            ++p;
        } else {
            out.append(p, n);
            p += n;
        }
    }
    return out;
}

std::string literal(std::string_view text) {
    std::string out = "\"";
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        char32_t cp = 0;
        std::size_t n = tovik_common::utf8::decode(p, end, cp);
        if (n == 0) {
            out += "\\u{fffd}";
            ++p;
            continue;
        }
        switch (cp) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
                else
                    out.append(p, n);
        }
        p += n;
    }
    return out + "\"";
}

std::string counted(std::size_t count, std::string_view word) {
    if (count == 1) return fmt::format("1 {}", word);
    if (word.ends_with('y')) return fmt::format("{} {}ies", count, word.substr(0, word.size() - 1));
    return fmt::format("{} {}s", count, word);
}

}  // namespace

bool contains_ignoring_case(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    return lower(text).find(lower(needle)) != std::string::npos;
}

Json what_it_is(const fs::path& path, const fs::path& resolved) {
    Json entry;
    entry["name"] = file_name(path);
    entry["path"] = path.string();
    std::error_code error;
    auto status = fs::status(resolved, error);
    if (!error && fs::is_directory(status)) {
        entry["what"] = "folder";
        entry["invoice"] = false;
        return entry;
    }
    std::uintmax_t size = error ? 0 : fs::file_size(resolved, error);
    if (error) size = 0;
    entry["bytes"] = size;
    entry["invoice"] = false;
    if (size > LOOKED_INTO) {
        entry["what"] = fmt::format("{} MB — not looked into", size / 1048576);
        return entry;
    }
    auto bytes = read_whole(resolved);
    if (!bytes) {
        entry["what"] = "cannot be read";
        return entry;
    }
    bool in_pdf = false;
    // The reader decodes an attachment up to the invoice size and no further,
    // so that a small file inflating without end is named, not decoded.
    if (auto attached = tovik_validation::embedded_invoice(*bytes)) {
        // An attached invoice is identified within the size a file is, so
        // that a small PDF is not parsed as one of tens of megabytes.
        if (attached->size() > LOOKED_INTO) {
            entry["what"] =
                fmt::format("{} MB — not looked into, in a PDF", attached->size() / 1048576);
            return entry;
        }
        *bytes = std::move(*attached);
        in_pdf = true;
    } else if (attached.error().kind != tovik_validation_core::CauseKind::NoInvoice) {
        entry["what"] = fmt::format(
            "no invoice — {}",
            tovik_validation::reason::reason(attached.error(), tovik_validation::Lang::English));
        return entry;
    }
    auto found = tovik_validation::identify(*bytes, in_pdf);
    if (!found) {
        entry["what"] = fmt::format(
            "no invoice — {}",
            tovik_validation::reason::reason(found.error(), tovik_validation::Lang::English));
        return entry;
    }
    const auto& format = **found;
    entry["invoice"] = true;
    entry["what"] =
        fmt::format("{} {}{}", format.id, format.rules_version, in_pdf ? ", in a PDF" : "");
    entry["format"] = format.id;
    entry["version"] = format.rules_version;
    entry["container"] = in_pdf ? "pdf" : "xml";
    return entry;
}

std::vector<std::string> spelt(std::string_view value) {
    std::string trimmed(text::trim(value));
    std::vector<std::string> out{trimmed};
    auto dot = trimmed.find('.');
    if (dot == std::string::npos || dot == 0) return out;
    std::string whole = trimmed.substr(0, dot);
    std::string fraction = trimmed.substr(dot + 1);
    auto only = [](std::string_view s, std::string_view allowed) {
        return std::all_of(s.begin(), s.end(), [&](char c) {
            return (c >= '0' && c <= '9') || allowed.find(c) != std::string_view::npos;
        });
    };
    if (!only(whole, "-") || !only(fraction, "")) return out;
    out.push_back(fmt::format("{},{}", whole, fraction));
    std::string sign = whole.starts_with('-') ? "-" : "";
    std::string digits = sign.empty() ? whole : whole.substr(1);
    if (digits.size() <= 3) return out;
    std::string grouped;
    std::size_t head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped = digits.substr(0, head);
    for (std::size_t at = head; at < digits.size(); at += 3) grouped += "." + digits.substr(at, 3);
    out.push_back(fmt::format("{}{},{}", sign, grouped, fraction));
    return out;
}

Answer list_files(session::Session& session, const Json& arguments) {
    fs::path folder;
    if (auto path = string(arguments, "path")) {
        auto resolved = session.roots.check(*path);
        if (!resolved) return std::unexpected(resolved.error());
        folder = std::move(*resolved);
    } else {
        const auto& roots = session.roots.directories();
        if (!roots || roots->empty()) return std::unexpected("`path` is missing: which folder?");
        if (roots->size() > 1) {
            std::vector<std::string> names;
            for (const auto& root : *roots) names.push_back(root.string());
            return std::unexpected(
                fmt::format("`path` is missing: this server reads under {} — which of them?",
                            text::join(names, ", ")));
        }
        folder = roots->front();
    }
    auto search = string(arguments, "search");
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::unexpected(fmt::format("{}: {}", folder.string(), error.message()));
    std::vector<fs::path> kept;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const auto& path = it->path();
        if (search && !contains_ignoring_case(file_name(path), *search)) continue;
        kept.push_back(path);
    }
    std::sort(kept.begin(), kept.end());
    Json files = Json::array();
    std::size_t invoices = 0;
    std::vector<std::string> lines;
    for (const auto& path : kept) {
        // An entry that leads out of the roots through a link is listed as
        // what it is, a link, and not read.
        Json entry;
        std::error_code link_error;
        auto resolved = session.roots.check(path.string());
        if (!resolved) {
            entry["name"] = file_name(path);
            entry["path"] = path.string();
            entry["bytes"] = 0;
            entry["invoice"] = false;
            entry["what"] = "link out of the roots — not looked into";
        } else {
            entry = what_it_is(path, *resolved);
        }
        if (entry["invoice"] == true) ++invoices;
        lines.push_back(fmt::format("  {} {}", text::pad(entry["name"].get<std::string>(), 32),
                                    entry["what"].get<std::string>()));
        files.push_back(std::move(entry));
    }
    std::string first = fmt::format("{} — {}, {}", folder.string(), counted(kept.size(), "entry"),
                                    invoices == 1 ? std::string("1 of them an invoice")
                                                  : fmt::format("{} of them invoices", invoices));
    lines.insert(lines.begin(), std::move(first));
    Json data;
    data["path"] = folder.string();
    data["files"] = std::move(files);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

Answer read_xml(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto* document = TOVIK_TRY(take_open(session, arguments));
    return Reply{document->history.document(), std::nullopt, std::nullopt};
}

Answer pdf_text(session::Session& session, const Json& given) {
    Json arguments = given;
    auto name = take_document(arguments);
    if (!name) return std::unexpected(name.error());
    auto search = string(arguments, "search");
    auto term = string(arguments, "term");
    std::optional<std::uint64_t> page;
    if (auto it = arguments.find("page"); it != arguments.end()) {
        if (it->is_number_unsigned())
            page = it->get<std::uint64_t>();
        else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
            page = static_cast<std::uint64_t>(it->get<std::int64_t>());
        else if (it->is_number_float()) {
            double v = it->get<double>();
            // Only a whole number a page count can hold is cast (the cast of
            // anything beyond is undefined).
            if (v >= 0 && v < 18446744073709551616.0 &&
                v == static_cast<double>(static_cast<std::uint64_t>(v)))
                page = static_cast<std::uint64_t>(v);
        }
    }
    const auto* document = TOVIK_TRY(find_open(session, *name));
    std::vector<std::string> spellings;
    if (term) {
        auto values = read::term_values(document->history.document(), *term);
        if (values.empty())
            return std::unexpected(
                fmt::format("{} is not set in {} — there is nothing of it to look for on the page. "
                            "`read_field` says what the document carries.",
                            *term, document->name));
        for (const auto& value : values)
            for (auto& spelling : spelt(value)) spellings.push_back(std::move(spelling));
    }
    if (!document->origin || !document->origin->pdf) {
        if (document->tab)
            return std::unexpected(fmt::format(
                "{} lies in a tab and its pages stayed there. `open_document` on its file brings "
                "them along.",
                document->name));
        return std::unexpected(fmt::format(
            "{} did not come from a PDF, so there are no pages to read. `read_document_xml` is the "
            "invoice itself; `render_pdf` sets it on a page.",
            document->name));
    }
    const auto& pdf = *document->origin->pdf;
    const std::string where = document->origin->path.string();
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    auto all = pdf_render::extract_text(bytes);
    if (!all) return std::unexpected(fmt::format("{}: {}", where, all.error()));
    auto pages = pdf_render::page_count(bytes);
    if (!pages) return std::unexpected(fmt::format("{}: {}", where, pages.error()));
    std::vector<const pdf_render::TextLine*> matching;
    for (const auto& line : *all) {
        if (page && line.page != *page) continue;
        if (search && !contains_ignoring_case(line.text, *search)) continue;
        if (term && std::none_of(spellings.begin(), spellings.end(), [&](const std::string& s) {
                return contains_ignoring_case(line.text, s);
            }))
            continue;
        matching.push_back(&line);
    }
    std::string search_part;
    if (search)
        search_part = fmt::format(", carrying {}", literal(*search));
    else if (!term && matching.size() != all->size())
        search_part = fmt::format(", {} in all", all->size());
    std::string term_part;
    if (term) {
        std::vector<std::string> quoted_spellings;
        for (const auto& s : spellings) quoted_spellings.push_back(literal(s));
        term_part = fmt::format(", carrying {} as {}", *term, text::join(quoted_spellings, " or "));
    }
    std::vector<std::string> lines;
    lines.push_back(fmt::format("{} — {} on {} in {}{}{}", document->name,
                                counted(matching.size(), "line"), counted(*pages, "page"), where,
                                search_part, term_part));
    Json listed = Json::array();
    for (std::size_t i = 0; i < matching.size(); ++i) {
        const auto& line = *matching[i];
        if (i < SHOWN_LINES) lines.push_back(fmt::format("  p{}  {}", line.page + 1, line.text));
        Json entry;
        entry["page"] = line.page;
        entry["text"] = line.text;
        if (line.xs.empty()) {
            entry["x"] = nullptr;
        } else {
            entry["x"] = line.xs.front();
        }
        entry["y"] = line.top;
        if (line.xs.empty())
            entry["w"] = nullptr;
        else
            entry["w"] = line.xs[line.xs.size() >= 2 ? line.xs.size() - 2 : 0] - line.xs.front();
        entry["h"] = line.height;
        listed.push_back(std::move(entry));
    }
    if (matching.size() > SHOWN_LINES)
        lines.push_back(fmt::format("  … and {} more — all of them are in the data.",
                                    matching.size() - SHOWN_LINES));
    Json data;
    data["document"] = document->name;
    data["path"] = where;
    data["pages"] = *pages;
    data["search"] = search ? Json(*search) : Json(nullptr);
    data["total"] = all->size();
    data["lines"] = std::move(listed);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::document
