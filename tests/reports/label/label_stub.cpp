// A stand-in for the outside label program: started without arguments, it opens the SQLite file
// named by TAVARO_LABEL_DB, counts the rows of its table LabelPrint and writes the count (or
// "error") into the file named by TAVARO_LABEL_OUT.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char**)
{
    const char* db = std::getenv("TAVARO_LABEL_DB");
    const char* out = std::getenv("TAVARO_LABEL_OUT");
    if (!db || !out)
        return 2;
    long count = -1;
    sqlite3* handle = nullptr;
    if (argc == 1 && sqlite3_open_v2(db, &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "select count(*) from LabelPrint", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    // written under another name first, so the test never reads half a file
    const std::string part = std::string(out) + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f)
        return 1;
    if (count >= 0)
        std::fprintf(f, "%ld\n", count);
    else
        std::fprintf(f, "error\n");
    std::fclose(f);
    return std::rename(part.c_str(), out) == 0 ? 0 : 1;
}
