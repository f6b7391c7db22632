// Completion of typed text against pick-list items: substring, pinyin initials, full and mixed
// pinyin, distinct items with the most recently used first, following the list's changes.
#include "tempprogramfolder.h"

#include "quillet/core/datafiles.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/pinyinmatch.h"
#include "quillet/core/standingquery.h"

#include <QTest>

class TestPinyinMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedTextMatchesAnItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("initials") << "工资"
                                  << "gz" << true;
        QTest::newRow("full pinyin") << "工资"
                                     << "gongzi" << true;
        QTest::newRow("full pinyin, upper case") << "工资"
                                                 << "GongZi" << true;
        QTest::newRow("first syllable only") << "工资"
                                             << "gong" << true;
        QTest::newRow("mixed initial and syllable") << "工资"
                                                    << "gzi" << true;
        QTest::newRow("syllable then part of one") << "工资"
                                                   << "gongz" << true;
        QTest::newRow("syllables typed with a blank") << "工资"
                                                      << "gong zi" << true;
        QTest::newRow("inside a syllable is no match") << "工资"
                                                       << "ongzi" << false;
        QTest::newRow("letters in the wrong order") << "工资"
                                                    << "zg" << false;
        QTest::newRow("substring of the text") << "三月工资"
                                               << "工资" << true;
        QTest::newRow("initials in the middle") << "三月工资"
                                                << "gz" << true;
        QTest::newRow("a Chinese text not contained") << "工资"
                                                      << "工钱" << false;
        QTest::newRow("no match at all") << "工资"
                                         << "xyz" << false;
        QTest::newRow("u with diaeresis typed as v") << "绿化"
                                                     << "lvh" << true;
        QTest::newRow("Latin word and Han") << "A4纸"
                                            << "a4z" << true;
        QTest::newRow("Latin substring, any case") << "Office办公"
                                                   << "FFICE" << true;
        QTest::newRow("full-width letters from an input method") << "工资"
                                                                 << "ｇｚ" << true;
        QTest::newRow("digits only: substring") << "2号仓库"
                                                << "2" << true;
        QTest::newRow("three syllables, middle one in full") << "办公室"
                                                             << "bgongs" << true;
        QTest::newRow("xi'an with an apostrophe") << "西安"
                                                  << "xi'an" << true;
        QTest::newRow("empty typed text matches") << "工资"
                                                  << "" << true;
    }
    void typedTextMatchesAnItem()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(pinyin::Query(typed).matches(pinyin::keysOf(item)), matches);
    }

    void syllablesComeFromIcu()
    {
        QCOMPARE(pinyin::syllableOf(U'工'), std::string("gong"));
        QCOMPARE(pinyin::syllableOf(U'绿'), std::string("lv"));
        QCOMPARE(pinyin::syllableOf(U'a'), std::string());
        const pinyin::Keys k = pinyin::keysOf(QStringLiteral("办公 用品"));
        QCOMPARE(k.initials, std::string("bgyp"));
        QCOMPARE(k.full, std::string("bangongyongpin"));
    }

    void completionOffersDistinctItemsMostRecentFirst()
    {
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        TDataModule2 store;
        StandingQuery* a1 = store.Query_qx_a1;
        // Oldest first: 工资 used again last, so it leads; 公积金 once, in between.
        for (const char* text : {"工资", "公积金", "房租", "工资", "加工费"})
            a1->insertRow({QStringLiteral("z1")}, {QString::fromUtf8(text)});
        a1->reopen();
        PickListIndex* index = PickListIndex::of(a1);
        QCOMPARE(PickListIndex::of(a1), index); // one per list
        QCOMPARE(index->itemCount(), 4);
        QCOMPARE(index->complete(QStringLiteral("g"), 10),
                 (QStringList{"加工费", "工资", "公积金"})); // jgf, gz, gjj; 房租 (fz) has no g
        QCOMPARE(index->complete(QStringLiteral("gz"), 10), (QStringList{"工资"}));
        QCOMPARE(index->complete(QStringLiteral("gongzi"), 10), (QStringList{"工资"}));
        QCOMPARE(index->complete(QStringLiteral("工"), 10), (QStringList{"加工费", "工资"}));
        QCOMPARE(index->complete(QStringLiteral("g"), 2), (QStringList{"加工费", "工资"}));
        QCOMPARE(index->complete(QStringLiteral("qq"), 10), QStringList());
        QCOMPARE(index->complete(QString(), 10), QStringList());
        // Rows, not items, for filtering the list itself: both rows of 工资.
        QCOMPARE(index->matchingRows(QStringLiteral("gz")), (QVector<int>{1, 4}));
        QCOMPARE(index->matchingRows(QString()).size(), 5);

        // It follows the list: a new item, an edited one, a deleted one.
        a1->insertRow({QStringLiteral("z1")}, {QStringLiteral("高速过路费")});
        a1->reopen();
        QCOMPARE(index->complete(QStringLiteral("g"), 1), (QStringList{"高速过路费"}));
        a1->setCurrentRow(1); // 加工费
        a1->updateCurrent({QStringLiteral("z1")}, {QStringLiteral("加班费")});
        QCOMPARE(index->complete(QStringLiteral("jgf"), 10), QStringList());
        QCOMPARE(index->complete(QStringLiteral("jbf"), 10), (QStringList{"加班费"}));
        a1->setCurrentRow(0);
        a1->deleteCurrent();
        QCOMPARE(index->complete(QStringLiteral("gs"), 10), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPinyinMatch)
#include "tst_pinyinmatch.moc"
