// The command history.

#include <tovik_commands/history.hpp>

#include <fmt/core.h>

namespace tovik_commands::history {

std::string CommandId::to_string() const { return fmt::format("#{}", value); }

std::pair<std::string, std::expected<meta::Effect, meta::MetaError>> run(
    std::string_view text, const meta::Meta& action, const meta::Pipeline& pipeline) {
    auto applied = meta::apply(text, action, pipeline);
    if (!applied) return {std::string(text), std::unexpected(std::move(applied).error())};
    return {std::move(applied->text), std::move(applied->effect)};
}

History::History(std::string base, meta::Pipeline pipeline)
    : base_(std::move(base)), pipeline_(std::move(pipeline)) {}

History History::replay(std::string base, std::vector<meta::Meta> actions,
                        meta::Pipeline pipeline) {
    History h(std::move(base), std::move(pipeline));
    for (auto& action : actions) h.push(std::move(action));
    return h;
}

History History::replay(std::string base, std::vector<std::pair<CommandId, meta::Meta>> entries,
                        meta::Pipeline pipeline) {
    History h(std::move(base), std::move(pipeline));
    for (auto& entry : entries) h.push(std::move(entry.second));
    return h;
}

History History::restore(std::string base, std::vector<std::pair<CommandId, meta::Meta>> entries,
                         meta::Pipeline pipeline) {
    History h(std::move(base), std::move(pipeline));
    for (auto& [id, action] : entries) {
        auto [text, result] = run(h.document(), action, h.pipeline_);
        if (id.value != UINT64_MAX && id.value + 1 > h.next_.value)
            h.next_ = CommandId{id.value + 1};
        h.stages_.push_back(Stage{std::move(text), std::move(result), std::move(action), id});
    }
    return h;
}

CommandId History::push(meta::Meta action) {
    const CommandId id = next_;
    ++next_.value;
    auto [text, result] = run(document(), action, pipeline_);
    stages_.push_back(Stage{std::move(text), std::move(result), std::move(action), id});
    return id;
}

const Stage* History::stage(CommandId id) const {
    for (const auto& s : stages_) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

void History::reapply_from(std::size_t position) {
    for (std::size_t i = position; i < stages_.size(); ++i) {
        const std::string& before = i == 0 ? base_ : stages_[i - 1].text;
        auto [text, result] = run(before, stages_[i].action, pipeline_);
        stages_[i].text = std::move(text);
        stages_[i].result = std::move(result);
    }
}

std::optional<meta::Meta> History::remove(CommandId id) {
    for (std::size_t p = 0; p < stages_.size(); ++p) {
        if (stages_[p].id != id) continue;
        meta::Meta removed = std::move(stages_[p].action);
        stages_.erase(stages_.begin() + static_cast<std::ptrdiff_t>(p));
        reapply_from(p);
        return removed;
    }
    return std::nullopt;
}

std::optional<meta::Meta> History::replace(CommandId id, meta::Meta action) {
    for (std::size_t p = 0; p < stages_.size(); ++p) {
        if (stages_[p].id != id) continue;
        std::swap(stages_[p].action, action);
        reapply_from(p);
        return action;
    }
    return std::nullopt;
}

const std::string& History::document() const {
    return stages_.empty() ? base_ : stages_.back().text;
}

}  // namespace tovik_commands::history
