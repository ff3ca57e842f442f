// The helper's main loop. Requests are handled strictly one at a time, each
// with a fresh model conversation; nothing from one request may reach the
// next. It must never write diagnostics to standard output.
#include "helper_loop.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace cw::classifier {

namespace {

// Writes all bytes; the first call normally takes them all. Nothing, or the
// description of the failure.
std::optional<std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string(std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

ClassifyResponse answer_request(const ModelStartup& startup, const ClassifyRequest& request) {
  ClassifyResponse response;
  response.id = request.id;
  switch (startup.mode) {
    case ModelMode::OldSystem:
      response.error = "FoundationModels unavailable";
      break;
    case ModelMode::Unavailable:
      response.error = startup.error;
      break;
    case ModelMode::Ready: {
      response.available = true;
      ModelReply reply = model_respond(request.prompt, INSTRUCTIONS, PROMPT_CLASSIFICATION_SCHEMA, GENERATION_OPTIONS);
      if (reply.classification) {
        response.category = std::move(reply.classification->category);
        response.score = reply.classification->score;
        response.reason = std::move(reply.classification->reason);
      } else {
        response.error = std::move(reply.error);
      }
      break;
    }
  }
  return response;
}

int run_helper_loop(const ModelStartup& startup, std::istream& in, int out_fd, int err_fd) {
  std::string line;
  while (std::getline(in, line)) {
    auto request = decode_request(line);
    if (!request) continue;
    std::string bytes = encode_response(answer_request(startup, *request));
    bytes.push_back('\n');
    if (auto failure = write_all(out_fd, bytes)) {
      std::string diagnostic = "encode-fail: " + *failure + "\n";
      (void)write_all(err_fd, diagnostic);
    }
  }
  return 0;
}

}  // namespace cw::classifier
