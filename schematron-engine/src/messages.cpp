// Message content and xsl:function bodies, compiled.

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "internal.hpp"

namespace schematron_engine::detail {

namespace m = schematron_model;
using schematron_xpath::FnInstr;

namespace {

CompileResult<XPath> compile_part(std::string_view text, std::string_view what,
                                  std::string_view place,
                                  const schematron_xpath::parser::StaticContext& statics) {
    auto compiled = XPath::compile(text, statics);
    if (!compiled) {
        return std::unexpected(
            CompileError{std::string(place),
                         fmt::format("{} in {} '{}'", compiled.error().display(), what, text)});
    }
    return std::move(*compiled);
}

void static_walk(const m::Message& parts, std::string& out) {
    for (const auto& part : parts) {
        if (const auto* t = std::get_if<m::TextPart>(&part.part)) {
            out += t->text;
        } else if (const auto* e = std::get_if<m::ElementPart>(&part.part)) {
            static_walk(e->children, out);
        } else {
            out += ' ';
        }
    }
}

schematron_xpath::VarName var_name(const m::OptText& ns, const std::string& local) {
    return schematron_xpath::VarName{ns, local};
}

}  // namespace

CompileResult<CompiledParts> compile_parts(const m::Message& parts, std::string_view place,
                                           const schematron_xpath::parser::StaticContext& statics) {
    CompiledParts out;
    for (const auto& part : parts) {
        if (const auto* t = std::get_if<m::TextPart>(&part.part)) {
            out.push_back({CompiledPart::Text{t->text}});
        } else if (const auto* n = std::get_if<m::NamePart>(&part.part)) {
            if (!n->path) {
                out.push_back({CompiledPart::ContextName{}});
            } else {
                out.push_back({CompiledPart::NamePath{
                    TOVIK_TRY(compile_part(*n->path, "name/@path", place, statics))}});
            }
        } else if (const auto* v = std::get_if<m::ValueOfPart>(&part.part)) {
            out.push_back({CompiledPart::ValueOf{
                TOVIK_TRY(compile_part(v->select, "value-of/@select", place, statics))}});
        } else if (const auto* c = std::get_if<m::CopyOfPart>(&part.part)) {
            out.push_back({CompiledPart::CopyOf{
                TOVIK_TRY(compile_part(c->select, "copy-of/@select", place, statics))}});
        } else {
            const auto& e = std::get<m::ElementPart>(part.part);
            out.push_back(
                {CompiledPart::Group{TOVIK_TRY(compile_parts(e.children, place, statics))}});
        }
    }
    return out;
}

SharedText static_message_text(const m::Message& parts) {
    std::string buffer;
    static_walk(parts, buffer);
    return share(collapse_unicode_ws(buffer));
}

CompileResult<schematron_xpath::FnBody> compile_body(const m::FnBody& body, std::string_view place,
                                                     CompileContext& context) {
    schematron_xpath::FnBody out;
    for (const auto& instr : body) {
        if (const auto* v = std::get_if<m::FnVariable>(&instr.instr)) {
            const auto name = var_name(v->namespace_, v->name);
            if (const auto* s = std::get_if<m::FnVarSelect>(&v->value)) {
                auto select = TOVIK_TRY(compile_expr(context, s->select, place));
                out.push_back({FnInstr::Variable{name, std::move(select)}});
            } else if (const auto* t = std::get_if<m::FnVarText>(&v->value)) {
                out.push_back({FnInstr::Variable{name, t->text}});
            } else {
                const auto& b = std::get<m::FnVarBody>(v->value);
                auto value = TOVIK_TRY(compile_body(b.body, place, context));
                out.push_back({FnInstr::VariableBody{name, std::move(value)}});
            }
        } else if (const auto* c = std::get_if<m::FnChoose>(&instr.instr)) {
            FnInstr::Choose choose;
            for (const auto& branch : c->branches) {
                std::optional<XPath> test;
                if (branch.test) test = TOVIK_TRY(compile_expr(context, *branch.test, place));
                auto then = TOVIK_TRY(compile_body(branch.body, place, context));
                choose.branches.push_back({std::move(test), std::move(then)});
            }
            out.push_back({std::move(choose)});
        } else if (const auto* f = std::get_if<m::FnForEach>(&instr.instr)) {
            auto select = TOVIK_TRY(compile_expr(context, f->select, place));
            auto each = TOVIK_TRY(compile_body(f->body, place, context));
            out.push_back({FnInstr::ForEach{std::move(each), std::move(select)}});
        } else if (const auto* s = std::get_if<m::FnSequence>(&instr.instr)) {
            out.push_back({FnInstr::Sequence{TOVIK_TRY(compile_expr(context, s->select, place))}});
        } else {
            const auto& t = std::get<m::FnText>(instr.instr);
            std::string literal = "'";
            for (char ch : t.text) {
                literal += ch;
                if (ch == '\'') literal += '\'';
            }
            literal += '\'';
            out.push_back({FnInstr::Sequence{TOVIK_TRY(compile_expr(context, literal, place))}});
        }
    }
    return out;
}

}  // namespace schematron_engine::detail
