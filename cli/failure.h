#pragma once
// How a command gives up: a Failure carries one line naming the file and the reason; main
// prints it on stderr and exits with status 1.
#include <stdexcept>
#include <string>

namespace cli {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure whose lines are already on stderr (a command that goes on past failed files):
// main only sets the exit status.
struct ReportedFailure {};

// Throws a Failure reading "FILE: REASON".
[[noreturn]] void fail(const std::string& file, const std::string& reason);

// Prints the failure's line on stderr, after the program's name.
void report_failure(const Failure& failure);

}  // namespace cli
