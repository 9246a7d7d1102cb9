#pragma once

#include <gmime/gmime.h>

namespace orvo::mail {

// A read-only GMime stream over a whole file that reads it in large blocks.
// GMime's own file stream seeks and reads a few kilobytes per call, which
// for a mail of tens of megabytes costs tens of thousands of system calls in
// the parse and again in the decoding of an attachment. Takes ownership of
// fd (closed with the stream); nullptr when its size cannot be read.
GMimeStream *openBlockFileStream(int fd);

} // namespace orvo::mail
