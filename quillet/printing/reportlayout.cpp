/*
 * Reads a report layout from a JSON file among the program files and checks all of it before any
 * page is drawn. Small readers take each key with a default when it is absent, and throw a
 * QuilletError naming the file when a value has the wrong type or range. Templates are parsed at
 * load, so a bad placeholder fails here. fill() later renders them with mustache using the
 * report's parameters.
 */
#include "quillet/printing/reportlayout.h"

#include "platform/programfiles.h"
#include "quillet/core/errors.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>

#include <kainjow/mustache.hpp>

namespace report {
namespace {

// Everything wrong inside a layout file is reported the same way, naming the file.
[[noreturn]] void broken(const QString& name, const QString& why)
{
    throw QuilletError(QStringLiteral("报表文件 %1 有误: %2").arg(name, why));
}

// An absent key gives the fallback; a present value that is not a string, null included, is an
// error and is never converted.
QString text(const QString& name, const QJsonObject& o, const char* key, const QString& fallback = {})
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isString())
        broken(name, QStringLiteral("“%1”应为文字").arg(QLatin1String(key)));
    return v.toString();
}

// The range is inclusive, so a width of 0.01 passes and 0 does not. A whole number such as 12
// passes, because every JSON number reads as a double.
qreal number(const QString& name, const QJsonObject& o, const char* key, qreal fallback, qreal min, qreal max)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble() || v.toDouble() < min || v.toDouble() > max)
        broken(name, QStringLiteral("“%1”应为 %2 到 %3 之间的数").arg(QLatin1String(key)).arg(min).arg(max));
    return v.toDouble();
}

QColor color(const QString& name, const QJsonObject& o, const char* key, const QColor& fallback)
{
    // An empty string is treated like an absent key and gives the fallback.
    const QString t = text(name, o, key);
    if (t.isEmpty())
        return fallback;
    const QColor c = QColor::fromString(t);
    if (!c.isValid())
        broken(name, QStringLiteral("“%1”不是颜色: %2").arg(QLatin1String(key), t));
    return c;
}

// Only these six names are known, and they match with case, so "a4" is rejected.
QPageSize paper(const QString& name, const QString& key)
{
    static const QMap<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("A3"), QPageSize::A3},         {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5},         {QStringLiteral("B5"), QPageSize::B5},
        {QStringLiteral("Letter"), QPageSize::Letter}, {QStringLiteral("Legal"), QPageSize::Legal}};
    if (!sizes.contains(key))
        broken(name, QStringLiteral("未知的纸张 %1").arg(key));
    return QPageSize(sizes.value(key));
}

Qt::Alignment alignment(const QString& name, const QString& key)
{
    // An absent or empty "align" means left.
    if (key.isEmpty() || key == QLatin1String("left"))
        return Qt::AlignLeft;
    if (key == QLatin1String("right"))
        return Qt::AlignRight;
    if (key == QLatin1String("center"))
        return Qt::AlignHCenter;
    // broken never returns, so nothing follows it.
    broken(name, QStringLiteral("未知的对齐方式 %1").arg(key));
}

void checkTemplate(const QString& name, const QString& t)
{
    // This only checks the syntax; the text is parsed again on each fill.
    kainjow::mustache::mustache tmpl(t.toStdString());
    if (!tmpl.is_valid())
        broken(name, QString::fromStdString(tmpl.error_message()));
}

QVector<Column> parseColumns(const QString& name, const QJsonValue& columns, const QString& where)
{
    // A missing key and an empty list are both rejected, so every table has at least one column.
    // That keeps the sum of the column weights above zero when pages are painted.
    if (!columns.isArray() || columns.toArray().isEmpty())
        broken(name, QStringLiteral("没有“%1”列").arg(where));
    QVector<Column> out;
    for (const QJsonValue& v : columns.toArray()) {
        if (!v.isObject())
            broken(name, QStringLiteral("“%1”的每一项应为一个对象").arg(where));
        const QJsonObject c = v.toObject();
        Column col;
        col.field = text(name, c, "field");
        if (col.field.isEmpty())
            broken(name, QStringLiteral("有一列没有“field”"));
        col.caption = text(name, c, "caption");
        // "width" is a relative weight, not a size: weights 1, 2, 1 give a quarter, a half and a
        // quarter of the table.
        col.weight = number(name, c, "width", 1, 0.01, 10000);
        col.align = alignment(name, text(name, c, "align"));
        col.color = color(name, c, "color", Qt::black);
        // Numbers, and texts that must print whole (a name in a list), are narrowed, never cut.
        col.narrowToFit =
            c.value(QLatin1String("number")).toBool(false) || c.value(QLatin1String("whole")).toBool(false);
        col.amount = c.value(QLatin1String("amount")).toBool(false);
        out << col;
    }
    return out;
}

} // namespace

Layout Layout::load(const QString& name)
{
    QFile file(programfiles::file(name));
    // Existence is checked before opening, so a missing file gets its own message.
    if (!file.exists())
        throw QuilletError(QStringLiteral("找不到报表文件 %1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("报表文件 %1 无法打开: %2").arg(name, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        broken(name, QStringLiteral("第 %1 个字符处不是有效的 JSON").arg(error.offset + 1));
    if (!doc.isObject())
        broken(name, QStringLiteral("应为一个对象"));
    const QJsonObject o = doc.object();

    Layout l;
    l.name = name;
    l.title = text(name, o, "title");
    checkTemplate(name, l.title);
    // Any value other than "landscape" gives portrait, unlike paper and align, which reject
    // unknown names.
    const QPageLayout::Orientation orientation =
        text(name, o, "orientation", QStringLiteral("portrait")) == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                                               : QPageLayout::Portrait;
    // One margin in millimetres, used for all four sides.
    const qreal margin = number(name, o, "margins", 12, 0, 50);
    l.page = QPageLayout(paper(name, text(name, o, "paper", QStringLiteral("A4"))), orientation,
                         QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    l.fontFamily = text(name, o, "font", QStringLiteral("WenQuanYi Micro Hei"));
    l.titleSize = number(name, o, "title_size", 15, 4, 72);
    l.textSize = number(name, o, "text_size", 9, 4, 36);
    l.headerBackground = color(name, o, "header_background", QColor(Qt::transparent));

    l.columns = parseColumns(name, o.value(QLatin1String("columns")), QStringLiteral("columns"));
    // A missing or non-list "totals" reads as no lines. An entry that is not an object reads as an
    // empty object, giving an empty line in black.
    for (const QJsonValue& v : o.value(QLatin1String("totals")).toArray()) {
        const QJsonObject t = v.toObject();
        TotalsLine line{text(name, t, "text"), color(name, t, "color", Qt::black)};
        checkTemplate(name, line.text);
        l.totals << line;
    }
    const QJsonValue sections = o.value(QLatin1String("sections"));
    // Unlike totals, a "sections" value of the wrong type is an error; an absent key means no
    // sections.
    if (!sections.isUndefined() && !sections.isArray())
        broken(name, QStringLiteral("“sections”应为一个列表"));
    for (const QJsonValue& v : sections.toArray()) {
        if (!v.isObject())
            broken(name, QStringLiteral("“sections”的每一项应为一个对象"));
        const QJsonObject so = v.toObject();
        Section section;
        section.rows = text(name, so, "rows");
        // The rows name is required because Report::start looks up the program's rows by it.
        if (section.rows.isEmpty())
            broken(name, QStringLiteral("有一个表没有“rows”"));
        section.caption = text(name, so, "caption");
        checkTemplate(name, section.caption);
        // Errors in a section's columns name that section by its rows key.
        section.columns = parseColumns(name, so.value(QLatin1String("columns")),
                                       QStringLiteral("sections/%1/columns").arg(section.rows));
        l.sections << section;
    }
    return l;
}

QString Layout::fill(const QString& t, const QMap<QString, QString>& parameters) const
{
    kainjow::mustache::mustache tmpl(t.toStdString());
    // Printed text, not HTML: values go in exactly as they are.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    kainjow::mustache::data data;
    // Each parameter becomes a top-level string value, so a placeholder names a parameter
    // directly.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        data.set(it.key().toStdString(), it.value().toStdString());
    const std::string out = tmpl.render(data);
    // Validity is checked again after rendering, since rendering can also fail.
    if (!tmpl.is_valid())
        broken(name, QString::fromStdString(tmpl.error_message()));
    return QString::fromStdString(out);
}

} // namespace report
