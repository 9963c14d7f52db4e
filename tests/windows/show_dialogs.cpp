// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Shows the two dialogs of Quenzel.dll as a host would, for screenshots:
// each is created from the module's own template, placed, painted, and
// captured from the screen into a BMP file.
//   quenzel_show_dialogs OUTPUT_DIR
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

#include "resource_ids.h"

namespace {

// Handles no message itself: TRUE for WM_INITDIALOG lets the dialog manager set the default focus,
// and FALSE elsewhere leaves the message to its default handling. Button clicks therefore close
// nothing, and the dialog stays until main destroys it.
INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Dispatches this thread's messages for roughly the given time. The dialogs belong to this thread,
// so a plain Sleep would leave their paint messages waiting.
void Pump(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    while (GetTickCount() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

// Copies the window's screen rectangle into a 24-bit BMP.
bool Capture(HWND window, const std::string& path) {
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    // A positive height makes the rows run bottom-up, the order a BMP file uses, so the bits can
    // be written without flipping.
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source is the screen, not the window, so whatever covers the rectangle is captured too;
    // main raises the dialog first for this reason.
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch the copy, and it must be finished before bits is read directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and gets 304.
    const DWORD stride = static_cast<DWORD>((w * 3 + 3) & ~3);
    const DWORD imageBytes = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof bmi.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    bool ok = false;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        ok = std::fwrite(&file, sizeof file, 1, f) == 1 &&
             std::fwrite(&bmi.bmiHeader, sizeof bmi.bmiHeader, 1, f) == 1 &&
             std::fwrite(bits, imageBytes, 1, f) == 1;
        // fclose comes first in the expression so that it runs even after a failed write; its own
        // failure, such as a failed flush, also counts.
        ok = std::fclose(f) == 0 && ok;
    }
    // The bitmap has to be out of the device context before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const HMODULE module = LoadLibraryW(L"Quenzel.dll");
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load Quenzel.dll (error %lu)\n", GetLastError());
        return 1;
    }
    struct Shot {
        WORD id;
        const char* file;
    } shots[] = {{IDD_QUENZEL_ABOUT, "dialog-about.bmp"},
                 {IDD_QUENZEL_WRONG_PARAMETER, "dialog-wrong-parameter.bmp"}};
    int status = 0;
    for (const Shot& shot : shots) {
        // Passing the DLL as the instance makes the template come from its resources. The dialog
        // is modeless, so the call returns and Pump serves its messages.
        HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(shot.id), nullptr, DialogProc, 0);
        if (dialog == nullptr) {
            std::fprintf(stderr, "CreateDialogParam(%u) failed (error %lu)\n", shot.id,
                         GetLastError());
            status = 1;
            continue;
        }
        if (shot.id == IDD_QUENZEL_WRONG_PARAMETER)
            SetDlgItemTextW(dialog, IDC_QUENZEL_MESSAGE,
                            L"Wrong first corner frequency (Fc1) specified.\n\n"
                            L"CONDITION: 0 < Fc1 < Sampling Frequency /2");
        // SWP_NOSIZE ignores the two zero sizes and keeps the template's own.
        SetWindowPos(dialog, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(dialog);
        // Drawn as the active window, as the host shows it.
        SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
        Pump(1500);
        const std::string path = dir + "\\" + shot.file;
        if (!Capture(dialog, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
        DestroyWindow(dialog);
        // Gives the windows underneath time to repaint before the next dialog appears in the same
        // place.
        Pump(200);
    }
    FreeLibrary(module);
    return status;
}
