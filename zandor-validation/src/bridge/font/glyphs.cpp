// Glyph presence in embedded font programs, the CharSet and CIDSet checks
// (ISO 32000-1, 9.8.3: a subset's CharSet lists its glyph names, its CIDSet
// has a bit per CID it holds) and the glyph model objects.

#include "glyphs.hpp"

#include <utility>

#include <tovik_common/utf8.hpp>
#include <zandor_parser/content.hpp>

#include "../content.hpp"

namespace zandor_validation::bridge::font {
namespace {

using fontprog::CffProgram;
using fontprog::FontProgram;
using fontprog::T1Program;
using fontprog::TtProgram;
using zandor_parser::content::Operand;

Presence present_if(bool held) { return held ? Presence::Present : Presence::Absent; }

// Glyph names are kept as text, one character per name byte; dictionary
// keys compare the bytes themselves.
std::string name_bytes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            out += static_cast<char>((c & 0x03) << 6 | (text[++i] & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Presence cid_font_presence(const GfPDFont& font, const FontProgram& program,
                           std::optional<std::int64_t> cid) {
    if (!cid) return Presence::Undecided;
    const auto subtype = name_entry(*font.document(), *font.dict(), "Subtype");
    if (subtype == "CIDFontType0") {
        if (const CffProgram* cff = program.cff()) return present_if(cff->cid_present(*cid));
        return Presence::Undecided;
    }
    if (subtype == "CIDFontType2") {
        const TtProgram* tt = program.truetype();
        if (!tt) return Presence::Undecided;
        if (*cid == 0) return Presence::Absent;
        const auto gid = cid_to_gid(font, static_cast<std::uint64_t>(*cid));
        if (!gid) return Presence::Undecided;
        return present_if(*gid < tt->num_glyphs);
    }
    return Presence::Undecided;
}

Presence truetype_presence(const GfPDFont& font, const TtProgram& tt, std::uint32_t code) {
    const auto& doc = *font.document();
    if (!font.symbolic() && font.dict()->contains_key("Encoding")) {
        const auto names = truetype_encoding_array(doc, font.dict());
        if (!names || code >= names->size()) return Presence::Undecided;
        const std::string& name = (*names)[code];
        if (name == ".notdef") return Presence::Absent;
        const auto gid = tt.gid_for_name(name);
        return present_if(gid && *gid != 0 && *gid < tt.num_glyphs);
    }
    if (tt.subtable(3, 0)) {
        const auto gid = tt.gid_from_30(code);
        return present_if(gid && *gid != 0);
    }
    if (const auto* mac = tt.subtable(1, 0)) return present_if(mac->glyphs.contains(code));
    return Presence::Absent;
}

Presence type1_presence(const GfPDFont& font, const FontProgram& program, std::uint32_t code) {
    const auto name = font.pdf_encoding_name(code);
    if (program.truetype()) return Presence::Undecided;
    if (const T1Program* t1 = program.type1()) {
        if (name) return present_if(t1->contains_glyph(*name));
        const auto builtin = t1->builtin_encoding.find(code);
        if (builtin == t1->builtin_encoding.end()) return Presence::Undecided;
        return present_if(t1->contains_glyph(builtin->second));
    }
    if (!name) return Presence::Undecided;
    return present_if(program.cff()->glyph_names.contains(*name));
}

// Whether a font program holds a CID, for the CIDSet check; none when the
// program is not asked (Type 1).
std::optional<bool> program_holds_cid(const GfPDFont& font, const FontProgram& program,
                                      std::int64_t cid) {
    if (const TtProgram* tt = program.truetype()) {
        const auto gid = cid_to_gid(font, static_cast<std::uint64_t>(cid));
        return gid && *gid < tt->num_glyphs;
    }
    if (const CffProgram* cff = program.cff()) {
        if (cff->is_cid) return cff->cids.contains(static_cast<std::uint64_t>(cid));
        return cid >= 0 && static_cast<std::uint64_t>(cid) < cff->n_glyphs;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> cid_to_gid(const PdfDocument& doc, const CosDict& cid_font,
                                        std::uint64_t cid) {
    const auto map = entry(doc, cid_font, "CIDToGIDMap");
    const StreamPtr stream = map ? map->stream_ptr() : nullptr;
    if (!stream) {
        // Missing, /Identity or malformed: the CID is the glyph index.
        if (cid < 65536) return static_cast<std::uint16_t>(cid);
        return std::nullopt;
    }
    auto& cached = DECODED.gid_maps[stream.get()];
    if (!cached.stream) {
        cached.stream = stream;
        const Bytes data = decode(doc, *stream).value_or(Bytes{});
        cached.gids.reserve(data.size() / 2);
        for (std::size_t i = 0; i + 2 <= data.size(); i += 2)
            cached.gids.push_back(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));
    }
    if (cid < cached.gids.size()) return cached.gids[cid];
    return std::nullopt;
}

std::optional<std::uint16_t> cid_to_gid(const GfPDFont& cid_font, std::uint64_t cid) {
    return cid_to_gid(*cid_font.document(), *cid_font.dict(), cid);
}

bool cid_set_has(std::span<const std::uint8_t> cid_set, std::uint64_t cid) {
    const std::uint64_t byte = cid / 8;
    return byte < cid_set.size() && (cid_set[byte] & (0x80u >> (cid % 8))) != 0;
}

std::set<std::string> char_set_names(const PdfDocument& doc, const CosDict& descriptor) {
    std::set<std::string> names;
    const auto value = entry(doc, descriptor, "CharSet");
    const CosString* text = value ? value->as_string() : nullptr;
    if (!text) return names;
    for (const auto& token : zandor_parser::content::parse_content(text->value))
        if (const auto* operand = std::get_if<Operand>(&token))
            if (const CosName* name = operand->value.as_name()) names.insert(name->as_string());
    return names;
}

Presence glyph_present(const GfPDFont& font, std::uint32_t code, std::optional<std::int64_t> cid) {
    return glyph_present_in(font, font.program().get(), code, cid);
}

Presence glyph_present_in(const GfPDFont& font, const FontProgram* program, std::uint32_t code,
                          std::optional<std::int64_t> cid) {
    if (!program) return Presence::Undecided;
    const std::string_view type = font.type_name();
    if (type == PD_CID_FONT) return cid_font_presence(font, *program, cid);
    if (type == PD_TRUETYPE_FONT) {
        const TtProgram* tt = program->truetype();
        return tt ? truetype_presence(font, *tt, code) : Presence::Undecided;
    }
    if (type == PD_TYPE1_FONT) return type1_presence(font, *program, code);
    if (type == PD_TYPE0_FONT) {
        const auto descendant = font.descendant();
        return descendant ? glyph_present_in(*descendant, program, code, cid) : Presence::Undecided;
    }
    return Presence::Undecided;
}

FontStreamPtr type3_charproc(const GfPDFont& font, std::uint32_t code) {
    const auto name = font.pdf_encoding_name(code);
    if (!name) return nullptr;
    const auto& doc = *font.document();
    const DictPtr procs = dict_entry(doc, *font.dict(), "CharProcs");
    if (!procs) return nullptr;
    return stream_entry(doc, *procs, name_bytes(*name));
}

std::shared_ptr<const EncodingArray> truetype_encoding_array(const PdfDocument& doc,
                                                             const FontDictPtr& dict) {
    auto& cached = DECODED.truetype_encodings[dict.get()];
    if (cached.dict) return cached.names;
    cached.dict = dict;
    const auto encoding = entry(doc, *dict, "Encoding");
    if (!encoding) return nullptr;
    auto names = std::make_shared<EncodingArray>();
    auto fill = [&](const font_tables::EncodingTable& table) {
        for (std::size_t code = 0; code < names->size(); ++code)
            (*names)[code] = std::string(table[code]);
    };
    if (const CosName* name = encoding->as_name()) {
        if (name->is("MacRomanEncoding"))
            fill(font_tables::MAC_ROMAN_ENCODING);
        else if (name->is("WinAnsiEncoding"))
            fill(font_tables::WIN_ANSI_ENCODING);
        else
            return nullptr;
    } else if (encoding->as_dict()) {
        // The base encoding and /Differences as the dictionary declares them.
        const auto declared = declared_encoding(doc, dict);
        fill(declared->base ? *declared->base : font_tables::STANDARD_ENCODING);
        for (const auto& [code, glyph] : declared->differences)
            if (code < names->size()) (*names)[code] = glyph;
        for (std::size_t code = 0; code < names->size(); ++code)
            if ((*names)[code] == ".notdef")
                (*names)[code] = std::string(font_tables::STANDARD_ENCODING[code]);
    } else {
        return nullptr;
    }
    cached.names = std::move(names);
    return cached.names;
}

bool cid_set_lists_all_glyphs(const GfPDFont& cid_font) {
    const ProgramPtr program = cid_font.program();
    if (!program) return false;
    const auto& doc = *cid_font.document();
    const DictPtr descriptor = GfPDFont::descriptor(doc, *cid_font.dict());
    if (!descriptor) return true;
    const StreamPtr cid_set = stream_entry(doc, *descriptor, "CIDSet");
    if (!cid_set) return true;
    const GlyphUsage* usage = used_glyphs(cid_font.dict().get());
    if (!usage || usage->cids.empty()) return true;
    const Bytes bits = decode(doc, *cid_set).value_or(Bytes{});
    for (const std::int64_t cid : usage->cids) {
        if (cid == 0) continue;
        const auto held = program_holds_cid(cid_font, *program, cid);
        if (held && *held && !cid_set_has(bits, static_cast<std::uint64_t>(cid))) return false;
    }
    return true;
}

bool char_set_lists_all_glyphs(const GfPDFont& font) {
    const ProgramPtr program = font.program();
    if (!program || program->truetype()) return false;
    const GlyphUsage* usage = used_glyphs(font.dict().get());
    if (!usage || usage->names.empty()) return true;
    const auto& doc = *font.document();
    const DictPtr descriptor = GfPDFont::descriptor(doc, *font.dict());
    const std::set<std::string> listed =
        descriptor ? char_set_names(doc, *descriptor) : std::set<std::string>{};
    const T1Program* t1 = program->type1();
    const CffProgram* cff = program->cff();
    for (const std::string& name : usage->names) {
        const bool held = t1 ? t1->contains_glyph(name) : cff->glyph_names.contains(name);
        if (held && !listed.contains(name)) return false;
    }
    return true;
}

bool differences_are_unicode_compliant(const GfPDFont& font) {
    const auto& doc = *font.document();
    if (!GfPDFont::matching_font_file(doc, *font.dict())) return true;
    const ProgramPtr program = font.program();
    const TtProgram* tt = program ? program->truetype() : nullptr;
    if (!tt || !tt->subtable(3, 1)) return false;
    const DictPtr encoding = dict_entry(doc, *font.dict(), "Encoding");
    const ArrayPtr differences = encoding ? array_entry(doc, *encoding, "Differences") : nullptr;
    if (!differences) return true;
    for (const CosValue& element : *differences) {
        const CosValue value = doc.resolve(element);
        if (const CosName* name = value.as_name())
            if (!fontprog::agl_contains(name->as_string())) return false;
    }
    return true;
}

namespace {

bool private_use(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
           (c >= 0x100000 && c <= 0x10FFFD);
}

// Whether UTF-8 text holds a Private Use Area character.
bool has_private_use(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (private_use(tovik_common::utf8::next_loose(text, i))) return true;
    return false;
}

// The text of a glyph name: its Adobe Glyph List character, a blank for a
// Symbol or ZapfDingbats name outside the list, else none.
std::optional<std::string> name_text(std::string_view name) {
    if (const auto cp = fontprog::agl_lookup(name)) {
        std::string text;
        if (*cp <= 0x10FFFF && (*cp < 0xD800 || *cp > 0xDFFF))
            append_utf8(text, static_cast<char32_t>(*cp));
        return text;
    }
    if (fontprog::symbol_or_zapf_name(name)) return " ";
    return std::nullopt;
}

// What one call shows with: the font, its program, the key its glyphs are
// recorded under, and for a Type 0 font the cut of its strings and the
// CID-to-Unicode map its CIDSystemInfo names.
struct ShowContext {
    FontPtr font;
    // The view the presence and width questions go to: for a Type 0 font its
    // descendant CIDFont (whose answers the Type 0 font gives), else the font.
    FontPtr view;
    ProgramPtr program;
    const void* key = nullptr;
    bool cid_glyphs = false;
    Type0Cut cut;
    std::shared_ptr<const font_tables::ToUnicodeCMap> ucs2;
    std::shared_ptr<const ToUnicodeState> tounicode;
};

std::optional<std::string> glyph_text(const ShowContext& show, const ShownCode& code,
                                      const std::optional<std::string>& encoding_name) {
    if (show.tounicode) {
        switch (show.tounicode->kind) {
            case ToUnicodeState::Kind::Identity: {
                // The code's low 16 bits as one UTF-16 unit.
                const auto unit = static_cast<char32_t>(code.code & 0xFFFF);
                std::string text;
                append_utf8(text, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : unit);
                return text;
            }
            case ToUnicodeState::Kind::Map:
                if (show.tounicode->map)
                    if (auto text = show.tounicode->map->get_unicode(code.code)) return text;
                break;
            case ToUnicodeState::Kind::Absent:
                break;
        }
    }
    if (show.cid_glyphs) {
        if (show.ucs2 && code.cid && *code.cid >= 0 && *code.cid < (std::int64_t{1} << 32))
            return show.ucs2->get_unicode(static_cast<std::uint32_t>(*code.cid));
        return std::nullopt;
    }
    std::optional<std::string> name = encoding_name;
    if (!name && show.program)
        if (const T1Program* t1 = show.program->type1(); t1 && !t1->builtin_encoding.empty())
            if (auto it = t1->builtin_encoding.find(code.code); it != t1->builtin_encoding.end())
                name = it->second;
    return name ? name_text(*name) : std::nullopt;
}

// A glyph model object: what its properties answer, held as plain values
// (a few hundred thousand of them may be alive at once), each property made
// when asked.
class GfGlyph final : public ModelObject {
  public:
    enum Flag : std::uint16_t {
        CID_GLYPH = 1 << 0,
        HAS_TEXT = 1 << 1,
        PRIVATE_USE = 1 << 2,
        HAS_NAME = 1 << 3,
        PRESENCE_KNOWN = 1 << 4,
        PRESENT = 1 << 5,
        HAS_PROGRAM_WIDTH = 1 << 6,
        HAS_DICTIONARY_WIDTH = 1 << 7,
    };

    std::string_view type_name() const override { return has(CID_GLYPH) ? "CIDGlyph" : "Glyph"; }
    Prop property(std::string_view name) const override {
        if (name == "renderingMode") return Value::integer(rendering_mode);
        if (name == "toUnicode") return has(HAS_TEXT) ? str(text) : Value::null();
        if (name == "unicodePUA") return boolean(has(PRIVATE_USE));
        if (name == "name") return has(HAS_NAME) ? str(glyph_name) : Value::null();
        if (name == "CID") return has(CID_GLYPH) ? Prop(Value::integer(cid)) : std::nullopt;
        if (name == "isGlyphPresent")
            return has(PRESENCE_KNOWN) ? boolean(has(PRESENT)) : Value::null();
        if (name == "widthFromFontProgram")
            return has(HAS_PROGRAM_WIDTH) ? Value::real(program_width) : Value::null();
        if (name == "widthFromDictionary")
            return has(HAS_DICTIONARY_WIDTH) ? Value::real(dictionary_width) : Value::null();
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

    // The bytes this object holds, with what its texts hold beyond their own storage.
    std::size_t held_bytes() const {
        const auto beyond = [](const std::string& s) {
            return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
        };
        return sizeof(*this) + beyond(text) + beyond(glyph_name);
    }

    bool has(Flag f) const { return (flags & f) != 0; }
    void set(Flag f, bool on = true) {
        if (on) flags = static_cast<std::uint16_t>(flags | f);
    }
    void set_presence(Presence p) {
        set(PRESENCE_KNOWN, p != Presence::Undecided);
        set(PRESENT, p == Presence::Present);
    }
    void set_program_width(std::optional<double> w) {
        set(HAS_PROGRAM_WIDTH, w.has_value());
        program_width = w.value_or(0);
    }
    void set_dictionary_width(double w) {
        set(HAS_DICTIONARY_WIDTH);
        dictionary_width = w;
    }

    std::uint64_t id_ = 0;
    std::int64_t cid = 0;
    double program_width = 0;
    double dictionary_width = 0;
    std::string text;
    std::string glyph_name;
    std::int64_t rendering_mode = 0;
    std::uint16_t flags = 0;
};

// What keeping one more glyph costs beside the object: the shared handle's
// control block, its entry among the glyphs made (key, font, handle, list node
// and bucket) and its glyph name or CID among the glyphs a font used.
constexpr std::size_t GLYPH_ENTRY_BYTES = 16 + sizeof(GlyphKey) + sizeof(CachedGlyph) + 24 + 64;

std::shared_ptr<GfGlyph> glyph_object(const ShowContext& show, const ShownCode& code) {
    const GfPDFont& font = *show.font;
    auto glyph = std::make_shared<GfGlyph>();
    glyph->id_ = take_counter_id();
    const bool type3 = font.type_name() == PD_TYPE3_FONT;
    // A symbolic TrueType font's encoding gives no names.
    const std::optional<std::string> encoding_name =
        show.cid_glyphs ? std::nullopt : font.pdf_encoding_name(code.code);
    std::optional<std::string> text = glyph_text(show, code, encoding_name);

    glyph->rendering_mode = font.rendering_mode();
    glyph->set(GfGlyph::CID_GLYPH, show.cid_glyphs);
    if (text) {
        glyph->set(GfGlyph::HAS_TEXT);
        glyph->set(GfGlyph::PRIVATE_USE, has_private_use(*text));
        glyph->text = std::move(*text);
    }

    record_use(show.key, encoding_name, show.cid_glyphs ? code.cid : std::nullopt);
    const GfPDFont& view = *show.view;
    const Presence presence = type3
                                  ? Presence::Undecided
                                  : glyph_present_in(view, show.program.get(), code.code, code.cid);
    if (show.cid_glyphs) {
        if (show.program && presence == Presence::Absent) {
            glyph->set(GfGlyph::HAS_NAME);
            glyph->glyph_name = ".notdef";
        }
        glyph->cid = code.cid.value_or(0);
    } else if (encoding_name) {
        glyph->set(GfGlyph::HAS_NAME);
        glyph->glyph_name = *encoding_name;
    }
    if (type3) {
        if (encoding_name)
            glyph->set_presence(type3_charproc(font, code.code) != nullptr ? Presence::Present
                                                                           : Presence::Absent);
        glyph->set_program_width(font.type3_charproc_width(code.code));
        glyph->set_dictionary_width(font.width_from_dictionary(code.code, code.cid));
    } else if (show.program) {
        glyph->set_presence(code.code == 0 ? Presence::Present : presence);
        glyph->set_program_width(program_width(view, *show.program, code.code, code.cid));
        glyph->set_dictionary_width(view.width_from_dictionary(code.code, code.cid));
    }
    return glyph;
}

}  // namespace

namespace {

// The font's side of a showing, and the codes of its strings: all of them
// when at most `allowed`, else at least one more (no string is cut further
// than needed to tell, a code taking four bytes at most). Empty when the
// font cannot be typed or a Type 0 font's strings cannot be cut.
struct Shown {
    ShowContext show;
    std::vector<std::vector<ShownCode>> codes;
    std::size_t total = 0;
    bool usable = false;
};

Shown shown_codes(const FontPtr& font, std::span<const std::span<const std::uint8_t>> strings,
                  std::size_t allowed) {
    Shown out;
    if (!font) return out;
    ShowContext& show = out.show;
    show.font = font;
    const PdfDocument& doc = *font->document();
    const FontDictPtr& font_dict = font->dict();
    show.key = font_dict.get();
    show.cid_glyphs = show.font->type_name() == PD_TYPE0_FONT;
    if (show.cid_glyphs) {
        if (const DictPtr descendant = GfPDFont::descendant_dict(doc, *font_dict))
            show.key = descendant.get();
        show.cut = type0_cut(doc, *font_dict);
        if (!show.cut.usable()) return out;
    }
    out.usable = true;
    for (const auto whole : strings) {
        const auto bytes = whole.first(std::min(whole.size(), 4 * (allowed - out.total) + 4));
        out.codes.push_back(show.cid_glyphs ? show.cut.codes(bytes) : simple_codes(bytes));
        out.total += out.codes.back().size();
        if (out.total > allowed) break;
    }
    return out;
}

bool charge(const Shown& shown, bool* too_many) {
    if (!shown.usable) return false;
    if (shown.total > OPERATOR_TOKENS_BUDGET) {
        OPERATOR_BUDGET_PASSED = true;
        if (too_many) *too_many = true;
        return false;
    }
    return charge_work(shown.total);
}

std::vector<ModelHandle> glyph_objects(Shown& shown) {
    std::vector<ModelHandle> glyphs;
    ShowContext& show = shown.show;
    const PdfDocument& doc = *show.font->document();
    const FontDictPtr& font_dict = show.font->dict();
    show.view = show.cid_glyphs ? show.font->descendant() : show.font;
    if (!show.view) show.view = show.font;
    show.program = show.font->program();
    bool ucs2_read = false;
    glyphs.reserve(shown.total);
    for (const std::vector<ShownCode>& codes : shown.codes) {
        if (codes.empty()) continue;
        if (!show.tounicode) show.tounicode = show.font->tounicode();
        if (show.cid_glyphs && !ucs2_read) {
            ucs2_read = true;
            if (const DictPtr info = GfPDFont::cid_system_info(doc, *font_dict)) {
                const auto registry = string_entry(doc, *info, "Registry");
                const auto ordering = string_entry(doc, *info, "Ordering");
                if (registry && ordering)
                    show.ucs2 = font_tables::ucs2_cmap(*registry + "-" + *ordering + "-UCS2");
            }
        }
        for (const ShownCode& code : codes) {
            const GlyphKey key{font_dict.get(), show.font->rendering_mode(), code.code,
                               code.cid.value_or(-1)};
            if (const auto known = DECODED.glyphs.find(key); known != DECODED.glyphs.end()) {
                glyphs.push_back(known->second.glyph);
                continue;
            }
            // A glyph not met before is kept until the validation ends; past
            // what the glyphs may hold, no more are made.
            if (!charge_glyphs(sizeof(GfGlyph) + GLYPH_ENTRY_BYTES)) continue;
            auto glyph = glyph_object(show, code);
            (void)charge_glyphs(glyph->held_bytes() - sizeof(GfGlyph));
            glyphs.push_back(DECODED.glyphs.emplace(key, CachedGlyph{font_dict, std::move(glyph)})
                                 .first->second.glyph);
        }
    }
    return glyphs;
}

}  // namespace

bool charge_shown_codes(const FontPtr& font, std::span<const std::span<const std::uint8_t>> strings,
                        bool* too_many) {
    return charge(shown_codes(font, strings, std::min(OPERATOR_TOKENS_BUDGET, WORK_BUDGET_LEFT)),
                  too_many);
}

std::vector<ModelHandle> charged_glyphs_for(
    const FontPtr& font, std::span<const std::span<const std::uint8_t>> strings) {
    Shown shown = shown_codes(font, strings, OPERATOR_TOKENS_BUDGET);
    if (!shown.usable || shown.total > OPERATOR_TOKENS_BUDGET) return {};
    return glyph_objects(shown);
}

std::vector<ModelHandle> used_glyphs_for(const FontPtr& font,
                                         std::span<const std::span<const std::uint8_t>> strings,
                                         bool* too_many) {
    Shown shown = shown_codes(font, strings, std::min(OPERATOR_TOKENS_BUDGET, WORK_BUDGET_LEFT));
    if (!charge(shown, too_many)) return {};
    return glyph_objects(shown);
}

void reset_glyph_state() {
    clear_used_glyphs();
    DECODED.cmaps.clear();
    DECODED.gid_maps.clear();
    DECODED.truetype_encodings.clear();
    DECODED.type3_widths.clear();
    DECODED.glyphs.clear();
}

void release_glyph_objects() { DECODED.glyphs = {}; }

std::shared_ptr<DecodedTables> take_decoded_tables() {
    return std::make_shared<DecodedTables>(std::exchange(DECODED, DecodedTables{}));
}

void restore_decoded_tables(std::shared_ptr<DecodedTables> tables) {
    DECODED = tables ? std::move(*tables) : DecodedTables{};
}

}  // namespace zandor_validation::bridge::font
