#pragma once

// Two tables of the main data file that quillet makes when they are first needed, so a file of
// a book that never imported a statement has neither; the backup tool restores a file with or
// without them, in exactly this shape.
namespace statementtables {

// qx_ac: the trades of imported statements, one row a record, keyed by the record's bid (which
// is never given again), with the book's aid and the trade key.
inline constexpr const char* kTrades =
    "create table if not exists qx_ac (acid integer primary key, ac1 nvarchar(20), ac2 nvarchar(200))";
inline constexpr const char* kTradeColumns = "acid,ac1,ac2";

// qx_ad: the user's rules, a counterparty's words and the summary its lines get.
inline constexpr const char* kRules = "create table if not exists qx_ad (adid integer primary key autoincrement, "
                                      "ad1 nvarchar(160), ad2 nvarchar(160))";
inline constexpr const char* kRuleColumns = "adid,ad1,ad2";

} // namespace statementtables
