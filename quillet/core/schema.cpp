#include "quillet/core/schema.h"

namespace schema {

Kind kindOf(const QString& column)
{
    for (const dataschema::DataFile& file : dataschema::dataFiles()) {
        for (const dataschema::Table& table : file.tables) {
            for (const Column& c : table.columns) {
                if (column.compare(c.name, Qt::CaseInsensitive) == 0)
                    return c.kind;
            }
        }
    }
    // The sums of the book totals are named tt1.
    if (column.compare(QLatin1String("tt1"), Qt::CaseInsensitive) == 0)
        return Kind::Amount;
    return Kind::Text;
}

} // namespace schema
