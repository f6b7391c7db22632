/*
 * Holds two usage-guide pages. Each has a title and fixed HTML text chosen by Page. show puts the
 * chosen page in a read-only text browser inside a modal dialog with a single close button.
 */
#include "quillet/info/framehelp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace framehelp {

QString title(Page page)
{
    // Any page that is not Receivables gets the period-report title.
    return page == Page::Receivables ? QStringLiteral("使用指南：往来对账") : QStringLiteral("使用指南：收支报表");
}

QString html(Page page)
{
    // Receivables is tested first; every other page falls through to the period-report text below.
    if (page == Page::Receivables)
        return QStringLiteral(
            "<h2>往来对账</h2>"
            "<p>每个还有未结账款的单位占一行：应收账款是它的收入记录中尚未收回的金额，应付账款是支出记录中"
            "尚未付清的金额；未结笔数和最早未结日期说明账款从何时拖欠至今。</p>"
            "<p>账龄按记录日期计算到今天：30天以内、31-60天、61-"
            "90天、90天以上。“账龄按”选择看应收账款还是应付账款的账龄。</p>"
            "<ul><li>“全部单位”也列出已经结清的单位；“全部账本”合计所有账本，否则只看当前账本。</li>"
            "<li>点击列标题按该列排序，合计行始终在最后。</li>"
            "<li>选中一行按回车或双击，列出该单位的未结记录，最早的在前。</li>"
            "<li>“收款”（Alt+S）或“付款”（Alt+F）：输入金额和日期，金额从最早的未结记录开始冲销，"
            "每笔冲销提高已收（已付）金额、降低应收（应付）账款，并记为该记录的一条明细（类别为收款或付款）。"
            "金额超过未结合计时不做任何更改。</li>"
            "<li>金额为空或不是数字的记录会在提示中列出编号，请先在账本中修改。</li>"
            "<li>F5 刷新，Ctrl+P 打印，“导出”把表格连同合计行存为 Excel 或 CSV 文件，Alt+H 打开本页。</li></ul>");
    return QStringLiteral(
        "<h2>收支报表</h2>"
        "<p>选择一个年份，按月列出收入、支出、净额（收入减支出）、已收和已付；选择“全部年份”则按年列出。"
        "“全部账本”合计所有账本，否则只看当前账本。</p>"
        "<p>图表以柱形显示每月的收入和支出，以折线显示净额；图中的数字都在“收支表格”中，读屏软件可以逐格朗读。</p>"
        "<p>下方列出这段时间金额最大的十个单位和十个摘要（收入与支出之和）。</p>"
        "<ul><li>记录按其日期归入月份；日期或金额无法识别的记录会在提示中列出编号，不会当作零计算。</li>"
        "<li>打印的报表带有图表；“导出”把收支表格连同合计行存为 Excel 或 CSV 文件；F5 刷新，Ctrl+P 打印，Alt+H "
        "打开本页。</li></ul>");
}

void show(Page page, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frameHelp"));
    dialog.setWindowTitle(title(page));
    dialog.resize(560, 420);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setObjectName(QStringLiteral("helpText"));
    // The browser is spoken with the page's title, so a screen reader announces which guide is
    // open.
    text->setAccessibleName(title(page));
    // Links do not navigate, so clicking one can never replace the guide's text.
    text->setOpenLinks(false);
    text->setHtml(html(page));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(&dialog);
    // Close takes the reject role; Escape also rejects the dialog.
    QPushButton* close = buttons->addButton(QStringLiteral("关 闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts in the text so that arrow keys scroll it and a screen reader reads it first.
    text->setFocus();
    dialog.exec();
}

} // namespace framehelp
