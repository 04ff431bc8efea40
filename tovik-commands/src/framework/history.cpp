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
    : base_(std::make_shared<const std::string>(std::move(base))), pipeline_(std::move(pipeline)) {}

History::History(SharedText base, meta::Pipeline pipeline)
    : base_(base ? std::move(base) : std::make_shared<const std::string>()),
      pipeline_(std::move(pipeline)) {}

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
        if (id.value != UINT64_MAX && id.value + 1 > h.next_.value)
            h.next_ = CommandId{id.value + 1};
        h.stages_.push_back(h.applied_after(h.stages_.size(), std::move(action), id));
    }
    return h;
}

namespace {

// The stage an action makes on a text, from the text's reading when the
// pipeline keeps readings and one is there.
Stage stage_on(const SharedText& before, tovik_xml_patch::SnapshotPtr reading, meta::Meta action,
               CommandId id, const meta::Pipeline& pipeline) {
    const auto done = [&](std::expected<meta::Applied, meta::MetaError> applied) {
        if (!applied)
            return Stage{before, std::unexpected(std::move(applied).error()), std::move(action), id,
                         nullptr};
        return Stage{std::make_shared<const std::string>(std::move(applied->text)),
                     std::move(applied->effect), std::move(action), id,
                     std::move(applied->reading)};
    };
    if (!pipeline.keep_reading || !reading) {
        // Read from the shared text itself: reading a view of it copies the
        // text first, once more its size beside the reading. The caller's
        // handle outlives the run, so the run never takes the text over.
        auto read = tovik_xml_patch::Snapshot::read(before);
        if (!read) return done(std::unexpected(meta::MetaError{meta::MetaError::Unreadable{}}));
        return done(meta::apply(std::move(read), action, pipeline));
    }
    Stage stage = done(meta::apply(reading, action, pipeline));
    // A failed action leaves the reading it started from.
    if (!stage.result) stage.reading = std::move(reading);
    return stage;
}

}  // namespace

Stage History::applied_after(std::size_t position, meta::Meta action, CommandId id) {
    const SharedText& before = position == 0 ? base_ : stages_[position - 1].shared_text;
    // Each action starts from the reading the one before it left.
    tovik_xml_patch::SnapshotPtr reading;
    if (pipeline_.keep_reading) {
        if (position > 0) {
            reading = stages_[position - 1].reading;
        } else {
            if (!base_reading_) base_reading_ = tovik_xml_patch::Snapshot::read(*base_);
            reading = base_reading_;
        }
    }
    return stage_on(before, std::move(reading), std::move(action), id, pipeline_);
}

CommandId History::push(meta::Meta action) {
    const CommandId id = next_;
    ++next_.value;
    stages_.push_back(applied_after(stages_.size(), std::move(action), id));
    return id;
}

std::function<WorkedOut()> History::work_after_last(meta::Meta action) const {
    tovik_xml_patch::SnapshotPtr reading;
    if (pipeline_.keep_reading) reading = stages_.empty() ? base_reading_ : stages_.back().reading;
    return [before = shared_document(), reading = std::move(reading), action = std::move(action),
            pipeline = pipeline_]() mutable {
        // The base's reading, when none was made yet, is made here, away
        // from the history's owner.
        if (pipeline.keep_reading && !reading) reading = tovik_xml_patch::Snapshot::read(*before);
        Stage stage =
            stage_on(before, std::move(reading), std::move(action), CommandId{}, pipeline);
        return WorkedOut{before, std::move(stage)};
    };
}

std::optional<CommandId> History::append(WorkedOut worked) {
    if (worked.before != shared_document()) return std::nullopt;
    const CommandId id = next_;
    ++next_.value;
    worked.stage.id = id;
    stages_.push_back(std::move(worked.stage));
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
        Stage again = applied_after(i, std::move(stages_[i].action), stages_[i].id);
        stages_[i] = std::move(again);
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

std::function<History()> History::work_removing(CommandId id) const {
    return [copy = *this, id]() mutable {
        copy.remove(id);
        return std::move(copy);
    };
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

const std::string& History::document() const { return *shared_document(); }

const SharedText& History::shared_document() const {
    return stages_.empty() ? base_ : stages_.back().shared_text;
}

}  // namespace tovik_commands::history
