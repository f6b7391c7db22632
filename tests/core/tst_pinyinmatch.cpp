// Completion of typed text against pick-list items: substring, pinyin initials, full and mixed
// pinyin, distinct items with the most recently used first, following the list's changes.
#include "tempprogramfolder.h"

#include "platform/names.h"
#include "quillet/core/datafiles.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/picklists.h"
#include "quillet/core/pinyinmatch.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Typed probes used by differenceFromFreshRead: single initials, pairs, lone Han characters and a
// two-character word, so prefix, initials and substring matches are all exercised.
const QStringList kTyped{"g", "gz", "f", "z", "s", "j", "b", "l", "a", "工", "费", "公司"};

// Where an index that followed the list's changes answers otherwise than one that reads the list
// as it is now; empty when they agree.
QString differenceFromFreshRead(PickListIndex* followed, StandingQuery* list)
{
    // Built from the list as it reads now, this index is the reference the followed one must
    // equal.
    PickListIndex fresh(list);
    // Formats either a QStringList or a QVector<int> through QVariant, so one helper serves both
    // comparisons below.
    auto show = [](const auto& v) {
        QStringList out;
        for (const auto& x : v)
            out << QVariant(x).toString();
        return out.join(QLatin1Char(','));
    };
    // Item counts are compared first, since differing counts make every later answer differ too.
    if (followed->itemCount() != fresh.itemCount())
        return QStringLiteral("%1 items, read afresh %2").arg(followed->itemCount()).arg(fresh.itemCount());
    // The empty string is tried as well; it offers no completions but filters every row.
    for (const QString& typed : QStringList{QString()} + kTyped) {
        // A limit of 2 checks that the ranking cuts at the same place, and 1000 compares the full
        // lists.
        for (const int limit : {2, 1000}) {
            const QStringList a = followed->complete(typed, limit);
            const QStringList b = fresh.complete(typed, limit);
            if (a != b)
                return QStringLiteral("\"%1\" offers %2, read afresh %3").arg(typed, show(a), show(b));
        }
        // matchingRows has no limit, so it is compared once per typed text.
        const QVector<int> a = followed->matchingRows(typed);
        const QVector<int> b = fresh.matchingRows(typed);
        if (a != b)
            return QStringLiteral("\"%1\" filters rows %2, read afresh %3").arg(typed, show(a), show(b));
    }
    // An empty result means every probe answered alike.
    return {};
}

// Another program writing the pick-list file while this one has it open.
void writeFromOutside(const QString& sql, const QVariantList& values = {})
{
    {
        // A connection of its own, named "outside", stands for another program holding the same
        // file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outside"));
        db.setDatabaseName(names::kPickFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
}

// One step of the program or of someone else on the pick lists, as written in the cases below:
// "add T", "save T" (a record with summary and counterparty T), "edit ROW T", "delete ROW",
// "sort", "reopen", "close", "idle" (the event loop runs), "outside add T...", "outside delete ROW".
void perform(SqliteStore& store, const QString& step)
{
    // "add " splits into "add" and an empty word, so an empty text reaches the store.
    const QStringList w = step.split(QLatin1Char(' '));
    // Every step acts on the summaries list; counterparties change only through "save".
    const auto list = PickList::Summaries;
    StandingQuery* a1 = SqlitePickItemList::queryOf(store, list);
    // A displayed row number becomes the row's zid key, read before any change so that edit and
    // delete hit the row meant.
    auto keyOf = [&](const QString& row) { return a1->text(row.toInt(), QStringLiteral("zid")); };
    // Outside steps use two words for the operation, such as "outside add".
    const QString op = w[0] == QLatin1String("outside") ? w.mid(0, 2).join(QLatin1Char(' ')) : w[0];
    // In "edit ROW T" the text is the third word; otherwise it is the second, and w.value gives an
    // empty string when it is missing.
    const QString text = w.value(w[0] == QLatin1String("edit") ? 2 : 1);
    if (op == QLatin1String("add")) {
        QVERIFY(store.addPickItem(list, text).ok());
    } else if (op == QLatin1String("save")) {
        // A record without summary or counterparty is refused and files nothing; the lists then
        // must still read as a whole read would.
        const WriteResult saved =
            store.addRecord(QStringLiteral("1"), {schema::kIncome, QStringLiteral("2026-12-13"), text, text,
                                                  QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("0")});
        // The save must succeed exactly when the text is not empty.
        QCOMPARE(saved.ok(), !text.isEmpty());
    } else if (op == QLatin1String("edit")) {
        QVERIFY(store.editPickItem(list, keyOf(w[1]), text).ok());
    } else if (op == QLatin1String("delete")) {
        QVERIFY(store.deletePickItem(list, keyOf(w[1])).ok());
    } else if (op == QLatin1String("sort")) {
        a1->sortBy(QStringLiteral("z1"), Qt::AscendingOrder);
    } else if (op == QLatin1String("reopen")) {
        a1->reopen();
    } else if (op == QLatin1String("close")) {
        a1->close();
    } else if (op == QLatin1String("idle")) {
        QCoreApplication::processEvents();
    } else if (op == QLatin1String("outside add")) {
        // Each text is inserted by its own connection, so "outside add 利息 水电费 利息" adds three rows,
        // two with the same text.
        for (const QString& t : w.mid(2))
            writeFromOutside(QStringLiteral("insert into a1 (z1) values (?)"), {t});
        // The store's list is reopened so that it sees rows written behind its back.
        a1->reopen();
    } else if (op == QLatin1String("outside delete")) {
        // The key is read through the store's list before the outside delete removes the row.
        writeFromOutside(QStringLiteral("delete from a1 where zid = ?"), {keyOf(w[2])});
        a1->reopen();
    } else {
        // An unknown step stops the whole run, so a mistyped case cannot pass by doing nothing.
        qFatal("unknown step %s", qPrintable(step));
    }
}

} // namespace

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
        // The typed text is parsed into a Query once, and the item into its pinyin keys, before
        // matching.
        QCOMPARE(pinyin::Query(typed).matches(pinyin::keysOf(item)), matches);
    }

    void syllablesComeFromIcu()
    {
        // Syllables come back as std::string in lower case; 绿 gives "lv", the same spelling
        // accepted in the "lvh" case.
        QCOMPARE(pinyin::syllableOf(U'工'), std::string("gong"));
        QCOMPARE(pinyin::syllableOf(U'绿'), std::string("lv"));
        // A Latin letter has no syllable and yields an empty string.
        QCOMPARE(pinyin::syllableOf(U'a'), std::string());
        const pinyin::Keys k = pinyin::keysOf(QStringLiteral("办公 用品"));
        // The blank in "办公 用品" is dropped from both keys: four initials and the four syllables
        // joined.
        QCOMPARE(k.initials, std::string("bgyp"));
        QCOMPARE(k.full, std::string("bangongyongpin"));
    }

    void completionOffersDistinctItemsMostRecentFirst()
    {
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        SqliteStore store;
        StandingQuery* a1 = SqlitePickItemList::queryOf(store, PickList::Summaries);
        // Oldest first: 工资 used again last, so it leads; 公积金 once, in between.
        for (const char* text : {"工资", "公积金", "房租", "工资", "加工费"})
            a1->insertRow({QStringLiteral("z1")}, {QString::fromUtf8(text)});
        a1->reopen();
        PickListIndex* index = PickListIndex::of(a1);
        // PickListIndex::of returns the same index when asked again for the same list.
        QCOMPARE(PickListIndex::of(a1), index); // one per list
        // Five rows hold four distinct items, since 工资 appears twice.
        QCOMPARE(index->itemCount(), 4);
        // gz and gjj begin with g, the more recent first; jgf only contains it; 房租 (fz) has no g.
        QCOMPARE(index->complete(QStringLiteral("g"), 10), (QStringList{"工资", "公积金", "加工费"}));
        QCOMPARE(index->complete(QStringLiteral("gz"), 10), (QStringList{"工资"}));
        QCOMPARE(index->complete(QStringLiteral("gongzi"), 10), (QStringList{"工资"}));
        // 工资 begins with 工, so it leads even though 加工费 was inserted later.
        QCOMPARE(index->complete(QStringLiteral("工"), 10), (QStringList{"工资", "加工费"})); // 工资 begins with 工
        // A limit of 2 keeps the two best and drops 加工费.
        QCOMPARE(index->complete(QStringLiteral("g"), 2), (QStringList{"工资", "公积金"}));
        QCOMPARE(index->complete(QStringLiteral("qq"), 10), QStringList());
        // Empty typed text offers nothing, though matchingRows with empty text returns every row.
        QCOMPARE(index->complete(QString(), 10), QStringList());
        // Rows, not items, for filtering the list itself: both rows of 工资.
        QCOMPARE(index->matchingRows(QStringLiteral("gz")), (QVector<int>{1, 4}));
        QCOMPARE(index->matchingRows(QString()).size(), 5);

        // It follows the list: a new item, an edited one, a deleted one.
        a1->insertRow({QStringLiteral("z1")}, {QStringLiteral("高速过路费")});
        a1->reopen();
        // After the reopen, the new item is the most recent match for g, so it alone fills a limit
        // of 1.
        QCOMPARE(index->complete(QStringLiteral("g"), 1), (QStringList{"高速过路费"}));
        a1->setCurrentRow(1); // 加工费
        // updateCurrent is not followed by a reopen; the index must still see the edit at once.
        a1->updateCurrent({QStringLiteral("z1")}, {QStringLiteral("加班费")});
        QCOMPARE(index->complete(QStringLiteral("jgf"), 10), QStringList());
        QCOMPARE(index->complete(QStringLiteral("jbf"), 10), (QStringList{"加班费"}));
        a1->setCurrentRow(0);
        // Row 0 is now 高速过路费, whose initials begin with gs; once it is deleted, nothing offers gs.
        a1->deleteCurrent();
        QCOMPARE(index->complete(QStringLiteral("gs"), 10), QStringList());
    }

    // What equals the typed text leads, then what begins with it, then what matches inside;
    // the most recent first within each.
    void completionRanksWholeThenPrefixThenInside_data()
    {
        QTest::addColumn<QStringList>("items"); // oldest first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        const QStringList people{"散客", "三科公司", "鼎盛科技有限公司"};
        // Initials: 散客 is sk, 三科公司 begins with sk, and 鼎盛科技有限公司 only contains it. Equal beats
        // prefix, and prefix beats inside, whatever the recency.
        QTest::newRow("initials equal beat a recent match inside")
            << people << "sk" << QStringList{"散客", "三科公司", "鼎盛科技有限公司"};
        QTest::newRow("whole pinyin equal, then pinyin that begins with it")
            << people << "sanke" << QStringList{"散客", "三科公司"};
        // "sank" equals no item, but both 三科公司 and 散客 begin with it; 三科公司 is the more recent, so
        // it comes first.
        QTest::newRow("syllables from the first") << people << "sank" << QStringList{"三科公司", "散客"};
        QTest::newRow("whole text equal, before what begins with it")
            << QStringList{"工资", "工资条", "三月工资"} << "工资" << QStringList{"工资", "工资条", "三月工资"};
        // 公积金 (gjj) and 工资 (gz) begin with g, newest first; 员工餐 (ygc) and 加工费 (jgf) contain it,
        // again newest first.
        QTest::newRow("recency within each group") << QStringList{"工资", "加工费", "公积金", "员工餐"} << "g"
                                                   << QStringList{"公积金", "工资", "员工餐", "加工费"};
        QTest::newRow("Latin text equal, any case")
            << QStringList{"ABC", "ab", "XAB"} << "AB" << QStringList{"ab", "ABC", "XAB"};
        QTest::newRow("the limit keeps the best")
            << QStringList{"散客", "鼎盛科技", "深科", "宿客"} << "sk" << QStringList{"宿客", "深科"}; // limit 2
    }
    void completionRanksWholeThenPrefixThenInside()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        SqliteStore store;
        for (const QString& text : items)
            QVERIFY(store.addPickItem(PickList::Counterparties, text).ok());
        PickListIndex* index = PickListIndex::of(SqlitePickItemList::queryOf(store, PickList::Counterparties));
        // Only the row whose tag begins "the limit" uses 2; every other row uses 10.
        const int limit = QByteArray(QTest::currentDataTag()).startsWith("the limit") ? 2 : 10;
        QCOMPARE(index->complete(typed, limit), offered);
    }

    // The index reads only what changed; whatever the program did to the list meanwhile, it
    // answers as an index reading the whole list now would.
    void indexFollowsChangesAsAWholeReadWould_data()
    {
        QTest::addColumn<QStringList>("steps");
        // The list starts as 房租, 工资, 加工费, 工资, 公积金 (oldest first), read once.
        QTest::newRow("a new item goes first") << QStringList{"add 利息"};
        QTest::newRow("an item used again moves first") << QStringList{"add 房租"};
        QTest::newRow("a saved record files its summary") << QStringList{"save 加工费", "save 水电费"};
        QTest::newRow("an empty text") << QStringList{"add ", "save "};
        // With rows newest first (0 公积金, 1 工资, 2 加工费, 3 工资, 4 房租), deleting row 1 leaves 工资's
        // latest use at row 3, behind 加工费.
        QTest::newRow("deleting the newest use moves the item back") << QStringList{"delete 1"};
        QTest::newRow("deleting an older use changes no order") << QStringList{"delete 3"};
        // Row 4 is 房租's only use, and after it row 0 is 公积金's only use, so both items must vanish.
        QTest::newRow("deleting the only use") << QStringList{"delete 4", "delete 0"};
        QTest::newRow("editing into a new text") << QStringList{"edit 2 利息"};
        // Row 0, 公积金, takes the text of the older item 房租, so 公积金 disappears and 房租 becomes the
        // most recent.
        QTest::newRow("editing into an older item's text") << QStringList{"edit 0 房租"};
        QTest::newRow("editing the newest use away") << QStringList{"edit 1 公积金"};
        QTest::newRow("several changes before the next question")
            << QStringList{"add 利息", "add 工资", "delete 3", "edit 0 水电费", "save 公积金", "delete 0", "check"};
        QTest::newRow("sorted by the title, then changed")
            << QStringList{"sort", "check", "delete 2", "edit 1 房租", "check", "add 利息"};
        QTest::newRow("reopened with nothing new") << QStringList{"reopen", "reopen"};
        QTest::newRow("followed when the program is idle") << QStringList{"add 利息", "idle", "delete 0", "idle"};
        QTest::newRow("closed, then open again") << QStringList{"close", "check", "reopen"};
        QTest::newRow("appended by another program, twice the same")
            << QStringList{"outside add 利息 水电费 利息", "delete 0"};
        QTest::newRow("deleted by another program") << QStringList{"outside delete 2", "add 房租"};
        QTest::newRow("deleted by another program among own changes")
            << QStringList{"add 利息", "outside delete 0", "edit 0 工资"};
    }
    void indexFollowsChangesAsAWholeReadWould()
    {
        QFETCH(QStringList, steps);
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        SqliteStore store;
        for (const char* text : {"房租", "工资", "加工费", "工资", "公积金"})
            QVERIFY(store.addPickItem(PickList::Summaries, QString::fromUtf8(text)).ok());
        PickListIndex* index = PickListIndex::of(SqlitePickItemList::queryOf(store, PickList::Summaries));
        QCOMPARE(index->complete(QStringLiteral("g"), 10), (QStringList{"公积金", "工资", "加工费"}));
        // Each step is checked at once unless a later "check" is written: then the changes pile up.
        const bool pileUp = steps.contains(QStringLiteral("check"));
        for (const QString& step : steps) {
            if (step != QLatin1String("check"))
                perform(store, step);
            if (!pileUp || step == QLatin1String("check")) {
                const QString difference =
                    differenceFromFreshRead(index, SqlitePickItemList::queryOf(store, PickList::Summaries));
                QVERIFY2(difference.isEmpty(), qPrintable(step + QStringLiteral(": ") + difference));
            }
        }
        const QString difference =
            differenceFromFreshRead(index, SqlitePickItemList::queryOf(store, PickList::Summaries));
        // The final comparison also covers the changes after the last "check".
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("at the end: ") + difference));
    }

    // A long list is read a slice at a time while the program is idle; changes meanwhile count.
    void listReadWhileIdleFollowsChanges_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing else") << QStringList{"idle"};
        // Rows near the start are changed before the idle reading has reached them.
        QTest::newRow("rows not read yet deleted and edited")
            << QStringList{"delete 0", "edit 1 利息", "delete 3000", "edit 4000 工资"};
        // Rows near 10 000 count as already read after the one idle pass below.
        QTest::newRow("rows read already deleted and edited") << QStringList{"delete 9990", "edit 9980 利息"};
        QTest::newRow("a new item") << QStringList{"add 利息", "idle"};
        QTest::newRow("sorted") << QStringList{"sort"};
        // Row 5000 is removed by the other connection and the idle reading goes on afterwards.
        QTest::newRow("deleted by another program") << QStringList{"outside delete 5000", "idle"};
    }
    void listReadWhileIdleFollowsChanges()
    {
        QFETCH(QStringList, steps);
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        SqliteStore store;
        // 10 000 rows of 3 000 texts, each used again now and then.
        writeFromOutside(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                           "insert into a1 (z1) select '工资' || (i * 7 % 3000) from n"));
        // The rows came from the outside connection, so the store's list must reopen before the
        // index is made.
        SqlitePickItemList::queryOf(store, PickList::Summaries)->reopen();
        PickListIndex* index = PickListIndex::of(SqlitePickItemList::queryOf(store, PickList::Summaries));
        // Reading is spread over the event loop; one processEvents reads only a part, leaving the
        // rest for after the steps.
        index->readWhenIdle();
        QCoreApplication::processEvents(); // part of the list
        for (const QString& step : steps)
            perform(store, step);
        const QString difference =
            differenceFromFreshRead(index, SqlitePickItemList::queryOf(store, PickList::Summaries));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Many changes in a random order, a few between questions, both lists.
    void indexFollowsARandomRunOfChanges()
    {
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        SqliteStore store;
        const QStringList words{"工资",     "房租", "加工费", "公积金",   "水电费",
                                "办公用品", "利息", "A4纸",   "张三公司", ""};
        // A fixed seed repeats the same run, so a failure can be replayed from the steps it
        // prints.
        QRandomGenerator rng(13);
        // The list includes an empty word, so empty adds and refused saves are exercised too.
        auto word = [&] { return words[int(rng.bounded(int(words.size())))]; };
        auto row = [&] {
            // bounded needs a positive bound, so at least 1 is passed; a row number can then be
            // out of range only if the list is empty.
            return QString::number(
                rng.bounded(std::max(1, SqlitePickItemList::queryOf(store, PickList::Summaries)->rowCount())));
        };
        PickListIndex* summaries = PickListIndex::of(SqlitePickItemList::queryOf(store, PickList::Summaries));
        PickListIndex* counterparties = PickListIndex::of(SqlitePickItemList::queryOf(store, PickList::Counterparties));
        QStringList done;
        for (int i = 0; i < 250; ++i) {
            // Taken before the step: with no rows there is nothing to key, so edit and delete turn
            // into a reopen.
            const bool empty = SqlitePickItemList::queryOf(store, PickList::Summaries)->isEmpty();
            QString step;
            switch (rng.bounded(12)) {
            case 0:
            case 1:
            case 2:
                step = QStringLiteral("add ") + word();
                break;
            case 3:
            case 4:
                step = QStringLiteral("save ") + word();
                break;
            case 5:
            case 6:
                // row() reads the list's row count at this moment, after any earlier step in this
                // run.
                step = empty ? QStringLiteral("reopen") : QStringLiteral("edit %1 %2").arg(row(), word());
                break;
            case 7:
            case 8:
                step = empty ? QStringLiteral("reopen") : QStringLiteral("delete ") + row();
                break;
            case 9:
                step = rng.bounded(2) ? QStringLiteral("sort") : QStringLiteral("idle");
                break;
            case 10:
                step = QStringLiteral("outside add ") + word();
                break;
            default:
                step = empty ? QStringLiteral("reopen") : QStringLiteral("outside delete ") + row();
                break;
            }
            perform(store, step);
            done << step;
            // About one step in three is followed by a check, so several changes often pile up
            // before a comparison.
            if (rng.bounded(3) == 0) {
                const QString a =
                    differenceFromFreshRead(summaries, SqlitePickItemList::queryOf(store, PickList::Summaries));
                QVERIFY2(a.isEmpty(), qPrintable(done.join(QStringLiteral("; ")) + QStringLiteral(" -> ") + a));
                const QString b = differenceFromFreshRead(counterparties,
                                                          SqlitePickItemList::queryOf(store, PickList::Counterparties));
                QVERIFY2(b.isEmpty(), qPrintable(done.join(QStringLiteral("; ")) + QStringLiteral(" -> ") + b));
                // Only the steps since the last check are reported, which keeps a failure message
                // short.
                done.clear();
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPinyinMatch)
#include "tst_pinyinmatch.moc"
