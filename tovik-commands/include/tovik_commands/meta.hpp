#pragma once

// Editing actions: `Meta` holds any one of the 117 actions; `apply` is the one
// road by which an action changes an invoice text (read, test the VAT
// categories, act through a `Run`, read again, recalculate and write back the
// derived amounts, and refuse a change that adds an error).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <tovik_commands.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/framework/tool_error.hpp>
#include <tovik_commands/meta/framework/verify.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>
#include <tovik_xml_patch/value.hpp>

namespace tovik_commands::meta {

// What a recorded step was done for.
struct Subject {
    enum class Kind : std::uint8_t { Structure, Given, Implied, Rule };
    Kind kind = Kind::Structure;
    std::string_view id;  // term or rule identifier; empty for Structure

    static Subject structure() { return {Kind::Structure, {}}; }
    static Subject given(std::string_view id) { return {Kind::Given, id}; }
    static Subject implied(std::string_view id) { return {Kind::Implied, id}; }
    static Subject rule(std::string_view id) { return {Kind::Rule, id}; }

    // Structure, Given("BT-1"), Implied("BT-131"), Rule("BR-CO-10").
    std::string debug() const;
    bool operator==(const Subject&) const = default;
};

// One executed structural edit command.
struct Step {
    Subject subject;
    tovik_xml_patch::Command command;
    tovik_xml_patch::Change change;
    std::optional<tovik_xml_patch::remap::Remap> remap;
    tovik_xml_patch::ByteRange old_range;  // in the text before the step
    tovik_xml_patch::ByteRange new_range;  // in the text after the step
};

// One text edit of an action: a range of the text before the action and the
// range of its replacement in the text after it.
struct TextEdit {
    tovik_xml_patch::ByteRange old_range;
    tovik_xml_patch::ByteRange new_range;
    bool operator==(const TextEdit&) const = default;
};

// What a successful application did.
struct Effect {
    std::vector<Step> steps;
    Recalculation recalculation;
    std::vector<verify::Broken> broken;  // only family-10 actions carry any
    // What the pipeline could not follow up and left as stated, with why:
    // short English texts ("line 1 keeps its stated net amount: BT-146 is
    // missing"); only family-10 actions carry any.
    std::vector<std::string> notes;

    // The steps folded into sorted, non-overlapping text edits.
    std::vector<TextEdit> edit() const;
    // The remapping of every step that has one, in step order.
    std::vector<tovik_xml_patch::remap::Remap> remap() const;
};

// An action's own refusal; each action module gives its reasons.
class Refusal {
  public:
    virtual ~Refusal() = default;
    virtual std::string message() const = 0;
};

// Why an action was not applied.
struct MetaError {
    struct Patch {
        tovik_xml_patch::PatchError error;
        Subject subject;
    };
    struct Unreadable {};
    struct NoLine {
        std::string line;
        std::vector<std::string> lines;
    };
    struct DuplicateLine {
        std::string line;
    };
    struct Missing {
        std::string_view term;
    };
    struct NotOnList {
        std::string_view term;
        std::string code;
    };
    struct Broken {
        std::vector<verify::Broken> broken;
    };
    struct Refused {
        std::shared_ptr<const Refusal> refusal;
    };
    struct Command {
        CommandError error;
    };

    std::variant<Patch, Unreadable, NoLine, DuplicateLine, Missing, NotOnList, Broken, Refused,
                 Command>
        value;

    std::string message() const;

    // Wraps an action's refusal value (a type with `message()`).
    template <class R>
    static MetaError refused(R reason);
};

template <class R>
MetaError MetaError::refused(R reason) {
    struct Boxed final : Refusal {
        R reason;
        explicit Boxed(R r) : reason(std::move(r)) {}
        std::string message() const override { return reason.message(); }
    };
    return MetaError{Refused{std::make_shared<const Boxed>(std::move(reason))}};
}

// The semantic invoice of one reading of a text, kept alive while held.
class InvoiceRef {
  public:
    explicit InvoiceRef(tovik_xml_patch::SnapshotPtr snapshot) : snapshot_(std::move(snapshot)) {}
    const tovik_format_en16931::terms::invoice::Invoice& operator*() const {
        return snapshot_->invoice();
    }
    const tovik_format_en16931::terms::invoice::Invoice* operator->() const {
        return &snapshot_->invoice();
    }

  private:
    tovik_xml_patch::SnapshotPtr snapshot_;
};

// One value write of a batch.
struct ValueWrite {
    std::string key;
    std::string text;
    Subject subject;
};

// The editing context of one application: the current text, its reading
// (made once, on first need, and handed on by a step that read its new text)
// and the steps executed so far.
class Run {
  public:
    explicit Run(std::string text, bool raw = false);
    // A run on a text already read.
    explicit Run(tovik_xml_patch::SnapshotPtr snapshot, bool raw = false);

    const std::string& text() const { return *text_; }
    const std::vector<Step>& steps() const { return steps_; }
    bool raw() const { return raw_; }

    // Writes one value (an empty value removes it).
    std::expected<void, MetaError> set(std::string key, std::string_view value, Subject subject);
    // Writes the values in order, as many `set`s would, reading the text once
    // for every run of writes in place and splicing them together; a write that
    // `pass_over` accepts the refusal of is left out.
    std::expected<void, MetaError> set_all(std::span<const ValueWrite> writes,
                                           bool (*pass_over)(const MetaError&) = nullptr);
    // Removes the group instance at the key; an absent instance is no error.
    std::expected<void, MetaError> cut(std::string key);
    // Opens a new instance of the group at the key; gives the new instance's key.
    std::expected<std::string, MetaError> create(std::string key);
    // Executes one structural edit command and records its step.
    std::expected<tovik_xml_patch::Change, MetaError> exec(tovik_xml_patch::Command command,
                                                           Subject subject);
    // The reading of the current text.
    std::expected<tovik_xml_patch::SnapshotPtr, MetaError> snapshot() const;
    // The semantic invoice of the current text.
    std::expected<InvoiceRef, MetaError> invoice() const;

    // Whether a batch of values writes those that need a new element first
    // (see `Pipeline::creates_first`).
    void set_creates_first(bool on) { creates_first_ = on; }

    // Hands the text and the steps over.
    std::string take_text();
    std::vector<Step> take_steps() { return std::move(steps_); }

  private:
    // Splices a batch of planned in-place writes and records their steps.
    void splice(
        std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>>& planned);
    // The writes in place of a batch not yet spliced, and the new elements
    // made ahead of them on the text without them (see set_all).
    struct Batch;
    // Makes the new element of `write` on the text without the writes in
    // place still to come; false, with the run as it was, where it cannot go
    // ahead of them.
    bool create_ahead(Batch& batch, const ValueWrite& write);
    // Splices the writes in place into the text and records the batch's steps
    // in the order of its writes.
    void flush(Batch& batch);
    // The reading of the current text, made on first need (from the last
    // reading of an earlier text where there is one); null when unreadable.
    const tovik_xml_patch::SnapshotPtr& current() const;
    // The text changed under the current reading: it becomes the earlier one.
    void changed();
    // A batch of writes split for `creates_first`: the writes that need a new
    // element, and the others planned on the current reading.
    struct Creating {
        std::vector<const ValueWrite*> creating;
        std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>> planned;
    };
    std::optional<Creating> creating_first(std::span<const ValueWrite> writes) const;
    static bool move_past(
        std::vector<std::pair<const ValueWrite*, tovik_xml_patch::value::PlannedWrite>>& planned,
        tovik_xml_patch::ByteRange old, tovik_xml_patch::ByteRange now);

    // Every text is made as a non-const string, so that the last holder may
    // move it out.
    std::shared_ptr<const std::string> text_;
    mutable tovik_xml_patch::SnapshotPtr snapshot_;
    // The last reading of an earlier text, while the current one is unread.
    mutable tovik_xml_patch::SnapshotPtr earlier_;
    std::vector<Step> steps_;
    bool raw_ = false;
    bool creates_first_ = false;
};

// Any one of the 117 actions, in catalogue order.
class Meta {
  public:
    static constexpr std::size_t COUNT = 117;

    // Wraps one argument record.
    template <class R>
    requires requires { R::TOOL; }
    explicit Meta(R record);

    Meta(const Meta& other);
    Meta(Meta&&) noexcept = default;
    Meta& operator=(const Meta& other);
    Meta& operator=(Meta&&) noexcept = default;
    ~Meta();

    // The case number (the catalogue row).
    std::size_t index() const { return index_; }
    std::string_view tool() const;
    action::Family family() const;
    const action::Action& action() const;
    std::string headline() const { return action().headline(); }
    std::vector<action::Argument> arguments() const { return action().arguments(); }
    // The argument record as a JSON object, every field in declaration order.
    nlohmann::ordered_json to_arguments() const;

    // The held record when it is of type R.
    template <class R>
    const R* as() const;

    // The action named by the tool name, decoded strictly from its arguments.
    static std::expected<Meta, tool::ToolError> from_tool(std::string_view name,
                                                          nlohmann::ordered_json arguments);
    // The same from the arguments' JSON text. An object anywhere in it with
    // more keys than any action takes is refused before it is built: an
    // insertion-ordered object costs time quadratic in its keys.
    static std::expected<Meta, tool::ToolError> from_tool_text(std::string_view name,
                                                               std::string_view arguments);

    struct Held;

  private:
    Meta(std::size_t index, std::unique_ptr<Held> held);
    template <class R>
    static std::size_t case_of();

    std::size_t index_ = 0;
    std::unique_ptr<Held> held_;
};

// What the pipeline runs after the action; the defaults are the library's
// recalculation and the calling thread's validator.
struct Pipeline {
    std::function<std::expected<Recalculation, CommandError>(
        const tovik_format_en16931::terms::invoice::Invoice&)>
        recalculate;
    verify::SchemaValidator* validator = nullptr;
    // For replays that build one action on the result of the one before (the
    // new-invoice wizard); both are off by default, where the steps and the
    // memory of an edit are what they always were.
    // A batch of values writes those that need a new element first, each on
    // the reading the one before left, and then the others from one reading;
    // the text is the same, the steps come in that order.
    bool creates_first = false;
    // The result hands back the reading of its text, and a history keeps it
    // with the stage and applies the next action from it.
    bool keep_reading = false;
};

// The result of a successful application.
struct Applied {
    std::string text;
    Effect effect;
    // The reading of `text`, when the pipeline keeps readings.
    tovik_xml_patch::SnapshotPtr reading;
};

// Applies one action to an invoice text; the text is only read.
std::expected<Applied, MetaError> apply(std::string_view text, const Meta& action);
std::expected<Applied, MetaError> apply(std::string_view text, const Meta& action,
                                        const Pipeline& pipeline);
// The same for any action implementation of the given family.
std::expected<Applied, MetaError> apply(std::string_view text, const action::Action& action,
                                        action::Family family, const Pipeline& pipeline);
// Applies one action to a text already read.
std::expected<Applied, MetaError> apply(tovik_xml_patch::SnapshotPtr reading, const Meta& action,
                                        const Pipeline& pipeline);

// The record behind a `Meta`, seen through the action interface.
struct Meta::Held : action::Action {
    virtual std::unique_ptr<Held> clone() const = 0;
};

// The case number of a tool name; stops the program for a name that is none.
std::size_t case_named(std::string_view tool);

}  // namespace tovik_commands::meta

namespace tovik_commands::meta_detail {

// Called from outside the record holder so that argument-dependent lookup
// finds the operations in the record's own module.
template <class R>
std::expected<void, meta::MetaError> call_apply(const R& record, meta::Run& run) {
    return apply(record, run);
}
template <class R>
std::string call_headline(const R& record) {
    return headline(record);
}
template <class R>
std::vector<meta::action::Argument> call_arguments(const R& record) {
    return arguments(record);
}

template <class R>
struct HeldRecord final : meta::Meta::Held {
    R record;
    explicit HeldRecord(R r) : record(std::move(r)) {}
    std::expected<void, meta::MetaError> apply(meta::Run& run) const override {
        return call_apply(record, run);
    }
    std::string headline() const override { return call_headline(record); }
    std::vector<meta::action::Argument> arguments() const override {
        return call_arguments(record);
    }
    std::unique_ptr<meta::Meta::Held> clone() const override {
        return std::make_unique<HeldRecord>(record);
    }
};

}  // namespace tovik_commands::meta_detail

namespace tovik_commands::meta {

template <class R>
requires requires { R::TOOL; }
Meta::Meta(R record)
    : index_(case_named(R::TOOL)),
      held_(std::make_unique<meta_detail::HeldRecord<R>>(std::move(record))) {}

template <class R>
const R* Meta::as() const {
    if (tool() != R::TOOL) return nullptr;
    return &static_cast<const meta_detail::HeldRecord<R>&>(*held_).record;
}

}  // namespace tovik_commands::meta
