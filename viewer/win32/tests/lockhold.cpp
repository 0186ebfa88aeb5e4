// lockhold.cpp - opens a file with no sharing allowed and keeps it open, so
// that no other program can open it until this one ends:
//   lockhold FILE SECONDS
// Prints "locked" once the file is held.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: lockhold FILE SECONDS\n", stderr);
        return 2;
    }
    HANDLE f =
        CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "lockhold: cannot open %s (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    puts("locked");
    fflush(stdout);
    Sleep(static_cast<DWORD>(atoi(argv[2])) * 1000);
    CloseHandle(f);
    return 0;
}
