#include "quillet/core/schema.h"

namespace schema {

Kind kindOf(const QString& column)
{
    static constexpr const Column* all[] = {
        &qx_aa::aid, &qx_aa::a1,     &qx_aa::a2,    &qx_aa::a3,   &qx_aa::a6,  &qx_ab::bid, &qx_ab::b1,  &qx_ab::b2,
        &qx_ab::b3,  &qx_ab::b4,     &qx_ab::b5,    &qx_ab::b6,   &qx_ab::b7,  &qx_ab::b8,  &qx_ab::b9,  &qx_ab::b10,
        &qx_ab::b14, &picklist::zid, &picklist::z1, &qx_ua::uaid, &qx_ua::ua1, &qx_ua::ua2, &qx_ua::ua3, &qx_ua::ua4,
        &qx_ua::ua5, &qx_ua::ua6,    &qx_ub::ub1,   &qx_ub::ub2,  &qx_ub::ub3, &qx_ub::ub4, &qx_ub::ub5};
    for (const Column* c : all) {
        if (column.compare(c->name, Qt::CaseInsensitive) == 0)
            return c->kind;
    }
    // The sums of the book totals are named tt1.
    if (column.compare(QLatin1String("tt1"), Qt::CaseInsensitive) == 0)
        return Kind::Amount;
    return Kind::Text;
}

} // namespace schema
