#pragma once

#include "mail/mimeengine.h"

namespace orvo::mail {

// The GMime parser behind MimeEngine.
MimeEngine &gmimeEngine();

} // namespace orvo::mail
