#pragma once

namespace vorta::dbtest {

class Ledger;

// What the server's bookkeeping must keep whatever happened, one expectation each: no
// withdrawal without its stock on its date; every document line with exactly its stock rows
// and every stock row with its line; every header's totals and every order line's issued and
// reserved quantities equal to the sums of their lines.
void expectBookkeepingInStep(const Ledger& ledger);

} // namespace vorta::dbtest
