#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tovik_ui::editor {

// The gutter's labels, one per labelled line (index from 0), kept in the order
// of their lines: a large invoice labels hundreds of thousands of lines, and a
// sorted list holds them in half the room of a tree, found by halving.
class LineLabels {
  public:
    using Entry = std::pair<std::size_t, std::string>;
    using const_iterator = std::vector<Entry>::const_iterator;

    LineLabels() = default;
    // A later entry for a line already labelled is dropped.
    LineLabels(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) emplace(e.first, e.second);
    }

    // Labels the line unless it has a label; lines handed in ascending order
    // are added at the end.
    bool emplace(std::size_t line, std::string label) {
        auto at = entries_.end();
        if (!entries_.empty() && entries_.back().first >= line) {
            at = lower(line);
            if (at != entries_.end() && at->first == line) return false;
        }
        widest_ = std::max(widest_, label.size());
        entries_.emplace(at, line, std::move(label));
        return true;
    }

    const_iterator find(std::size_t line) const {
        const auto at = lower(line);
        return at != entries_.end() && at->first == line ? at : entries_.end();
    }
    bool contains(std::size_t line) const { return find(line) != entries_.end(); }
    // The line's label; throws std::out_of_range for a line without one.
    const std::string& at(std::size_t line) const {
        const auto it = find(line);
        if (it == entries_.end()) throw std::out_of_range("no label for this line");
        return it->second;
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Gives back the room kept for labels still to come.
    void shrink_to_fit() { entries_.shrink_to_fit(); }
    // The length in bytes of the longest label.
    std::size_t widest() const { return widest_; }

    bool operator==(const LineLabels& other) const { return entries_ == other.entries_; }

  private:
    std::vector<Entry>::const_iterator lower(std::size_t line) const {
        return std::lower_bound(entries_.begin(), entries_.end(), line,
                                [](const Entry& e, std::size_t l) { return e.first < l; });
    }
    std::vector<Entry>::iterator lower(std::size_t line) {
        return std::lower_bound(entries_.begin(), entries_.end(), line,
                                [](const Entry& e, std::size_t l) { return e.first < l; });
    }

    std::vector<Entry> entries_;
    std::size_t widest_ = 0;
};

}  // namespace tovik_ui::editor
