// SPDX-License-Identifier: MIT
/* Names as a Windows user gives them, through the command and the DLL, in
 * whatever ANSI code page the process runs with (wine takes it from the
 * locale; built with the UTF-8 manifest, it is UTF-8): Greek, Japanese and
 * Chinese names in folders whose last character has 0x5C as its second byte
 * in code pages 932 and 950, paths of over 300 characters, and an output
 * another program holds open. Each file is made and checked by its wide name.
 * The DLL gets the names as ANSI strings, where the code page has them.
 *
 *   names.exe PELREC_EXE      run in an empty folder; says each failure */
#include "pelrec.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

enum { kPath = 2048 };

static int failures = 0;
static const wchar_t* command = NULL;

static void utf8Of(const wchar_t* wide, char* text, int size) {
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, size, NULL, NULL) == 0) text[0] = '\0';
}

static void fail(const char* what, const wchar_t* name) {
    static char text[kPath * 3];
    utf8Of(name, text, (int)sizeof text);
    printf("FAILED: %s: %s\n", what, text);
    fflush(stdout);
    ++failures;
}

/* The name in the process's ANSI code page; 0 where it lacks a character. */
static int ansiOf(const wchar_t* wide, char* text, int size) {
    BOOL lacking = FALSE;
    const UINT page = GetACP();
    const int n = WideCharToMultiByte(page, page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, -1,
                                      text, size, NULL, page == CP_UTF8 ? NULL : &lacking);
    return n > 0 && !lacking;
}

static int writeFile(const wchar_t* name, const char* bytes, DWORD size) {
    const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    const int ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes, size, &written, NULL) &&
                   written == size;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return ok;
}

/* Bytes read, or -1 where there is no file. */
static long readFile(const wchar_t* name, char* bytes, DWORD size) {
    const HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return -1;
    DWORD got = 0;
    const BOOL read = ReadFile(file, bytes, size, &got, NULL);
    CloseHandle(file);
    return read ? (long)got : -1;
}

static int sameBytes(const wchar_t* a, const wchar_t* b) {
    static char first[1 << 16];
    static char second[1 << 16];
    const long n = readFile(a, first, sizeof first);
    return n >= 0 && readFile(b, second, sizeof second) == n &&
           memcmp(first, second, (size_t)n) == 0;
}

/* Entries in a folder but . and .. */
static int entriesIn(const wchar_t* folder) {
    wchar_t pattern[kPath];
    swprintf(pattern, kPath, L"%ls\\*", folder);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++n;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return n;
}

/* Runs the command with these words, its standard error into told (UTF-8 as
 * the command writes it to a file); its status. */
static DWORD run(const wchar_t* words, char* told, DWORD size) {
    static wchar_t line[kPath * 2];
    swprintf(line, kPath * 2, L"\"%ls\" %ls", command, words);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
    const HANDLE error =
        CreateFileW(L"told.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, NULL);
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, NULL);
    STARTUPINFOW start;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nul;
    start.hStdOutput = nul;
    start.hStdError = error;
    PROCESS_INFORMATION process;
    DWORD status = 255;
    told[0] = '\0';
    if (CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        DWORD got = 0;
        SetFilePointer(error, 0, NULL, FILE_BEGIN);
        if (ReadFile(error, told, size - 1, &got, NULL)) told[got] = '\0';
    } else {
        fail("cannot start", line);
    }
    CloseHandle(nul);
    CloseHandle(error);
    return status;
}

static const char kInput[] = "\x55\xAA\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A";

/* One folder's names, through the command and, where the code page has
 * them, through the DLL: each output where it was named, as the plain names
 * give it, and nothing beside it. */
static void namesIn(const wchar_t* folder, const wchar_t* file) {
    static wchar_t in[kPath], out[kPath], dllOut[kPath], words[kPath * 2], missing[kPath];
    static char told[4096], expected[kPath * 3];
    CreateDirectoryW(folder, NULL);
    swprintf(in, kPath, L"%ls\\%ls.bin", folder, file);
    swprintf(out, kPath, L"%ls\\%ls.hex", folder, file);
    swprintf(dllOut, kPath, L"%ls\\%ls.dll.hex", folder, file);
    if (!writeFile(in, kInput, sizeof kInput - 1)) fail("cannot make", in);
    const int here = entriesIn(L".");
    swprintf(words, kPath * 2, L"convert \"%ls\" --to hex -o \"%ls\"", in, out);
    if (run(words, told, sizeof told) != 0) fail(told, words);
    if (!sameBytes(out, L"plain.hex")) fail("not the plain name's bytes", out);
    if (entriesIn(folder) != 2 || entriesIn(L".") != here) fail("written elsewhere too", out);

    /* Messages name the file as it was given, in UTF-8 in a file. */
    swprintf(missing, kPath, L"%ls\\無い%ls.bin", folder, file);
    swprintf(words, kPath * 2, L"convert \"%ls\" --to hex -o x.hex", missing);
    char name[kPath * 3];
    utf8Of(missing, name, (int)sizeof name);
    snprintf(expected, sizeof expected, "pelrec: %s: No such file or directory\n", name);
    if (run(words, told, sizeof told) == 0 || strcmp(told, expected) != 0) fail(told, missing);

    char ansiIn[kPath * 3], ansiOut[kPath * 3];
    if (!ansiOf(in, ansiIn, (int)sizeof ansiIn) || !ansiOf(dllOut, ansiOut, (int)sizeof ansiOut))
        return;
    if (b2h(ansiIn, ansiOut, "") != PELREC_OK) fail("b2h failed", dllOut);
    if (!sameBytes(dllOut, L"plain.dll.hex")) fail("b2h: not the plain name's bytes", dllOut);
    if (entriesIn(folder) != 3 || entriesIn(L".") != here) fail("b2h wrote elsewhere too", dllOut);
}

/* Three folders of 100 characters and a file: over 300 characters, given as
 * they are (relative) and in the \\?\ form, to the command and the DLL. */
static void longNames(void) {
    static wchar_t here[kPath], part[128], folder[kPath], full[kPath], in[kPath], out[kPath],
        words[kPath * 2];
    static char told[4096], ansiIn[kPath * 3], ansiOut[kPath * 3];
    GetCurrentDirectoryW(kPath, here);
    for (int i = 0; i < 100; ++i) part[i] = (wchar_t)(L'a' + i % 26);
    part[100] = L'\0';
    swprintf(folder, kPath, L"%ls\\%ls\\%ls", part, part, part);
    swprintf(full, kPath, L"\\\\?\\%ls\\%ls", here, part);
    CreateDirectoryW(full, NULL);
    swprintf(full, kPath, L"\\\\?\\%ls\\%ls\\%ls", here, part, part);
    CreateDirectoryW(full, NULL);
    swprintf(full, kPath, L"\\\\?\\%ls\\%ls", here, folder);
    CreateDirectoryW(full, NULL);
    swprintf(in, kPath, L"%ls\\input.bin", full);
    if (!writeFile(in, kInput, sizeof kInput - 1)) fail("cannot make", in);

    swprintf(words, kPath * 2, L"convert %ls\\input.bin --to hex -o %ls\\relative.hex", folder,
             folder);
    if (run(words, told, sizeof told) != 0) fail(told, words);
    swprintf(out, kPath, L"%ls\\relative.hex", full);
    if (!sameBytes(out, L"plain.hex")) fail("not the plain name's bytes", out);
    swprintf(words, kPath * 2, L"convert %ls --to hex -o %ls\\prefixed.hex", in, full);
    if (run(words, told, sizeof told) != 0) fail(told, words);
    swprintf(out, kPath, L"%ls\\prefixed.hex", full);
    if (!sameBytes(out, L"plain.hex")) fail("not the plain name's bytes", out);

    swprintf(out, kPath, L"%ls\\relative.dll.hex", folder);
    swprintf(words, kPath, L"%ls\\input.bin", folder);
    ansiOf(words, ansiIn, (int)sizeof ansiIn);
    ansiOf(out, ansiOut, (int)sizeof ansiOut);
    if (b2h(ansiIn, ansiOut, "") != PELREC_OK) fail("b2h failed", out);
    if (!sameBytes(out, L"plain.dll.hex")) fail("b2h: not the plain name's bytes", out);
    swprintf(out, kPath, L"%ls\\prefixed.dll.hex", full);
    ansiOf(in, ansiIn, (int)sizeof ansiIn);
    ansiOf(out, ansiOut, (int)sizeof ansiOut);
    if (b2h(ansiIn, ansiOut, "") != PELREC_OK) fail("b2h failed", out);
    if (!sameBytes(out, L"plain.dll.hex")) fail("b2h: not the plain name's bytes", out);
}

/* An output another program reads, sharing reads and writes but not its
 * deletion: neither the command nor the DLL writes into it or replaces it. */
static void heldOpen(const wchar_t* folder) {
    static wchar_t held[kPath], words[kPath * 2];
    static char told[4096], bytes[64], ansiIn[kPath * 3], ansiOut[kPath * 3];
    static const char kOld[] = "old bytes\r\n";
    swprintf(held, kPath, L"%ls\\held.hex", folder);
    if (!writeFile(held, kOld, sizeof kOld - 1)) fail("cannot make", held);
    const int before = entriesIn(folder);
    const HANDLE reader = CreateFileW(held, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, 0, NULL);
    swprintf(words, kPath * 2, L"convert plain.bin --to hex -o \"%ls\"", held);
    const DWORD status = run(words, told, sizeof told);
    if (status == 0 || strstr(told, ": File in use by another program\n") == NULL) fail(told, held);
    if (ansiOf(L"plain.bin", ansiIn, (int)sizeof ansiIn) &&
        ansiOf(held, ansiOut, (int)sizeof ansiOut) && b2h(ansiIn, ansiOut, "") != PELREC_FILE_ERROR)
        fail("b2h wrote a file held open", held);
    CloseHandle(reader);
    const long n = readFile(held, bytes, sizeof bytes);
    if (n != (long)(sizeof kOld - 1) || memcmp(bytes, kOld, sizeof kOld - 1) != 0)
        fail("old bytes lost", held);
    if (entriesIn(folder) != before) fail("a file left beside", held);
}

int main(int argc, char** argv) {
    static wchar_t program[kPath];
    static char told[4096];
    if (argc != 2 || MultiByteToWideChar(CP_ACP, 0, argv[1], -1, program, kPath) == 0) {
        fprintf(stderr, "usage: names PELREC_EXE\n");
        return 2;
    }
    command = program;
    printf("code page %u\n", GetACP());
    writeFile(L"plain.bin", kInput, sizeof kInput - 1);
    if (run(L"convert plain.bin --to hex -o plain.hex", told, sizeof told) != 0)
        fail(told, L"plain.hex");
    if (b2h("plain.bin", "plain.dll.hex", "") != PELREC_OK) fail("b2h failed", L"plain.dll.hex");
    namesIn(L"Ωμέγα", L"αρχείο");
    namesIn(L"日本語の表ソ能予十", L"出力");
    namesIn(L"中文許功", L"檔案");
    longNames();
    heldOpen(L"日本語の表ソ能予十");
    printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
