#pragma once

// The console line of the commands view: the typed query, its focus, the
// selected row among the rows that answer the query, and whether the list is
// open.

#include <tovik_ui/element.hpp>

#include <cstddef>
#include <string>

namespace tovik_document_view_commands::line {

struct Line {
    std::string query;
    tovik_ui::FocusHandle focus;
    std::size_t selected = 0;
    bool open = false;

    // Whether the query holds anything but white space.
    bool typed() const;
    // Removes the last character (a whole UTF-8 sequence).
    void pop();
};

}  // namespace tovik_document_view_commands::line
