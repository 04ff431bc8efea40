// Associated files: every file specification that an /AF array of the
// catalog, a structure element, a page, an annotation or an XObject names.

#include "bridge.hpp"

namespace zandor_validation::bridge::af {

namespace {

class Registrar {
  public:
    explicit Registrar(const PdfDocument& doc) : doc_(doc) {}

    std::unordered_set<std::uint64_t> found;

    void register_af(const CosDict& d) {
        ArrayPtr af = array_entry(doc_, d, "AF");
        if (!af) return;
        for (const CosValue& e : *af)
            if (DictPtr spec = doc_.resolve(e).dict_ptr())
                found.insert(identity(spec.get(), ID_WRAP));
    }

    // Structure elements below the node; iterative, each node once.
    void struct_elems(const DictPtr& root) {
        std::vector<DictPtr> stack{root};
        while (!stack.empty()) {
            DictPtr node = std::move(stack.back());
            stack.pop_back();
            if (!mark(node.get())) continue;
            auto k = entry(doc_, *node, "K");
            if (!k) continue;
            std::vector<DictPtr> kids;
            if (const CosArray* a = k->as_array()) {
                for (const CosValue& e : *a)
                    if (DictPtr d = doc_.resolve(e).dict_ptr()) kids.push_back(std::move(d));
            } else if (DictPtr d = k->dict_ptr()) {
                kids.push_back(std::move(d));
            }
            for (const DictPtr& kid : kids) register_af(*kid);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        }
    }

    void xobject(const StreamPtr& s) { pending_.push_back({Kind::XObject, DictPtr(s, &s->dict)}); }
    void font(DictPtr d) { pending_.push_back({Kind::Font, std::move(d)}); }
    void resources(DictPtr d) { pending_.push_back({Kind::Resources, std::move(d)}); }

    // Works off the queued XObjects, fonts and resource dictionaries; the
    // walk is iterative, so deeply nested resources cannot exhaust the stack.
    void drain() {
        while (!pending_.empty()) {
            Item item = std::move(pending_.back());
            pending_.pop_back();
            const CosDict& d = *item.dict;
            switch (item.kind) {
                case Kind::XObject:
                    if (!mark(&d)) break;
                    register_af(d);
                    if (name_entry(doc_, d, "Subtype") == "Form")
                        if (DictPtr r = dict_entry(doc_, d, "Resources")) resources(std::move(r));
                    break;
                case Kind::Font:
                    if (!mark(&d)) break;
                    if (name_entry(doc_, d, "Subtype") == "Type3")
                        if (DictPtr r = dict_entry(doc_, d, "Resources")) resources(std::move(r));
                    break;
                case Kind::Resources:
                    walk_resources(d);
                    break;
            }
        }
    }

  private:
    enum class Kind { XObject, Font, Resources };
    struct Item {
        Kind kind;
        DictPtr dict;
    };

    bool mark(const CosDict* d) { return visited_.insert(identity(d, ID_WRAP)).second; }

    void first_font_of(const CosDict& gs) {
        ArrayPtr f = array_entry(doc_, gs, "Font");
        if (!f || f->empty()) return;
        if (DictPtr font_dict = doc_.resolve(f->front()).dict_ptr()) font(std::move(font_dict));
    }

    // Only membership in `found` matters, so the queue's order is free.
    void walk_resources(const CosDict& r) {
        if (!mark(&r)) return;
        if (DictPtr xo = dict_entry(doc_, r, "XObject"))
            for (const auto& e : xo->entries)
                if (StreamPtr s = doc_.resolve(e.value).stream_ptr()) xobject(s);
        if (DictPtr gs = dict_entry(doc_, r, "ExtGState"))
            for (const auto& e : gs->entries)
                if (const CosValue r_ = doc_.resolve(e.value); const CosDict* g = r_.as_dict())
                    first_font_of(*g);
        if (DictPtr patterns = dict_entry(doc_, r, "Pattern")) {
            for (const auto& e : patterns->entries) {
                const CosValue v = doc_.resolve(e.value);
                if (StreamPtr s = v.stream_ptr()) {
                    if (mark(&s->dict))
                        if (DictPtr pr = dict_entry(doc_, s->dict, "Resources")) resources(pr);
                } else if (const CosDict* p = v.as_dict()) {
                    if (mark(p))
                        if (DictPtr g = dict_entry(doc_, *p, "ExtGState")) first_font_of(*g);
                }
            }
        }
        if (DictPtr fonts = dict_entry(doc_, r, "Font"))
            for (const auto& e : fonts->entries)
                if (DictPtr f = doc_.resolve(e.value).dict_ptr()) font(std::move(f));
    }

    const PdfDocument& doc_;
    std::unordered_set<std::uint64_t> visited_;
    std::vector<Item> pending_;
};

}  // namespace

std::unordered_set<std::uint64_t> associated_file_ids(const PdfDocument& doc) {
    Registrar reg(doc);
    if (DictPtr cat = catalog_dict(doc)) {
        reg.register_af(*cat);
        if (DictPtr root = dict_entry(doc, *cat, "StructTreeRoot")) reg.struct_elems(root);
    }
    for (const pd::PageInfo& page : pd::collect_pages(doc)) {
        reg.register_af(*page.page);
        if (ArrayPtr annots = array_entry(doc, *page.page, "Annots")) {
            for (const CosValue& e : *annots) {
                DictPtr annot = doc.resolve(e).dict_ptr();
                if (!annot) continue;
                reg.register_af(*annot);
                DictPtr ap = dict_entry(doc, *annot, "AP");
                if (!ap) continue;
                for (const auto& a : ap->entries) {
                    const CosValue v = doc.resolve(a.value);
                    if (StreamPtr s = v.stream_ptr()) {
                        reg.xobject(s);
                    } else if (const CosDict* states = v.as_dict()) {
                        for (const auto& st : states->entries)
                            if (StreamPtr s2 = doc.resolve(st.value).stream_ptr()) reg.xobject(s2);
                    }
                    reg.drain();
                }
            }
        }
        if (page.resources) {
            reg.resources(page.resources);
            reg.drain();
        }
    }
    return std::move(reg.found);
}

}  // namespace zandor_validation::bridge::af
