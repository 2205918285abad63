// TAVO_LX.CSV: what the tariff needs to know about lines beyond their
// names and kilometres. Produced by the data compiler with the other files.
//
// UTF-8 CSV, comma-separated; row 0 is a header and is not read. Every other
// row starts with a record kind:
//
//   L,<line>,<company>,<class>
//       company: the company that owns the whole line among 1 (ＪＲ北海道),
//       5 (ＪＲ四国), 6 (ＪＲ九州), 7 (３セク等), 8 (JR東 BRT線); 0 when the
//       line is not wholly owned by one of these (JR東日本, JR東海, JR西日本
//       lines and lines shared between companies).
//       class: 1 幹線 (trunk), 2 地方交通線 (local), 3 新幹線,
//       4 第三セクター, 5 BRT.
//   O,<line>,<fromPosition>,<toPosition>,<company>
//       the owner (CompanyCode 1..8) of the stretch of the line between two
//       operating positions; every stretch of every line is covered.
//   B,<line>,<station>,<position>,<km>,<company>
//       a fixed boundary correction: the stretch of `line` that belongs to
//       `company` (CompanyCode) although the line is counted for another;
//       it is `km` long (KmTenths) and ends at connecting station `station`
//       at operating position `position` (the end away from the boundary).
//       A route that passes `station` on `line`, or starts or ends at
//       `position` on it, adds `km` to that company.
//   A,<area>,<nodes>,<firstPairOffset>
//       the large-city suburban section network: area k (1..5) has n(k)
//       nodes and its path-matrix entries start at offset d(k).
//   N,<node>,<station>
//       suburban network node (area x 100 + i) = connecting station.
//   S,<line>,<source line name>
//       the name of the line in the readable sources (data/src), which may
//       be longer than the 33-byte display name or be one of several source
//       entries joined into one tariff line; rule tables name lines by it.
//   G,<line>,<position>,<latitude>,<longitude>
//       coordinates of the station at (line, position), in degrees.
#pragma once
