#include "quillet/details/detaildialog.h"

#include "quillet/common/handler.h"
#include "quillet/common/messages.h"
#include "quillet/core/errors.h"
#include "quillet/widgets/amountinput.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont labelFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(14);
    return f;
}

} // namespace

DetailDialog::DetailDialog(Store* data, const char* name, const QString& title, const Shape& shape, QWidget* parent)
    : QDialog(parent), data_(data), shape_(shape)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(shape.client);

    addMark("bsSkinStdLabel6", shape.category);
    QLabel* category = addLabel("bsSkinStdLabel1", QStringLiteral("类  别:"), shape.category);
    bsSkinEdit1 = addText("bsSkinEdit1", kCategoryMax, shape.category);
    category->setBuddy(bsSkinEdit1);

    dateLabel_ = addLabel("bsSkinStdLabel2", QStringLiteral("日  期:"), shape.date);

    addMark("bsSkinStdLabel7", shape.summary);
    QLabel* summary = addLabel("bsSkinStdLabel3", QStringLiteral("摘  要:"), shape.summary);
    bsSkinEdit2 = addText("bsSkinEdit2", kTextMax, shape.summary);
    summary->setBuddy(bsSkinEdit2);

    addMark("bsSkinStdLabel8", shape.amount);
    QLabel* amount = addLabel("bsSkinStdLabel4", QStringLiteral("金  额:"), shape.amount);
    bsSkinSpinEdit1 = new AmountInput(this);
    bsSkinSpinEdit1->setObjectName(QStringLiteral("bsSkinSpinEdit1"));
    bsSkinSpinEdit1->setGeometry(kInputLeft, shape.amount - 3, 150, 22);
    amount->setBuddy(bsSkinSpinEdit1);

    QLabel* remark = addLabel("bsSkinStdLabel5", QStringLiteral("备  注:"), shape.remark);
    bsSkinEdit3 = addText("bsSkinEdit3", kTextMax, shape.remark);
    remark->setBuddy(bsSkinEdit3);

    bsSkinButton1 = new QPushButton(QStringLiteral("保  存"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setGeometry(kInputLeft, shape.buttons, 100, 30);
    bsSkinButton1->setDefault(true);
    bsSkinButton2 = new QPushButton(QStringLiteral("取  消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));
    bsSkinButton2->setGeometry(kInputLeft + 150, shape.buttons, 100, 30);
    bsSkinButton2->setAutoDefault(false);

    onSignal(bsSkinButton1, &QPushButton::clicked, this, &DetailDialog::bsSkinButton1Click);
    onSignal(bsSkinButton2, &QPushButton::clicked, this, &DetailDialog::bsSkinButton2Click);
}

QLabel* DetailDialog::addLabel(const char* name, const QString& text, int y)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(labelFont());
    l->move(40, y);
    l->adjustSize();
    return l;
}

QLineEdit* DetailDialog::addText(const char* name, int maxLength, int y)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setGeometry(kInputLeft, y - 3, 250, 22);
    return e;
}

void DetailDialog::addMark(const char* name, int y)
{
    auto* l = new QLabel(QStringLiteral("*"), this);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = labelFont();
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: red;"));
    l->move(30, y);
    l->adjustSize();
}

void DetailDialog::setFocusOrder(const QList<QWidget*>& dateInputs)
{
    QList<QWidget*> order{bsSkinEdit1};
    order += dateInputs;
    order += QList<QWidget*>{bsSkinEdit2, bsSkinSpinEdit1, bsSkinEdit3, bsSkinButton1, bsSkinButton2};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void DetailDialog::bsSkinButton1Click()
{
    // Blanks are content: nothing is trimmed.
    if (bsSkinEdit1->text().isEmpty() || bsSkinEdit2->text().isEmpty() || bsSkinSpinEdit1->amountText().isEmpty()) {
        messages::information(kRequiredMessage);
        return;
    }
    // A half-typed amount ("-", ".") is no number and would be stored as one.
    if (!bsSkinSpinEdit1->number())
        throw QuilletError(QStringLiteral("\"%1\" 不是有效的金额").arg(bsSkinSpinEdit1->amountText()));
    // The details window reloads when the store announces the change; an error there is reported
    // by its own handler, so the line is written once and the dialog closes.
    requireDone(save(*data_, {bsSkinEdit1->text(), dateText(), bsSkinEdit2->text(), bsSkinEdit3->text(),
                              bsSkinSpinEdit1->amountText()}));
    accept();
}

void DetailDialog::bsSkinButton2Click()
{
    reject();
}
