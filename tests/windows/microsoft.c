// SPDX-License-Identifier: MIT
/* A caller as Microsoft's tools make one: compiled in their dialect, where
 * pelrec.h has no assembler labels and calls _b2h by name, linked by their kind
 * of linker against pelrec.lib, and started without any C runtime of its own.
 * It converts microsoft.bin into microsoft.hex and ends with b2h's result. */
#include "pelrec.h"

#if !defined(_MSC_VER) || defined(__GNUC__)
#error "compile this in Microsoft's dialect"
#endif

int __cdecl start(void) {
    return b2h("microsoft.bin", "microsoft.hex", "16k");
}
