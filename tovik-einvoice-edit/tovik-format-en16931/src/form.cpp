#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include "text.hpp"

namespace tovik_format_en16931::form {

using term_meta::ChildKind;
using term_meta::ChildMeta;
using term_meta::GroupMeta;

bool FormField::is_empty() const {
    for (const value::Value& v : values)
        if (!v.text.empty()) return false;
    return true;
}

std::string FormGroup::title() const {
    if (index) return fmt::format("{} {}", meta->name_en, *index + 1);
    return std::string(meta->name_en);
}

// Recursion follows the form tree, which mirrors the constant term table
// (at most four groups deep), never the input.
std::size_t FormGroup::term_count() const {
    std::size_t n = fields.size();
    for (const FormGroup& g : groups) n += g.term_count();
    return n;
}

std::size_t FormGroup::filled_count() const {
    std::size_t n = 0;
    for (const FormField& f : fields)
        if (!f.is_empty()) ++n;
    for (const FormGroup& g : groups) n += g.filled_count();
    return n;
}

Towards towards(std::string_view group_key, std::string_view key) {
    if (key.starts_with(group_key) &&
        (key.size() == group_key.size() || key[group_key.size()] == '/'))
        return Towards::OnTheWay;
    if (group_key.starts_with(key) && group_key.size() > key.size() && group_key[key.size()] == '[')
        return Towards::Instance;
    return Towards::Apart;
}

Collector::Collector() { stack_.push_back(Raw{}); }

Collector::Collector(std::string_view towards) : towards_(towards) {
    stack_.push_back(Raw{});
    keys_.emplace_back();
    open_.push_back(true);
}

void Collector::term(const term_meta::TermMeta& term, std::span<const value::Value> values) {
    if (skipped_ > 0 || (towards_ && !open_.back())) return;
    stack_.back().terms.emplace_back(term.id,
                                     std::vector<value::Value>(values.begin(), values.end()));
}

void Collector::group_start(const GroupMeta& group, std::optional<std::size_t> index) {
    if (skipped_ > 0) {
        ++skipped_;
        return;
    }
    if (towards_ && !open_.back()) {
        // Below a frame whose content is not gathered.
        skipped_ = 1;
        return;
    }
    Raw frame;
    frame.id = group.id;
    stack_.push_back(std::move(frame));
    if (towards_) {
        std::string key = keys_.back();
        key.append("/").append(group.id);
        if (index) key.append("[").append(std::to_string(*index)).append("]");
        open_.push_back(towards(key, *towards_) == Towards::OnTheWay);
        keys_.push_back(std::move(key));
    }
}

bool Collector::walks_into() const { return !towards_ || (skipped_ == 0 && open_.back()); }

void Collector::group_end(const GroupMeta&) {
    if (skipped_ > 0) {
        --skipped_;
        return;
    }
    if (stack_.size() <= 1) return;
    if (towards_) {
        keys_.pop_back();
        open_.pop_back();
    }
    Raw top = std::move(stack_.back());
    stack_.pop_back();
    stack_.back().groups.push_back(std::move(top));
}

Raw Collector::finish() {
    if (stack_.empty()) tovik_common::fatal("root frame");
    Raw root = std::move(stack_.back());
    stack_.clear();
    return root;
}

std::optional<std::string> join(const std::optional<std::string>& parent, std::string_view relative,
                                bool indexed, std::size_t index) {
    std::string result;
    if (relative.starts_with("/")) {
        result = std::string(relative.substr(1));
    } else if (!parent) {
        return std::nullopt;
    } else if (parent->empty()) {
        result = std::string(relative);
    } else {
        result.reserve(parent->size() + 1 + relative.size() + 8);
        result.append(*parent).append("/").append(relative);
    }
    if (indexed) result.append("[").append(std::to_string(index + 1)).append("]");
    return result;
}

namespace {

// A path that value edits can create: one alternative, no parent step, at
// least one element step.
bool writable(std::string_view path_text, const binding::SyntaxBinding& binding) {
    auto parsed = path::parse::parse(path_text, binding);
    if (!parsed || (*parsed)->paths.size() != 1) return false;
    bool element = false;
    for (const path::Step& s : (*parsed)->paths.front().steps) {
        if (s.kind == path::Step::Kind::Parent) return false;
        if (s.kind == path::Step::Kind::Elem) element = true;
    }
    return element;
}

// Joins and resolves parent steps: each ".." takes away the element step
// before it (of the parent's path, or of the relative path itself).
std::optional<std::string> join_resolved(const std::optional<std::string>& parent,
                                         std::string_view relative, bool indexed,
                                         std::size_t index) {
    auto joined = join(parent, relative, false, 0);
    if (!joined) return std::nullopt;
    if (joined->find("..") != std::string::npos) {
        const auto steps = path::parse::split_top_level(*joined, '/');
        std::vector<std::string_view> out;
        for (std::string_view s : steps) {
            const std::string_view t = text::trim(s);
            if (t == "..") {
                while (!out.empty() && text::trim(out.back()) == ".") out.pop_back();
                if (out.empty()) return std::nullopt;
                out.pop_back();
            } else {
                out.push_back(s);
            }
        }
        if (out.empty()) return std::nullopt;
        std::string r;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i > 0) r += '/';
            r += out[i];
        }
        joined = std::move(r);
    }
    if (indexed) *joined += fmt::format("[{}]", index + 1);
    return joined;
}

// What the form needs to know of a binding path, from the parse cache.
struct Shape {
    bool simple = false;  // parses, one alternative, no parent step
    bool absolute = false;
    bool element = false;  // has an element step
    bool last_element = false;
};

Shape shape_of(std::string_view relative, const binding::SyntaxBinding& binding) {
    Shape shape;
    if (relative.find("..") != std::string_view::npos ||
        text::trim(relative).size() != relative.size())
        return shape;
    auto parsed = path::parse::parse(relative, binding);
    if (!parsed || (*parsed)->paths.size() != 1) return shape;
    const path::Path& p = (*parsed)->paths.front();
    for (const path::Step& s : p.steps) {
        if (s.kind == path::Step::Kind::Parent) return shape;
        shape.element = shape.element || s.kind == path::Step::Kind::Elem;
    }
    shape.simple = true;
    shape.absolute = p.absolute;
    shape.last_element = p.steps.back().kind == path::Step::Kind::Elem;
    return shape;
}

// The common case, a binding path of one alternative without parent steps
// below a writable parent path (or none needed): the joined path is writable
// when the parts are, so the joined text, which carries instance positions,
// is not parsed. Nothing when the case does not apply.
std::optional<std::optional<std::string>> bound_path_simple(
    const std::optional<std::string>& parent, bool parent_writable, std::string_view relative,
    bool indexed, std::size_t index, const binding::SyntaxBinding& binding) {
    const Shape shape = shape_of(relative, binding);
    if (!shape.simple || (indexed && !shape.last_element)) return std::nullopt;
    auto joined = join(parent, relative, indexed, index);
    if (!joined) return std::optional<std::string>();
    if (!shape.absolute && !parent->empty()) {
        if (!parent_writable) return std::nullopt;
        return joined;
    }
    if (!shape.element) return std::optional<std::string>();
    return joined;
}

std::optional<std::string> bound_path_below(const std::optional<std::string>& parent,
                                            bool parent_writable, std::string_view relative,
                                            const binding::SyntaxBinding& binding) {
    if (relative.find('|') == std::string_view::npos) {
        if (auto fast = bound_path_simple(parent, parent_writable, relative, false, 0, binding))
            return *fast;
    }
    return bound_path(parent, relative, false, 0, binding);
}

// Whether a group's bound path is writable, from its parts.
bool group_path_writable(const std::optional<std::string>& parent, bool parent_writable,
                         std::string_view group_path, bool indexed,
                         const binding::SyntaxBinding& binding) {
    const Shape shape = shape_of(group_path, binding);
    if (!shape.simple || (indexed && !shape.last_element)) return false;
    if (shape.absolute || (parent && parent->empty())) return shape.element;
    return parent && parent_writable;
}

// "{parent}/{id}", the form-key template.
std::string slash(std::string_view parent, std::string_view id) {
    std::string key;
    key.reserve(parent.size() + 1 + id.size() + 6);
    key.append(parent).append("/").append(id);
    return key;
}

}  // namespace

std::optional<std::string> bound_path(const std::optional<std::string>& parent,
                                      std::string_view relative, bool indexed, std::size_t index,
                                      const binding::SyntaxBinding& binding) {
    if (relative.find('|') == std::string_view::npos) {
        auto candidate = join_resolved(parent, relative, indexed, index);
        if (candidate && writable(*candidate, binding)) return candidate;
        return std::nullopt;
    }
    for (std::string_view alternative : path::parse::split_top_level(relative, '|')) {
        auto candidate = join_resolved(parent, text::trim(alternative), indexed, index);
        if (candidate && writable(*candidate, binding)) return candidate;
    }
    return std::nullopt;
}

namespace {

FormGroup build_group_in(const GroupMeta& meta, const Raw* frame, std::optional<std::size_t> index,
                         const ChildMeta* entry, std::string key,
                         const binding::SyntaxBinding& binding, std::optional<std::string> path,
                         bool path_writable, std::optional<std::string_view> towards_key = {}) {
    FormGroup group;
    group.index = index;
    group.meta = &meta;
    group.required = entry ? entry->required : true;
    group.repeatable = entry ? entry->repeatable : false;
    group.kind = entry ? entry->kind : ChildKind::Group;
    group.present = frame != nullptr;
    // Towards a key: an instance of the key's bundle is built without content.
    if (towards_key && towards(key, *towards_key) != Towards::OnTheWay) {
        group.key = std::move(key);
        group.path = std::move(path);
        return group;
    }
    group.fields.reserve(meta.children.size());
    // Towards a key: whether a subgroup with that key is built at all.
    auto wanted = [&](std::string_view sub_key) {
        return !towards_key || towards(sub_key, *towards_key) != Towards::Apart;
    };
    for (const ChildMeta& child : meta.children) {
        if (child.kind == ChildKind::Term) {
            FormField field;
            field.meta = child.term;
            field.key = slash(key, child.term->id);
            if (frame) {
                for (const auto& [id, values] : frame->terms) {
                    if (id == child.term->id) {
                        field.values = values;
                        break;
                    }
                }
            }
            if (auto term_path = binding.term_path(child.term->id))
                field.path = bound_path_below(path, path_writable, *term_path, binding);
            group.fields.push_back(std::move(field));
            continue;
        }
        const GroupMeta& sub = child.group();
        std::vector<const Raw*> instances;
        if (frame)
            for (const Raw& r : frame->groups)
                if (r.id == sub.id) instances.push_back(&r);
        const auto group_path = binding.group_path(sub.id);
        auto sub_path = [&](bool indexed, std::size_t i) -> std::optional<std::string> {
            if (child.kind == ChildKind::Flat) return path;
            if (!group_path) return std::nullopt;
            return join(path, *group_path, indexed, i);
        };
        auto sub_writable = [&](bool indexed) {
            if (child.kind == ChildKind::Flat) return path_writable;
            return group_path &&
                   group_path_writable(path, path_writable, *group_path, indexed, binding);
        };
        if (instances.empty()) {
            std::string sub_key = slash(key, sub.id);
            if (!wanted(sub_key)) continue;
            group.groups.push_back(build_group_in(sub, nullptr, std::nullopt, &child,
                                                  std::move(sub_key), binding, sub_path(false, 0),
                                                  sub_writable(false), towards_key));
        } else if (child.repeatable) {
            const std::string bundle_key = slash(key, sub.id);
            // Towards a key: all instances of the key's own bundle, or the one
            // instance on the way to it.
            std::optional<std::size_t> only;
            if (towards_key) {
                const std::string_view k = *towards_key;
                if (!k.starts_with(bundle_key)) continue;
                if (k.size() > bundle_key.size()) {
                    if (k[bundle_key.size()] != '[') continue;
                    const std::size_t close = k.find(']', bundle_key.size());
                    if (close == std::string_view::npos) continue;
                    only = 0;
                    for (char c : k.substr(bundle_key.size() + 1, close - bundle_key.size() - 1)) {
                        if (c < '0' || c > '9' || *only > instances.size()) {
                            only = instances.size();
                            break;
                        }
                        *only = *only * 10 + static_cast<std::size_t>(c - '0');
                    }
                }
            }
            const bool writable_instances = sub_writable(true);
            group.groups.reserve(group.groups.size() + (only ? 1 : instances.size()));
            for (std::size_t i = only.value_or(0); i < instances.size(); ++i) {
                if (only && i != *only) break;
                std::string sub_key = bundle_key;
                sub_key.append("[").append(std::to_string(i)).append("]");
                if (!wanted(sub_key)) continue;
                group.groups.push_back(
                    build_group_in(sub, instances[i], i, &child, std::move(sub_key), binding,
                                   sub_path(true, i), writable_instances, towards_key));
            }
        } else {
            std::string sub_key = slash(key, sub.id);
            if (!wanted(sub_key)) continue;
            group.groups.push_back(build_group_in(sub, instances.front(), std::nullopt, &child,
                                                  std::move(sub_key), binding, sub_path(false, 0),
                                                  sub_writable(false), towards_key));
        }
    }
    group.key = std::move(key);
    group.path = std::move(path);
    return group;
}

}  // namespace

FormGroup build_group(const GroupMeta& meta, const Raw* frame, std::optional<std::size_t> index,
                      const ChildMeta* entry, std::string key,
                      const binding::SyntaxBinding& binding, std::optional<std::string> path) {
    const bool path_writable = path && !path->empty() && writable(*path, binding);
    return build_group_in(meta, frame, index, entry, std::move(key), binding, std::move(path),
                          path_writable);
}

FormGroup FormGroup::build(const terms::invoice::Invoice& invoice,
                           const binding::SyntaxBinding& binding) {
    Collector collector;
    invoice.visit(collector);
    const Raw root = collector.finish();
    return build_group(terms::invoice::Invoice::meta(), &root, std::nullopt, nullptr, "", binding,
                       std::string());
}

FormGroup FormGroup::build_towards(const terms::invoice::Invoice& invoice,
                                   const binding::SyntaxBinding& binding, std::string_view key) {
    Collector collector(key);
    invoice.visit(collector);
    const Raw root = collector.finish();
    // The root's path is empty, which is never writable as a path of its own.
    return build_group_in(terms::invoice::Invoice::meta(), &root, std::nullopt, nullptr, "",
                          binding, std::string(), false, key);
}

}  // namespace tovik_format_en16931::form
