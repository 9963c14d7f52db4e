// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The module resources of Quenzel.dll, read back through the Windows API the
// way a host (or Explorer) reads them: the version block, the icon group,
// both dialog templates parsed field by field, and both dialogs created.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest_host.h"
#include "resource_ids.h"

namespace {

// The same language appears as 0x0409 in the version block's translation.
constexpr WORD UsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

// Used for failure messages only: everything outside ASCII becomes a question mark, one for each
// UTF-16 unit, so the comparisons themselves must be made on the wide strings.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (const wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// A view of bytes inside the loaded module. It owns nothing and is valid only while the module
// stays loaded; null data means the resource was not found.
struct Blob {
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

// Gives the resource's bytes where the loader mapped them, so there is nothing to free.
Blob Resource(HMODULE module, LPCWSTR type, WORD id) {
    const HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), UsEnglish);
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(module, found);
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, found)};
}

// ---- inventory ------------------------------------------------------------

using Inventory = std::set<std::pair<std::uintptr_t, std::uintptr_t>>;  // (type, id)

// The LONG_PTR carries the caller's set through the Windows enumeration. Returning TRUE asks for
// the next item; FALSE would end the enumeration early and hide the rest.
BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR seen) {
    reinterpret_cast<std::set<WORD>*>(seen)->insert(language);
    return TRUE;
}

// A resource name is either a small integer stored in the pointer or a real string. A string is
// recorded as the all-ones value, which no expected entry uses, so any named resource makes the
// inventory differ. The pointer itself would be of no use after the callback.
BOOL CALLBACK OnName(HMODULE, LPCWSTR type, LPWSTR name, LONG_PTR inventory) {
    auto* items = reinterpret_cast<Inventory*>(inventory);
    const bool named = !IS_INTRESOURCE(name);
    items->insert({reinterpret_cast<std::uintptr_t>(type),
                   named ? ~std::uintptr_t{0} : reinterpret_cast<std::uintptr_t>(name)});
    return TRUE;
}

// Types come in the same two forms. A type with a string name is recorded once as an unexpected
// entry, without looking at the resources under it.
BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR inventory) {
    if (IS_INTRESOURCE(type))
        EnumResourceNamesW(module, type, OnName, inventory);
    else
        reinterpret_cast<Inventory*>(inventory)->insert({~std::uintptr_t{0}, 0});
    return TRUE;
}

// Collects every (type, id) pair in the module and compares the whole set, so an extra resource
// fails the test just as a missing one does.
void CheckInventory(HMODULE module) {
    Inventory items;
    EnumResourceTypesW(module, OnType, reinterpret_cast<LONG_PTR>(&items));
    Inventory expected = {
        {reinterpret_cast<std::uintptr_t>(RT_VERSION), IDV_QUENZEL_VERSION},
        {reinterpret_cast<std::uintptr_t>(RT_GROUP_ICON), IDI_QUENZEL},
        {reinterpret_cast<std::uintptr_t>(RT_DIALOG), IDD_QUENZEL_ABOUT},
        {reinterpret_cast<std::uintptr_t>(RT_DIALOG), IDD_QUENZEL_WRONG_PARAMETER},
    };
    // The icon group's images are resources of their own. Nine of them and the four entries above
    // make 13.
    for (std::uintptr_t icon = 1; icon <= 9; ++icon)
        expected.insert({reinterpret_cast<std::uintptr_t>(RT_ICON), icon});
    EXPECT_TRUE(items == expected)
        << host::Format("%u resources found, %u expected", static_cast<unsigned>(items.size()),
                        static_cast<unsigned>(expected.size()));
    // The set must hold US English and nothing else, so a second translation of a resource fails
    // here although the inventory, which ignores languages, would not notice it.
    for (const auto& [type, id] : items) {
        std::set<WORD> languages;
        EnumResourceLanguagesW(module, reinterpret_cast<LPCWSTR>(type),
                               reinterpret_cast<LPCWSTR>(id), OnLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        EXPECT_TRUE(languages == std::set<WORD>{UsEnglish})
            << host::Format("type %u id %u: %u languages", static_cast<unsigned>(type),
                            static_cast<unsigned>(id), static_cast<unsigned>(languages.size()));
    }
}

// ---- version block ----------------------------------------------------------

void CheckVersion(HMODULE module) {
    // The version functions take a file name, not a module handle. Asking the module for its path
    // makes sure that the file read is the one that was loaded.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_TRUE(size > 0);
    std::vector<std::uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

    // VerQueryValueW returns pointers into info, so this one and those below are valid only as
    // long as that vector lives and is not resized.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const bool fixedFound =
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        length == sizeof(VS_FIXEDFILEINFO);
    EXPECT_TRUE(fixedFound);
    if (fixedFound) {
        EXPECT_TRUE(fixed->dwSignature == 0xFEEF04BDu);
        EXPECT_TRUE(fixed->dwFileVersionMS == 0x00010000u && fixed->dwFileVersionLS == 0x00000001u);
        EXPECT_TRUE(fixed->dwProductVersionMS == 0x00010000u &&
                    fixed->dwProductVersionLS == 0x00000001u);
        EXPECT_TRUE(fixed->dwFileType == VFT_DLL);
        EXPECT_TRUE(fixed->dwFileOS == VOS_NT_WINDOWS32);
        EXPECT_TRUE((fixed->dwFileFlags & fixed->dwFileFlagsMask) ==
                    0);  // no debug, no pre-release
    }

    WORD* translation = nullptr;
    // The value is an array of language and code page pairs, each 4 bytes long, so a length of 4
    // means exactly one pair.
    const bool translationFound = VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                                                 reinterpret_cast<void**>(&translation), &length);
    EXPECT_TRUE(translationFound);
    if (translationFound) {
        EXPECT_TRUE(length == 4 && translation[0] == 0x0409 && translation[1] == 1200)
            << host::Format("%u bytes, first pair %04x %u", length, translation[0], translation[1]);
    }

    struct Field {
        const wchar_t* name;
        const wchar_t* value;  // nullptr: our own text, any non-empty one
    };
    const Field fields[] = {
        {L"FileVersion", L"1, 0, 0, 1"},
        {L"ProductVersion", L"1, 0, 0, 1"},
        {L"OriginalFilename", L"Quenzel.dll"},
        {L"Comments", nullptr},
        {L"CompanyName", nullptr},
        {L"FileDescription", nullptr},
        {L"InternalName", nullptr},
        {L"LegalCopyright", nullptr},
        {L"ProductName", nullptr},
    };
    for (const Field& f : fields) {
        // The block name is the translation pair in hexadecimal: language 0x0409 and code page
        // 1200, which is 0x04b0, give 040904b0. If either changes, this path must change with it.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + f.name;
        wchar_t* text = nullptr;
        const bool found = VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text),
                                          &length) != 0 &&
                           text != nullptr;
        EXPECT_TRUE(found) << host::Format("%s missing", Narrow(f.name).c_str());
        // Without the value there is no text to read, but the remaining fields are still checked.
        if (!found) continue;
        const std::wstring value(text);
        if (f.value != nullptr) {
            EXPECT_TRUE(value == f.value)
                << host::Format("%s is \"%s\"", Narrow(f.name).c_str(), Narrow(value).c_str());
        } else {
            EXPECT_FALSE(value.empty()) << host::Format("%s is empty", Narrow(f.name).c_str());
        }
    }
}

// ---- icon group -------------------------------------------------------------

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved, type, count;
};
// Two-byte packing matters here: the members take 14 bytes, and the DWORD's natural alignment
// would pad the structure to 16, so every entry after the first would be read from the wrong
// place.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14, "GRPICONDIRENTRY is 14 bytes");

// Follows the icon group from its header through each entry to the image it names, and hands every
// image to Windows.
void CheckIconGroup(HMODULE module) {
    const Blob group = Resource(module, RT_GROUP_ICON, IDI_QUENZEL);
    ASSERT_TRUE(group.data != nullptr && group.size >= sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data, sizeof header);
    EXPECT_TRUE(header.reserved == 0 && header.type == 1);
    // The size is checked exactly, 6 + 9 * 14 = 132 bytes, before the loop reads nine entries from
    // the data.
    ASSERT_TRUE(header.count == 9 && group.size == sizeof header + 9 * sizeof(GroupIconEntry))
        << host::Format("%u entries in %lu bytes", header.count, group.size);

    // Duplicates collapse in a set, so two entries of the same size and depth leave it short of
    // nine and the comparison below fails. The order of the entries does not matter.
    std::set<std::pair<int, int>> shapes;  // (size, bits)
    for (int i = 0; i < 9; ++i) {
        GroupIconEntry e;
        std::memcpy(&e, group.data + sizeof header + static_cast<std::size_t>(i) * sizeof e,
                    sizeof e);
        shapes.insert({e.width, e.bitCount});
        EXPECT_TRUE(e.width == e.height && e.planes == 1);
        // The colour count is one byte and is filled in only for 16 colours; 256 would not fit, so
        // 8-bit images carry 0, as do the 32-bit ones.
        EXPECT_TRUE(e.colours == (e.bitCount == 4 ? 16 : 0));
        // The image the entry names: a DIB of that size and depth, twice as
        // high (colour bitmap, then the AND mask), that the system accepts.
        const Blob image = Resource(module, RT_ICON, e.id);
        EXPECT_TRUE(image.data != nullptr && image.size == e.bytes)
            << host::Format("image %u: %lu bytes, entry says %lu", e.id, image.size, e.bytes);
        // The header below is copied out of the image, so an image that is missing or has the
        // wrong length is skipped after its failure is recorded.
        if (!(image.data != nullptr && image.size == e.bytes)) continue;
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, image.data, sizeof bih);
        EXPECT_TRUE(bih.biSize == sizeof bih && bih.biWidth == e.width &&
                    bih.biHeight == 2 * e.height);
        // BI_RGB means uncompressed pixels.
        EXPECT_TRUE(bih.biBitCount == e.bitCount && bih.biCompression == BI_RGB);
        // TRUE asks for an icon rather than a cursor, and 0x00030000 is the icon format version
        // the function expects. The cast only satisfies its non-const parameter.
        const HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE,
                                                    0x00030000, e.width, e.height, LR_DEFAULTCOLOR);
        EXPECT_TRUE(icon != nullptr) << host::Format("image %u (%ux%u, %u bits) rejected", e.id,
                                                     e.width, e.height, e.bitCount);
        if (icon != nullptr) DestroyIcon(icon);
    }
    std::set<std::pair<int, int>> expected;
    // Three sizes times three depths give the nine images.
    for (const int size : {16, 32, 48})
        for (const int bits : {4, 8, 32}) expected.insert({size, bits});
    EXPECT_TRUE(shapes == expected);

    // Loads through the group, as a program would, and lets Windows pick the image. Without
    // LR_SHARED the caller owns the icon and must destroy it.
    const HANDLE big = LoadImageW(module, MAKEINTRESOURCEW(IDI_QUENZEL), IMAGE_ICON, 48, 48, 0);
    EXPECT_TRUE(big != nullptr);
    if (big != nullptr) DestroyIcon(static_cast<HICON>(big));
}

// ---- dialog templates ---------------------------------------------------------

// A classic DLGTEMPLATE, as the resource compiler writes a DIALOG statement.
class TemplateReader {
public:
    // The reader keeps a position in the blob, and each call moves it forward, so calls must come
    // in the order of the template's fields.
    explicit TemplateReader(Blob b) : blob_(b) {}
    bool ok() const { return ok_; }
    template <typename T>
    T Read() {
        // Past the end of the data a read returns zero, leaves the position alone and clears ok_
        // for good, so a template that is too short shows up in the final check. The bytes are
        // copied because a field need not lie at an aligned address.
        T v{};
        if (at_ + sizeof(T) > blob_.size) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, blob_.data + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    std::wstring String() {
        std::wstring s;
        // Ends at the terminating zero or when the data runs out, so an unterminated string cannot
        // loop forever.
        for (WORD c = Read<WORD>(); ok_ && c != 0; c = Read<WORD>()) s += static_cast<wchar_t>(c);
        return s;
    }
    // A name or an ordinal: 0 (none), 0xFFFF followed by a number, or text.
    std::wstring NameOrOrdinal(int& ordinal) {
        // -1 means that no ordinal was present. The words 0xFFFF, 0x0080 give ordinal 128 and an
        // empty string; a plain "OK" gives the text and leaves -1.
        ordinal = -1;
        const std::size_t mark = at_;
        const WORD first = Read<WORD>();
        if (first == 0) return L"";
        if (first == 0xFFFF) {
            ordinal = Read<WORD>();
            return L"";
        }
        // The word just read was the first character of the text, so the position goes back before
        // the string is read.
        at_ = mark;
        return String();
    }
    // Rounds the position up to a multiple of four, counted from the start of the template: 53
    // becomes 56, and 56 stays.
    void AlignDword() { at_ = (at_ + 3) & ~std::size_t{3}; }
    // Demands the exact end, so leftover bytes after the last control are noticed as well.
    bool AtEnd() const { return at_ == blob_.size; }

private:
    Blob blob_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// One expected control, in the order the template stores them. Positions and sizes are in dialog
// units, not pixels. Either text or titleOrdinal is compared, never both.
struct Control {
    const char* what;
    int classAtom;  // 0x80 Button, 0x82 Static
    WORD id;
    short x, y, cx, cy;
    DWORD style;
    const wchar_t* text;  // nullptr: the title is the ordinal below
    int titleOrdinal;
};

// The expected dialog, used twice: CheckTemplate compares the stored bytes with it, and
// CheckCreatedDialog the window Windows builds from them.
struct DialogTemplate {
    WORD id;
    DWORD style;
    short cx, cy;
    const wchar_t* title;  // nullptr: our own text, any non-empty one
    std::vector<Control> controls;
};

// Walks the template from start to end. Every read moves the reader on, so the statements cannot
// be reordered, and a field may not be skipped even when its value is of no interest.
void CheckTemplate(HMODULE module, const DialogTemplate& want) {
    const Blob blob = Resource(module, RT_DIALOG, want.id);
    ASSERT_TRUE(blob.data != nullptr) << host::Format("dialog %u missing", want.id);
    TemplateReader r(blob);
    const DWORD style = r.Read<DWORD>();
    // An extended template starts with a version word and then 0xFFFF, which a little-endian DWORD
    // read places in the high word. Its fields are laid out differently, so nothing after this
    // would make sense.
    ASSERT_TRUE(HIWORD(style) != 0xFFFF)
        << host::Format("dialog %u is an extended template", want.id);
    EXPECT_TRUE(style == want.style)
        << host::Format("dialog %u style %08lx, expected %08lx", want.id, style, want.style);
    EXPECT_TRUE(r.Read<DWORD>() == 0);  // extended style
    const WORD count = r.Read<WORD>();
    // The initialisers of one declaration run from left to right, each finished before the next,
    // so the four reads keep the order of the format. As arguments of one function call they would
    // have no such guarantee.
    const short x = r.Read<short>(), y = r.Read<short>(), cx = r.Read<short>(),
                cy = r.Read<short>();
    EXPECT_TRUE(x == 0 && y == 0 && cx == want.cx && cy == want.cy)
        << host::Format("dialog %u at %d,%d size %dx%d", want.id, x, y, cx, cy);
    int ordinal = 0;
    // The call on the left of && fills ordinal before the right side tests it; the two conditions
    // must not be swapped.
    EXPECT_TRUE(r.NameOrOrdinal(ordinal).empty() && ordinal == -1);  // no menu
    EXPECT_TRUE(r.NameOrOrdinal(ordinal).empty() && ordinal == -1);  // the standard dialog class
    const std::wstring title = r.String();
    if (want.title != nullptr)
        EXPECT_TRUE(title == want.title)
            << host::Format("dialog %u title \"%s\"", want.id, Narrow(title).c_str());
    else
        EXPECT_TRUE(!title.empty());
    // The point size and font name are in the template only because its style has DS_SETFONT.
    const WORD points = r.Read<WORD>();
    const std::wstring font = r.String();
    EXPECT_TRUE(points == 8 && font == L"MS Sans Serif")
        << host::Format("dialog %u font %u pt \"%s\"", want.id, points, Narrow(font).c_str());

    // Stops here on a wrong count, because the loop reads one stored control for each expected
    // one.
    ASSERT_TRUE(count == want.controls.size())
        << host::Format("dialog %u has %u controls", want.id, count);
    for (const Control& c : want.controls) {
        // Each control starts on a DWORD boundary, while the strings before it may end anywhere.
        // Aligning at the top of the loop, not the bottom, leaves the position after the last
        // control at the true end of the data.
        r.AlignDword();
        const DWORD cstyle = r.Read<DWORD>();
        const DWORD cexstyle = r.Read<DWORD>();
        const short ix = r.Read<short>(), iy = r.Read<short>(), icx = r.Read<short>(),
                    icy = r.Read<short>();
        const WORD id = r.Read<WORD>();
        int atom = 0, titleOrdinal = 0;
        const std::wstring className = r.NameOrOrdinal(atom);
        const std::wstring text = r.NameOrOrdinal(titleOrdinal);
        // The number of bytes of creation data that follow the control. They are not read, so only
        // zero keeps the reader in step for the next control.
        const WORD extra = r.Read<WORD>();
        EXPECT_TRUE(cstyle == c.style && cexstyle == 0)
            << host::Format("%s: style %08lx, expected %08lx", c.what, cstyle, c.style);
        EXPECT_TRUE(ix == c.x && iy == c.y && icx == c.cx && icy == c.cy)
            << host::Format("%s at %d,%d size %dx%d", c.what, ix, iy, icx, icy);
        EXPECT_TRUE(id == c.id) << host::Format("%s: id %u", c.what, id);
        EXPECT_TRUE(className.empty() && atom == c.classAtom)
            << host::Format("%s: class %d", c.what, atom);
        // A text title must come without an ordinal. For an icon control the ordinal is the icon's
        // resource id.
        if (c.text != nullptr)
            EXPECT_TRUE(titleOrdinal == -1 && text == c.text)
                << host::Format("%s: text \"%s\"", c.what, Narrow(text).c_str());
        else
            EXPECT_TRUE(titleOrdinal == c.titleOrdinal)
                << host::Format("%s: title ordinal %d", c.what, titleOrdinal);
        EXPECT_TRUE(extra == 0);
    }
    EXPECT_TRUE(r.ok() && r.AtEnd())
        << host::Format("dialog %u: template of %lu bytes not read exactly", want.id, blob.size);
}

constexpr int ButtonAtom = 0x80;
constexpr int StaticAtom = 0x82;
// The template stores complete style bits, so these two have to be part of every expected control
// style.
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// The OK button is the only control expected; the count check fails if the dialog has another.
const DialogTemplate About = {IDD_QUENZEL_ABOUT,
                              DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              302,
                              154,
                              nullptr,
                              {{"About: OK", ButtonAtom, IDOK, 245, 7, 50, 14,
                                Child | WS_TABSTOP | BS_DEFPUSHBUTTON, L"OK", 0}}};

// The controls are listed in template order, which CheckTemplate depends on: the button, then the
// message, then the icon.
const DialogTemplate WrongParameter = {
    IDD_QUENZEL_WRONG_PARAMETER,
    DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION,
    233,
    92,
    L"Wrong Filter Parameter",
    {{"Wrong Filter Parameter: OK", ButtonAtom, IDOK, 91, 71, 50, 14,
      Child | WS_TABSTOP | BS_DEFPUSHBUTTON, L"OK", 0},
     {"Wrong Filter Parameter: message", StaticAtom, IDC_QUENZEL_MESSAGE, 35, 7, 191, 57,
      Child | WS_GROUP | SS_LEFT, L"Static", 0},
     {"Wrong Filter Parameter: icon", StaticAtom, 0xFFFF, 7, 7, 21, 20, Child | SS_ICON, nullptr,
      IDI_QUENZEL}}};

void CheckTemplates(HMODULE module) {
    CheckTemplate(module, About);
    CheckTemplate(module, WrongParameter);
}

// ---- dialogs created from the module --------------------------------------------

INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE for WM_INITDIALOG lets Windows set the initial focus. FALSE for every other message
    // leaves it to the default dialog handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Text longer than 255 characters would be cut, which is ample for the short titles and labels
// compared here.
std::wstring Text(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

std::wstring ClassOf(HWND window) {
    wchar_t buffer[64] = {};
    GetClassNameW(window, buffer, 64);
    return buffer;
}

// Creates the dialog without a parent or a message loop and inspects the result. Neither template
// has WS_VISIBLE, so no window appears. Once the dialog exists only EXPECT checks are used,
// because an ASSERT would return before DestroyWindow.
void CheckCreatedDialog(HMODULE module, const DialogTemplate& want) {
    const HWND dialog =
        CreateDialogParamW(module, MAKEINTRESOURCEW(want.id), nullptr, DialogProc, 0);
    ASSERT_TRUE(dialog != nullptr)
        << host::Format("CreateDialogParam(%u) failed, error %lu", want.id, GetLastError());
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_TRUE(((style & WS_SYSMENU) != 0) == ((want.style & WS_SYSMENU) != 0));
    // WS_CAPTION consists of two bits, so a non-zero test would accept a window that has only one
    // of them.
    EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
    if (want.title != nullptr) {
        EXPECT_TRUE(Text(dialog) == want.title);
    }

    // The client area is the template's extent in dialog units of its font.
    RECT units = {0, 0, want.cx, want.cy};
    // Converts in place, horizontally in quarters and vertically in eighths of the font's base
    // units. With base units of 6 by 13 pixels, 302 by 154 becomes 453 by 250.
    MapDialogRect(dialog, &units);
    RECT client = {};
    GetClientRect(dialog, &client);
    EXPECT_TRUE(client.right == units.right && client.bottom == units.bottom)
        << host::Format("dialog %u: client %ldx%ld, template maps to %ldx%ld", want.id,
                        client.right, client.bottom, units.right, units.bottom);

    if (want.style & DS_CENTER) {
        // Centred on the work area of its monitor, to the pixel.
        RECT frame = {}, work = {};
        GetWindowRect(dialog, &frame);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // Each sum is twice a centre coordinate, so a difference of up to 2 is an offset of at
        // most one pixel. This avoids halving, which would lose the half pixel when a width is
        // odd.
        const long dx = (frame.left + frame.right) - (work.left + work.right);
        const long dy = (frame.top + frame.bottom) - (work.top + work.bottom);
        EXPECT_TRUE(dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) << host::Format(
            "dialog %u at %ld,%ld-%ld,%ld in %ld,%ld-%ld,%ld", want.id, frame.left, frame.top,
            frame.right, frame.bottom, work.left, work.top, work.right, work.bottom);
    }

    for (const Control& c : want.controls) {
        const HWND control = GetDlgItem(dialog, c.id);
        EXPECT_TRUE(control != nullptr) << host::Format("%s not created", c.what);
        if (!(control != nullptr)) continue;
        EXPECT_TRUE(ClassOf(control) == (c.classAtom == ButtonAtom ? L"Button" : L"Static"))
            << host::Format("%s: class %s", c.what, Narrow(ClassOf(control)).c_str());
        // Position and size are converted from dialog units one by one.
        RECT mapped = {c.x, c.y, c.cx, c.cy};
        // Width and height go through the conversion as right and bottom, and the position is
        // added afterwards. Converting the far edge instead can round differently: with a base
        // width of 6, x = 7 and cx = 21 give 11 + 32 = 43, but 28 gives 42.
        MapDialogRect(dialog, &mapped);
        const RECT where = {mapped.left, mapped.top, mapped.left + mapped.right,
                            mapped.top + mapped.bottom};
        RECT actual = {};
        GetWindowRect(control, &actual);
        // The window rectangle is in screen coordinates; it is converted as two points into the
        // dialog's client coordinates, which the expected rectangle uses.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        if (c.text != nullptr) {
            EXPECT_TRUE(EqualRect(&where, &actual)) << host::Format(
                "%s at %ld,%ld-%ld,%ld, expected %ld,%ld-%ld,%ld", c.what, actual.left, actual.top,
                actual.right, actual.bottom, where.left, where.top, where.right, where.bottom);
            EXPECT_TRUE(Text(control) == c.text);
        } else {
            // An icon control sizes itself to its icon; it shows the module's.
            EXPECT_TRUE(actual.left == where.left && actual.top == where.top);
            EXPECT_TRUE(SendMessageW(control, STM_GETICON, 0, 0) != 0);
        }
    }
    // Shows that BS_DEFPUSHBUTTON took effect: the low word is the default button's id, and the
    // high word says that there is one.
    EXPECT_TRUE(SendMessageW(dialog, DM_GETDEFID, 0, 0) == MAKELRESULT(IDOK, DC_HASDEFID));
    // Destroys the child controls too.
    DestroyWindow(dialog);
}

void CheckDialogs(HMODULE module) {
    CheckCreatedDialog(module, About);
    CheckCreatedDialog(module, WrongParameter);
}

}  // namespace

// Quenzel.dll loaded once, as the host that shows its dialogs keeps it.
class Resources : public testing::Test {
protected:
    // A failed load is not reported here; SetUp does that for each test.
    static void SetUpTestSuite() { module = LoadLibraryW(L"Quenzel.dll"); }
    static void TearDownTestSuite() {
        if (module != nullptr) FreeLibrary(module);
    }
    // A fatal failure in SetUp keeps the test body from running, so the checks can rely on a
    // loaded module.
    void SetUp() override {
        ASSERT_TRUE(module != nullptr) << "LoadLibrary(\"Quenzel.dll\"): error " << GetLastError();
    }
    // Static because GoogleTest makes a new fixture object for each test, while the module is
    // loaded once for the whole suite.
    static inline HMODULE module = nullptr;
};

TEST_F(Resources, ExactlyTheExpectedOnesAllUsEnglish) {
    CheckInventory(module);
}

TEST_F(Resources, VersionBlockNumbersStringsTranslation) {
    CheckVersion(module);
}

TEST_F(Resources, IconGroupNineImages) {
    CheckIconGroup(module);
}

TEST_F(Resources, DialogTemplatesFieldByField) {
    CheckTemplates(module);
}

// Complements the field-by-field test: it shows what Windows makes of the templates, including
// pixel positions and the loaded icon.
TEST_F(Resources, BothDialogsCreatedFromTheModulesResources) {
    CheckDialogs(module);
}
