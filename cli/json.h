// SPDX-License-Identifier: MIT
// The pieces of info --json that come from outside: names as JSON strings.
#ifndef PELREC_CLI_JSON_H
#define PELREC_CLI_JSON_H

#include <string>

namespace pelrec::cli {

// A JSON string of the text, always valid JSON. Valid UTF-8 stays as it is; a
// byte that is not part of valid UTF-8 becomes the character it is in Latin-1
// (\u0080 to \u00FF), so that nothing of a name is lost.
std::string jsonString(const std::string& text);

} // namespace pelrec::cli

#endif
