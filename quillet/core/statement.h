#pragma once

#include "quillet/core/importtypes.h"

#include <QString>

namespace csvimport {

// 支付宝账单, 微信支付账单, 招商银行流水, 银行流水, ...
QString statementName(StatementKind kind);
// Who is named where a line has no counterparty of its own (支付宝, 微信支付, 银行, ...).
QString statementSource(StatementKind kind);

// The statement the file is, found by its title row: the first of the first lines that names a
// day and an amount, and says how income and expense are told apart. A file of the ledger's own
// export, or any other table, is no statement (kind None).
Statement recogniseStatement(const File& file);

// What check does for a statement.
Checked checkStatement(const File& file, const Mapping& mapping, const RecordKeys& trades);

} // namespace csvimport
