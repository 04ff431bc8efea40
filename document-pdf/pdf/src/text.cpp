#include <morvelpdf_pdf/text.hpp>

#include <algorithm>
#include <cmath>

namespace morvelpdf_pdf::text {

namespace {

float clamp01(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// The smaller (or larger) of two edges; a value that is not a number yields.
double lesser(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double greater(double a, double b) {
    return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

TextLine fractions(const Run& line, std::size_t page, double page_width, double page_height) {
    TextLine out;
    out.text = line.text;
    out.page = page;
    out.xs.reserve(line.xs.size());
    for (double x : line.xs) out.xs.push_back(clamp01(x / page_width));
    out.top = clamp01(line.top / page_height);
    float height = clamp01((line.bottom - line.top) / page_height);
    if (std::isnan((line.bottom - line.top) / page_height) || height > 1 - out.top)
        height = 1 - out.top;
    out.height = height;
    return out;
}

std::vector<TextLine> join(std::vector<Run> runs, std::size_t page, double page_width,
                           double page_height) {
    std::vector<TextLine> out;
    if (!(page_width > 0) || !(page_height > 0)) return out;
    std::erase_if(runs,
                  [](const Run& r) { return !(r.size > 0) || blank(r.text) || r.xs.empty(); });
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.y < b.y) return true;
        if (b.y < a.y) return false;
        return a.xs.front() < b.xs.front();
    });
    if (runs.empty()) return out;
    Run line = runs.front();
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const double s = line.size;
        const double gap = run.xs.front() - line.xs.back();
        if (gap > -s && std::abs(run.y - line.y) < 0.3 * s && gap < 1.5 * s) {
            if (gap > 0.2 * s) {
                line.text += ' ';
                line.xs.push_back(run.xs.front());
            }
            line.text += run.text;
            line.xs.insert(line.xs.end(), run.xs.begin() + 1, run.xs.end());
            line.top = lesser(line.top, run.top);
            line.bottom = greater(line.bottom, run.bottom);
        } else {
            out.push_back(fractions(line, page, page_width, page_height));
            line = run;
        }
    }
    out.push_back(fractions(line, page, page_width, page_height));
    return out;
}

}  // namespace morvelpdf_pdf::text
