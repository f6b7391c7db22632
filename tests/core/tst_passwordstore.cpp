#include "storefixture.h"

#include "quillet/core/errors.h"

#include <QSignalSpy>

using Conn = TDataModule2;

class TestPasswordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshFileHasNoPassword()
    {
        StoreFixture s;
        QVERIFY(!s.store->passwordIsOn());
        QVERIFY(!s.store->passwordInForce());
        QVERIFY(s.store->verifyPassword(QString()));
        QVERIFY(!s.store->verifyPassword(QStringLiteral("x")));
    }

    void setVerifyChangeAndSwitchOff()
    {
        StoreFixture s;
        QSignalSpy changed(s.store.get(), &TDataModule2::passwordChanged);
        s.store->setPassword(QStringLiteral("密码abc12"));
        QVERIFY(s.store->passwordIsOn());
        QVERIFY(s.store->passwordInForce());
        QVERIFY(s.store->verifyPassword(QStringLiteral("密码abc12")));
        QVERIFY(!s.store->verifyPassword(QStringLiteral("密码abc1")));
        QVERIFY(!s.store->verifyPassword(QString()));
        // Never stored as typed, and salted: the same password twice gives two different texts.
        const QString first = StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub1 from qx_ub"));
        QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!first.contains(QStringLiteral("abc12")));
        s.store->setPassword(QStringLiteral("密码abc12"));
        QVERIFY(StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub1 from qx_ub")) != first);

        s.store->switchPasswordOff();
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_u, QStringLiteral("select ub2 || ub4 from qx_ub")),
                 QStringLiteral("00"));
        QVERIFY(!s.store->passwordIsOn());
        QVERIFY(!s.store->passwordInForce());
        QCOMPARE(changed.count(), 3);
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
        StoreFixture::exec(Conn::conn_qx_u, QStringLiteral("delete from qx_ub"));
        QSignalSpy changed(s.store.get(), &TDataModule2::passwordChanged);
        try {
            if (switchOff)
                s.store->switchPasswordOff();
            else
                s.store->setPassword(QStringLiteral("abc"));
            QFAIL("reported as saved");
        } catch (const QuilletError& e) {
            QCOMPARE(e.message(), QStringLiteral("没有找到软件密码的记录，密码未能保存"));
        }
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
