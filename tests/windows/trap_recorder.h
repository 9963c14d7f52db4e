// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A handler that turns a floating-point trap in a Windows host program into
// a recorded failure instead of the end of the program.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "../fp_state.h"

namespace host {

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
        default: return false;
        }
    }

    static LONG CALLBACK Record(EXCEPTION_POINTERS* e) {
        const DWORD code = e->ExceptionRecord->ExceptionCode;
        if (!IsFloatingPoint(code)) return EXCEPTION_CONTINUE_SEARCH;
        InterlockedIncrement(&count);
        lastCode = code;
        lastAddress = e->ExceptionRecord->ExceptionAddress;
        CONTEXT* c = e->ContextRecord;
        c->FltSave.ControlWord = ResumedX87Control(c->FltSave.ControlWord);
        c->FltSave.StatusWord = ResumedX87Status(c->FltSave.StatusWord);
        c->MxCsr = ResumedMxcsr(c->MxCsr);
        c->FltSave.MxCsr = c->MxCsr;
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    void* handler_;
};

}  // namespace host
