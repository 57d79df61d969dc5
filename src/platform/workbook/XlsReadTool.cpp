// tavaro-xlsread: reads one legacy .xls workbook with libfreexl and writes its cells to standard
// output in the stream format of XlsStream.h. The library is not safe against crafted files, so
// the client runs it in this short-lived process of its own: a crash here costs an import, not
// the client. It reads nothing but the file named on its command line and writes nothing else.

#include "XlsStream.h"

#include <freexl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace tav::xlsstream;

class Out
{
public:
    void byte(unsigned char b) { buf_.push_back(char(b)); }
    void u32(unsigned int v)
    {
        for (int i = 0; i < 4; ++i)
            byte((unsigned char)(v >> (8 * i)));
    }
    void f64(double d)
    {
        unsigned long long bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            byte((unsigned char)(bits >> (8 * i)));
    }
    void text(const char* s)
    {
        const size_t n = s ? std::strlen(s) : 0;
        u32((unsigned int)n);
        buf_.append(s ? s : "", n);
    }
    void flush()
    {
        if (!buf_.empty())
            std::fwrite(buf_.data(), 1, buf_.size(), stdout);
        buf_.clear();
    }
    bool full() const { return buf_.size() > (1u << 16); }

private:
    std::string buf_;
};

int fail(Out& out, Failure kind, unsigned int a = 0, unsigned int b = 0)
{
    out.byte(TagError);
    out.byte((unsigned char)kind);
    out.u32(a);
    out.u32(b);
    out.flush();
    std::fflush(stdout);
    return 1;
}

struct Handle
{
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

int main(int argc, char** argv)
{
    Out out;
    std::fwrite(Magic, 1, sizeof Magic - 1, stdout);
    if (argc != 2)
        return fail(out, Failure::Usage);
    Handle xls;
    const int opened = freexl_open(argv[1], &xls.h);
    if (opened != FREEXL_OK)
        return fail(out, Failure::Open, (unsigned int)opened);
    // A protected workbook opens but its cells are scrambled; refuse it rather than import noise.
    unsigned int protection = FREEXL_BIFF_PLAIN;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        return fail(out, Failure::Protected);
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        return fail(out, Failure::NoSheet);
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.h, (unsigned short)index, &name) != FREEXL_OK
            || freexl_select_active_worksheet(xls.h, (unsigned short)index) != FREEXL_OK)
            return fail(out, Failure::SheetUnreadable, index);
        out.byte(TagSheet);
        out.text(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(xls.h, &rows, &columns) != FREEXL_OK)
            return fail(out, Failure::SheetUnreadable, index);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.h, r, c, &value) != FREEXL_OK)
                    return fail(out, Failure::Damaged, index, r);
                switch (value.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE:
                    out.byte(TagNumber);
                    out.u32(r);
                    out.u32(c);
                    out.f64(value.type == FREEXL_CELL_INT ? double(value.value.int_value) : value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // dates arrive as the library's ISO text
                    out.byte(TagText);
                    out.u32(r);
                    out.u32(c);
                    out.text(value.value.text_value);
                    break;
                default:
                    break;
                }
                if (out.full())
                    out.flush();
            }
        }
    }
    out.byte(TagEnd);
    out.flush();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
