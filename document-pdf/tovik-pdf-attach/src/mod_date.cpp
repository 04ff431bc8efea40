#include "mod_date.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace tovik_pdf_attach::write {

std::string pdf_date(const std::tm& local, long utc_offset_seconds) {
    const char sign = utc_offset_seconds < -59 ? '-' : '+';
    const long minutes = std::labs(utc_offset_seconds) / 60;
    return fmt::format("(D:{:04}{:02}{:02}{:02}{:02}{:02}{}{:02}'{:02}')", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       sign, minutes / 60, minutes % 60);
}

std::string pdf_date_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return pdf_date(local, local.tm_gmtoff);
}

}  // namespace tovik_pdf_attach::write
