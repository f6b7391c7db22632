#pragma once

struct sqlite3;

// Registers decsum(amount, record) on a connection: the exact decimal sum of amount texts,
// as text, NULL over no values. An empty text does not count; a text that is not a number
// fails the statement with an error naming the record.
void registerExactSum(sqlite3* db);
