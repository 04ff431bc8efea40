// `Meta`: holding, copying and seeing one action record. The tables that tie
// a case number to its record live in the registry.

#include <tovik_commands/meta.hpp>

namespace tovik_commands::meta {

Meta::Meta(std::size_t index, std::unique_ptr<Held> held) : index_(index), held_(std::move(held)) {}
Meta::Meta(const Meta& other) : index_(other.index_), held_(other.held_->clone()) {}
Meta& Meta::operator=(const Meta& other) {
    if (this != &other) {
        index_ = other.index_;
        held_ = other.held_->clone();
    }
    return *this;
}
Meta::~Meta() = default;

const action::Action& Meta::action() const { return *held_; }

}  // namespace tovik_commands::meta
