// Streaming decoders into a growing buffer, each checking the cap before
// every chunk so that memory never exceeds the cap plus one chunk.
#include "decoders/content_encoding.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace cw::decoders {

namespace {

constexpr std::size_t CHUNK = 64 * 1024;

enum class Coding { Identity, Gzip, Deflate, Brotli, Zstd, Unknown };

Coding coding_of(std::string_view token) {
  std::string t;
  for (char c : token)
    if (c != ' ' && c != '\t') t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (t.empty() || t == "identity") return Coding::Identity;
  if (t == "gzip" || t == "x-gzip") return Coding::Gzip;
  if (t == "deflate") return Coding::Deflate;
  if (t == "br") return Coding::Brotli;
  if (t == "zstd") return Coding::Zstd;
  return Coding::Unknown;
}

// Room for the next chunk, or false when the cap is reached. The first
// chunk is sized from the input (four times its size, at least FIRST_CHUNK
// and at most CHUNK), so that a small body does not zero-fill a whole chunk.
constexpr std::size_t FIRST_CHUNK = 4 * 1024;

bool grow(std::string& out, std::size_t& used, std::size_t cap, std::size_t input_size) {
  if (used >= cap) return false;
  const std::size_t step = out.empty() ? std::clamp(input_size * 4, FIRST_CHUNK, CHUNK) : CHUNK;
  out.resize(std::min(cap, used + step));
  return true;
}

// zlib for gzip (several members allowed) and deflate (zlib-wrapped, or raw
// as some servers send it).
DecodedBody inflate_body(std::string_view in, bool gzip, std::size_t cap, bool raw = false) {
  DecodedBody result;
  z_stream z{};
  const int window = raw ? -MAX_WBITS : gzip ? MAX_WBITS + 16 : MAX_WBITS;
  if (inflateInit2(&z, window) != Z_OK) {
    result.complete = false;
    return result;
  }
  std::size_t used = 0;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  std::size_t left = in.size();
  bool ended = false;
  for (;;) {
    if (z.avail_in == 0 && left > 0) {
      const auto take = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
      z.avail_in = take;
      left -= take;
    }
    if (!grow(result.bytes, used, cap, in.size())) {
      result.capped = true;
      break;
    }
    z.next_out = reinterpret_cast<Bytef*>(result.bytes.data() + used);
    z.avail_out = static_cast<uInt>(result.bytes.size() - used);
    const int rc = inflate(&z, Z_NO_FLUSH);
    used = result.bytes.size() - z.avail_out;
    if (rc == Z_STREAM_END) {
      ended = true;
      // Another gzip member may follow.
      if (gzip && (z.avail_in > 0 || left > 0) && z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
        inflateReset(&z);
        ended = false;
        continue;
      }
      break;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0) break;  // input cut short
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      if (!gzip && !raw && z.total_out == 0 && used == 0) {  // not zlib-wrapped: try raw deflate
        inflateEnd(&z);
        return inflate_body(in, false, cap, true);
      }
      break;
    }
  }
  inflateEnd(&z);
  result.bytes.resize(used);
  result.complete = ended;
  return result;
}

DecodedBody brotli_body(std::string_view in, std::size_t cap) {
  DecodedBody result;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) {
    result.complete = false;
    return result;
  }
  std::size_t used = 0;
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(in.data());
  std::size_t avail_in = in.size();
  bool ended = false;
  for (;;) {
    if (!grow(result.bytes, used, cap, in.size())) {
      result.capped = true;
      break;
    }
    auto* next_out = reinterpret_cast<std::uint8_t*>(result.bytes.data() + used);
    std::size_t avail_out = result.bytes.size() - used;
    const BrotliDecoderResult rc =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    used = result.bytes.size() - avail_out;
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) {
      ended = true;
      break;
    }
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    break;  // needs more input (cut short) or damaged
  }
  result.bytes.resize(used);
  result.complete = ended;
  return result;
}

DecodedBody zstd_body(std::string_view in, std::size_t cap) {
  DecodedBody result;
  std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), ZSTD_freeDStream);
  if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get()))) {
    result.complete = false;
    return result;
  }
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  std::size_t used = 0;
  bool ended = false;
  for (;;) {
    if (!grow(result.bytes, used, cap, in.size())) {
      result.capped = true;
      break;
    }
    ZSTD_outBuffer output{result.bytes.data(), result.bytes.size(), used};
    const std::size_t rc = ZSTD_decompressStream(stream.get(), &output, &input);
    used = output.pos;
    if (ZSTD_isError(rc)) break;
    if (rc == 0) {  // a frame ended; another may follow
      ended = true;
      if (input.pos >= input.size) break;
      continue;
    }
    ended = false;
    if (input.pos >= input.size && output.pos < output.size) break;  // cut short
  }
  result.bytes.resize(used);
  result.complete = ended;
  return result;
}

}  // namespace

DecodedBody decode_content(std::string_view body, std::string_view content_encoding, std::size_t max_output) {
  std::vector<Coding> codings;
  for (std::size_t start = 0; start <= content_encoding.size();) {
    const auto comma = content_encoding.find(',', start);
    const auto end = comma == std::string_view::npos ? content_encoding.size() : comma;
    const Coding c = coding_of(content_encoding.substr(start, end - start));
    if (c != Coding::Identity) codings.push_back(c);
    start = end + 1;
  }
  if (codings.empty()) {
    DecodedBody plain;
    plain.bytes.assign(body.substr(0, std::min(body.size(), max_output)));
    plain.capped = body.size() > max_output;
    return plain;
  }
  DecodedBody result;
  std::string_view input = body;
  for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
    DecodedBody next;
    switch (*it) {
      case Coding::Gzip: next = inflate_body(input, true, max_output); break;
      case Coding::Deflate: next = inflate_body(input, false, max_output); break;
      case Coding::Brotli: next = brotli_body(input, max_output); break;
      case Coding::Zstd: next = zstd_body(input, max_output); break;
      case Coding::Identity: continue;
      case Coding::Unknown:
        if (input.data() == body.data()) result.bytes.assign(body.substr(0, std::min(body.size(), max_output)));
        result.known = false;
        return result;
    }
    next.complete = next.complete && result.complete && !result.capped;
    next.capped = next.capped || result.capped;
    result = std::move(next);
    input = result.bytes;
  }
  return result;
}

}  // namespace cw::decoders
