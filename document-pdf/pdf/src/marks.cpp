#include <morvelpdf_pdf/marks.hpp>

#include <algorithm>
#include <cmath>

namespace morvelpdf_pdf::marks {

namespace {

double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

void place(const Placed& placed, double page_width, double page_height, std::vector<Mark>& out) {
    if (!(page_width > 0) || !(page_height > 0)) return;
    const double x = clamp01(finite_or_zero(placed.x) / page_width);
    const double y = clamp01(finite_or_zero(placed.y) / page_height);
    double width = placed.width / page_width;
    double height = placed.height / page_height;
    width = std::isnan(width) ? 1 - x : std::min(clamp01(width), 1 - x);
    height = std::isnan(height) ? 1 - y : std::min(clamp01(height), 1 - y);
    if (!(width > 0) || !(height > 0)) return;
    out.push_back({placed.key, placed.page, static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace morvelpdf_pdf::marks
