#include "document.hpp"

#include <tovik_common/file.hpp>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <tovik_commands/facts.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>
#include <tovik_validation_verify/verify.hpp>

#include "../check.hpp"
#include "../describe.hpp"
#include "../text.hpp"
#include "frames.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::document {

namespace fs = std::filesystem;
namespace history = tovik_commands::history;
namespace meta = tovik_commands::meta;

namespace {

// ---- definitions -----------------------------------------------------------

Json choice(std::initializer_list<std::string_view> values, std::string_view description) {
    Json out;
    out["type"] = "string";
    out["enum"] = Json::array();
    for (auto value : values) out["enum"].push_back(value);
    out["description"] = description;
    return out;
}

Json open_schema() {
    Json entry = object_schema(
        Json{{"id", property("integer",
                             "The number it answered to. Kept when every command in the log "
                             "carries one, so anything pointing at a command still points at "
                             "it; otherwise they are numbered again from one.")},
             {"tool",
              property("string", "Which command — the same name it is called by as a tool.")},
             {"arguments", property("object", "The values it carries, as the tool takes them.")}},
        Json::array({"tool"}));
    Json commands = property("array", "The commands, in the order they were issued.");
    commands["items"] = std::move(entry);
    Json history;
    history["type"] = "object";
    history["additionalProperties"] = false;
    history["description"] =
        "A log from `export_history`, handed back as it came. Its commands run again in order on "
        "the document opened here — the file or text named above, or the log's own `origin` when "
        "neither is. That is how a session outlives the client it was made in.";
    history["properties"] =
        Json{{"origin", property("string",
                                 "The invoice the log started from. Used when neither "
                                 "`path` nor `xml` is given.")},
             {"commands", std::move(commands)}};
    return object_schema(
        Json{{"path",
              property("string", "The file to read. An .xml invoice, or a PDF with one attached.")},
             {"xml", property("string", "The invoice as text, when it does not come from a file.")},
             {"name", property("string",
                               "What to call it here. Without one it is called after its "
                               "invoice number (BT-1), or after the file.")},
             {"history", std::move(history)}});
}

// ---- small helpers ---------------------------------------------------------

std::string plural(std::size_t count, std::string_view one, std::string_view more) {
    return std::string(count == 1 ? one : more);
}

std::string answer_of(const session::Open& document) {
    return fmt::format("{}\n\n{}", describe::document_text(document), check::line(document));
}

session::Open* own_by_name(std::vector<session::Open>& documents, std::string_view name) {
    for (auto& document : documents)
        if (document.name == name) return &document;
    if (auto at = session::by_path(documents, name)) return &documents[*at];
    return nullptr;
}

bool same_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string unsaved_refusal(const session::Open& document, std::string_view way) {
    auto count = document.history.stages().size();
    return fmt::format("{} has changes that are not on disk ({} {} in its log). {}", document.name,
                       count, plural(count, "command", "commands"), way);
}

std::optional<std::string> syntax_refusal(const std::optional<std::string>& syntax) {
    if (!syntax) return "`syntax` is missing: `ubl` or `cii`?";
    if (*syntax != "ubl" && *syntax != "cii")
        return fmt::format("`syntax` is `ubl` or `cii`, not `{}`", text::cited(*syntax));
    return std::nullopt;
}

// The `name` a call wishes for, refused when it cannot be one.
std::expected<std::optional<std::string>, std::string> wished_name(const Json& arguments) {
    auto name = string(arguments, "name");
    if (name)
        if (auto refused = session::name_refusal(*name))
            return std::unexpected(std::move(*refused));
    return name;
}

Reply text_reply(std::string text) { return Reply{std::move(text), std::nullopt, std::nullopt}; }

}  // namespace

std::expected<std::string, std::string> read_whole(const fs::path& path) {
    auto read = tovik_common::file::read_whole_exact(path);
    if (!read) return std::unexpected(read.error().message());
    return std::move(*read);
}

// ---- definitions -----------------------------------------------------------

std::vector<Tool> tools() {
    std::vector<Tool> out;
    out.push_back(Tool{"open_document",
                       "Opens an invoice and gives it a name to be addressed by later. Either from "
                       "a file — XML, or a PDF carrying one — or from text passed in directly. "
                       "Several may be open at once; every other tool names one of them.",
                       open_schema(), Reach::EditsFiles, Mode::OnTheWhole, Load::Heavy, open});
    out.push_back(Tool{
        "new_document",
        "A new invoice, from an empty frame that already passes the rules of the ruleset it is "
        "written for. It is not half an invoice: it holds a placeholder in every field the "
        "standard demands, so the first command issued on it changes one value instead of having "
        "to fix the whole document at once. The answer names what still says `ENTWURF`.",
        object_schema(
            Json{{"profile", choice({"en16931", "xrechnung"},
                                    "Which ruleset. `xrechnung` is the German one: the same "
                                    "elements, more of them required.")},
                 {"syntax", choice({"ubl", "cii"},
                                   "Which syntax the same invoice is written in. `cii` is what "
                                   "goes inside a ZUGFeRD or Factur-X PDF.")},
                 {"name", property("string",
                                   "What to call it here. Without one it is called "
                                   "after its invoice number (BT-1).")}},
            Json::array({"profile", "syntax"})),
        Reach::Edits, Mode::OnTheWhole, Load::Heavy, create});
    out.push_back(Tool{
        "open_example",
        "Opens the example invoice of a ruleset — the one the ruleset's own authors ship, not one "
        "we wrote. For seeing what a format looks like when it is right. Without a ruleset it "
        "names the ones there are.",
        object_schema(
            Json{{"ruleset", property("string",
                                      "Which one, by the name this tool lists without "
                                      "arguments: `EN 16931`, `XRechnung`, `Peppol BIS 3`…")},
                 {"syntax", choice({"ubl", "cii"},
                                   "Which syntax. Without one, CII where the ruleset "
                                   "has one — a German invoice is usually ZUGFeRD.")},
                 {"name", property("string",
                                   "What to call it here. Without one it is called after "
                                   "the file it comes from.")}}),
        Reach::Edits, Mode::OnTheWhole, Load::Heavy, open_example});
    out.push_back(Tool{
        "list_documents",
        "Every invoice that is open: what it is called, where it came from, how many lines it "
        "has, what it comes to, and whether it has changes that are not on disk.",
        object_schema(Json{
            {"check", property("boolean",
                               "Run the rules over each of them and say beside it what came out. "
                               "Off by default: it is a second or two per document, and a "
                               "listing is usually about what is open and not about what is "
                               "wrong.")}}),
        Reach::Reads, Mode::OnTheWhole, Load::Light, list});
    out.push_back(Tool{
        "list_files",
        "What lies in a folder, and which of it are invoices. The step before opening anything "
        "when the errand is a stack: every file with what it is — format, syntax, whether it sits "
        "in a PDF — and nothing is opened, named or kept.",
        object_schema(Json{
            {"path", property("string",
                              "The folder to look in. Without one, the directory this "
                              "server may read under, where there is exactly one.")},
            {"search",
             property("string", "Only entries whose name carries this text. Case is ignored.")}}),
        Reach::ReadsFiles, Mode::OnACopy, Load::Heavy, list_files});
    out.push_back(Tool{
        "convert_document",
        "The same invoice in the other syntax — UBL where it is CII, or the other way round — as "
        "a second document beside it. What comes out is this document's own log run again on an "
        "empty frame of that syntax, so it only works for one written here from `new_document`: "
        "an invoice read from a file says things no command in its log ever said.",
        with_document_first(
            Json{{"syntax", choice({"ubl", "cii"},
                                   "Which syntax it should be written in. `cii` is what goes "
                                   "inside a ZUGFeRD or Factur-X PDF.")},
                 {"name", property("string",
                                   "What to call the new one. Without one it is named after the "
                                   "same invoice number, which is taken, so it gets the next "
                                   "free name.")}},
            Json::array({"document", "syntax"})),
        Reach::Edits, Mode::Locked, Load::Light, convert});
    out.push_back(Tool{
        "close_document",
        "Lets go of an invoice. Changes that are not on disk are gone with it — the log lives in "
        "this session and nowhere else — so one that has any is refused without `force`.",
        with_document_first(Json{{"force", property("boolean",
                                                    "Close it even though it has changes that "
                                                    "are not on disk, throwing them away.")}},
                            Json::array({"document"})),
        Reach::Destroys, Mode::Locked, Load::Light, close});
    out.push_back(Tool{
        "save_document",
        "Writes the invoice back to a file. Without a path it goes back where it came from. A PDF "
        "keeps its pages: only the invoice inside it is replaced. A file another program changed "
        "since it was read or saved here is not written over without `force`, and a document "
        "without changes is not written back at all.",
        with_document_first(
            Json{{"path",
                  property("string", "Where to write it. Defaults to the file it came from.")},
                 {"force", property("boolean",
                                    "Write over the file even though another program changed it "
                                    "since it was read or saved here.")}},
            Json::array({"document"})),
        Reach::DestroysFiles, Mode::Locked, Load::Heavy, save});
    out.push_back(Tool{
        "reload_document",
        "Reads the file again and drops the log: back to the invoice as it stands on disk. The "
        "only other way back is taking every command out one at a time. What was not written is "
        "gone with the log, so a document that has changes is refused without `force` — "
        "`export_history` keeps the log first.",
        with_document_first(Json{{"force", property("boolean",
                                                    "Read it again even though it has changes "
                                                    "that are not on disk, throwing them away.")}},
                            Json::array({"document"})),
        Reach::Destroys, Mode::Command, Load::Light, reload});
    out.push_back(Tool{"read_document_xml",
                       "The invoice as text, as it stands after everything issued so far. Large — "
                       "`describe_document` says what is on it in a few lines.",
                       one_document(), Reach::Reads, Mode::OnACopy, Load::Light, read_xml,
                       Size::Whole});
    Json page = property("integer", "Only this page, counted from 0.");
    page["minimum"] = 0;
    out.push_back(Tool{
        "pdf_text",
        "What is written on the pages of the PDF this document came from, line by line and "
        "measured. The invoice inside a PDF and the pages around it are two different things — "
        "the pages are what a person was sent, and nothing this server does changes them.",
        object_schema(
            Json{{"document", document_property()},
                 {"search", property("string", "Only lines carrying this text. Case is ignored.")},
                 {"term",
                  property("string",
                           "Only lines carrying what the invoice says this business term is — "
                           "`BT-112`, `BT-1`, `BT-31`. The way from the data to the paper: an "
                           "amount is looked for as the invoice writes it and as a German invoice "
                           "prints it, which are not the same text.")},
                 {"page", std::move(page)}},
            Json::array({"document"})),
        Reach::Reads, Mode::OnACopy, Load::Heavy, pdf_text, Size::Whole});
    return out;
}

Handler handler(std::string_view name) {
    static const auto all = tools();
    return handler_in(all, name);
}

// ---- reading files and logs ------------------------------------------------

std::expected<Read, std::string> from_file_unstamped(const fs::path& path);

bool is_pdf(std::string_view bytes) {
    // What starts with markup after an optional byte-order mark and blanks is
    // XML, whatever it mentions further on.
    std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    if (at < bytes.size() && bytes[at] == '<') return false;
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

std::expected<Read, std::string> from_file(const fs::path& path) {
    // Taken before the read: a change that comes between the two is then
    // one the stamp does not know, and a later save is refused, not let through.
    auto stamp = session::stamp(path);
    auto read = from_file_unstamped(path);
    if (read) read->origin.stamp = stamp;
    return read;
}

std::expected<Read, std::string> from_file_unstamped(const fs::path& path) {
    auto bytes = read_whole(path);
    if (!bytes) return std::unexpected(bytes.error());
    if (is_pdf(*bytes)) {
        auto view = zandor_parser::ByteView(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                            bytes->size());
        auto doc = zandor_parser::document::PdfDocument::from_bytes(
            zandor_parser::Bytes(view.begin(), view.end()));
        if (!doc)
            return std::unexpected(fmt::format("{}: the PDF holds no invoice", path.string()));
        auto xml = tovik_pdf_attach::read::locate_invoice(*doc);
        if (!xml) {
            // Whatever else keeps the invoice out is worded as its absence.
            const bool too_large =
                xml.error().kind == tovik_pdf_attach::AttachError::Kind::TooLarge;
            return std::unexpected(fmt::format(
                "{}: {}", path.string(),
                too_large ? xml.error().message() : std::string("the PDF holds no invoice")));
        }
        std::string text(xml->bytes.begin(), xml->bytes.end());
        if (!tovik_common::utf8::valid(text))
            return std::unexpected(
                fmt::format("{}: the attached invoice is not UTF-8", path.string()));
        return Read{std::move(text),
                    session::Origin{path, std::make_shared<const std::string>(std::move(*bytes))}};
    }
    if (!tovik_common::utf8::valid(*bytes))
        return std::unexpected(fmt::format("{}: not UTF-8", path.string()));
    return Read{std::move(*bytes), session::Origin{path, nullptr}};
}

std::expected<Log, std::string> log_of(const Json& value) {
    if (!value.is_object())
        return std::unexpected(
            "`history` is the object `export_history` gives back, with `commands` in it.");
    auto commands = value.find("commands");
    if (commands == value.end())
        return std::unexpected("`history.commands` is missing: which commands are to run again?");
    if (!commands->is_array()) return std::unexpected("`history.commands` is a list of commands.");
    Log log;
    std::vector<std::uint64_t> seen;
    std::size_t number = 0;
    for (const auto& entry : *commands) {
        ++number;
        if (!entry.is_object())
            return std::unexpected(
                fmt::format("`history.commands`: entry {} is not a command.", number));
        auto tool = entry.find("tool");
        if (tool == entry.end() || !tool->is_string())
            return std::unexpected(
                fmt::format("`history.commands`: entry {} has no `tool`.", number));
        Json arguments = Json::object();
        if (auto given = entry.find("arguments"); given != entry.end()) {
            if (!given->is_object())
                return std::unexpected(fmt::format(
                    "`history.commands`: entry {} carries `arguments` that are not an object.",
                    number));
            arguments = *given;
        }
        auto name = tool->get<std::string>();
        auto action = meta::Meta::from_tool(name, numbers_as_text(name, arguments));
        if (!action)
            return std::unexpected(
                fmt::format("`history.commands`: entry {}: {}", number, action.error().message()));
        history::CommandId id{number};
        if (auto given = entry.find("id"); given != entry.end()) {
            bool whole = given->is_number_unsigned() ||
                         (given->is_number_integer() && given->get<std::int64_t>() >= 0);
            if (given->is_number_float()) {
                double v = given->get<double>();
                whole = v >= 0 && std::floor(v) == v && v < 18446744073709551616.0;
            }
            if (!whole)
                return std::unexpected(fmt::format(
                    "`history.commands`: entry {} has an `id` that is not a number.", number));
            std::uint64_t v = given->is_number_float()
                                  ? static_cast<std::uint64_t>(given->get<double>())
                                  : given->get<std::uint64_t>();
            // Ids name commands in answers and later calls: each one names
            // one command and stays inside the range every client can count.
            if (v < 1 || v >= (std::uint64_t{1} << 31))
                return std::unexpected(fmt::format(
                    "`history.commands`: entry {} has the id {}; ids run from 1 to 2147483647.",
                    number, v));
            if (std::find(seen.begin(), seen.end(), v) != seen.end())
                return std::unexpected(fmt::format(
                    "`history.commands`: entry {} has the id {}, which an earlier entry has.",
                    number, v));
            seen.push_back(v);
            id = history::CommandId{v};
        } else {
            log.numbered = false;
        }
        log.commands.emplace_back(id, std::move(*action));
    }
    if (auto origin = value.find("origin"); origin != value.end() && origin->is_string())
        log.origin = origin->get<std::string>();
    return log;
}

std::string replay(std::vector<session::Open>& documents, std::string_view name, Log log) {
    auto* document = own_by_name(documents, name);
    if (document == nullptr) return {};
    auto count = log.commands.size();
    std::string base = document->history.base();
    if (log.numbered)
        document->history = history::History::restore(std::move(base), std::move(log.commands));
    else
        document->history = history::History::replay(std::move(base), std::move(log.commands));
    return fmt::format("{} {} from the log ran again on it.{}\n\n", count,
                       plural(count, "command", "commands"), stranded(document->history));
}

// ---- writing ---------------------------------------------------------------

std::expected<session::Stamp, std::string> write_file(const fs::path& target,
                                                      std::string_view bytes) {
    return tovik_common::file::write_replacing_exact(target, bytes);
}

// ---- handlers --------------------------------------------------------------

Answer open(session::Session& session, const Json& arguments) {
    auto name = TOVIK_TRY(wished_name(arguments));
    std::optional<Log> log;
    if (auto given = arguments.find("history"); given != arguments.end()) {
        auto read = log_of(*given);
        if (!read) return std::unexpected(read.error());
        log = std::move(*read);
    }
    auto path = string(arguments, "path");
    auto xml = string(arguments, "xml");
    std::string text;
    std::optional<session::Origin> origin;
    std::string wrap;
    if (path && xml) return std::unexpected("`path` or `xml`, not both");
    if (!path && !xml) {
        if (!log || !log->origin)
            return std::unexpected("`path` or `xml` is missing: where does the invoice come from?");
        text = *log->origin;
    } else if (xml) {
        text = *xml;
    } else {
        auto resolved = session.roots.check(*path);
        if (!resolved) return std::unexpected(resolved.error());
        if (auto at = session::by_path(session.documents, resolved->string()))
            wrap = fmt::format(
                "That file is already open as `{}`. This is a second copy of it: saving either "
                "one writes the same file.\n\n",
                session.documents[*at].name);
        else if (auto tab = session::by_path(session.window, resolved->string()))
            wrap = fmt::format(
                "That file lies in a tab of the window as `{0}`. This is a second copy: a command "
                "given on this one changes it alone, and either side saving writes over the "
                "other. Naming `{0}` instead sends the command to the tab.\n\n",
                session.window[*tab].name);
        auto read = from_file(*resolved);
        if (!read) return std::unexpected(read.error());
        text = std::move(read->text);
        origin = std::move(read->origin);
    }
    auto& added = session.open(std::move(text), std::move(origin),
                               name ? std::optional<std::string_view>(*name) : std::nullopt);
    std::string added_name = added.name;
    std::string note;
    if (log) note = replay(session.documents, added_name, std::move(*log));
    const auto* document = own_by_name(session.documents, added_name);
    return text_reply(fmt::format("{}{}{}", wrap, note, answer_of(*document)));
}

Answer create(session::Session& session, const Json& arguments) {
    auto profile = string(arguments, "profile");
    if (!profile) return std::unexpected("`profile` is missing: `en16931` or `xrechnung`?");
    if (*profile != "en16931" && *profile != "xrechnung")
        return std::unexpected(
            fmt::format("`profile` is `en16931` or `xrechnung`, not `{}`", text::cited(*profile)));
    auto syntax = string(arguments, "syntax");
    if (auto refused = syntax_refusal(syntax)) return std::unexpected(*refused);
    const auto* frame = frames::find(*profile, *syntax);
    auto name = TOVIK_TRY(wished_name(arguments));
    auto& added = session.open(std::string(frame->text), std::nullopt,
                               name ? std::optional<std::string_view>(*name) : std::nullopt);
    auto facts = tovik_commands::facts::Facts::read(added.history.document());
    std::vector<std::string> lines;
    for (const auto& [term, value] : facts.placeholders)
        lines.push_back(fmt::format("  {} {} — {}", text::pad(term->id, 9), term->name_en, value));
    return text_reply(fmt::format(
        "{} — {} {}, from the empty frame. It breaks no rule, and every value in it is a "
        "placeholder that has to be answered or taken out before it is an invoice:\n{}\n\n{}\n\n{}",
        added.name, frame->profile_label, frame->syntax_label, text::join(lines, "\n"),
        describe::document_text(added), check::line(added)));
}

Answer open_example(session::Session& session, const Json& arguments) {
    if (auto refused = wished_name(arguments); !refused) return std::unexpected(refused.error());
    const auto& rulesets = tovik_examples::rulesets();
    auto syntaxes = [](const tovik_examples::RuleSet& set) {
        std::vector<std::string> out;
        for (const auto* example : set.examples) out.emplace_back(example->syntax);
        return out;
    };
    auto wanted = string(arguments, "ruleset");
    if (!wanted) {
        std::vector<std::string> lines;
        Json data = Json::array();
        for (const auto& set : rulesets) {
            auto names = syntaxes(set);
            lines.push_back(
                fmt::format("  {} {} — {}", set.label, set.version, text::join(names, ", ")));
            Json entry;
            entry["name"] = set.label;
            entry["version"] = set.version;
            entry["syntaxes"] = names;
            data.push_back(std::move(entry));
        }
        return Reply{fmt::format("Name one of these as `ruleset`:\n{}", text::join(lines, "\n")),
                     std::nullopt, Json{{"rulesets", std::move(data)}}};
    }
    const tovik_examples::RuleSet* set = nullptr;
    for (const auto& candidate : rulesets)
        if (same_ascii_case(candidate.label, *wanted)) {
            set = &candidate;
            break;
        }
    if (set == nullptr)
        return std::unexpected(
            fmt::format("{} is not a ruleset here. `open_example` without arguments names them.",
                        text::cited(*wanted)));
    const tovik_examples::Example* example = nullptr;
    if (auto syntax = string(arguments, "syntax")) {
        for (const auto* candidate : set->examples)
            if (same_ascii_case(candidate->syntax, *syntax)) {
                example = candidate;
                break;
            }
        if (example == nullptr)
            return std::unexpected(fmt::format("{} has no {} example. It has: {}.", set->label,
                                               *syntax, text::join(syntaxes(*set), ", ")));
    } else {
        example = set->default_example();
        if (example == nullptr)
            return std::unexpected(fmt::format("{} has no example.", set->label));
    }
    auto name = TOVIK_TRY(wished_name(arguments));
    std::string_view wish = name ? std::string_view(*name) : example->file;
    auto& added = session.open(std::string(example->xml), std::nullopt, wish);
    return text_reply(fmt::format(
        "{} — the {} example of {}. It came from the ruleset's own test suite and has no file "
        "behind it.\n\n{}",
        added.name, example->syntax, set->label, answer_of(added)));
}

Answer list(session::Session& session, const Json& arguments) {
    const bool check = flag(arguments, "check");
    std::vector<const session::Open*> all;
    for (const auto& document : session.documents) all.push_back(&document);
    for (const auto& document : session.window) all.push_back(&document);
    Json data = Json::array();
    std::vector<std::string> lines;
    for (const auto* document : all) {
        Json entry = describe::summary_data(*document);
        std::string line = fmt::format("  {}", describe::summary(*document));
        if (check) {
            auto verdict = check::short_verdict(*document);
            entry["check"] = verdict;
            line += fmt::format(", {}", verdict);
        }
        data.push_back(std::move(entry));
        lines.push_back(std::move(line));
    }
    Json structured = Json{{"documents", std::move(data)}};
    if (all.empty())
        return Reply{"Nothing open. `open_document` brings an invoice in.", std::nullopt,
                     std::move(structured)};
    return Reply{fmt::format("{} {} open\n{}", all.size(),
                             plural(all.size(), "document", "documents"), text::join(lines, "\n")),
                 std::nullopt, std::move(structured)};
}

Answer convert(session::Session& session, const Json& given) {
    Json arguments = given;
    auto wanted = take_document(arguments);
    if (!wanted) return std::unexpected(wanted.error());
    auto syntax = string(arguments, "syntax");
    if (auto refused = syntax_refusal(syntax)) return std::unexpected(*refused);
    auto name = TOVIK_TRY(wished_name(arguments));
    const auto* source = TOVIK_TRY(find_open(session, *wanted));
    const auto* frame = frames::of_text(source->history.base());
    if (frame == nullptr)
        return std::unexpected(fmt::format(
            "{} was not written here from an empty frame{}, so what it says is not in its log and "
            "nothing here can write it again as {}. `save_document` keeps it as it is; a document "
            "started with `new_document` converts.",
            source->name,
            source->origin ? fmt::format(" but read from {}", source->origin->path.string()) : "",
            frames::syntax_label(*syntax)));
    if (frame->syntax == *syntax)
        return std::unexpected(fmt::format("{} is already {}.", source->name, frame->syntax_label));
    Log log;
    for (const auto& stage : source->history.stages())
        log.commands.emplace_back(stage.id, stage.action);
    const std::string source_name = source->name;
    const auto count = source->history.stages().size();
    const auto* target = frames::find(frame->profile, *syntax);
    auto& added = session.open(std::string(target->text), std::nullopt,
                               name ? std::optional<std::string_view>(*name) : std::nullopt);
    std::string added_name = added.name;
    auto note = replay(session.documents, added_name, std::move(log));
    const auto* document = own_by_name(session.documents, added_name);
    return text_reply(fmt::format(
        "{} — {} as {}, from the empty {} frame with the same {}.\n\n{}{}\n\n{}", added_name,
        source_name, target->syntax_label, target->profile_label, describe::commands(count), note,
        describe::document_text(*document), check::line(*document)));
}

Answer close(session::Session& session, const Json& given) {
    Json arguments = given;
    auto wanted = take_document(arguments);
    if (!wanted) return std::unexpected(wanted.error());
    const bool force = flag(arguments, "force");
    auto document = session.ours(*wanted);
    if (!document) return std::unexpected(document.error());
    const bool unsaved = (*document)->unsaved();
    if (unsaved && !force)
        return std::unexpected(unsaved_refusal(
            **document, "`save_document` writes them; `force: true` throws them away."));
    std::string name = (*document)->name;
    const auto text = (*document)->history.shared_document();
    // What the validation fronts remember of its versions goes with it.
    const auto& history = (*document)->history;
    tovik_validation_verify::Adapter::forget(history.base());
    for (const auto& stage : history.stages())
        if (stage.shared_text) tovik_validation_verify::Adapter::forget(*stage.shared_text);
    auto at = static_cast<std::ptrdiff_t>(*document - session.documents.data());
    session.documents.erase(session.documents.begin() + at);
    read::forget(text);
    return text_reply(fmt::format("{} closed{}.", name,
                                  unsaved ? " — the changes that were not on disk are gone" : ""));
}

namespace {

// The refusal to write over a file changed on disk since the document was
// read or saved here: by another program, or by another copy of the file
// that this session saved there since.
std::string changed_on_disk(const session::Session& session, const session::Open& document,
                            const fs::path& target, const session::Stamp& now) {
    for (const auto& other : session.documents) {
        if (&other == &document || !other.origin || !other.origin->written ||
            other.origin->stamp != now ||
            other.origin->path.lexically_normal() != target.lexically_normal())
            continue;
        return fmt::format(
            "{} was changed since the document `{}` was read or saved here: `{}`, another copy of "
            "the file in this session, saved it there since, so it was not written over. "
            "`reload_document` reads it again (the log goes); `save_document {{force: true}}` "
            "writes over what `{}` saved.",
            target.string(), document.name, other.name, other.name);
    }
    return fmt::format(
        "{} was changed by another program since the document `{}` was read or saved here, so it "
        "was not written over. `reload_document` reads it again (the log goes); "
        "`save_document {{force: true}}` writes over the other program's change.",
        target.string(), document.name);
}

}  // namespace

Answer save(session::Session& session, const Json& given) {
    Json arguments = given;
    auto wanted = take_document(arguments);
    if (!wanted) return std::unexpected(wanted.error());
    const bool force = flag(arguments, "force");
    std::optional<fs::path> target;
    const bool asked_where = arguments.contains("path") && !arguments["path"].is_null();
    if (auto path = string(arguments, "path")) {
        auto resolved = session.roots.check_write(*path);
        if (!resolved) return std::unexpected(resolved.error());
        target = std::move(*resolved);
    }
    auto found = session.ours(*wanted);
    if (!found) return std::unexpected(found.error());
    auto* document = *found;
    if (!target) {
        if (!document->origin)
            return std::unexpected(fmt::format(
                "{} came from no file — `path` says where it should go.", document->name));
        // The file may have been swapped for a link since it was read: the
        // roots are asked again, about where the link leads, before anything
        // is written.
        auto resolved = session.roots.check_write(document->origin->path.string());
        if (!resolved) return std::unexpected(resolved.error());
        target = std::move(*resolved);
    }
    const bool back =
        document->origin && target->lexically_normal() == document->origin->path.lexically_normal();
    if (back) {
        const auto now = session::stamp(*target);
        const bool changed_there =
            now && document->origin->stamp && *now != *document->origin->stamp;
        // Saved where it came from with nothing to save, as the window does.
        if (!asked_where && !document->unsaved() && now && !changed_there)
            return text_reply(
                fmt::format("{} has no changes since {} was read or saved: nothing was written.",
                            document->name, target->string()));
        if (changed_there && !force)
            return std::unexpected(changed_on_disk(session, *document, *target, *now));
    }
    const std::string text = document->history.document();
    std::string bytes;
    if (document->origin && document->origin->pdf) {
        const auto& pdf = *document->origin->pdf;
        auto replaced = tovik_pdf_attach::write::replace(
            zandor_parser::ByteView(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()),
            zandor_parser::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()),
                                    text.size()));
        if (!replaced) {
            const auto& error = replaced.error();
            std::string debug;
            switch (error.kind) {
                case tovik_pdf_attach::AttachError::Kind::Missing:
                    debug = "Missing";
                    break;
                case tovik_pdf_attach::AttachError::Kind::Encrypted:
                    debug = "Encrypted";
                    break;
                case tovik_pdf_attach::AttachError::Kind::Signed:
                    debug = "Signed";
                    break;
                case tovik_pdf_attach::AttachError::Kind::TooLarge:
                    debug = "TooLarge";
                    break;
                case tovik_pdf_attach::AttachError::Kind::Broken:
                    debug = fmt::format("Broken({})", Json(error.detail).dump());
                    break;
            }
            return std::unexpected(fmt::format("{}: {}", target->string(), debug));
        }
        bytes.assign(replaced->begin(), replaced->end());
    } else {
        bytes = text;
    }
    const auto written = TOVIK_TRY(write_file(*target, bytes));
    document->saved = std::make_shared<const std::string>(text);
    if (document->origin)
        document->origin->path = *target;
    else
        document->origin = session::Origin{*target, nullptr};
    // The stamp of the file this save made: a change another program makes
    // right after it is a change on disk, not this save.
    document->origin->stamp = written;
    document->origin->written = true;
    // A PDF is written as a PDF whatever the target's name says.
    return text_reply(fmt::format("{} written{} to {}.", document->name,
                                  document->origin->pdf ? " as a PDF (its invoice replaced)" : "",
                                  target->string()));
}

Answer reload(session::Session& session, const Json& given) {
    Json arguments = given;
    auto wanted = take_document(arguments);
    if (!wanted) return std::unexpected(wanted.error());
    const bool force = flag(arguments, "force");
    auto found = session.ours(*wanted);
    if (!found) return std::unexpected(found.error());
    auto* document = *found;
    if (!document->origin)
        return std::unexpected(
            fmt::format("{} came from no file — there is nothing to go back to.", document->name));
    if (document->unsaved() && !force)
        return std::unexpected(unsaved_refusal(
            *document,
            "`save_document` writes them, `export_history` keeps them; `force: true` throws them "
            "away."));
    // The file may have become a link out of the roots since it was opened.
    auto resolved = session.roots.check(document->origin->path.string());
    if (!resolved) return std::unexpected(resolved.error());
    auto read = from_file(*resolved);
    if (!read) return std::unexpected(read.error());
    const auto dropped = document->history.stages().size();
    document->saved = std::make_shared<const std::string>(std::move(read->text));
    document->history = history::History(document->saved);
    document->origin = std::move(read->origin);
    std::string note;
    if (dropped == 1)
        note = " The one command in its log is gone.";
    else if (dropped > 1)
        note = fmt::format(" The {} commands in its log are gone.", dropped);
    return text_reply(fmt::format("{} read again from {}.{}\n\n{}", document->name,
                                  document->origin->path.string(), note, answer_of(*document)));
}

}  // namespace tovik_mcp::tools::document
