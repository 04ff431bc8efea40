#include <tovik_pdf_attach/read.hpp>

#include <algorithm>
#include <set>
#include <vector>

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

// The candidate's data when it decodes and is XML: after a UTF-8 byte-order
// mark and blanks, the first byte is '<'.
std::optional<Bytes> decode_xml(const PdfDocument& doc, ObjRef reference) {
    auto object = doc.get_object(reference.num, reference.generation);
    if (!object) return std::nullopt;
    const CosStream* stream = object->value.as_stream();
    if (stream == nullptr) return std::nullopt;
    auto data = doc.decode_stream(*stream);
    if (!data) return std::nullopt;
    std::size_t at = 0;
    if (data->size() >= 3 && (*data)[0] == 0xEF && (*data)[1] == 0xBB && (*data)[2] == 0xBF) at = 3;
    while (at < data->size() &&
           ((*data)[at] == '\t' || (*data)[at] == '\n' || (*data)[at] == '\f' ||
            (*data)[at] == '\r' || (*data)[at] == ' ')) {
        ++at;
    }
    if (at >= data->size() || (*data)[at] != '<') return std::nullopt;
    return std::move(*data);
}

}  // namespace

std::optional<Attachment> locate(const PdfDocument& doc) {
    auto catalog = doc.catalog();
    if (!catalog) return std::nullopt;
    const CosDict* root = catalog->value.as_dict();
    if (root == nullptr) return std::nullopt;
    const CosValue* names_entry = root->get("Names");
    if (names_entry == nullptr) return std::nullopt;
    const CosValue names = doc.resolve(*names_entry);
    const CosDict* names_dict = names.as_dict();
    if (names_dict == nullptr) return std::nullopt;
    const CosValue* tree_entry = names_dict->get("EmbeddedFiles");
    if (tree_entry == nullptr) return std::nullopt;

    std::vector<Candidate> candidates;
    for (const CosValue& spec : file_specifications(doc, doc.resolve(*tree_entry))) {
        if (auto c = candidate(doc, spec)) candidates.push_back(std::move(*c));
    }
    // Invoice file names first, then any embedded XML.
    for (const bool by_name : {true, false}) {
        for (const Candidate& c : candidates) {
            if (by_name && !is_invoice_name(c.name)) continue;
            if (auto data = decode_xml(doc, c.reference)) {
                return Attachment{std::move(*data), c.name, c.reference};
            }
        }
    }
    return std::nullopt;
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

}  // namespace tovik_pdf_attach::read
