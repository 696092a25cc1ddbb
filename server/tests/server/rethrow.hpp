// How the server tests start a handler or a step on their io_context: a job that ends by
// throwing makes `io.run()` (or `run_for`, `run_one`) throw that exception, so a failing handler
// fails its test. (`asio::detached` drops the exception, and the test would go on as if the
// handler had done its work.)
#pragma once

#include <exception>

namespace server_test {

/// The completion token for `asio::co_spawn`, for jobs with or without a result.
inline constexpr auto rethrow = [](std::exception_ptr error, auto&&...) {
  if (error)
    std::rethrow_exception(error);
};

} // namespace server_test
