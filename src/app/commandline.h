#pragma once

#include <optional>

namespace orvo {

// Options a user may ask of the program from a terminal (--help, --version).
// They are answered on standard output before the application connects to a
// display, so they work over ssh and in scripts. The exit status when one was
// answered, else nothing: the program starts, and Qt gets its own options.
std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace orvo
