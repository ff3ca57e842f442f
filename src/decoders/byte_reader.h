// A bounds-checked cursor over foreign bytes: fixed-width little-endian
// integers and base-128 varints. Every read either succeeds inside the buffer
// or fails and leaves the cursor where it was; nothing here can read past the
// end, whatever the bytes say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cw::decoders {

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool done() const { return pos_ >= bytes_.size(); }
  std::string_view rest() const { return bytes_.substr(pos_); }

  std::optional<std::uint8_t> u8() {
    if (remaining() < 1) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::optional<std::uint8_t> peek() const {
    if (remaining() < 1) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[pos_]);
  }
  std::optional<std::uint32_t> fixed32() { return fixed<std::uint32_t>(); }
  std::optional<std::uint64_t> fixed64() { return fixed<std::uint64_t>(); }

  // A varint of at most `max_bytes` bytes (5 for 32-bit, 10 for 64-bit
  // values); longer or unterminated encodings fail.
  std::optional<std::uint64_t> varint(int max_bytes = 10) {
    std::uint64_t value = 0;
    std::size_t at = pos_;
    for (int i = 0; i < max_bytes && at < bytes_.size(); ++i) {
      const auto b = static_cast<std::uint8_t>(bytes_[at++]);
      value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) {
        pos_ = at;
        return value;
      }
    }
    return std::nullopt;
  }
  std::optional<std::uint32_t> varint32() {
    auto v = varint(5);
    if (!v || *v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
  }

  std::optional<std::string_view> bytes(std::uint64_t n) {
    if (n > remaining()) return std::nullopt;
    auto out = bytes_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return out;
  }
  // A varint length followed by that many bytes.
  std::optional<std::string_view> length_prefixed() {
    const std::size_t at = pos_;
    auto n = varint32();
    if (!n) return std::nullopt;
    auto out = bytes(*n);
    if (!out) pos_ = at;
    return out;
  }
  bool skip(std::uint64_t n) {
    if (n > remaining()) return false;
    pos_ += static_cast<std::size_t>(n);
    return true;
  }

 private:
  template <typename T>
  std::optional<T> fixed() {
    if (remaining() < sizeof(T)) return std::nullopt;
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v |= static_cast<T>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += sizeof(T);
    return v;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Little-endian fixed-width reads at an offset the caller has bounds-checked.
inline std::uint32_t load_le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}
inline std::uint64_t load_le64(std::string_view b, std::size_t at) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return v;
}

}  // namespace cw::decoders
