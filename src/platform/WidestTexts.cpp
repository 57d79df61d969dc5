#include "WidestTexts.h"

#include <QSet>
#include <QVector>

#include <algorithm>

namespace tav {

QStringList widestTextCandidates(const QStringList& texts)
{
    // Digits and letters count two, wide (CJK) characters four, narrow punctuation and blanks one.
    const auto weight = [](const QString& t) {
        int w = 0;
        for (const QChar ch : t)
            w += ch.unicode() >= 0x2E80 ? 4 : QStringView(u".,:;'|!il1 ").contains(ch) ? 1 : 2;
        return w;
    };
    constexpr int MostMeasured = 48;
    QVector<std::pair<int, qsizetype>> order;
    order.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (!texts[i].isEmpty())
            order.append({weight(texts[i]), i});
    const auto heavier = [](const auto& a, const auto& b) { return a.first > b.first; };
    const qsizetype keep = std::min<qsizetype>(order.size(), MostMeasured * 4);
    std::partial_sort(order.begin(), order.begin() + keep, order.end(), heavier);
    QStringList out;
    QSet<QString> seen;
    for (qsizetype k = 0; k < keep && out.size() < MostMeasured; ++k) {
        // a text much lighter than the heaviest is never the widest
        if (order[k].first * 4 < order[0].first * 3)
            break;
        const QString& t = texts[order[k].second];
        if (!seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    return out;
}

} // namespace tav
