#pragma once

// The command history of one document: a base text and the ordered applied
// commands, each with the text it produced and its outcome. Removing or
// replacing a command applies every later one again.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_commands/meta.hpp>

namespace tovik_commands::history {

// The number of a command, shown as "#3".
struct CommandId {
    std::uint64_t value = 0;
    std::string to_string() const;
    auto operator<=>(const CommandId&) const = default;
};

// A text held by several owners and never changed in place: a history can
// start from the text its caller already holds (a document of tens of
// megabytes) without copying it, and hand its stages' texts on the same way.
using SharedText = std::shared_ptr<const std::string>;

// One command of the history.
struct Stage {
    // The text after it; its predecessor's text (the same one, not a copy)
    // when it failed.
    SharedText shared_text;
    std::expected<meta::Effect, meta::MetaError> result;
    meta::Meta action;
    CommandId id;
    // The reading of `text`, kept when the pipeline keeps readings.
    tovik_xml_patch::SnapshotPtr reading;

    const std::string& text() const { return *shared_text; }
};

// An action applied after a history's last stage away from the history, on
// another thread while its owner goes on: the stage (its id still to be
// given) and the text it started from.
struct WorkedOut {
    SharedText before;
    Stage stage;
};

// Applies one action: the new text and the effect, or a copy of the text
// and the error.
std::pair<std::string, std::expected<meta::Effect, meta::MetaError>> run(
    std::string_view text, const meta::Meta& action, const meta::Pipeline& pipeline = {});

class History {
  public:
    // An empty history on a base text (no stages, next id 1).
    explicit History(std::string base, meta::Pipeline pipeline = {});
    // The same on a shared base text, which the history keeps as it is (no
    // text counts as the empty text).
    explicit History(SharedText base, meta::Pipeline pipeline = {});

    // Builds a history by pushing each action: ids from 1.
    static History replay(std::string base, std::vector<meta::Meta> actions,
                          meta::Pipeline pipeline = {});
    static History replay(std::string base, std::vector<std::pair<CommandId, meta::Meta>> entries,
                          meta::Pipeline pipeline = {});
    // Builds a history keeping the given ids; the next id is the highest plus one.
    static History restore(std::string base, std::vector<std::pair<CommandId, meta::Meta>> entries,
                           meta::Pipeline pipeline = {});

    CommandId push(meta::Meta action);
    // The work of applying an action after the last stage, to be run on any
    // thread: it holds the text it starts from (and that text's reading when
    // readings are kept) and a copy of the pipeline, nothing of the history.
    // A pipeline's validator, when it names one, must serve that thread.
    std::function<WorkedOut()> work_after_last(meta::Meta action) const;
    // Appends what was worked out under the next id when the history still
    // ends with the text it started from; nothing when it does not.
    std::optional<CommandId> append(WorkedOut worked);
    const Stage* stage(CommandId id) const;
    std::optional<meta::Meta> remove(CommandId id);
    // The work of removing a command, to be run on any thread while the
    // history's owner goes on: a copy of this history (its texts shared, not
    // copied) with the command removed and every later one applied again.
    // A pipeline's validator, when it names one, must serve that thread.
    std::function<History()> work_removing(CommandId id) const;
    std::optional<meta::Meta> replace(CommandId id, meta::Meta action);
    const std::string& document() const;
    // The text after the last stage (the base without one), as the shared
    // handle the history holds.
    const SharedText& shared_document() const;

    const std::string& base() const { return *base_; }
    // The base text as the shared handle the history holds.
    const SharedText& shared_base() const { return base_; }
    const std::vector<Stage>& stages() const { return stages_; }
    CommandId next_id() const { return next_; }

  private:
    void reapply_from(std::size_t position);
    // Applies an action to the text after the stage at `position` (the base
    // for 0) and makes the stage.
    Stage applied_after(std::size_t position, meta::Meta action, CommandId id);

    SharedText base_;
    std::vector<Stage> stages_;
    CommandId next_{1};
    meta::Pipeline pipeline_;
    // The reading of the base, made on first need when readings are kept.
    tovik_xml_patch::SnapshotPtr base_reading_;
};

}  // namespace tovik_commands::history
