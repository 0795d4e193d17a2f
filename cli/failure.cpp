/*
 * Builds the one-line "FILE: REASON" Failure text and prints a Failure on stderr after the
 * program's name.
 */
#include "cli/failure.h"

#include <iostream>

namespace cli {

void fail(const std::string& file, const std::string& reason) { throw Failure(file + ": " + reason); }

void report_failure(const Failure& failure) { std::cerr << "brimlo-tool: " << failure.what() << '\n'; }

}  // namespace cli
