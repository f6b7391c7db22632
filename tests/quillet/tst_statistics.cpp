#include "quilletsession.h"

#include "quillet/reports/statisticsdialog.h"

#include <QLabel>
#include <QTest>

class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalsOverEveryBook()
    {
        QuilletSession s;
        addBook({.name = "副本", .current = "0"});
        // Only the book that is not current holds records; amounts as typed and as formatted.
        addRecord("2", "收入", "2013-07-01", "a", "b", {"100", "60", "40"});
        addRecord("2", "收入", "2013-07-02", "a", "b", {"0.10", "0.10", "0.00"});
        addRecord("2", "收入", "2013-07-02", "a", "b", {"0.2", "0.2", "0"});
        StatisticsDialog* w = s.f().statistics;
        w->readFigures();
        QCOMPARE(w->figures(), (QStringList{"2", "100.3", "60.3", "40", "", "", ""}));

        // One more income of 100 in any book raises the income total by 100; expenses stay empty.
        addRecord("1", "收入", "2013-07-03", "a", "b", {"100", "100", "0"});
        w->show(); // every showing reads afresh
        QCOMPARE(w->figures(), (QStringList{"2", "200.3", "160.3", "40", "", "", ""}));
        // Read with two decimals, thousands grouped and the yuan sign; exact in figures() for the export.
        QCOMPARE(child<QLabel>(w, QStringLiteral("Query_zongshouru"))->text(), QStringLiteral("¥200.30"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("Query_zongyingshou"))->text(), QStringLiteral("¥40.00"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("Query_zongzhichu"))->text(), QString());
        QCOMPARE(child<QWidget>(w, QStringLiteral("Query_zongshouru"))->accessibleName(),
                 QStringLiteral("收入总计 ¥200.30"));
        w->hide();
    }
};

QUILLET_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
