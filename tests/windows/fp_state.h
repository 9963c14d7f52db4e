// A host's floating-point state as the Windows host programs set and read
// it: the x87 control and status words and MXCSR, the host's own arithmetic
// after a call, and a handler that turns a floating-point trap into a
// recorded failure instead of the end of the program.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

namespace host {

struct FpState {
    unsigned short x87Control;
    unsigned short x87Status;  // flags, condition codes and stack top
    unsigned mxcsr;            // mode and flags
    bool operator==(const FpState&) const = default;
};

inline FpState ReadFpState() {
    FpState s{};
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control) : : "memory");
    __asm__ volatile("fnstsw %0" : "=m"(s.x87Status) : : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr) : : "memory");
    return s;
}

// The protected-mode x87 environment fnstenv stores in 64-bit code.
struct X87Environment {
    std::uint16_t control, unused0, status, unused1, tag, unused2;
    std::uint32_t instruction;
    std::uint16_t codeSelector, opcode;
    std::uint32_t operand;
    std::uint16_t operandSelector, unused3;
};
static_assert(sizeof(X87Environment) == 28);

// x87 flags that only a masked exception may leave raised: loading one
// whose exception is unmasked would trap at the next x87 instruction.
inline constexpr unsigned short X87Flags = 0x003F;
inline constexpr unsigned MxcsrDefault = 0x1F80u;
inline constexpr unsigned short X87Default = 0x037F;

// A host's mode: its x87 control word with the given flags already raised
// (only flags of masked exceptions), and its MXCSR, flags included.
inline void SetFpMode(unsigned short x87Control, unsigned short x87RaisedFlags, unsigned mxcsr) {
    X87Environment env;
    __asm__ volatile("fnclex\n\tfnstenv %0" : "=m"(env) : : "memory");
    env.control = x87Control;
    env.status = static_cast<std::uint16_t>((env.status & ~X87Flags) | (x87RaisedFlags & X87Flags));
    __asm__ volatile("fldenv %0\n\tldmxcsr %1" : : "m"(env), "m"(mxcsr) : "memory");
}

inline void SetDefaultFpMode() { SetFpMode(X87Default, 0, MxcsrDefault); }

// The host's own work after a call: one x87 and one SSE operation, both
// exact, so they raise nothing themselves. A trap here is a flag the call
// left raised under an unmasked x87 exception. Returns whether both sums
// came out right.
inline bool HostArithmetic() {
    float x87Sum = 0.0f;
    __asm__ volatile("fld1\n\tfld1\n\tfaddp %%st, %%st(1)\n\tfstps %0" : "=m"(x87Sum) : : "st", "st(1)", "memory");
    float sseSum = 1.5f;
    const float addend = 2.25f;
    __asm__ volatile("addss %1, %0" : "+x"(sseSum) : "x"(addend));
    return x87Sum == 2.0f && sseSum == 3.75f;
}

// Counts floating-point traps (x87 and SSE) and resumes the program as if
// every exception had been masked, so that a fault shows as a failed check.
class TrapRecorder {
public:
    TrapRecorder() : handler_(AddVectoredExceptionHandler(1, Record)) {}
    ~TrapRecorder() { RemoveVectoredExceptionHandler(handler_); }
    TrapRecorder(const TrapRecorder&) = delete;
    TrapRecorder& operator=(const TrapRecorder&) = delete;

    static void Reset() {
        count = 0;
        lastCode = 0;
        lastAddress = nullptr;
    }

    static inline volatile LONG count = 0;
    static inline volatile DWORD lastCode = 0;
    static inline void* volatile lastAddress = nullptr;

private:
    static bool IsFloatingPoint(DWORD code) {
        switch (code) {
            case EXCEPTION_FLT_DENORMAL_OPERAND:
            case EXCEPTION_FLT_DIVIDE_BY_ZERO:
            case EXCEPTION_FLT_INEXACT_RESULT:
            case EXCEPTION_FLT_INVALID_OPERATION:
            case EXCEPTION_FLT_OVERFLOW:
            case EXCEPTION_FLT_STACK_CHECK:
            case EXCEPTION_FLT_UNDERFLOW:
            case 0xC00002B4u:  // STATUS_FLOAT_MULTIPLE_FAULTS (SSE)
            case 0xC00002B5u:  // STATUS_FLOAT_MULTIPLE_TRAPS (SSE)
                return true;
            default:
                return false;
        }
    }

    static LONG CALLBACK Record(EXCEPTION_POINTERS* e) {
        const DWORD code = e->ExceptionRecord->ExceptionCode;
        if (!IsFloatingPoint(code)) return EXCEPTION_CONTINUE_SEARCH;
        InterlockedIncrement(&count);
        lastCode = code;
        lastAddress = e->ExceptionRecord->ExceptionAddress;
        CONTEXT* c = e->ContextRecord;
        c->FltSave.ControlWord = static_cast<WORD>(c->FltSave.ControlWord | X87Flags);
        c->FltSave.StatusWord = static_cast<WORD>(c->FltSave.StatusWord & ~0x80FFu);
        c->MxCsr = (c->MxCsr | MxcsrDefault) & ~0x3Fu;
        c->FltSave.MxCsr = c->MxCsr;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    void* handler_;
};

}  // namespace host
