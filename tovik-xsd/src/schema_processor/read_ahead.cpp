#include "schema_processor/read_ahead.hpp"

#include <system_error>

#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/sax.hpp>

#include "tovik_xsd/api/resource.hpp"
#include "tovik_xsd/schema_processor/ctxt.hpp"
#include "tovik_xsd/schema_processor/parse_doc.hpp"

namespace tovik_xsd::schema_processor::parse_doc {

namespace tree = tovik_xml::tree;
namespace sax = tovik_xml::parser::sax;
using tovik_xml::parser::ctxt::ParserCtxt;
using tovik_xml::parser_internals::ParserInput;
using tovik_xsd::api::resource::IO_REFUSED;

namespace {

// Serves one document's bytes under its name, as the reader's loader serves an in-memory file,
// and refuses what the reader's loader refuses without asking anyone (everything but
// documents). A request for any other document makes the parse unusable: the reader's loader
// might answer it differently, so the reader parses that document itself.
class OneFileLoader : public sax::ResourceLoader {
  public:
    OneFileLoader(std::string_view name, std::shared_ptr<const std::string> bytes)
        : name_(name), bytes_(std::move(bytes)) {}
    std::expected<ParserInput, std::uint32_t> load(ParserCtxt&, std::string_view url, sax::OptText,
                                                   std::uint8_t kind) override {
        if (kind != sax::LOAD_DOCUMENT) return std::unexpected(IO_REFUSED);
        if (url != name_ || served_) {
            strayed = true;
            return std::unexpected(IO_REFUSED);
        }
        served_ = true;
        return ParserInput::from_bytes(bytes_ ? *bytes_ : std::string(), std::string(url));
    }
    bool strayed = false;

  private:
    std::string_view name_;
    std::shared_ptr<const std::string> bytes_;
    bool served_ = false;
};

std::unique_ptr<ParserCtxt> new_parser(const tovik_xml::dict::DictRef& dict) {
    auto p = ParserCtxt::with_default_sax();
    p->dict = dict;
    p->str_xml = dict->intern("xml");
    p->str_xmlns = dict->intern("xmlns");
    p->str_xml_ns = dict->intern(schemas_internals::XML_NS);
    return p;
}

// The value of a schemaLocation as the reader takes it (an xs:anyURI collapses white space);
// none where collapsing would change it, which is left to the reader.
std::optional<std::string_view> plain_location(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (char c : *value)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return std::nullopt;
    return std::string_view(*value);
}

}  // namespace

ReadAhead::ReadAhead(tovik_xml::dict::DictRef dict, const MemoryFiles& files, unsigned helpers,
                     std::uint32_t options)
    : dict_(std::move(dict)), files_(files), options_(options) {
    threads_.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        // Without a helper the reader parses what was queued itself.
        try {
            threads_.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

const std::shared_ptr<const std::string>* ReadAhead::file(std::string_view name) const {
    for (const auto& [n, bytes] : files_)
        if (n == name) return &bytes;
    return nullptr;
}

void ReadAhead::discover(const tree::Document& doc) {
    NodeId root = 0;
    for (NodeId c = doc.node(tree::Document::DOCUMENT_NODE_ID).first_child; c != 0;
         c = doc.node(c).next)
        if (doc.node(c).kind == tree::ELEMENT_NODE) {
            root = c;
            break;
        }
    if (root == 0 || !is_schema(doc, root, "schema")) return;
    std::vector<std::string> found;
    for (NodeId c = doc.node(root).first_child; c != 0; c = doc.node(c).next) {
        if (doc.node(c).kind != tree::ELEMENT_NODE) continue;
        if (!is_schema(doc, c, "import") && !is_schema(doc, c, "include") &&
            !is_schema(doc, c, "redefine"))
            continue;
        const std::optional<std::string> value = doc.get_no_ns_prop(c, "schemaLocation");
        const std::optional<std::string_view> loc = plain_location(value);
        if (!loc) continue;
        Name location = build_absolute_uri(*dict_, loc, &doc, c, std::nullopt);
        if (location && file(location.view())) found.emplace_back(location.view());
    }
    if (found.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (std::string& location : found) {
            if (slots_.contains(location)) continue;
            Slot slot;
            slot.bytes = *file(location);
            slots_.emplace(location, std::move(slot));
            queue_.push_back(std::move(location));
        }
    }
    work_.notify_all();
}

void ReadAhead::parse(std::unique_lock<std::mutex>& lock, const std::string& location) {
    auto it = slots_.find(location);
    it->second.state = State::Parsing;
    std::shared_ptr<const std::string> bytes = it->second.bytes;
    lock.unlock();
    Parsed parsed;
    bool usable = false;
    {
        // A parser per document: parsers keep names met recently, and these are the names of
        // the shared dictionary.
        std::unique_ptr<ParserCtxt> parser = new_parser(dict_);
        auto loader = std::make_shared<OneFileLoader>(location, std::move(bytes));
        parser->set_resource_loader(loader);
        parsed.doc = parser->read_file(location, std::nullopt, options_);
        parsed.errors = std::move(parser->errors);
        usable = parsed.doc && !loader->strayed;
    }
    if (usable) discover(*parsed.doc);
    lock.lock();
    it = slots_.find(location);
    it->second.state = usable ? State::Done : State::Unusable;
    if (usable) it->second.parsed = std::move(parsed);
    ++parsed_;
    done_.notify_all();
}

void ReadAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        std::string location = std::move(queue_.front());
        queue_.pop_front();
        auto it = slots_.find(location);
        if (it == slots_.end() || it->second.state != State::Queued) continue;
        parse(lock, location);
    }
}

std::optional<ReadAhead::Parsed> ReadAhead::take(std::string_view location) {
    std::unique_lock lock(mutex_);
    auto it = slots_.find(location);
    if (it == slots_.end() || it->second.state == State::Taken) return std::nullopt;
    // Not begun yet: parsed here, as a helper would (the queue then skips it).
    if (it->second.state == State::Queued) {
        parse(lock, std::string(location));
        it = slots_.find(location);
    }
    // The reader does not take up other documents meanwhile: one of them could hold it up
    // after this one is ready.
    done_.wait(lock, [&] { return it->second.state != State::Parsing; });
    std::optional<Parsed> out;
    if (it->second.state == State::Done) out = std::move(it->second.parsed);
    // Kept, so that a document naming this one later does not queue it again.
    it->second.state = State::Taken;
    it->second.parsed = {};
    return out;
}

std::size_t ReadAhead::parsed_count() const {
    std::lock_guard lock(mutex_);
    return parsed_;
}

}  // namespace tovik_xsd::schema_processor::parse_doc
