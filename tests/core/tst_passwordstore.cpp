/*
 * Checks the software password kept in the qx_ub row. A fresh file accepts only the empty
 * password. setPassword stores a salted argon2id text in ub1 and emits passwordChanged, and
 * switchPasswordOff writes '0' into ub2 and ub4. Each store query reads the row as it is at that
 * moment, so the tests change it through StoreFixture::exec on Conn::conn_qx_u and check the
 * answers straight after. Hashes the program did not make are refused without being run, and a
 * write that finds no row fails with a message and no signal.
 */
#include "storefixture.h"

#include "quillet/core/errors.h"
#include "quillet/core/password.h"

#include <QSignalSpy>

using Conn = SqliteStore;

class TestPasswordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshFileHasNoPassword()
    {
        StoreFixture s;
        QVERIFY(!s.store->passwordIsOn());
        QVERIFY(s.store->passwordIsOff());
        QVERIFY(!s.store->passwordInForce());
        QVERIFY(!s.store->passwordCheckable());
        // With nothing set, the empty string verifies and any other text, here "x", fails.
        QVERIFY(s.store->verifyPassword(QString()));
        QVERIFY(!s.store->verifyPassword(QStringLiteral("x")));
    }

    void setVerifyChangeAndSwitchOff()
    {
        StoreFixture s;
        // The spy is made before the first write, so every write below is counted.
        QSignalSpy changed(s.store.get(), &SqliteStore::passwordChanged);
        QVERIFY(s.store->setPassword(QStringLiteral("密码abc12")));
        QVERIFY(s.store->passwordIsOn());
        QVERIFY(s.store->passwordInForce());
        QVERIFY(s.store->verifyPassword(QStringLiteral("密码abc12")));
        // Dropping the last character of the password must fail, so the whole text is compared.
        QVERIFY(!s.store->verifyPassword(QStringLiteral("密码abc1")));
        QVERIFY(!s.store->verifyPassword(QString()));
        // Never stored as typed, and salted: the same password twice gives two different texts.
        const QString first = StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub1 from qx_ub"));
        QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!first.contains(QStringLiteral("abc12")));
        QVERIFY(s.store->setPassword(QStringLiteral("密码abc12")));
        QVERIFY(StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub1 from qx_ub")) != first);

        QVERIFY(s.store->switchPasswordOff());
        // ub2 and ub4 are joined into one text, so "00" shows both were written as '0' by the one
        // call.
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub2 || ub4 from qx_ub")),
                 QStringLiteral("00"));
        QVERIFY(!s.store->passwordIsOn());
        QVERIFY(!s.store->passwordInForce());
        // Two setPassword calls and one switchPasswordOff make the three signals; the verify calls
        // add none.
        QCOMPARE(changed.count(), 3);
    }

    // The row is read whenever asked, so a change by another program counts at once. Only a
    // clear "0" is off; a damaged or missing switch is neither on nor off.
    void theRowAsStoredNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("off");
        QTest::addColumn<bool>("inForce");
        // In these rows passwordIsOn and passwordIsOff follow ub2, and passwordInForce follows
        // ub4. So ub2 '0' with ub4 '1' is off yet still in force.
        QTest::newRow("on") << "update qx_ub set ub2 = '1', ub4 = '1'" << true << false << true;
        QTest::newRow("off, still in force") << "update qx_ub set ub2 = '0', ub4 = '1'" << false << true << true;
        // '2' is neither '1' nor '0', so ub2 reads as neither on nor off, and 'x' in ub4 is not in
        // force.
        QTest::newRow("damaged switch") << "update qx_ub set ub2 = '2', ub4 = 'x'" << false << false << false;
        QTest::newRow("empty switch") << "update qx_ub set ub2 = '', ub4 = ''" << false << false << false;
        QTest::newRow("no row") << "delete from qx_ub" << false << false << false;
        QTest::newRow("another row only") << "update qx_ub set ub3 = '9'" << false << false << false;
    }
    void theRowAsStoredNow()
    {
        QFETCH(QString, change);
        QFETCH(bool, on);
        QFETCH(bool, off);
        QFETCH(bool, inForce);
        StoreFixture s;
        // A hash is set first so that verifyPassword has something to match after the switches are
        // changed.
        QVERIFY(s.store->setPassword(QStringLiteral("pw")));
        StoreFixture::exec(Conn::conn_qx_u, change);
        QCOMPARE(s.store->passwordIsOn(), on);
        QCOMPARE(s.store->passwordIsOff(), off);
        QCOMPARE(s.store->passwordInForce(), inForce);
        // ub1 is untouched by the switch edits, so the password stays checkable and "pw" still
        // verifies unless the row is deleted or ub3 changed. For example, "damaged switch" reports
        // on, off and in force all false yet still verifies "pw".
        const bool row = !change.startsWith(QLatin1String("delete")) && !change.contains(QLatin1String("ub3"));
        QCOMPARE(s.store->passwordCheckable(), row);
        QCOMPARE(s.store->verifyPassword(QStringLiteral("pw")), row);
    }

    // Only a hash made with the program's own parameters is checked; any other, however well
    // formed, is refused without running it (one of huge cost would take gigabytes and hours).
    void foreignHashesAreNeverRun_data()
    {
        QTest::addColumn<QString>("stored");
        // Shared tail for every header below; the rows differ only in the header, or in one
        // character chopped off the end.
        const QString salt = QStringLiteral("$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
        QTest::newRow("huge cost") << QStringLiteral("$argon2id$v=19$m=4194304,t=4000000000,p=1") + salt;
        QTest::newRow("more passes") << QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1") + salt;
        QTest::newRow("more lanes") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=64") + salt;
        QTest::newRow("argon2i") << QStringLiteral("$argon2i$v=19$m=65536,t=2,p=1") + salt;
        QTest::newRow("cut short") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1") + salt.chopped(1);
        // Plain text with no hash header at all.
        QTest::newRow("stored as typed") << QStringLiteral("abc");
    }
    void foreignHashesAreNeverRun()
    {
        QFETCH(QString, stored);
        StoreFixture s;
        StoreFixture::exec(Conn::conn_qx_u,
                           QStringLiteral("update qx_ub set ub1 = '%1', ub2 = '1', ub4 = '1'").arg(stored));
        // isOwnHash refuses each of these, so the store reports the password as not checkable even
        // with both switches at '1'.
        QVERIFY(!password::isOwnHash(stored));
        QVERIFY(!s.store->passwordCheckable());
        QVERIFY(!s.store->verifyPassword(QStringLiteral("abc")));
        // Even the empty string fails here, unlike a fresh file, where it verifies.
        QVERIFY(!s.store->verifyPassword(QString()));
        // Our own hashes pass the same door.
        const QString own = password::hash(QStringLiteral("abc"));
        QVERIFY(password::isOwnHash(own));
        QVERIFY(password::verify(QStringLiteral("abc"), own));
    }

    void aMissingRowIsAnErrorNotASilentSuccess_data()
    {
        QTest::addColumn<bool>("switchOff");
        QTest::newRow("set") << false;
        QTest::newRow("switch off") << true;
    }
    void aMissingRowIsAnErrorNotASilentSuccess()
    {
        QFETCH(bool, switchOff);
        StoreFixture s;
        // With the row deleted, both setPassword and switchPasswordOff find nothing to write to.
        StoreFixture::exec(Conn::conn_qx_u, QStringLiteral("delete from qx_ub"));
        QSignalSpy changed(s.store.get(), &SqliteStore::passwordChanged);
        const WriteResult result =
            switchOff ? s.store->switchPasswordOff() : s.store->setPassword(QStringLiteral("abc"));
        // WriteResult tests false on failure and carries the message that is compared next.
        QVERIFY2(!result, "reported as saved");
        QCOMPARE(result.error(), QStringLiteral("没有找到软件密码的记录，密码未能保存"));
        // A failed write must not emit passwordChanged.
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
