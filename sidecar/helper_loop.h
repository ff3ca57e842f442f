// The helper's read-decode-answer loop: one response line per decodable
// request, in arrival order, until the input ends. It never exits early and
// never writes anything but response lines to its output.
#pragma once

#include <istream>

#include "model.h"
#include "protocol.h"

namespace cw::classifier {

// The answer to one decoded request in the given start-up mode.
ClassifyResponse answer_request(const ModelStartup& startup, const ClassifyRequest& request);

// Reads request lines from `in` and writes each response with its line feed
// to `out_fd` in one write; a failed write is reported as one
// "encode-fail: <description>" line on `err_fd`. Returns the exit status (0)
// once `in` has ended.
int run_helper_loop(const ModelStartup& startup, std::istream& in, int out_fd, int err_fd);

}  // namespace cw::classifier
