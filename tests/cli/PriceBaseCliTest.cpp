#include "CliTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The values of an attribute in the order the file has them.
QStringList attributeValues(const QByteArray &xml, const char *element, const char *attribute)
{
    QStringList values;
    const QRegularExpression pattern(QStringLiteral("<%1 [^>]*\\b%2=\"([^\"]*)\"").arg(QLatin1String(element), QLatin1String(attribute)));
    const QString text = QString::fromLatin1(xml);
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

} // namespace

TEST(PriceBaseCli, rewrite_sorts_chapters_and_elements_by_number)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    struct Case { QStringList options; QString chapters; QString rows; };
    const Case cases[] = {
        {{}, QStringLiteral("10 1 2 1"), QStringLiteral("2 1-10 1-9 1-2")},
        {{QStringLiteral("--sort-chapters")}, QStringLiteral("2 1 10 1"), QStringLiteral("1-10 1-9 1-2 2")},
        {{QStringLiteral("--sort-elements")}, QStringLiteral("10 1 2 1"), QStringLiteral("2 1-10 1-2 1-9")},
        {{QStringLiteral("--sort-elements-broken"), QStringLiteral("--sort-chapters")}, QStringLiteral("2 1 10 1"),
         QStringLiteral("1-2 1-9 1-10 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const Result r = run(QStringList{QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("unsorted.xml"),
                                         QStringLiteral("--out"), out} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty());
        const QByteArray xml = readAll(out);
        EXPECT_EQ(attributeValues(xml, "Chapter", "Number").join(QLatin1Char(' ')), c.chapters);
        EXPECT_EQ(attributeValues(xml, "Row", "Number").join(QLatin1Char(' ')), c.rows);
    }

    // Index documents have no chapter numbers.
    const Result index = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("index.xml"),
                              QStringLiteral("--out"), out, QStringLiteral("--sort-chapters")});
    EXPECT_EQ(index.exitCode, 1);
    EXPECT_EQ(index.err, QStringLiteral("specexport-cli: Сортировка по номерам в %1: Выполенние невозможно\n")
                             .arg(priceBaseFile("index.xml")));
}
