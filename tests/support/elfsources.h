// SPDX-License-Identifier: MIT
// Small programs for the ARM toolchain and the host's, which the ELF tests
// assemble and link: code, initial data kept in flash behind it, and a .bss.
#ifndef PELREC_TESTS_ELFSOURCES_H
#define PELREC_TESTS_ELFSOURCES_H

namespace pelrec::testing {

// Flash at 0x08000000 and RAM at 0x20000000 whose initial data is kept in flash:
// .data is loaded at its physical address, behind the code.
inline constexpr char kArmScript[] = R"(MEMORY {
  FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 64K
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 20K
}
ENTRY(_start)
SECTIONS {
  .vectors : { KEEP(*(.vectors)) } > FLASH
  .text : { *(.text*) } > FLASH
  .data : { *(.data*) } > RAM AT > FLASH
  .bss : { *(.bss*) } > RAM
}
)";

inline constexpr char kArmSource[] = R"(  .syntax unified
  .thumb
  .section .vectors, "a"
  .word 0x20005000
  .word _start + 1
  .text
  .global _start
  .thumb_func
_start:
  ldr r0, =value
  b _start
  .data
value:
  .word 0x12345678
  .bss
buffer:
  .space 64
)";

inline constexpr char kHostSource[] = R"(  .text
  .globl _start
_start:
  nop
  jmp _start
  .data
  .long 0x12345678
  .section .rodata
  .ascii "pelrec"
  .bss
  .space 64
)";

} // namespace pelrec::testing

#endif
