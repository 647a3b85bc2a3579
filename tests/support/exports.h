// SPDX-License-Identifier: MIT
// The four conversions as one table, for what every one of them must do.
#ifndef PELREC_TESTS_EXPORTS_H
#define PELREC_TESTS_EXPORTS_H

#include "pelrec.h"
#include "rows.h"

#include <functional>
#include <ostream>
#include <string>

namespace pelrec::testing {

struct Export {
    const char* name;
    std::function<int(const char*, const char*)> call;
    std::string validInput;  // converts with result 0
    std::string validOutput; // what it becomes
    std::string emptyOutput; // what an empty input becomes
};

inline const Export kExports[] = {
    {"b2h", [](const char* i, const char* o) { return b2h(i, o, "256k"); }, "\x01\x02\x03",
     ":020000020000FC\r\n:03000000010203F7\r\n:00000001FF\r\n",
     ":020000020000FC\r\n:00000001FF\r\n"},
    {"h2b", [](const char* i, const char* o) { return h2b(i, o, "16k"); }, ":0100000055AA\n",
     "\x55" + std::string(0x3FFF, '\xFF'), std::string(0x4000, '\xFF')},
    {"m2h", [](const char* i, const char* o) { return m2h(i, o); }, "S104000055A6\n",
     ":020000020000FC\r\n:0100000055AA\r\n", ":020000020000FC\r\n"},
    {"h2m", [](const char* i, const char* o) { return h2m(i, o); }, ":0100000055AA\n",
     "S20500000055A5\n", ""},
};

} // namespace pelrec::testing

#endif
