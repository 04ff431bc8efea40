#pragma once

// A hybrid PDF whose attached invoice inflates past the invoice size, for the
// tests and benchmarks of the readers' callers: the attachment is an opening
// tag and blanks, Flate-compressed once (about 1 MB per GiB) or twice (a few
// KB), so that the file is small and its decoding is not.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_pdf_attach::testing {

// "<Invoice>" and blanks up to `size` bytes, Flate-compressed, made in pieces so
// that the whole text is never held.
inline std::string deflated_blanks(std::size_t size) {
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string out;
    std::string piece = "<Invoice>";
    piece.resize(std::size_t{1} << 20, ' ');
    std::vector<unsigned char> buffer(std::size_t{1} << 16);
    for (std::size_t done = 0;;) {
        const std::size_t n = std::min(piece.size(), size - done);
        done += n;
        const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(piece.data());
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) break;
        piece.assign(piece.size(), ' ');
    }
    deflateEnd(&z);
    return out;
}

inline std::string deflated(std::string_view data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

// A one-page PDF carrying "factur-x.xml" (object 5) with the given filter and
// encoded data; unfiltered when the filter is empty.
inline std::string hybrid(std::string_view filter, const std::string& data) {
    const std::string filtered = filter.empty() ? "" : " /Filter " + std::string(filter);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(factur-x.xml) 4 0 R] "
        ">> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile" + filtered + " /Length " +
            std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream",
    };
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        const std::string digits = std::to_string(o);
        out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A one-page PDF carrying "factur-x.xml" whose data inflates to `size` bytes,
// compressed twice or, with `once`, once.
inline std::string oversized_hybrid(std::size_t size, bool once = false) {
    return once ? hybrid("/FlateDecode", deflated_blanks(size))
                : hybrid("[/FlateDecode /FlateDecode]", deflated(deflated_blanks(size)));
}

// Past the invoice size by a little.
inline constexpr std::size_t PAST_INVOICE_SIZE = (std::size_t{64} << 20) + (std::size_t{1} << 20);

}  // namespace tovik_pdf_attach::testing
