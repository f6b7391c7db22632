// Statements of payment apps and banks read as a bookkeeper reads them: found by their title row
// below any preamble, income and expense told apart each in its own way, neutral and failed trades
// skipped, and no trade imported twice.
#include "storefixture.h"

#include "quillet/core/csvimport.h"

#include <QTemporaryDir>
#include <QTest>

#include <unicode/ucnv.h>

namespace {

// Turns text into GB18030 bytes through ICU, so the reader is tested on bytes in that encoding
// rather than on UTF-8.
QByteArray gb18030(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // A UTF-8 sequence of n bytes becomes at most 2n GB18030 bytes (a three-byte character becomes
    // two or four), so twice the input plus a margin holds the result.
    QByteArray out(utf8.size() * 2 + 16, Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n =
        ucnv_convert("GB18030", "UTF-8", out.data(), int32_t(out.size()), utf8.constData(), int32_t(utf8.size()), &err);
    // A missing converter or an overflowing buffer stops the whole test run, rather than letting a
    // test compare half-converted bytes.
    if (U_FAILURE(err))
        qFatal("no GB18030 converter");
    // ucnv_convert returns the number of bytes it wrote, so truncating drops the unused tail of
    // the over-sized buffer.
    out.truncate(n);
    return out;
}

// Seven lines of preamble come before the title row, and a ruler and an export time follow the
// trades. Of the four trades only the expense and the income are expected as records; the neutral
// 不计收支 trade and the closed 交易关闭 one are skipped. Every trade number ends in a tab, and the first
// is also quoted.
const QString kAlipay = QStringLiteral(
    "------------------------------------------------------------------------------------\n"
    "导出信息：\n"
    "姓名：张三\n"
    "起始时间：[2023-02-01 00:00:00]    终止时间：[2023-02-28 23:59:59]\n"
    "共4笔记录\n"
    "收入：1笔 100.00元,,,,\n"
    "----------------------支付宝（中国）网络技术有限公司  电子客户回单----------------------\n"
    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n"
    "2023-02-12 21:32:14 ,餐饮美食,美团平台商户,mei***@meituan.com,点击底部\"多多视频\"领红包,支出,28.16,花呗,"
    "交易成功,\"2023021222001400001\"\t,\"T2023\"\t,,\n"
    "2023-02-13 09:00:00,转账红包,李四,li***@qq.com,转账,收入,100.00,,交易成功,2023021322001400002\t,,,\n"
    "2023-02-14 10:00:00,投资理财,余额宝,/,余额宝-自动转入,不计收支,200.00,账户余额,交易成功,2023021422001400003\t,,,\n"
    "2023-02-15 11:00:00,日用百货,某某超市,/,购物,支出,18.00,余额,交易关闭,2023021522001400004\t,,,\n"
    "------------------------------------------------------------------------------------\n"
    "导出时间：[2023-03-01 10:00:00]\n");

// Starts with a UTF-8 byte order mark and ends its lines with CRLF. Amounts carry a ¥ sign, and
// one is quoted because of its thousands separator. The withdrawal line has "/" where income or
// expense belongs, and the last payment failed; these are the two skipped lines the test expects.
const QByteArray kWeChat =
    QByteArray("\xEF\xBB\xBF") +
    QStringLiteral("微信支付账单明细,,,,,,,,,,\r\n"
                   "微信昵称：[小明],,,,,,,,,,\r\n"
                   "起始时间：[2023-02-01 00:00:00] 终止时间：[2023-02-28 23:59:59],,,,,,,,,,\r\n"
                   "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\r\n"
                   "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\r\n"
                   "2023-02-20 12:00:00,商户消费,美团,美团订单-午餐,支出,¥28.16,零钱,支付成功,4200001,10001,/\r\n"
                   "2023-02-21 08:00:00,微信红包,王五,/,收入,\"¥1,200.00\",/,已存入零钱,4200002,/,/\r\n"
                   "2023-02-22 09:00:00,零钱提现,招商银行(0000),/,/,¥500.00,招商银行(0000),提现已到账,4200003,/,/\r\n"
                   "2023-02-23 09:00:00,商户消费,某店,/,支出,¥10.00,零钱,支付失败,4200004,/,/\r\n")
        .toUtf8();

// What a statement gave: each record as "category date summary counterparty total", and the skips.
struct Read {
    // The name statementName gives for the statement kind that was recognised.
    QString kind;
    QStringList records;
    // One describe() text for each checked line that has errors, whether or not that line is
    // imported.
    QStringList errors;
    // Lines check left out on purpose, counted apart from lines with errors.
    int skipped = 0;
};

// Parses the bytes, recognises the statement, checks every line against the keys of trades already
// imported, and renders the lines toImport returns. With the default empty keys, no trade counts
// as seen before.
Read readStatement(const QByteArray& bytes, const csvimport::RecordKeys& trades = {},
                   const QVector<csvimport::SummaryRule>& rules = {})
{
    const csvimport::File file = csvimport::parse(bytes);
    csvimport::Mapping m;
    // Only the statement is set in the mapping, and no columns are mapped, so the results show
    // what recognition alone yields.
    m.statement = csvimport::recogniseStatement(file);
    m.summaryRules = rules;
    const csvimport::Checked c = csvimport::check(file, m, {}, trades);
    Read out;
    out.kind = csvimport::statementName(c.statement);
    out.skipped = c.skipped;
    for (const csvimport::CheckedLine* l : csvimport::toImport(c, true)) {
        const csvimport::Record r = c.record(*l);
        // A record settled in full gets no suffix: total 28.16, settled 28.16 and outstanding
        // "0.00" gives "支出 2023-02-12 … 28.16". Any other combination appends 未结清, so every
        // expected record below without it shows the trade was stored as paid.
        out.records << QString::fromStdString(r.category + " " + r.date + " " + r.summary + " " + r.counterparty + " " +
                                              r.total +
                                              (r.settled == r.total && r.outstanding == "0.00" ? "" : " 未结清"));
    }
    // Errors are taken from all of c.lines rather than from the importable lines, so a bad line
    // fails the comparison even though it is never imported.
    for (const csvimport::CheckedLine& l : c.lines)
        if (!l.errors.isEmpty())
            out.errors << csvimport::describe(l);
    return out;
}

} // namespace

class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void eachKindReadsAsABookkeeperWould_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("skipped");

        // The first trade's summary has bare quotes inside an unquoted field, and the expected
        // record keeps them unchanged.
        QTest::newRow("Alipay, GB18030, preamble and footer")
            << gb18030(kAlipay) << "支付宝账单"
            << QStringList{"支出 2023-02-12 点击底部\"多多视频\"领红包 美团平台商户 28.16",
                           "收入 2023-02-13 转账 李四 100.00"}
            << 4; // 不计收支, 交易关闭, the ruler and the export time
        // "¥1,200.00" reads as 1200.00: the sign and the thousands separator are dropped and two
        // decimals are kept.
        QTest::newRow("WeChat Pay, BOM, CRLF, yuan signs")
            << kWeChat << "微信支付账单"
            << QStringList{"支出 2023-02-20 美团订单-午餐 美团 28.16", "收入 2023-02-21 微信红包 王五 1200.00"} << 2;
        // The order amount is 35.00 and the paid amount 30.50; the record takes the paid one. Its
        // date is the success time, 2023-02-11. The second line's success time is empty, so its
        // date falls back to the creation time. No column names a counterparty, yet both records
        // get the same fixed one.
        QTest::newRow("Meituan: what was really paid")
            << QStringLiteral(
                   "美团账单,,,\n"
                   "交易创建时间,交易成功时间,交易类型,订单标题,收/"
                   "支,支付方式,订单金额,实付金额,交易单号,商家单号,备注\n"
                   "2023-02-10 12:00:00,2023-02-11 00:00:05,支付,外卖订单,支出,美团月付,35.00,30.50,M001,S001,\n"
                   "2023-02-12 12:00:00,,支付,外卖订单,支出,美团月付,20.00,20.00,M002,S002,\n")
                   .toUtf8()
            << "美团账单" << QStringList{"支出 2023-02-11 外卖订单 美团 30.50", "支出 2023-02-12 外卖订单 美团 20.00"}
            << 0;
        // A refund in brackets comes off the amount: 131.77 less 89.84 is 41.93. The second
        // purchase was refunded in full, 50.00 less 50.00, and is the one skipped line.
        QTest::newRow("JD: refunds in brackets")
            << QStringLiteral(
                   "京东账号名：jd_xxx\n"
                   "交易时间,商户名称,交易说明,金额,收/付款方式,交易状态,收/支,交易分类,交易订单号,商家订单号,备注\n"
                   "2023-02-05 10:00:00,京东平台商户,耳机,131.77(已退款89.84),京东白条,交易成功,支出,数码,J001,,\n"
                   "2023-02-06 10:00:00,京东平台商户,充电器,50.00(已退款50.00),京东白条,交易成功,支出,数码,J002,,\n")
                   .toUtf8()
            << "京东账单" << QStringList{"支出 2023-02-05 耳机 京东平台商户 41.93"} << 1;
        // The sign decides the direction: "-1,000.00" is an expense of 1000.00 and "8,000.00" an
        // income. The third line is in another currency and is counted as the one skip, not as an
        // error.
        QTest::newRow("China Merchants Bank: signed amounts, another currency")
            << QStringLiteral("# 招商银行交易流水\n"
                              "# 账号: [6214********0000]\n"
                              "记账日期,货币,交易金额,联机余额,交易摘要,对手信息,客户摘要\n"
                              "20230201,人民币,\"-1,000.00\",\"5,000.00\",网联协议支付,财付通-微信转账,\n"
                              "20230202,人民币,\"8,000.00\",\"13,000.00\",代发工资,某某公司,工资\n"
                              "20230203,美元,-10.00,100.00,消费,Amazon,\n")
                   .toUtf8()
            << "招商银行流水"
            << QStringList{"支出 2023-02-01 网联协议支付 财付通-微信转账 1000.00",
                           "收入 2023-02-02 代发工资 某某公司 8000.00"}
            << 1;
        // No preamble precedes this header, and the kind is the generic bank statement. The
        // interest line has no counterparty, and the expected record fills in 银行.
        QTest::newRow("Bank of China: signed amounts")
            << QStringLiteral(
                   "记账日期,记账时间,币别,金额,余额,交易名称,渠道,网点名称,附言,对方账户名,对方卡号/账号,对方开户行\n"
                   "2023-02-01,10:00:00,人民币,-50.00,950.00,网上快捷支付,网上,,,支付宝-某店,,\n"
                   "2023-02-02,09:00:00,人民币,12.30,962.30,利息,,,,,,\n")
                   .toUtf8()
            << "银行流水"
            << QStringList{"支出 2023-02-01 网上快捷支付 支付宝-某店 50.00", "收入 2023-02-02 利息 银行 12.30"} << 0;
        // 借 Dr gives an expense and 贷 Cr an income, each with its unsigned amount. The summary
        // comes from 摘要 (还款, 收款), not from 交易类型.
        QTest::newRow("Bank of Communications: a debit and credit column")
            << QStringLiteral("序号,交易日期,交易时间,交易类型,借贷,交易金额,余额,对方账号,对方户名,交易地点,摘要\n"
                              "1,2023-02-01,10:00:00,转账,借 Dr,200.00,800.00,6222,赵六,网银,还款\n"
                              "2,2023-02-02,11:00:00,转账,贷 Cr,300.00,1100.00,6222,钱七,网银,收款\n")
                   .toUtf8()
            << "银行流水" << QStringList{"支出 2023-02-01 还款 赵六 200.00", "收入 2023-02-02 收款 钱七 300.00"} << 0;
        // Each line fills only one of the income and expense columns, with "-" in the other. The
        // closing 人民币合计 line has a label where a date belongs, and it is skipped rather than
        // reported as an error.
        QTest::newRow("ICBC: two columns and a closing total")
            << QStringLiteral("明细查询,,,\n"
                              "账号,6222000000,,\n"
                              "交易日期,摘要,交易详情,交易场所,交易国家或地区简称,钞/"
                              "汇,记账金额(收入),记账金额(支出),记账币种,余额,"
                              "对方户名,对方账户\n"
                              "2023-02-01,消费,某超市消费,某超市,CHN,钞,-,\"1,234.50\",人民币,\"8,765.50\",某超市,\n"
                              "2023-02-02,工资,代发工资,,CHN,钞,\"5,000.00\",-,人民币,\"13,765.50\",某公司,\n"
                              "人民币合计,,,,,,\"5,000.00\",\"1,234.50\",,,,\n")
                   .toUtf8()
            << "银行流水" << QStringList{"支出 2023-02-01 消费 某超市 1234.50", "收入 2023-02-02 工资 某公司 5000.00"}
            << 1;
    }
    void eachKindReadsAsABookkeeperWould()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QStringList, records);
        QFETCH(int, skipped);
        const Read read = readStatement(bytes);
        // Every row must check without a single error, skipped lines included.
        QCOMPARE(read.errors, QStringList());
        QCOMPARE(read.kind, kind);
        QCOMPARE(read.records, records);
        QCOMPARE(read.skipped, skipped);
    }

    // Our own export and any other table keep the column mapping of today.
    void otherTablesAreNoStatements()
    {
        // Three headers that must not be read as statements. The first is the ledger's own column
        // set, the second a plain five-column one. The third uses words, 交易时间, 交易对方 and 金额, that
        // statement headers also use, but they are not enough on their own.
        for (const char* header : {"编号,类别,日期,摘要,单位名称,收入总额,已收金额,应收账款,支出总额,已付金额,应付账款",
                                   "日期,类别,摘要,单位名称,金额", "交易时间,交易对方,金额"}) {
            const csvimport::File f = csvimport::parse(QByteArray(header) + "\n2023-01-01,收入,a,b,1\n");
            // The header is the failure message, so a failure names the header that was taken for
            // a statement.
            QVERIFY2(!csvimport::recogniseStatement(f).isStatement(), header);
        }
    }

    void badLinesAreErrorsByLineNumber()
    {
        const Read read = readStatement(QStringLiteral("交易时间,交易对方,商品,收/支,金额(元),交易单号\n"
                                                       "2023-02-20 12:00:00,美团,午餐,支出,¥abc,1\n"
                                                       "2023-02-21 12:00:00,美团,午餐,支出,,2\n"
                                                       "2023-02-22 12:00:00,美团,午餐,支出,5,3\n")
                                            .toUtf8());
        QCOMPARE(read.errors, (QStringList{"第2行：金额“¥abc”不是金额", "第3行：缺少金额"}));
        // The two bad lines do not hold back the good one, and 5 reads as 5.00.
        QCOMPARE(read.records, QStringList{"支出 2023-02-22 午餐 美团 5.00"});
    }

    // Imported twice, or with an overlapping period: no trade twice. A bank statement without
    // trade numbers is known by day, amount and balance; two equal lines are two trades.
    void noTradeIsImportedTwice()
    {
        StoreFixture f;
        const QString book = QStringLiteral("1");
        // Each call reads the keys already stored for book "1", so every import sees what the
        // earlier ones stored. importRecords is skipped when nothing is left, and the count
        // returned is what was imported.
        auto import = [&](const QByteArray& bytes) {
            const csvimport::File file = csvimport::parse(bytes);
            csvimport::Mapping m;
            m.statement = csvimport::recogniseStatement(file);
            const csvimport::Checked c = csvimport::check(file, m, {}, f.store->importedTrades(book));
            const auto lines = csvimport::toImport(c, true);
            if (!lines.isEmpty())
                f.store->importRecords(book, c, lines);
            return int(lines.size());
        };
        QCOMPARE(import(gb18030(kAlipay)), 2);
        // The same bytes again import nothing, because both trade numbers are now stored keys.
        QCOMPARE(import(gb18030(kAlipay)), 0);
        // The next month's statement starts with the last day of this one.
        const QString next = QStringLiteral(
            "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n"
            "2023-02-13 09:00:00,转账红包,李四,li***@qq.com,转账,收入,100.00,,交易成功,2023021322001400002\t,,,\n"
            "2023-03-01 09:00:00,餐饮美食,面馆,/,午餐,支出,15.00,余额,交易成功,2023030122001400009\t,,,\n");
        // The repeated 2023-02-13 trade is still known by its trade number, although this file is
        // UTF-8 and has no preamble. Only the 2023-03-01 trade is new.
        QCOMPARE(import(next.toUtf8()), 1);
        QCOMPARE(import(next.toUtf8()), 0);

        const QByteArray bank = QStringLiteral("交易日期,摘要,记账金额(收入),记账金额(支出),余额,对方户名\n"
                                               "2023-02-01,消费,-,10.00,90.00,某店\n"
                                               "2023-02-01,消费,-,10.00,90.00,某店\n")
                                    .toUtf8();
        // The two identical bank lines both come in. The keys checked below tell them apart with a
        // "#2" suffix on the second, so importing them again adds neither.
        QCOMPARE(import(bank), 2);
        QCOMPARE(import(bank), 0);

        // Stored settled, the way the entry dialogs store a paid record.
        QCOMPARE(
            f.rows(SqliteStore::conn_qx_m,
                   QStringLiteral("select b1 || ' ' || b2 || ' ' || coalesce(b5, b8) || '/' || coalesce(b6, b9) || "
                                  "'/' || coalesce(b7, b10) from qx_ab where b14 = '1' order by bid")),
            QStringLiteral("支出 2023-02-12 28.16/28.16/0.00|收入 2023-02-13 100.00/100.00/0.00|"
                           "支出 2023-03-01 15.00/15.00/0.00|支出 2023-02-01 10.00/10.00/0.00|"
                           "支出 2023-02-01 10.00/10.00/0.00"));
        // The keys are what a later import is told by: each trade's, with its record, as stored
        // before (a change of form would let every earlier statement in again).
        QCOMPARE(f.rows(SqliteStore::conn_qx_m,
                        QStringLiteral("select ac1 || ' ' || ac2 || ' ' || b2 from qx_ac join qx_ab on bid = acid "
                                       "order by acid")),
                 QStringLiteral("1 alipay|2023021222001400001 2023-02-12|1 alipay|2023021322001400002 2023-02-13|"
                                "1 alipay|2023030122001400009 2023-03-01|1 bank|2023-02-01||10.00|90.00 2023-02-01|"
                                "1 bank|2023-02-01||10.00|90.00#2 2023-02-01"));

        // A record deleted from the book may come in again.
        f.exec(SqliteStore::conn_qx_m, QStringLiteral("delete from qx_ab where b2 = '2023-03-01'"));
        // After the 2023-03-01 record is deleted, the same statement brings in exactly one trade:
        // that trade comes back, while the 2023-02-13 trade is still refused.
        QCOMPARE(import(next.toUtf8()), 1);
    }

    void rulesGiveTheUsersSummary()
    {
        StoreFixture f;
        // A fresh store starts with no rules.
        QCOMPARE(f.store->summaryRules().size(), 0);
        QVERIFY(f.store->saveSummaryRule({QStringLiteral("美团"), QStringLiteral("餐费")}).ok());
        QVERIFY(f.store->saveSummaryRule({QStringLiteral("美团平台"), QStringLiteral("外卖")}).ok());
        QVERIFY(f.store->saveSummaryRule({QStringLiteral("美团"), QStringLiteral("工作餐")}).ok()); // replaces
        const QVector<csvimport::SummaryRule> rules = f.store->summaryRules();
        // Two rules remain, because saving words that already have a rule replaces that rule's
        // summary instead of adding a second rule.
        QCOMPARE(rules.size(), 2);
        // The longer words are the more particular rule.
        QCOMPARE(readStatement(gb18030(kAlipay), {}, rules).records.value(0),
                 QStringLiteral("支出 2023-02-12 外卖 美团平台商户 28.16"));
        // This counterparty matches only the shorter words, whose summary is now the replacement
        // 工作餐.
        QCOMPARE(readStatement(kWeChat, {}, rules).records.value(0),
                 QStringLiteral("支出 2023-02-20 工作餐 美团 28.16"));
        // Once the longer words are deleted, the first statement's counterparty, which also
        // contains the shorter words, gets 工作餐.
        QVERIFY(f.store->deleteSummaryRule(QStringLiteral("美团平台")).ok());
        QCOMPARE(readStatement(gb18030(kAlipay), {}, f.store->summaryRules()).records.value(0),
                 QStringLiteral("支出 2023-02-12 工作餐 美团平台商户 28.16"));
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
