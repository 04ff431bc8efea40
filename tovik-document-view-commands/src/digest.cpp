#include <tovik_document_view_commands/digest.hpp>

#include <bit>
#include <string>

namespace tovik_document_view_commands {

namespace {

std::uint64_t le64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

// Feeds the bytes of several pieces as one message.
class Hasher {
  public:
    explicit Hasher(const std::array<std::uint8_t, 16>& key) {
        const std::uint64_t k0 = le64(key.data()), k1 = le64(key.data() + 8);
        s_ = {k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
              k1 ^ 0x7465646279746573ULL};
    }
    void feed(std::string_view bytes) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        std::size_t n = bytes.size();
        // Whole words straight from the input while nothing is pending.
        if (fill_ == 0) {
            for (; n >= 8; p += 8, n -= 8) s_.compress(le64(p));
            length_ += bytes.size() - n;
            bytes = bytes.substr(bytes.size() - n);
        }
        for (char c : bytes) {
            tail_[fill_++] = static_cast<std::uint8_t>(c);
            ++length_;
            if (fill_ == 8) {
                s_.compress(le64(tail_));
                fill_ = 0;
            }
        }
    }
    std::uint64_t finish() {
        std::uint64_t last = static_cast<std::uint64_t>(length_ & 0xff) << 56;
        for (std::size_t i = 0; i < fill_; ++i)
            last |= static_cast<std::uint64_t>(tail_[i]) << (8 * i);
        s_.compress(last);
        s_.v2 ^= 0xff;
        for (int i = 0; i < 3; ++i) s_.round();
        return s_.v0 ^ s_.v1 ^ s_.v2 ^ s_.v3;
    }

  private:
    State s_{};
    std::uint8_t tail_[8] = {};
    std::size_t fill_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t siphash13(std::string_view bytes, const std::array<std::uint8_t, 16>& key) {
    Hasher h(key);
    h.feed(bytes);
    return h.finish();
}

std::uint64_t digest(std::string_view text) {
    Hasher h(std::array<std::uint8_t, 16>{});
    h.feed(text);
    h.feed(std::string_view("\xFF", 1));
    return h.finish();
}

}  // namespace tovik_document_view_commands
