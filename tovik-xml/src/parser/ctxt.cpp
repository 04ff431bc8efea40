// Parser context: construction, reset, entry points, input stack, resource loading and error
// reporting.
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <tovik_common/fatal.hpp>
#include <tovik_xml/entities.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/regexp.hpp>
#include <tovik_xml/sax2.hpp>
#include <tovik_xml/uri.hpp>

namespace tovik_xml::parser::ctxt {

using error_messages::err_string;

namespace {
constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

bool catastrophic(std::uint32_t level, std::uint32_t code) {
    return level == LEVEL_FATAL &&
           (code == 1 || code == 2 || code == 115 || code == 116 || (code >= 1500 && code <= 1599));
}
}  // namespace

ParserCtxt::ParserCtxt() : dict(dict::Dict::create()) {
    str_xml = dict->intern("xml");
    str_xmlns = dict->intern("xmlns");
    str_xml_ns = dict->intern(XML_NAMESPACE);
}

ParserCtxt::~ParserCtxt() = default;

std::unique_ptr<ParserCtxt> ParserCtxt::with_default_sax() {
    auto c = std::make_unique<ParserCtxt>();
    c->sax = std::make_shared<sax2::Sax2Handler>();
    return c;
}

void ParserCtxt::set_resource_loader(std::shared_ptr<sax::ResourceLoader> loader) {
    resource_loader = std::move(loader);
}

void ParserCtxt::pop_input() {
    if (!inputs.empty()) inputs.pop_back();
}

void ParserCtxt::reset() {
    inputs.clear();
    node_stack.clear();
    name_stack.clear();
    start_tags.clear();
    ns_table.clear();
    ns_db = NsDb{};
    space_stack.assign(1, -1);
    version.reset();
    encoding.reset();
    ext_sub_uri.reset();
    ext_sub_system.reset();
    int_sub_name = Name{};
    document.reset();
    standalone = -1;
    has_external_subset = has_pe_refs = false;
    err_no = 0;
    well_formed = ns_well_formed = valid = true;
    disable_sax = 0;
    in_subset = 0;
    instate = 0;
    size_entities = size_ent_copy = 0;
    atts_default.clear();
    atts_special.clear();
    content_models.clear();
    nb_errors = nb_warnings = 0;
    errors.clear();
    dtd_final_done = false;
    in_entity = false;
}

void ParserCtxt::apply_options(std::uint32_t opts) {
    options = opts;
    recovery = (opts & RECOVER) != 0;
    replace_entities = (opts & SUBSTITUTE_ENTITIES) != 0;
    pedantic = (opts & PEDANTIC) != 0;
    keep_blanks = (opts & DROP_BLANK_TEXT) == 0;
    validate = (opts & DTD_VALIDATION) != 0;
    load_subset = ((opts >> 1) & 6u) | ((opts >> 24) & 8u);
}

std::size_t ParserCtxt::name_limit() const { return (options & LARGE_LIMITS) ? 10000000 : 50000; }
std::size_t ParserCtxt::text_limit() const {
    return (options & LARGE_LIMITS) ? 1000000000 : 10000000;
}

std::unique_ptr<tree::Document> ParserCtxt::read_memory(std::string bytes,
                                                        std::optional<std::string> name,
                                                        std::optional<std::string> enc,
                                                        std::uint32_t opts) {
    reset();
    apply_options(opts);
    ParserInput in = ParserInput::from_bytes(std::move(bytes), std::move(name));
    in = force_input_encoding(std::move(in), enc);
    return parse_document_from(std::move(in));
}

std::unique_ptr<tree::Document> ParserCtxt::read_file(std::string_view url,
                                                      std::optional<std::string> enc,
                                                      std::uint32_t opts) {
    reset();
    apply_options(opts);
    auto in = load_resource(url, std::nullopt, sax::LOAD_DOCUMENT);
    if (!in) return nullptr;
    ParserInput input_value = force_input_encoding(std::move(*in), enc);
    return parse_document_from(std::move(input_value));
}

ParserInput ParserCtxt::force_input_encoding(ParserInput in,
                                             const std::optional<std::string>& enc) {
    if (!enc) return in;
    std::vector<ParserInput> saved;
    saved.swap(inputs);
    inputs.push_back(std::move(in));
    switch_encoding_name(*enc);
    ParserInput out = std::move(inputs.front());
    inputs.clear();
    inputs.swap(saved);
    return out;
}

std::unique_ptr<tree::Document> ParserCtxt::parse_document_from(ParserInput in) {
    inputs.clear();
    if (!push_input(std::move(in))) return nullptr;
    parse_document();
    auto doc = take_document();
    inputs.clear();
    return doc;
}

std::unique_ptr<tree::Document> ParserCtxt::take_document() {
    std::unique_ptr<tree::Document> doc = std::move(document);
    document.reset();
    if (well_formed) return doc;
    if (recovery) {
        if (catastrophic(err_level, err_no)) return nullptr;
        return doc;
    }
    if (err_no == 0) {
        ctxt_err(DOMAIN_PARSER, 1, LEVEL_FATAL, "unknown error", std::nullopt, std::nullopt, 0,
                 fmt::format("{}: {}\n", err_string(1), "unknown error"));
    }
    return nullptr;
}

bool ParserCtxt::push_input(ParserInput in) {
    std::size_t limit = (options & LARGE_LIMITS) ? 40 : 20;
    if (inputs.size() >= limit) {
        ctxt_err(DOMAIN_PARSER, 114, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt, 0,
                 "Maximum entity nesting depth exceeded");
        return false;
    }
    in.id = next_input_id++;
    inputs.push_back(std::move(in));
    return true;
}

std::optional<ParserInput> ParserCtxt::load_resource(std::string_view url,
                                                     std::optional<std::string_view> public_id,
                                                     std::uint8_t kind) {
    std::uint32_t code = 0;
    if (!resource_loader) {
        // Without a loader only the main document may be read from the file system; external
        // entities and DTDs are never fetched unless a loader allows it.
        if (kind == sax::LOAD_DOCUMENT) return new_input_from_file(url);
        code = 1501;
    } else {
        auto loader = resource_loader;
        auto r = loader->load(*this, url, public_id, kind);
        if (r) return std::move(*r);
        code = r.error();
    }
    std::uint32_t level = LEVEL_FATAL;
    if (code == 1500 || code == 1524)
        level = validate ? LEVEL_ERROR : LEVEL_WARNING;
    else if (code == 1543)
        level = LEVEL_ERROR;
    ctxt_err(DOMAIN_IO, code, level, url, std::nullopt, std::nullopt, 0,
             fmt::format("failed to load \"{}\": {}\n", url, err_string(code)));
    return std::nullopt;
}

std::optional<ParserInput> ParserCtxt::new_input_from_file(std::string_view url) {
    auto path = parser_internals::file_path_from_url(url);
    std::string p = path ? *path : std::string(url);
    std::FILE* f = std::fopen(p.c_str(), "rb");
    std::uint32_t code = 0;
    std::string bytes;
    if (!f) {
        int e = errno;
        code = e == ENOENT ? 1524 : (e == EPERM || e == EACCES) ? 1501 : 1500;
    } else {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        if (std::ferror(f)) code = errno == EISDIR ? 1500 : 1500;
        std::fclose(f);
    }
    if (code != 0) {
        std::uint32_t level = code == 1501 ? LEVEL_FATAL : (validate ? LEVEL_ERROR : LEVEL_WARNING);
        ctxt_err(DOMAIN_IO, code, level, url, std::nullopt, std::nullopt, 0,
                 fmt::format("failed to load \"{}\": {}\n", url, err_string(code)));
        return std::nullopt;
    }
    return ParserInput::from_bytes(std::move(bytes), uri::canonic_path(url));
}

std::optional<ParserInput> ParserCtxt::new_entity_input_stream(std::uint32_t id) {
    if (!document) return std::nullopt;
    tree::Entity& e = document->entity(id);
    if (e.content) {
        ParserInput in = ParserInput::from_bytes(*e.content);
        in.entity = id;
        return in;
    }
    if (!e.uri && !e.system_id) return std::nullopt;
    std::string url = e.uri ? *e.uri : *e.system_id;
    std::optional<std::string> pub = e.public_id;
    std::uint8_t kind = e.kind == tree::EXTERNAL_PARAMETER_ENTITY ? sax::LOAD_PARAMETER_ENTITY
                                                                  : sax::LOAD_GENERAL_ENTITY;
    auto in = load_resource(url, pub ? std::optional<std::string_view>(*pub) : std::nullopt, kind);
    if (!in) return std::nullopt;
    in->entity = id;
    return in;
}

tree::Entity* ParserCtxt::entity_record(std::uint32_t id) {
    if (id == 0 || !document) return nullptr;
    return &document->entity(id);
}

// ---- error reporting ----

void ParserCtxt::ctxt_err(std::uint32_t domain, std::uint32_t code, std::uint32_t level,
                          std::optional<std::string_view> str1,
                          std::optional<std::string_view> str2,
                          std::optional<std::string_view> str3, std::int32_t int1,
                          std::string message) {
    if (disable_sax == 2) return;
    if (catastrophic(err_level, err_no)) return;
    if (level == LEVEL_WARNING) {
        if (nb_warnings >= 100) return;
        ++nb_warnings;
    } else {
        if (catastrophic(level, code)) {
            disable_sax = 2;
        } else if (code == 114 || code == 89) {
            disable_sax = 2;
        } else {
            if (nb_errors >= 100 && !(level == LEVEL_FATAL && well_formed)) return;
            if (level == LEVEL_FATAL && !recovery) disable_sax = 1;
        }
        if (level == LEVEL_FATAL) well_formed = false;
        err_no = code;
        err_level = level;
        ++nb_errors;
    }
    if (options & NO_ERROR_RECORDS) return;
    if (level == LEVEL_WARNING && (options & NO_WARNING_RECORDS)) return;

    error::XmlError rec;
    rec.domain = domain;
    rec.code = code;
    rec.level = level;
    rec.message = std::move(message);
    if (str1) rec.str_arg1 = std::string(*str1);
    if (str2) rec.str_arg2 = std::string(*str2);
    if (str3) rec.str_arg3 = std::string(*str3);
    rec.int_arg = int1;
    if (!inputs.empty()) {
        const ParserInput* pos = &inputs.back();
        std::optional<error::ErrorInput> inner;
        if (!pos->name && inputs.size() >= 2) {
            inner = pos->error_snapshot();
            pos = &inputs[inputs.size() - 2];
        }
        error::ErrorContext ec;
        ec.input = pos->error_snapshot();
        ec.inner = std::move(inner);
        rec.file = pos->name;
        rec.line = static_cast<std::int32_t>(pos->line);
        rec.column = pos->col;
        rec.context = std::move(ec);
    }
    errors.push(std::move(rec));
}

void ParserCtxt::fatal_err(std::uint32_t code, std::optional<std::string_view> info) {
    std::string msg = info ? fmt::format("{}: {}\n", err_string(code), *info)
                           : fmt::format("{}\n", err_string(code));
    ctxt_err(DOMAIN_PARSER, code, LEVEL_FATAL, info, std::nullopt, std::nullopt, 0, std::move(msg));
}

void ParserCtxt::fatal_err_msg(std::uint32_t code, std::string message) {
    ctxt_err(DOMAIN_PARSER, code, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt, 0,
             std::move(message));
}

void ParserCtxt::fatal_err_str(std::uint32_t code, std::string_view str1, std::string message) {
    ctxt_err(DOMAIN_PARSER, code, LEVEL_FATAL, str1, std::nullopt, std::nullopt, 0,
             std::move(message));
}

void ParserCtxt::fatal_err_int(std::uint32_t code, std::int32_t int1, std::string message) {
    ctxt_err(DOMAIN_PARSER, code, LEVEL_FATAL, std::nullopt, std::nullopt, std::nullopt, int1,
             std::move(message));
}

void ParserCtxt::warning(std::uint32_t code, std::optional<std::string_view> str1,
                         std::optional<std::string_view> str2, std::string message) {
    ctxt_err(DOMAIN_PARSER, code, LEVEL_WARNING, str1, str2, std::nullopt, 0, std::move(message));
}

void ParserCtxt::ns_err(std::uint32_t code, std::optional<std::string_view> str1,
                        std::optional<std::string_view> str2, std::optional<std::string_view> str3,
                        std::string message) {
    ns_well_formed = false;
    ctxt_err(DOMAIN_NAMESPACE, code, LEVEL_ERROR, str1, str2, str3, 0, std::move(message));
}

void ParserCtxt::ns_warn(std::uint32_t code, std::optional<std::string_view> str1,
                         std::optional<std::string_view> str2, std::string message) {
    ctxt_err(DOMAIN_NAMESPACE, code, LEVEL_WARNING, str1, str2, std::nullopt, 0,
             std::move(message));
}

void ParserCtxt::valid_err(std::uint32_t code, std::optional<std::string_view> str1,
                           std::optional<std::string_view> str2, std::string message) {
    valid = false;
    ctxt_err(DOMAIN_DTD, code, LEVEL_ERROR, str1, str2, std::nullopt, 0, std::move(message));
}

void ParserCtxt::err_attribute_dup(Name prefix, Name local) {
    if (prefix)
        ctxt_err(DOMAIN_PARSER, 42, LEVEL_FATAL, prefix.view(), local.view(), std::nullopt, 0,
                 fmt::format("Attribute {}:{} redefined\n", prefix.view(), local.view()));
    else
        ctxt_err(DOMAIN_PARSER, 42, LEVEL_FATAL, local.view(), std::nullopt, std::nullopt, 0,
                 fmt::format("Attribute {} redefined\n", local.view()));
}

}  // namespace tovik_xml::parser::ctxt
