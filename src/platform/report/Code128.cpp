/*
 * Turns printable ASCII text into the bar and space widths of a Code 128 symbol. The text first
 * becomes a list of symbol values, switching between set B (one character each) and set C (two
 * digits each) to keep it short; then the check and stop symbols are added and each value is
 * looked up in Patterns. Empty text or a character outside 32 to 126 gives an empty list.
 */
#include "Code128.h"

#include <array>

namespace tav {
namespace code128 {

// The symbols by value: bar, space, bar, space, bar, space widths; 106 is the stop, with a last bar.
constexpr std::array<const char*, 107> Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Set B text yields only 0 to 94 and set C pairs 0 to 99, so neither switch can be mistaken for
// data in the set where it is used.
constexpr int CodeC = 99;
constexpr int CodeB = 100;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int Stop = 106;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digitRun(const QString& t, qsizetype from)
{
    qsizetype n = 0;
    while (from + n < t.size() && isDigit(t[from + n]))
        ++n;
    return n;
}

} // namespace code128

QVector<int> code128Widths(const QString& text)
{
    using namespace code128;
    if (text.isEmpty())
        return {};
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return {};
    QVector<int> values;
    bool inC = digitRun(text, 0) >= 4 && digitRun(text, 0) % 2 == 0;
    values << (inC ? StartC : StartB);
    for (qsizetype i = 0; i < text.size();) {
        if (inC) {
            if (digitRun(text, i) >= 2) {
                values << text.mid(i, 2).toInt();
                i += 2;
            } else {
                // Set C is entered only with an even run ahead, so no single digit is left over
                // here. Nothing is consumed; the next pass takes the character in set B.
                values << CodeB;
                inC = false;
            }
            continue;
        }
        const qsizetype run = digitRun(text, i);
        // pairs pay for the two switches from a run of six, or four that end the text
        if (run >= 6 || (run >= 4 && i + run == text.size())) {
            // An odd run gives its first digit to set B so the rest pairs up: "12345" becomes
            // StartB, 17, CodeC, 23, 45.
            if (run % 2 == 1) {
                values << text[i].unicode() - 32;
                ++i;
            }
            values << CodeC;
            inC = true;
            continue;
        }
        values << text[i].unicode() - 32;
        ++i;
    }
    // The start value counts once, and each later value is multiplied by its position: "A" gives
    // 104 + 1 * 33 = 137, and 137 % 103 = 34.
    int check = values[0];
    for (qsizetype k = 1; k < values.size(); ++k)
        check += int(k) * values[k];
    values << check % 103 << Stop;
    QVector<int> widths;
    // Symbols before the stop have six widths, ending in a space, so bars and spaces keep
    // alternating across the joins.
    for (const int v : values)
        for (const char* w = Patterns[v]; *w; ++w)
            widths << (*w - '0');
    return widths;
}

int code128Modules(const QVector<int>& widths)
{
    // The quiet zone is counted on both sides, even when widths is empty.
    int n = 2 * Code128QuietModules;
    for (const int w : widths)
        n += w;
    return n;
}

} // namespace tav
