#pragma once

// The modification date of a replaced embedded file, in PDF date syntax.

#include <ctime>
#include <string>

namespace tovik_pdf_attach::write {

// "(D:YYYYMMDDHHmmSS+HH'mm')" from a local time and its offset from UTC in
// seconds (ISO 32000-1, 7.9.4); the sign is "-" only for offsets of a whole
// minute or more behind UTC.
std::string pdf_date(const std::tm& local, long utc_offset_seconds);

// The local clock now, as pdf_date writes it.
std::string pdf_date_now();

}  // namespace tovik_pdf_attach::write
