// fileinfo.cpp - what Windows itself reads from a release's files, for the
// package tests:
//   fileinfo version FILE    the version resource: the fixed file and product
//                            versions, the file type, then each text field
//   fileinfo icons FILE      the sizes of the first icon group's images, as
//                            the system decodes them
//   fileinfo manifest FILE   the application manifest's text
//   fileinfo link FILE.lnk   a shortcut's target, arguments, working folder,
//                            icon and description
// One "name=value" a line; status 1 when the file lacks what was asked.
#include <windows.h>
#include <shlobj.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// The names are looked up, and so printed, in this order. Each becomes the last part of a
// VerQueryValueA path, so it must match the resource's key.
const char *const VERSION_FIELDS[] = {
    "CompanyName",    "FileDescription",  "FileVersion", "InternalName",
    "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion",
};

// A version is four 16-bit numbers packed in two DWORDs, the most significant first: high
// 0x00010002 and low 0x00030004 print as 1.2.3.4.
void print_version(const char *name, DWORD high, DWORD low)
{
    printf("%s=%u.%u.%u.%u\n", name, static_cast<unsigned>(HIWORD(high)),
           static_cast<unsigned>(LOWORD(high)), static_cast<unsigned>(HIWORD(low)),
           static_cast<unsigned>(LOWORD(low)));
}

int show_version(const char *file)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0)
        return 1;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(file, 0, size, block.data()))
        return 1;
    // VerQueryValueA copies nothing: it points fixed, and later translation and text, into block,
    // which must therefore stay alive and unresized until the last printf.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void **>(&fixed), &len) || !fixed)
        return 1;
    print_version("FixedFileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    print_version("FixedProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    printf("FileType=%s\n", fixed->dwFileType == VFT_APP   ? "application"
                            : fixed->dwFileType == VFT_DLL ? "dll"
                                                           : "other");
    // The texts of the first language and code page the file lists.
    WORD *translation = nullptr;
    // One entry is a language WORD and a code page WORD, so fewer than 4 bytes can't hold the pair
    // read below.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &len) ||
        len < 2 * sizeof(WORD))
        return 1;
    printf("Translation=%04x%04x\n", translation[0], translation[1]);
    for (const char *field : VERSION_FIELDS) {
        // The pair names the string table: 0x0409 and 0x04e4 give
        // \StringFileInfo\040904e4\ProductName. The longest field, OriginalFilename, needs 42
        // bytes with its NUL, well within the buffer.
        char path[128];
        snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                 translation[1], field);
        char *text = nullptr;
        // A field the table lacks is left out of the output and doesn't change the status.
        if (VerQueryValueA(block.data(), path, reinterpret_cast<void **>(&text), &len) && text)
            printf("%s=%s\n", field, text);
    }
    return 0;
}

// The layout of an icon group resource (the file's icon directory, with
// resource ids instead of file offsets).
#pragma pack(push, 2)
struct group_entry {
    // Packing to 2 keeps an entry at 14 bytes; default alignment would pad it to 16, and
    // entries[1] onwards would be read from the wrong offsets.
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
// Six bytes, with the entries directly behind it, which is why show_icons finds them at header +
// 1.
struct group_header {
    WORD reserved, type, count;
};
#pragma pack(pop)

// Returning FALSE ends the enumeration at the first group. EnumResourceNamesA then returns FALSE
// too, so the caller tests whether name was set and not the call's result.
BOOL CALLBACK first_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR out)
{
    *reinterpret_cast<LPSTR *>(out) = name;
    return FALSE;
}

int show_icons(const char *file)
{
    // Mapped as data, the file's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExA(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    LPSTR name = nullptr;
    EnumResourceNamesA(module, RT_GROUP_ICON, first_name, reinterpret_cast<LONG_PTR>(&name));
    HRSRC group = name ? FindResourceA(module, name, RT_GROUP_ICON) : NULL;
    if (!group)
        return 1;
    const BYTE *data = static_cast<const BYTE *>(LockResource(LoadResource(module, group)));
    const group_header *header = reinterpret_cast<const group_header *>(data);
    const group_entry *entries = reinterpret_cast<const group_entry *>(header + 1);
    // A resource name is either a string or a small integer stored in the pointer itself; printing
    // the integer kind with %s would read an invalid address. A group numbered 1 gives "(number)"
    // and then IconGroupId=1.
    printf("IconGroup=%s\n", IS_INTRESOURCE(name) ? "(number)" : name);
    if (IS_INTRESOURCE(name))
        printf("IconGroupId=%u\n", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    // The first image that is absent or can't be decoded ends the run with status 1, after the
    // lines of the earlier images have been printed.
    for (WORD i = 0; i < header->count; i++) {
        HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(entries[i].id), RT_ICON);
        if (!image)
            return 1;
        BYTE *bits = static_cast<BYTE *>(LockResource(LoadResource(module, image)));
        // Zero width and height without LR_DEFAULTSIZE keep the image's own size; otherwise the
        // system would scale it and the printed sizes would mean nothing.
        HICON icon = CreateIconFromResourceEx(bits, SizeofResource(module, image), TRUE, 0x00030000,
                                              0, 0, LR_DEFAULTCOLOR);
        ICONINFO info;
        BITMAP bm = {};
        if (!icon || !GetIconInfo(icon, &info))
            return 1;
        // An icon without a colour bitmap is measured by its mask. The size comes from the decoded
        // bitmap, but the bit depth printed next is the one the group's entry states.
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        printf("Icon=%ldx%ld %u bits\n", bm.bmWidth, bm.bmHeight, entries[i].bits);
        // GetIconInfo makes new bitmaps that belong to the caller, so they are deleted separately
        // from the icon.
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    return 0;
}

int show_manifest(const char *file)
{
    HMODULE module = LoadLibraryExA(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    // Number 1 is the id under which an executable carries its own manifest. A failed load also
    // leaves found NULL, so one test covers both cases.
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST) : NULL;
    if (!found)
        return 1;
    const char *text = static_cast<const char *>(LockResource(LoadResource(module, found)));
    // Resource data has no terminating NUL to rely on, so the length comes from SizeofResource.
    fwrite(text, 1, SizeofResource(module, found), stdout);
    return 0;
}

void print_wide(const char *name, const wchar_t *text)
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so text from a MAX_PATH buffer fits,
    // terminator included.
    char out[4 * MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
    printf("%s=%s\n", name, out);
}

int show_link(const char *file)
{
    // COM must be initialised on this thread before the shell link object can be created.
    if (FAILED(CoInitialize(NULL)))
        return 1;
    IShellLinkW *link = nullptr;
    IPersistFile *persist = nullptr;
    wchar_t wide[MAX_PATH];
    // The argument arrives in the ANSI code page, but IPersistFile::Load takes a wide path.
    MultiByteToWideChar(CP_ACP, 0, file, -1, wide, MAX_PATH);
    // The order matters: each step uses the pointer the one before it filled in, and || stops at
    // the first failure.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist))) ||
        FAILED(persist->Load(wide, STGM_READ)))
        return 1;
    wchar_t text[MAX_PATH];
    int icon_index = 0;
    // SLGP_RAWPATH returns the target as stored, with environment variables unexpanded.
    if (SUCCEEDED(link->GetPath(text, MAX_PATH, NULL, SLGP_RAWPATH)))
        print_wide("Target", text);
    if (SUCCEEDED(link->GetArguments(text, MAX_PATH)))
        print_wide("Arguments", text);
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
        print_wide("WorkingDirectory", text);
    if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &icon_index))) {
        print_wide("Icon", text);
        printf("IconIndex=%d\n", icon_index);
    }
    if (SUCCEEDED(link->GetDescription(text, MAX_PATH)))
        print_wide("Description", text);
    // Both interfaces are released before CoUninitialize, since COM objects must not be used after
    // it.
    persist->Release();
    link->Release();
    CoUninitialize();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: fileinfo version|icons|manifest|link FILE\n");
        return 2;
    }
    const char *what = argv[1], *file = argv[2];
    // An unknown command gives 2, the same status as a wrong argument count; only status 1, from
    // the show functions, gets the message below.
    int status = !strcmp(what, "version")    ? show_version(file)
                 : !strcmp(what, "icons")    ? show_icons(file)
                 : !strcmp(what, "manifest") ? show_manifest(file)
                 : !strcmp(what, "link")     ? show_link(file)
                                             : 2;
    if (status == 1)
        fprintf(stderr, "fileinfo: %s has no %s\n", file, what);
    return status;
}
