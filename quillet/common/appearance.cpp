#include "quillet/common/appearance.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStringList>

static void initShellResources()
{
    // The resources live in a static library; without this the linker may drop them.
    static const bool done = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    Q_UNUSED(done);
}

namespace appearance {

void apply()
{
    static bool applied = false;
    if (applied || !qApp)
        return;
    applied = true;
    initShellResources();

    // Every caption is Chinese: put a CJK font first, keep the platform font as the last resort.
    QFont font = QApplication::font();
    const QString platformFamily = font.family();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback"), platformFamily});
    font.setPixelSize(12);
    QApplication::setFont(font);

    QFile sheet(QStringLiteral(":/shell/quillet.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

QString iconPath(const QString& name)
{
    return QStringLiteral(":/shell/icons/%1.svg").arg(name);
}

QIcon icon(const QString& name)
{
    initShellResources();
    return QIcon(iconPath(name));
}

} // namespace appearance
