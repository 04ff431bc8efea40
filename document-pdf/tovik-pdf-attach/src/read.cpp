#include <tovik_pdf_attach/read.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <zandor_parser/filters.hpp>

namespace tovik_pdf_attach::read {

namespace {

using zandor_parser::Bytes;
using zandor_parser::document::PdfDocument;
using namespace zandor_parser::object;

// Name-tree nodes visited at most, so that trees built to loop or to fan out
// without end stop.
constexpr std::size_t MAX_TREE_NODES = 100'000;

struct Candidate {
    std::optional<std::string> name;
    ObjRef reference;

    bool operator==(const Candidate&) const = default;
};

// The file specifications listed in the name tree under the root node, in the
// order of a depth-first walk that visits the kids of a node from the last to
// the first.
std::vector<CosValue> file_specifications(const PdfDocument& doc, const CosValue& root) {
    std::vector<CosValue> specs;
    std::vector<CosValue> stack{root};
    std::set<const CosDict*> visited;
    while (!stack.empty() && visited.size() < MAX_TREE_NODES) {
        const CosValue node = std::move(stack.back());
        stack.pop_back();
        const CosDict* dict = node.as_dict();
        // A node reached again (a loop through "Kids") adds nothing.
        if (dict == nullptr || !visited.insert(dict).second) continue;
        if (const CosValue* kids = dict->get("Kids")) {
            const CosValue resolved = doc.resolve(*kids);
            if (const CosArray* array = resolved.as_array()) {
                for (const CosValue& kid : *array) stack.push_back(doc.resolve(kid));
            }
        }
        if (const CosValue* names = dict->get("Names")) {
            const CosValue resolved = doc.resolve(*names);
            if (const CosArray* array = resolved.as_array()) {
                for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
                    specs.push_back(doc.resolve((*array)[i + 1]));
                }
            }
        }
    }
    return specs;
}

// A string's bytes as text, one character per byte, ASCII letters lowered.
std::string lowered_name(const CosString& s) {
    std::string name = zandor_parser::latin1_to_utf8(s.value);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return name;
}

std::optional<Candidate> candidate(const PdfDocument& doc, const CosValue& spec) {
    const CosDict* dict = spec.as_dict();
    if (dict == nullptr) return std::nullopt;
    const CosValue* ef_entry = dict->get("EF");
    if (ef_entry == nullptr) return std::nullopt;
    const CosValue ef = doc.resolve(*ef_entry);
    const CosDict* ef_dict = ef.as_dict();
    if (ef_dict == nullptr) return std::nullopt;
    std::optional<ObjRef> reference;
    for (const char* key : {"F", "UF", "DOS", "Mac", "Unix"}) {
        const CosValue* entry = ef_dict->get(key);
        const ObjRef* ref = entry ? entry->as_ref() : nullptr;
        if (ref && doc.resolve(*entry).as_stream()) {
            reference = *ref;
            break;
        }
    }
    if (!reference) return std::nullopt;
    Candidate c{std::nullopt, *reference};
    for (const char* key : {"UF", "F"}) {
        if (const CosValue* entry = dict->get(key)) {
            const CosValue value = doc.resolve(*entry);
            if (const CosString* s = value.as_string()) {
                c.name = lowered_name(*s);
                break;
            }
        }
    }
    return c;
}

bool is_invoice_name(const std::optional<std::string>& name) {
    return name && std::ranges::any_of(INVOICE_FILE_NAMES,
                                       [&](const char* known) { return *name == known; });
}

// Decoded bytes looked at before an attachment is decoded whole: data that
// does not start as XML is passed over without inflating the rest.
constexpr std::size_t SNIFF_BYTES = 4096;

// After a UTF-8 byte-order mark and blanks, the first byte is '<'.
bool starts_as_xml(const Bytes& data) {
    std::size_t at = 0;
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
    while (at < data.size() && (data[at] == '\t' || data[at] == '\n' || data[at] == '\f' ||
                                data[at] == '\r' || data[at] == ' ')) {
        ++at;
    }
    return at < data.size() && data[at] == '<';
}

// What a stream's first decoded bytes say; Unknown when its chain of
// filters cannot give them without decoding the whole.
enum class Head { Xml, NotXml, Unknown };

Head sniff(const PdfDocument& doc, const CosStream& stream) {
    auto head = zandor_parser::filters::decode_prefix(stream, doc.stream_resolver(), SNIFF_BYTES);
    if (!head) return Head::Unknown;
    return starts_as_xml(*head) ? Head::Xml : Head::NotXml;
}

// The object when it is a stream; none when it is missing or no stream.
std::shared_ptr<const zandor_parser::document::LoadedObject> stream_object(const PdfDocument& doc,
                                                                           ObjRef reference) {
    auto object = doc.get_object(reference.num, reference.generation);
    if (!object || object->value.as_stream() == nullptr) return nullptr;
    return object;
}

enum class Outcome { Xml, NotXml, TooLarge };

// The stream's data decoded whole when it is XML, within the invoice size.
Outcome decode_whole(const PdfDocument& doc, const CosStream& stream, Bytes& out) {
    auto data = doc.decode_stream(stream, MAX_INVOICE_BYTES);
    if (!data) {
        return data.error() == zandor_parser::filters::too_large(MAX_INVOICE_BYTES)
                   ? Outcome::TooLarge
                   : Outcome::NotXml;
    }
    if (!starts_as_xml(*data)) return Outcome::NotXml;
    out = std::move(*data);
    return Outcome::Xml;
}

// The candidate's data when it decodes and is XML, within the invoice size.
Outcome decode_xml(const PdfDocument& doc, ObjRef reference, Bytes& out) {
    const auto object = stream_object(doc, reference);
    if (!object) return Outcome::NotXml;
    const CosStream& stream = *object->value.as_stream();
    // A chain whose first bytes cannot be had alone is decoded within the limit.
    if (sniff(doc, stream) == Head::NotXml) return Outcome::NotXml;
    return decode_whole(doc, stream, out);
}

// The embedded files that have a stream, in the order of the name tree walk;
// none when the catalog has no embedded-files tree.
std::vector<Candidate> candidates(const PdfDocument& doc) {
    std::vector<Candidate> found;
    auto catalog = doc.catalog();
    if (!catalog) return found;
    const CosDict* root = catalog->value.as_dict();
    if (root == nullptr) return found;
    const CosValue* names_entry = root->get("Names");
    if (names_entry == nullptr) return found;
    const CosValue names = doc.resolve(*names_entry);
    const CosDict* names_dict = names.as_dict();
    if (names_dict == nullptr) return found;
    const CosValue* tree_entry = names_dict->get("EmbeddedFiles");
    if (tree_entry == nullptr) return found;
    for (const CosValue& spec : file_specifications(doc, doc.resolve(*tree_entry))) {
        if (auto c = candidate(doc, spec)) found.push_back(std::move(*c));
    }
    return found;
}

std::expected<Attachment, AttachError> locate_among(const PdfDocument& doc,
                                                    const std::vector<Candidate>& candidates) {
    // Invoice file names first, then any embedded XML; each candidate is
    // decoded once.
    std::set<std::size_t> tried;
    bool too_large = false;
    for (const bool by_name : {true, false}) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const Candidate& c = candidates[i];
            if ((by_name && !is_invoice_name(c.name)) || !tried.insert(i).second) continue;
            Bytes data;
            switch (decode_xml(doc, c.reference, data)) {
                case Outcome::Xml:
                    return Attachment{std::move(data), c.name, c.reference};
                case Outcome::TooLarge:
                    too_large = true;
                    break;
                case Outcome::NotXml:
                    break;
            }
        }
    }
    if (too_large) return std::unexpected(AttachError::too_large());
    return std::unexpected(AttachError::missing());
}

}  // namespace

std::optional<Attachment> locate(const PdfDocument& doc) {
    auto found = locate_invoice(doc);
    if (!found) return std::nullopt;
    return std::move(*found);
}

std::expected<Attachment, AttachError> locate_invoice(const PdfDocument& doc) {
    return locate_among(doc, candidates(doc));
}

std::optional<Attachment> find(zandor_parser::ByteView pdf) {
    auto doc = PdfDocument::from_bytes(Bytes(pdf.begin(), pdf.end()));
    if (!doc) return std::nullopt;
    return locate(*doc);
}

std::optional<Bytes> extract(zandor_parser::ByteView pdf) {
    auto attachment = find(pdf);
    if (!attachment) return std::nullopt;
    return std::move(attachment->bytes);
}

namespace {

// Where each revision before the last one ends: after every "%%EOF" marker
// and its end of line but the file's last, newest first.
std::vector<std::size_t> earlier_ends(const Bytes& data) {
    static constexpr std::string_view MARK = "%%EOF";
    std::vector<std::size_t> ends;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::size_t at = text.rfind(MARK);
    if (at == std::string_view::npos || at == 0) return ends;
    at = text.rfind(MARK, at - 1);
    while (at != std::string_view::npos && ends.size() < MAX_REVISIONS) {
        std::size_t end = at + MARK.size();
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        ends.push_back(end);
        if (at == 0) break;
        at = text.rfind(MARK, at - 1);
    }
    return ends;
}

}  // namespace

std::optional<Bytes> printed_with(const PdfDocument& doc) {
    const auto now = locate_invoice(doc);
    if (!now) return std::nullopt;
    return printed_with(doc, *now);
}

std::optional<Bytes> printed_with(const PdfDocument& doc, const Attachment& now) {
    const std::vector<Candidate> listed = candidates(doc);
    std::set<std::uint32_t> own_xref_streams;
    for (const ObjRef& r : doc.xref_stream_objects) own_xref_streams.insert(r.num);
    // The oldest revision that still holds the invoice attached now, and that
    // invoice's stream: the only one decoded whole, once the walk has stopped.
    struct Revision {
        PdfDocument doc;
        std::shared_ptr<const zandor_parser::document::LoadedObject> invoice;
    };
    std::optional<Revision> oldest;
    for (const std::size_t end : earlier_ends(doc.data)) {
        auto earlier = PdfDocument::from_bytes(Bytes(doc.data.begin(), doc.data.begin() + end));
        if (!earlier) break;
        // What the updates after this revision touched: every object whose
        // entry differs, but the updates' own cross-reference streams.
        bool invoice_only = true;
        for (const auto& [num, entry] : doc.xref.entries) {
            if (num == now.reference.num || own_xref_streams.contains(num)) continue;
            const auto before = earlier->xref.entries.find(num);
            if (before == earlier->xref.entries.end() || !(before->second == entry)) {
                invoice_only = false;
                break;
            }
        }
        if (!invoice_only) break;
        // Every other object being as it is now, the revision lists the same
        // files in the same order, and those tried before the invoice are no
        // XML here either: the revision attaches the same invoice when its
        // data may be XML, as decode_xml judges before decoding the whole.
        if (candidates(*earlier) != listed) break;
        auto invoice = stream_object(*earlier, now.reference);
        if (!invoice || sniff(*earlier, *invoice->value.as_stream()) == Head::NotXml) break;
        oldest.emplace(Revision{std::move(*earlier), std::move(invoice)});
    }
    if (!oldest) return std::nullopt;
    Bytes data;
    if (decode_whole(oldest->doc, *oldest->invoice->value.as_stream(), data) != Outcome::Xml)
        return std::nullopt;
    return data;
}

}  // namespace tovik_pdf_attach::read
