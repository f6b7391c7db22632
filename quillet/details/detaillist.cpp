/*
 * Reloads the data module's details query: it closes the query, binds the record number to the
 * statement's single parameter and reopens it, so the rows appear newest first.
 */
#include "quillet/details/detaillist.h"

#include "quillet/core/datamodule2.h"
#include "quillet/core/standingquery.h"
#include "quillet/shell/forms.h"

namespace detaillist {

QString statement()
{
    return QStringLiteral("select * from qx_ua where ua6 = ? order by uaid desc");
}

void reload(const QString& recordId)
{
    StandingQuery* q = forms().DataModule2->Query_qx_ua;
    q->close();
    q->setStatement(statement(), {recordId});
    q->open();
}

} // namespace detaillist
