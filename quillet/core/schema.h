#pragma once

#include "platform/dataschema.h"

#include <QLatin1String>
#include <QString>

// The names of the data files' tables and columns, and values with a meaning of their own.
// Statements name tables and columns through these constants, so a name exists in one place only.
namespace schema {

// The tables and columns are described in platform/dataschema.h, which the backup tool shares;
// quillet names them here as it always has.
using dataschema::Column;
using dataschema::Kind;
namespace qx_aa = dataschema::qx_aa;
namespace qx_ab = dataschema::qx_ab;
namespace qx_ac = dataschema::qx_ac;
namespace qx_ad = dataschema::qx_ad;
namespace picklist = dataschema::picklist;
namespace qx_ua = dataschema::qx_ua;
namespace qx_ub = dataschema::qx_ub;

// Values with a meaning of their own.
inline constexpr QLatin1String kOn{"1"};
inline constexpr QLatin1String kOff{"0"};
inline const QString kIncome = QStringLiteral("收入");
inline const QString kExpense = QStringLiteral("支出");
// The default book: never deleted, current again when the current book is deleted.
inline constexpr QLatin1String kDefaultBookId{"1"};

// The kind of a column of any table by its name (the sum column tt1 is an amount); Text when
// the name is none of ours.
Kind kindOf(const QString& column);

} // namespace schema
