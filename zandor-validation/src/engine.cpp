#include <zandor_validation/engine.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include <tovik_common/fatal.hpp>

#include <zandor_expr/eval.hpp>
#include <zandor_expr/parser.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/bridge/structure.hpp>

namespace zandor_validation::engine {

using zandor_expr::Value;

namespace {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

using VariableTable = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

struct CompiledRule {
    std::vector<std::optional<zandor_expr::Expr>> arguments;
    zandor_expr::Expr test;
    const zandor_profile::Rule* rule;
    std::size_t index;
};

struct CompiledVariable {
    zandor_expr::Expr default_value;
    zandor_expr::Expr update;
    std::string_view name;
    std::string_view object;
};

// Object properties first, then the profile's variables.
class ObjectScope final : public zandor_expr::Scope {
  public:
    ObjectScope(const ModelObject& object, const VariableTable& variables)
        : object_(object), variables_(variables) {}
    std::optional<Value> lookup(std::string_view name) const override {
        if (auto v = object_.property(name)) return v;
        auto it = variables_.find(name);
        if (it == variables_.end()) return std::nullopt;
        return it->second;
    }

  private:
    const ModelObject& object_;
    const VariableTable& variables_;
};

class VarOnlyScope final : public zandor_expr::Scope {
  public:
    explicit VarOnlyScope(const VariableTable& variables) : variables_(variables) {}
    std::optional<Value> lookup(std::string_view name) const override {
        auto it = variables_.find(name);
        if (it == variables_.end()) return std::nullopt;
        return it->second;
    }

  private:
    const VariableTable& variables_;
};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

struct Engine::Impl {
    const zandor_profile::Profile& profile;
    const zandor_model::TypeRegistry& registry;
    std::vector<CompiledVariable> variables;
    std::unordered_map<std::string_view, std::vector<CompiledRule>> rules_by_type;
    std::vector<bool> not_checked;  // per profile rule

    Impl(const zandor_profile::Profile& p, const zandor_model::TypeRegistry& r)
        : profile(p), registry(r) {}
};

namespace {

// What one model type needs during a run: its rules along the type chain (own
// type first) and the variables it updates.
struct TypeInfo {
    std::uint32_t index = 0;  // from 1, in the order the types are met
    std::vector<const CompiledRule*> immediate;
    std::vector<const CompiledRule*> deferred;
    std::vector<const CompiledVariable*> variables;
};

// The segments of the context paths of the objects still waiting, being
// walked or deferred. Paths are materialised only when shown, so a deep graph
// does not copy ever longer texts; a segment goes once nothing refers to it
// (no waiting object, child segment or deferred check), so that a walk over
// millions of objects holds only the segments of its current branch.
class PathSegments {
  public:
    // The root's segment, 0, which stays for the run.
    void root(std::string fragment) { slots_.push_back({0, {}, 0, std::move(fragment), 1}); }

    // A new segment with one reference, for its object.
    std::size_t add(std::size_t parent, std::string_view link, std::size_t position,
                    std::string fragment) {
        ++slots_[parent].refs;
        Segment segment{parent, link, position, std::move(fragment), 1};
        if (free_.empty()) {
            slots_.push_back(std::move(segment));
            return slots_.size() - 1;
        }
        const std::size_t at = free_.back();
        free_.pop_back();
        slots_[at] = std::move(segment);
        return at;
    }
    void hold(std::size_t segment) { ++slots_[segment].refs; }
    void release(std::size_t segment) {
        while (segment != 0 && --slots_[segment].refs == 0) {
            Segment& gone = slots_[segment];
            gone.fragment = std::string();
            free_.push_back(segment);
            segment = gone.parent;
        }
    }

    std::string path(std::size_t segment) const {
        std::vector<std::size_t> chain;
        for (std::size_t s = segment; s != 0; s = slots_[s].parent) chain.push_back(s);
        std::string out = slots_[0].fragment;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Segment& seg = slots_[*it];
            out += fmt::format("/{}[{}]({})", seg.link, seg.position, seg.fragment);
        }
        return out;
    }

  private:
    struct Segment {
        std::size_t parent;
        std::string_view link;
        std::size_t position;
        std::string fragment;
        std::size_t refs;
    };
    std::vector<Segment> slots_;
    std::vector<std::size_t> free_;
};

// Counter ids met in one run: one bit per id taken since the run began
// (ids are odd, so bit (id - first) / 2).
class CounterIds {
  public:
    explicit CounterIds(std::uint64_t first) : first_(first) {}
    bool covers(std::uint64_t id) const { return id >= first_; }
    // Registers the id; false when it is already there.
    bool insert(std::uint64_t id) {
        const std::uint64_t bit = (id - first_) >> 1;
        const std::size_t word = static_cast<std::size_t>(bit >> 6);
        if (word >= words_.size()) words_.resize(std::max(word + 1, words_.size() * 2), 0);
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if (words_[word] & mask) return false;
        words_[word] |= mask;
        return true;
    }

  private:
    std::uint64_t first_;
    std::vector<std::uint64_t> words_;
};

// The objects found in one run, keyed by (type, id), with open addressing: a
// run may find millions, and each is looked up once per place it is offered.
class VisitedTable {
  public:
    VisitedTable() : slots_(1024) {}

    // Registers the object; false when (type, id) is already there.
    bool insert(std::uint32_t type, std::uint64_t id, std::shared_ptr<const void>& kept) {
        if ((count_ + 1) * 10 > slots_.size() * 7) grow();
        Slot& slot = find(slots_, type, id);
        if (slot.type != 0) return false;
        slot = {id, type, std::move(kept)};
        ++count_;
        return true;
    }

  private:
    struct Slot {
        std::uint64_t id = 0;
        std::uint32_t type = 0;            // type index + 1; 0 for an empty slot
        std::shared_ptr<const void> kept;  // the object, or the record its id stands for
    };

    static std::size_t mix(std::uint32_t type, std::uint64_t id) {
        std::uint64_t x = id ^ (static_cast<std::uint64_t>(type) << 44);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(x ^ (x >> 31));
    }

    static Slot& find(std::vector<Slot>& slots, std::uint32_t type, std::uint64_t id) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = mix(type, id) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (slot.type == 0 || (slot.type == type && slot.id == id)) return slot;
        }
    }

    void grow() {
        std::vector<Slot> bigger(slots_.size() * 2);
        for (Slot& slot : slots_)
            if (slot.type != 0) find(bigger, slot.type, slot.id) = std::move(slot);
        slots_ = std::move(bigger);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

class Run {
  public:
    Run(const Engine::Impl& engine, std::uint8_t detail) : engine_(engine) {
        result_.flavour = engine.profile.flavour;
        result_.detail = detail;
        counters_.assign(engine.profile.rules.size(), {0, 0});
    }

    ValidationResult run(ModelHandle root) {
        defaults();
        walk(std::move(root));
        for (const auto& [object, segment] : deferred_) {
            const TypeInfo& info = type_info(object->type_name());
            for (const CompiledRule* rule : info.deferred) check_rule(*rule, *object, segment);
        }
        finish();
        return std::move(result_);
    }

  private:
    void defaults() {
        for (const CompiledVariable& v : engine_.variables) {
            auto value = zandor_expr::eval::eval(v.default_value, VarOnlyScope(variables_));
            if (!value) {
                result_.errors.push_back(
                    fmt::format("Variable {}: defaultValue: {}", v.name, value.error().display()));
                continue;
            }
            variables_.insert_or_assign(std::string(v.name), std::move(*value));
        }
    }

    // Depth first, each object's children in link order. An object is
    // registered when it is offered, so that one reached twice is walked
    // under its first parent; the children of a link that offers them one by
    // one are made, offered and walked one at a time.
    void walk(ModelHandle root) {
        struct Pending {
            ModelHandle object;   // the object; for a cursor, the parent
            std::size_t segment;  // the object's segment; for a cursor, the parent's
            std::unique_ptr<ChildCursor> cursor{};
            std::string_view link{};
            std::size_t position = 0;
        };
        std::vector<Pending> stack;
        std::vector<Pending> children;
        segments_.root("root");
        offer(root);
        stack.push_back({std::move(root), 0});
        while (!stack.empty()) {
            Pending current = std::move(stack.back());
            stack.pop_back();
            if (current.cursor) {
                ModelHandle child;
                if (!current.cursor->next(child)) {
                    segments_.release(current.segment);
                    continue;
                }
                const std::size_t n = current.position++;
                const std::size_t parent = current.segment;
                const std::string_view link = current.link;
                stack.push_back(std::move(current));
                if (child && offer(child)) {
                    const std::size_t segment =
                        segments_.add(parent, link, n, child->context_fragment());
                    stack.push_back({std::move(child), segment});
                }
                continue;
            }
            ModelObject& object = *current.object;
            const TypeInfo& info = type_info(object.type_name());
            update_variables(info, object, current.segment);
            for (const CompiledRule* rule : info.immediate)
                check_rule(*rule, object, current.segment);
            if (!info.deferred.empty()) {
                segments_.hold(current.segment);
                deferred_.emplace_back(current.object, current.segment);
            }

            children.clear();
            for (std::string_view link : object.link_names()) {
                if (auto cursor = object.linked_one_by_one(link)) {
                    segments_.hold(current.segment);
                    children.push_back(
                        {current.object, current.segment, std::move(cursor), link, 0});
                    continue;
                }
                std::vector<ModelHandle> list = object.linked(link);
                for (std::size_t n = 0; n < list.size(); ++n) {
                    ModelObject* child = list[n].get();
                    if (child == nullptr || !offer(list[n])) continue;
                    const std::size_t segment =
                        segments_.add(current.segment, link, n, child->context_fragment());
                    children.push_back({std::move(list[n]), segment});
                }
            }
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(std::move(*it));
            segments_.release(current.segment);
        }
    }

    // Registers an offered object; false when it was met before. Objects with
    // identity ids are kept until the run ends, or the records they stand
    // for when they name them, for their ids are unique only while their
    // records live; a counter id is never taken again, so its object goes
    // once walked and a bit remembers it.
    bool offer(const ModelHandle& handle) {
        const std::uint64_t id = handle->id();
        if (bridge::is_counter_id(id) && counter_ids_.covers(id)) return counter_ids_.insert(id);
        std::shared_ptr<const void> kept = handle->identity_record();
        if (!kept) kept = handle;
        return visited_.insert(type_info(handle->type_name()).index, id, kept);
    }

    const TypeInfo& type_info(std::string_view type) {
        auto found = types_.find(type);
        if (found != types_.end()) return found->second;
        result_.object_types.emplace(type);
        TypeInfo info;
        info.index = static_cast<std::uint32_t>(types_.size() + 1);
        std::optional<std::string_view> t = type;
        while (t) {
            if (auto rules = engine_.rules_by_type.find(*t); rules != engine_.rules_by_type.end()) {
                for (const CompiledRule& rule : rules->second)
                    (rule.rule->deferred ? info.deferred : info.immediate).push_back(&rule);
            }
            t = engine_.registry.parent(*t);
        }
        for (const CompiledVariable& v : engine_.variables)
            if (engine_.registry.is_a(type, v.object)) info.variables.push_back(&v);
        return types_.emplace(std::string(type), std::move(info)).first->second;
    }

    void update_variables(const TypeInfo& info, const ModelObject& object, std::size_t segment) {
        for (const CompiledVariable* v : info.variables) {
            auto value = zandor_expr::eval::eval(v->update, ObjectScope(object, variables_));
            if (!value) {
                result_.errors.push_back(fmt::format("Variable {} @ {}: {}", v->name, path(segment),
                                                     value.error().display()));
                continue;
            }
            variables_.insert_or_assign(std::string(v->name), std::move(*value));
        }
    }

    void check_rule(const CompiledRule& rule, const ModelObject& object, std::size_t segment) {
        ++result_.checks_run;
        const ObjectScope scope(object, variables_);
        auto value = zandor_expr::eval::eval(rule.test, scope);
        if (!value) {
            result_.errors.push_back(fmt::format("Regel {} @ {}: {}", rule.rule->id.display(),
                                                 path(segment), value.error().display()));
            return;
        }
        auto& [passed, failed] = counters_[rule.index];
        if (value->truthy()) {
            ++passed;
            if (result_.detail == 2)
                result_.passed_checks.push_back(
                    {rule.rule->id, std::string(object.type_name()), path(segment), {}});
            return;
        }
        ++failed;
        if (failed > kFailedChecksKeptPerRule) {
            ++result_.failed_checks_omitted;
            return;
        }
        std::string message = rule.rule->error.message;
        for (std::size_t k = 1; k <= rule.arguments.size(); ++k) {
            const std::string placeholder = fmt::format("%{}", k);
            if (message.find(placeholder) == std::string::npos) continue;
            std::string replacement = "?";
            if (const auto& argument = rule.arguments[k - 1]) {
                if (auto v = zandor_expr::eval::eval(*argument, scope))
                    replacement = v->to_js_string();
            }
            replace_all(message, placeholder, replacement);
        }
        result_.failed_checks.push_back(
            {rule.rule->id, std::string(object.type_name()), path(segment), std::move(message)});
    }

    std::string path(std::size_t segment) const { return segments_.path(segment); }

    void finish() {
        result_.compliant = result_.failed_checks.empty() && result_.errors.empty();
        const auto& rules = engine_.profile.rules;
        // A rule whose failed checks were capped says how many are not listed.
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const std::uint64_t failed = counters_[i].second;
            if (failed <= kFailedChecksKeptPerRule) continue;
            result_.failed_checks.push_back(
                {rules[i].id,
                 rules[i].object,
                 {},
                 fmt::format("{} further failed checks of this rule are not listed",
                             failed - kFailedChecksKeptPerRule)});
        }
        for (std::size_t i = 0; i < rules.size(); ++i)
            if (engine_.not_checked[i]) result_.not_checked.push_back(rules[i].id);
        result_.incomplete = !result_.not_checked.empty();
        if (result_.detail == 0) return;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const auto [passed, failed] = counters_[i];
            result_.outcomes.push_back({rules[i].id, rules[i].object, rules[i].description,
                                        rules[i].tags, passed, failed, failed != 0,
                                        engine_.not_checked[i]});
        }
    }

    const Engine::Impl& engine_;
    ValidationResult result_;
    VariableTable variables_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counters_;
    // Objects with identity ids found so far, kept alive (or their records) until the run ends.
    VisitedTable visited_;
    CounterIds counter_ids_{bridge::NEXT_ID};
    PathSegments segments_;
    std::vector<std::pair<ModelHandle, std::size_t>> deferred_;
    // Keyed by its own copy of the name: an object may be gone before the run ends.
    std::unordered_map<std::string, TypeInfo, StringHash, std::equal_to<>> types_;
};

}  // namespace

Engine::Engine(const zandor_profile::Profile& profile, const zandor_model::TypeRegistry& registry)
    : impl_(std::make_unique<Impl>(profile, registry)) {
    for (std::size_t i = 0; i < profile.rules.size(); ++i) {
        const zandor_profile::Rule& rule = profile.rules[i];
        impl_->not_checked.push_back(bridge::is_unbuilt_type(registry, rule.object));
        auto test = zandor_expr::parse(rule.test);
        if (!test) continue;
        CompiledRule compiled{{}, std::move(*test), &rule, i};
        for (const std::string& argument : rule.error.arguments) {
            auto tree = zandor_expr::parse(argument);
            compiled.arguments.push_back(tree ? std::optional(std::move(*tree)) : std::nullopt);
        }
        impl_->rules_by_type[rule.object].push_back(std::move(compiled));
    }
    for (const zandor_profile::Variable& v : profile.variables) {
        auto default_value = zandor_expr::parse(v.default_value);
        auto update = zandor_expr::parse(v.value);
        if (!default_value || !update) continue;
        impl_->variables.push_back(
            {std::move(*default_value), std::move(*update), v.name, v.object});
    }
}

Engine::Engine(Engine&&) noexcept = default;
Engine::~Engine() = default;

ValidationResult Engine::run_with(ModelHandle root, std::uint8_t detail) const {
    if (!root) tovik_common::fatal("Engine::run_with: no root object");
    return Run(*impl_, detail).run(std::move(root));
}

}  // namespace zandor_validation::engine
