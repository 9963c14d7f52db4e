#include "stack_phase.h"

// rbp keeps the caller's rsp; the callee gets its 32-byte home area above
// the return address, as the Win64 convention requires.
__asm__(
    ".text\n"
    ".globl CallWithStackPhase\n"
    ".def CallWithStackPhase; .scl 2; .type 32; .endef\n"
    "CallWithStackPhase:\n"
    "    pushq %rbp\n"
    "    movq %rsp, %rbp\n"
    "    andq $16, %r9\n"
    "    andq $-32, %rsp\n"
    "    subq %r9, %rsp\n"
    "    subq $32, %rsp\n"
    "    movq %rcx, %rax\n"
    "    movq %rdx, %rcx\n"
    "    movq %r8, %rdx\n"
    "    callq *%rax\n"
    "    movq %rbp, %rsp\n"
    "    popq %rbp\n"
    "    ret\n"
    ".globl StackAtCall\n"
    ".def StackAtCall; .scl 2; .type 32; .endef\n"
    "StackAtCall:\n"
    "    leaq 8(%rsp), %rax\n"
    "    ret\n"
    // Written as bytes: the assembler option that makes every aligned vector
    // move unaligned must not rewrite this one.
    ".globl AlignedSpillAtEntry\n"
    ".def AlignedSpillAtEntry; .scl 2; .type 32; .endef\n"
    "AlignedSpillAtEntry:\n"
    ".globl AlignedSpillInstruction\n"
    "AlignedSpillInstruction:\n"
    "    .byte 0xc5, 0xfc, 0x29, 0x44, 0x24, 0xd8\n"  // vmovaps %ymm0, -40(%rsp)
    "    xorl %eax, %eax\n"
    "    ret\n");
