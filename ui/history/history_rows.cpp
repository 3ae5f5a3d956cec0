#include "ui/history/history_rows.h"

#include "core/text_format.h"

QStringList HistoryHeaderTexts()
{
    QStringList headers;
    for (const QString& field : kHistoryGridFormat.split(QLatin1Char('|'))) {
        // Only the first "^" aligns; any later one is part of the text ("序号^").
        headers << (field.startsWith(QLatin1Char('^')) ? field.mid(1) : field);
    }
    return headers;
}

bool IsBlankHistoryDate(const QVariant& recordedOn)
{
    return recordedOn.isNull() || recordedOn.toString().isEmpty();
}

namespace {
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString number(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return ShortestDecimal(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return v.toString();   // a number stored as text is shown as it was stored
    return QString::number(v.toLongLong());
}

// "随机" stands for the digit count that means "random" in the settings.
QString digits(const QVariant& v, int randomValue)
{
    if (!v.isNull() && v.typeId() != QMetaType::QString && v.toDouble() == randomValue)
        return QStringLiteral("随机");
    return number(v);
}

QString score(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return ShortestDecimal(static_cast<float>(v.toDouble()));
}
}   // namespace

std::array<QString, 13> FormatHistoryCells(const Row& values)
{
    return {text(values.value(0)),  text(values.value(1)),   text(values.value(2)),
            text(values.value(3)),  text(values.value(4)),   text(values.value(5)),
            text(values.value(6)),  digits(values.value(7), 0), digits(values.value(8), 9),
            text(values.value(9)),  number(values.value(10)), number(values.value(11)),
            score(values.value(12))};
}
