/* A stand-in for the DWG converter library: converts by writing a small DXF file. Built with
   FAKE_MISSING_ENTRY it lacks GetLastConvertError. */
#include <stdio.h>
#include <string.h>

static char last_error[256] = "";

int InitDwgConverter(const char* language) {
    return strcmp(language, "ENG") == 0 ? 1 : 0;
}

int ConvertDwgFile(const char* source, const char* target, int version, int a, int b, int c) {
    FILE* out;
    (void)a;
    (void)b;
    (void)c;
    if (strstr(source, "bad") != NULL) {
        snprintf(last_error, sizeof last_error, "Cannot convert %s (version %d)", source, version);
        return 0;
    }
    out = fopen(target, "w");
    if (!out)
        return 0;
    fputs("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
          out);
    fclose(out);
    return 1;
}

#ifndef FAKE_MISSING_ENTRY
int GetLastConvertError(char* buffer) {
    size_t n = strlen(last_error);
    memcpy(buffer, last_error, n + 1);
    return (int)n;
}
#endif
