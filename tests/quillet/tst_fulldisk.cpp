// Saves and settings writes on a real, nearly full file system (a small tmpfs of our own).

#include "quilletsession.h"
#include "smallfilesystem.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/core/errors.h"
#include "quillet/core/password.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/info/usageguide.h"
#include "quillet/ledgers/settledialog.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

using messages::Kind;

namespace {

// TMPDIR on the small file system, so the data folder of the session (and SQLite's temporary
// files) live there, as on a user's full disk.
class TempDirOn {
public:
    explicit TempDirOn(const QString& path) : old_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~TempDirOn()
    {
        if (old_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_);
    }

private:
    QByteArray old_;
};

// What another program sees in a data file: only what was committed to it.
QString onDisk(const QString& path, const QString& statement)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    QString out;
    try {
        sqlite::Statement st(db, statement);
        if (st.step())
            out = st.text(0);
    } catch (const QuilletError& e) {
        out = e.message();
    }
    sqlite3_close(db);
    return out;
}

void click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(child<QPushButton>(dialog, QString::fromLatin1(button)), Qt::LeftButton);
}

// One kind of save through its real dialog: open fills it in for a text of its own, check tells
// from the data file whether that save reached the disk.
struct Writer {
    std::function<QDialog*(const QString& text)> open;
    const char* saveButton;
    std::function<bool(const QString& folder, const QString& text)> check;
};

Writer writer(const QString& name, const ProgramWindows& f)
{
    if (name == QLatin1String("new income")) {
        return {[&f](const QString& text) {
                    NewIncomeDialog* d = f.newIncome;
                    d->prepareFor(f.main->ledgerFrame()->currentBookId());
                    d->show();
                    typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")), text);
                    typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5")), QStringLiteral("张三"));
                    typeOver(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("100"));
                    return d;
                },
                "bsSkinButton1",
                [](const QString& folder, const QString& text) {
                    const QString record =
                        onDisk(folder + QStringLiteral("/zuq_qx_m.dll"),
                               QStringLiteral("select count(*) from qx_ab where b3 = '%1'").arg(text));
                    const QString item = onDisk(folder + QStringLiteral("/zuq_qx_f.dll"),
                                                QStringLiteral("select count(*) from a1 where z1 = '%1'").arg(text));
                    if (record != item)
                        qWarning("record %s, pick-list item %s", qPrintable(record), qPrintable(item));
                    return record == QLatin1String("1") && item == QLatin1String("1");
                }};
    }
    if (name == QLatin1String("new book")) {
        return {[&f](const QString& text) {
                    NewBookDialog* d = f.newBook;
                    d->show();
                    typeOver(child<QLineEdit>(d, "bsSkinEdit1"), text);
                    return d;
                },
                "bsSkinButton1",
                [](const QString& folder, const QString& text) {
                    return onDisk(folder + QStringLiteral("/zuq_qx_m.dll"),
                                  QStringLiteral("select a6 from qx_aa where a1 = '%1'").arg(text)) ==
                           QLatin1String("1");
                }};
    }
    if (name == QLatin1String("detail line")) {
        return {[&f](const QString& text) {
                    NewDetailDialog* d = f.newDetail;
                    d->prepareFor(QStringLiteral("1"));
                    d->show();
                    typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit1")), text);
                    typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit2")), QStringLiteral("摘要"));
                    typeOver(child<AmountInput>(d, QStringLiteral("bsSkinSpinEdit1")), QStringLiteral("5"));
                    return d;
                },
                "bsSkinButton1",
                [](const QString& folder, const QString& text) {
                    return onDisk(folder + QStringLiteral("/zuq_qx_u.dll"),
                                  QStringLiteral("select count(*) from qx_ua where ua1 = '%1'").arg(text)) ==
                           QLatin1String("1");
                }};
    }
    if (name == QLatin1String("settlement")) {
        // A receipt against a new income record of its own counterparty.
        return {[&f](const QString& text) {
                    const QString book = f.main->ledgerFrame()->currentBookId();
                    addRecord(book, QStringLiteral("收入"), QStringLiteral("2026-12-01"), QStringLiteral("货款"), text,
                              {"100", "0", "100"});
                    auto* d = new SettleDialog(f.store, receivables::Scope{false, book}, text,
                                               receivables::Direction::Receive, QStringLiteral("100"),
                                               QDate(2026, 12, 13), f.main);
                    d->show();
                    typeOver(child<AmountInput>(d, "amount"), QStringLiteral("1"));
                    return d;
                },
                "okButton",
                [](const QString& folder, const QString& text) {
                    return onDisk(folder + QStringLiteral("/zuq_qx_m.dll"),
                                  QStringLiteral("select b6 || '/' || b7 from qx_ab where b4 = '%1'").arg(text)) ==
                           QLatin1String("1.00/99.00");
                }};
    }
    // The start-up password, set anew each time from the switched-off state.
    return {[&f](const QString& text) {
                QuilletSession::sql(SqliteStore::conn_qx_u,
                                    QStringLiteral("update qx_ub set ub1 = '', ub2 = '0', ub4 = '0'"));
                PasswordDialog* d = f.password;
                d->open();
                QCoreApplication::processEvents();
                auto* on = child<QCheckBox>(d, QStringLiteral("bsSkinCheckRadioBox1"));
                if (!on->isChecked())
                    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")), text);
                typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit2")), text);
                return d;
            },
            "bsSkinButton1",
            [](const QString& folder, const QString& text) {
                const QString stored = onDisk(folder + QStringLiteral("/zuq_qx_u.dll"),
                                              QStringLiteral("select ub1 from qx_ub where ub2 = '1'"));
                return password::verify(text, stored);
            }};
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSaveShownIsOnDiskAfterAFailedOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new income") << "new income";
        QTest::newRow("new book") << "new book";
        QTest::newRow("detail line") << "detail line";
        QTest::newRow("password") << "password";
        QTest::newRow("settlement") << "settlement";
    }

    // With the disk full a save fails and the dialog stays open; once there is room again the
    // next save closes the dialog and is in the file at that moment, and so is every later one.
    void aSaveShownIsOnDiskAfterAFailedOne()
    {
        QFETCH(QString, kind);
        SmallFileSystem fs(512 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        TempDirOn tmp(fs.path());
        QuilletSession s;
        s.f().main->ledgerFrame()->openCurrentBook();
        s.f().main->ledgerFrame()->reloadLedger();
        const QString folder = s.folder.path();
        const Writer w = writer(kind, s.f());

        int failed = 0;
        int n = 0;
        // From no room at all to room for a few pages: the save fails in a different step each time.
        for (const int pages : {0, 0, 1, 2, 3, 4, 6, 8, 12, 16}) {
            const QString text = QStringLiteral("Pw满盘%1").arg(++n);
            QDialog* d = w.open(text);
            s.log.clear();
            fs.fill(qint64(pages) * 4096);
            click(d, w.saveButton);
            if (d->isVisible()) {
                ++failed;
                QCOMPARE(s.log.texts(Kind::Error).size(), 1);
                // In Chinese, naming the data file; the engine's words only in brackets after it.
                const QString error = s.log.texts(Kind::Error).constFirst();
                static const QRegularExpression chinese(
                    QStringLiteral("^数据文件 zuq_qx_[muf]\\.dll(、zuq_qx_[fu]\\.dll)* \\S[^\\n]*\\n（[^\\n]+）$"));
                QVERIFY2(chinese.match(error).hasMatch(), qPrintable(error));
                QVERIFY2(!w.check(folder, text), "a failed save reached the disk");
                fs.release();
                s.log.clear();
                click(d, w.saveButton);
                QVERIFY2(!d->isVisible(), qPrintable(s.log.texts().join(QLatin1Char('\n'))));
            }
            fs.release();
            QVERIFY(s.log.texts(Kind::Error).isEmpty());
            QVERIFY2(w.check(folder, text),
                     qPrintable(QStringLiteral("save %1 (%2 pages free) is not on disk").arg(n).arg(pages)));
            // A save with room to spare right after it is on disk too.
            const QString next = QStringLiteral("Pw有空%1").arg(n);
            click(w.open(next), w.saveButton);
            QVERIFY(w.check(folder, next));
        }
        QVERIFY2(failed > 0, "the disk was never full enough to refuse a save");
    }

    // A settings write on a full disk is refused with a message naming the file and leaves the
    // file as it was; the check box keeps showing what the file says.
    void settingsWriteOnAFullDisk()
    {
        SmallFileSystem fs(256 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        TempDirOn tmp(fs.path());
        QuilletSession s([](const TempProgramFolder& folder) {
            folder.writeFile(QStringLiteral("iset.ini"), "[pro_set]\nrun=0\n");
        });
        UsageGuide* help = s.f().usageGuide;
        help->show();
        QCheckBox* box = child<QCheckBox>(help, QStringLiteral("bsSkinCheckRadioBox1"));
        QVERIFY(!box->isChecked());

        fs.fill();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        const QStringList errors = s.log.texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        const QString prefix = QStringLiteral("无法写入设置文件 %1: ").arg(s.folder.file(QStringLiteral("iset.ini")));
        QVERIFY2(errors.first().startsWith(prefix), qPrintable(errors.first()));
        QVERIFY(!box->isChecked());
        QCOMPARE(s.folder.readFile(QStringLiteral("iset.ini")), QByteArray("[pro_set]\nrun=0\n"));

        fs.release();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(box->isChecked());
        QCOMPARE(s.folder.readFile(QStringLiteral("iset.ini")), QByteArray("[pro_set]\nrun=1\n"));
    }
    void exportOnAFullDisk_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void exportOnAFullDisk()
    {
        QFETCH(QString, suffix);
        SmallFileSystem fs(256 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        QuilletSession s;
        // More than the whole small file system holds, so no slack the fill leaves can take it.
        QuilletSession::sql("conn_qx_m",
                            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                            "insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14) select '收入', '2013-07-01', "
                            "'摘要' || i, '单位' || (i % 97), i || '.25', i || '.25', '0.00', '1' from n");
        s.showMain();
        LedgerFrame* fr = s.f().main->ledgerFrame();
        fr->openCurrentBook();
        fr->showLedger();
        const QString target = QDir(fs.path()).filePath(QStringLiteral("账本.") + suffix);
        {
            QFile older(target);
            QVERIFY(older.open(QIODevice::WriteOnly) && older.write("上次导出的内容") > 0);
        }
        report::setSaveChooser([&target](QWidget*, const QString&) { return target; });
        const QScopeGuard chooser([] { report::setSaveChooser({}); });
        fs.fill();
        QTest::mouseClick(child<QToolButton>(fr, QStringLiteral("btnExport")), Qt::LeftButton);
        // The error names the file and the reason; no partial file, the earlier one as it was.
        QCOMPARE(s.log.texts(Kind::Error),
                 QStringList{QStringLiteral("无法导出到文件“%1”：磁盘空间已满。没有留下不完整的文件。")
                                 .arg(QDir::toNativeSeparators(target))});
        QStringList left = QDir(fs.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(QStringLiteral(".filler"));
        QCOMPARE(left, QStringList{QFileInfo(target).fileName()});
        QFile older(target);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("上次导出的内容"));
    }

    // An import the full disk stops: the message is Chinese and names the file and the book, the
    // engine's words after it; nothing of the file is in the book.
    void importOnAFullDisk()
    {
        QTemporaryDir elsewhere; // the file to import is not on the full disk
        SmallFileSystem fs(512 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        TempDirOn tmp(fs.path());
        QuilletSession s;
        s.showMain();
        LedgerFrame* fr = s.f().main->ledgerFrame();
        fr->openCurrentBook();
        fr->showLedger();
        QByteArray csv = "日期,类别,摘要,单位名称,总额\n";
        for (int i = 0; i < 20000; ++i)
            csv +=
                "2013-07-02,支出,很长的摘要文字" + QByteArray::number(i) + ",单位" + QByteArray::number(i) + ",1.50\n";
        QVERIFY(elsewhere.isValid());
        const QString file = elsewhere.filePath(QStringLiteral("银行流水.csv"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(csv) == csv.size());
        }
        report::setOpenChooser([&file](QWidget*, const QString&) { return file; });
        const QScopeGuard chooser([] { report::setOpenChooser({}); });
        bool seen = false;
        whenModal(
            [&](QWidget* d) {
                seen = true;
                const QScopeGuard close([d] { d->close(); });
                fs.fill();
                QTest::mouseClick(child<QPushButton>(d, QStringLiteral("btnImport")), Qt::LeftButton);
            },
            60000);
        QTest::mouseClick(child<QToolButton>(fr, QStringLiteral("btnImport")), Qt::LeftButton);
        fs.release();
        QVERIFY(seen);
        const QStringList errors = s.log.texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The file and the book first; then the data file and what happened, the engine's words
        // only in brackets.
        const QString head =
            QStringLiteral("无法把文件“%1”导入到账本“默认账本”，账本没有改变。\n").arg(QDir::toNativeSeparators(file));
        QVERIFY2(errors.first().startsWith(head), qPrintable(errors.first()));
        static const QRegularExpression store(QStringLiteral(
            "^数据文件 zuq_qx_[muf]\\.dll(、zuq_qx_[fu]\\.dll)* \\S*磁盘已满[^\\n]*\\n（database or disk is full）$"));
        QVERIFY2(store.match(errors.first().mid(head.size())).hasMatch(), qPrintable(errors.first()));
        QCOMPARE(onDisk(s.folder.file(QStringLiteral("zuq_qx_m.dll")), QStringLiteral("select count(*) from qx_ab")),
                 QStringLiteral("0"));
    }

    // Exports onto a read-only disk: a Chinese reason after the file's name, the system's words
    // after it in brackets.
    void exportOnAReadOnlyDisk_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("pdf") << "pdf";
    }
    void exportOnAReadOnlyDisk()
    {
        QFETCH(QString, suffix);
        SmallFileSystem fs(256 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        // The print layout, as the build puts it beside quillet.
        QuilletSession s([](const TempProgramFolder& folder) {
            QDir().mkpath(folder.file(QStringLiteral("print")));
            QFile::copy(QDir(TempProgramFolder::buildDir()).filePath(QStringLiteral("print/ab.json")),
                        folder.file(QStringLiteral("print/ab.json")));
        });
        addRecord("1", "收入", "2013-07-01", "记录", "单位", {"10", "10", "0.00"});
        s.showMain();
        LedgerFrame* fr = s.f().main->ledgerFrame();
        fr->openCurrentBook();
        fr->showLedger();
        const QString target = QDir(fs.path()).filePath(QStringLiteral("账本.") + suffix);
        QVERIFY(::mount(nullptr, QFile::encodeName(fs.path()).constData(), nullptr,
                        MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0);
        const QScopeGuard writable([&fs] {
            ::mount(nullptr, QFile::encodeName(fs.path()).constData(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                    nullptr);
        });
        report::setSaveChooser([&target](QWidget*, const QString&) { return target; });
        const QScopeGuard chooser([] { report::setSaveChooser({}); });
        if (suffix == QLatin1String("pdf")) {
            whenModal([](QWidget* preview) {
                const QScopeGuard close([preview] { preview->close(); });
                QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPdf")), Qt::LeftButton);
            });
            QTest::mouseClick(child<QAbstractButton>(fr, QStringLiteral("bsSkinSpeedButton9")),
                              Qt::LeftButton); // 打 印
        } else {
            QTest::mouseClick(child<QToolButton>(fr, QStringLiteral("btnExport")), Qt::LeftButton);
        }
        QCOMPARE(s.log.texts(Kind::Error),
                 QStringList{QStringLiteral("无法导出到文件“%1”：磁盘是只读的（%2）。没有留下不完整的文件。")
                                 .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(strerror(EROFS)))});
    }
};

int main(int argc, char** argv)
{
    smallfs::enterPrivateMounts(); // while the process still has one thread
    QuilletApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFullDisk tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_fulldisk.moc"
